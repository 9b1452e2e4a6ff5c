#pragma once

// `AddressTable<A, V>`: a map from addresses of one memory (`A`, a bytecode or protocol
// address) to values, made for the cells a program has. Each address kind has a dense range
// [0, size) given at construction, which a lookup reaches by its index alone; an address past
// its kind's range (sparse cells, such as the blocks reserved behind array protocols) goes to a
// hash map under the process key, so that no table is sized by an index from outside.
//
//     AddressTable<BytecodeAddress, BytecodeAddress> pointers({inputs, outputs, heap, literals});
//     pointers.insert_or_assign(get_address, source);
//     if (const BytecodeAddress* target = pointers.find(address)) ...

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basic_types/keyed_hash.hpp"
#include "jit_compiler/addresses.hpp"

namespace jit_compiler::models::memory {

// The number of address kinds; `AddressType` values index arrays of this size.
inline constexpr std::size_t ADDRESS_KINDS = 4;

template <class A, class V>
class AddressTable {
  public:
    // Dense sizes by kind, indexed by `AddressType`.
    using Sizes = std::array<std::uint64_t, ADDRESS_KINDS>;

    AddressTable() = default;
    explicit AddressTable(const Sizes& dense_sizes) {
        for (std::size_t kind = 0; kind < ADDRESS_KINDS; ++kind) {
            dense_[kind].resize(static_cast<std::size_t>(dense_sizes[kind]));
            present_[kind].resize(static_cast<std::size_t>(dense_sizes[kind]));
        }
    }

    const V* find(A address) const noexcept {
        if (const auto slot = dense_slot(address)) {
            return present_[slot->first][slot->second] ? &dense_[slot->first][slot->second]
                                                       : nullptr;
        }
        const auto found = spill_.find(address);
        return found == spill_.end() ? nullptr : &found->second;
    }
    V* find(A address) noexcept {
        return const_cast<V*>(static_cast<const AddressTable&>(*this).find(address));
    }

    // The value at `address`, made as `V{}` when there is none.
    V& operator[](A address) {
        if (const auto slot = dense_slot(address)) {
            present_[slot->first][slot->second] = true;
            return dense_[slot->first][slot->second];
        }
        return spill_[address];
    }

    void insert_or_assign(A address, V value) { (*this)[address] = std::move(value); }

  private:
    struct KeyedAddressHash {
        std::size_t operator()(A address) const noexcept {
            basic_types::SipHasher13 hasher = basic_types::keyed_hasher();
            hasher.write_u64(address.index);
            hasher.write_u64(static_cast<std::uint64_t>(address.kind));
            return static_cast<std::size_t>(hasher.finish());
        }
    };

    // (kind, index) of the address's dense slot, none past its kind's range.
    std::optional<std::pair<std::size_t, std::size_t>> dense_slot(A address) const noexcept {
        const auto kind = static_cast<std::size_t>(address.kind);
        if (address.index >= dense_[kind].size()) return std::nullopt;
        return std::pair{kind, static_cast<std::size_t>(address.index)};
    }

    // A slot's value is default-made until written; a bit tells the written ones, so that a
    // slot costs no more than its value.
    std::array<std::vector<V>, ADDRESS_KINDS> dense_;
    std::array<std::vector<bool>, ADDRESS_KINDS> present_;
    std::unordered_map<A, V, KeyedAddressHash> spill_;
};

}  // namespace jit_compiler::models::memory
