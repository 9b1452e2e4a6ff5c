#pragma once

// The operations of a program by position: the n-th operation in ascending id order has
// position n. A pass keeps its state per operation in vectors indexed by position, so that
// its tables are sized by the operations present, whatever values the ids take (they are any
// 64-bit numbers from the program's bytes), and a lookup touches no tree or hash node.
//
//     const OperationTable table(program.operations);
//     std::vector<State> states(table.size());
//     if (const auto position = table.position(id)) states[*position] = ...;

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "mir_model/identifiers.hpp"
#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"

namespace jit_compiler {

class OperationTable {
  public:
    OperationTable() = default;
    // Refers to the operations; the map must outlive the table and stay unchanged.
    explicit OperationTable(const mir_model::model::OperationMap& operations) {
        keys_.reserve(operations.size());
        operations_.reserve(operations.size());
        for (const auto& [key, operation] : operations) {
            keys_.push_back(key);
            operations_.push_back(&operation);
        }
    }

    std::size_t size() const noexcept { return keys_.size(); }

    // The position of the operation stored under `key`; none when there is none. Keys are
    // mostly consecutive, so the position they would then have is tried first; otherwise a
    // binary search over the keys, which the map gave in ascending order.
    std::optional<std::size_t> position(mir_model::OperationId key) const noexcept {
        if (!keys_.empty() && key >= keys_.front()) {
            // Unsigned: the distance between any two 64-bit keys fits.
            const std::uint64_t guess = static_cast<std::uint64_t>(key.value()) -
                                        static_cast<std::uint64_t>(keys_.front().value());
            if (guess < keys_.size() && keys_[static_cast<std::size_t>(guess)] == key) {
                return static_cast<std::size_t>(guess);
            }
        }
        std::size_t first = 0;
        std::size_t count = keys_.size();
        while (count > 0) {
            const std::size_t half = count / 2;
            if (keys_[first + half] < key) {
                first += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        if (first == keys_.size() || keys_[first] != key) return std::nullopt;
        return first;
    }

    // The map key at `position` (which the operation's own id need not equal).
    mir_model::OperationId key(std::size_t position) const noexcept { return keys_[position]; }
    const mir_model::model::Operation& operation(std::size_t position) const noexcept {
        return *operations_[position];
    }

  private:
    std::vector<mir_model::OperationId> keys_;
    std::vector<const mir_model::model::Operation*> operations_;
};

}  // namespace jit_compiler
