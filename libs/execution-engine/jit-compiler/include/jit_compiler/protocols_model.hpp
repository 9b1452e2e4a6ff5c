#pragma once

// `ProtocolsModel<P>`: a program planned as protocols. Every protocol stands under its own
// protocol address; every input and output has its place in protocol memory; the read counts
// say how often each cell is read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "jit_compiler/addresses.hpp"
#include "jit_compiler/bytecode.hpp"
#include "jit_compiler/protocols_model_protocol.hpp"
#include "jit_compiler/protocols_model_read_counts.hpp"
#include "tavex_type/lib.hpp"

namespace jit_compiler::models::protocols {

// A program input in protocol memory: its name and the cells its type takes laid out in full
// (7 for an array of two tuples of two secret integers).
struct InputMemoryAllocation {
    std::string name;
    std::uint64_t cells = 0;

    friend bool operator==(const InputMemoryAllocation&, const InputMemoryAllocation&) = default;
};

// A program output: its type after the output shape rule (private number and boolean leaves
// in their Shamir-share form) and the protocol address of the value it delivers.
struct OutputMemoryAllocation {
    tavex_type::TavexType ty;
    memory::ProtocolAddress address;

    friend bool operator==(const OutputMemoryAllocation&, const OutputMemoryAllocation&) =
        default;
};

// The placed protocols, each under its own address, in ascending address order: the pass
// appends them as the address provider hands out ascending addresses. Kept in blocks, with no
// node per protocol and no copy when growing.
template <class P>
class ProtocolList {
  public:
    using Entry = std::pair<memory::ProtocolAddress, P>;

    auto begin() const noexcept { return entries_.begin(); }
    auto end() const noexcept { return entries_.end(); }
    auto rbegin() const noexcept { return entries_.rbegin(); }
    auto rend() const noexcept { return entries_.rend(); }
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }

    // Places `protocol` under `address`, which must lie above every address held.
    void append(memory::ProtocolAddress address, P protocol) {
        entries_.emplace_back(address, std::move(protocol));
    }

    // The protocol under `address`, null when there is none.
    const P* find(memory::ProtocolAddress address) const {
        const auto found = std::lower_bound(
            entries_.begin(), entries_.end(), address,
            [](const Entry& entry, memory::ProtocolAddress key) { return entry.first < key; });
        if (found == entries_.end() || found->first != address) return nullptr;
        return &found->second;
    }

  private:
    std::deque<Entry> entries_;
};

template <Protocol P>
struct ProtocolsModel {
    // One entry per input, under its first input cell (kind Input).
    std::map<memory::ProtocolAddress, InputMemoryAllocation> input_memory_scheme;
    // One entry per output name.
    std::map<std::string, OutputMemoryAllocation> output_memory_scheme;
    // The bytecode's literals in their order: laddr(i) names the i-th.
    std::vector<bytecode::Literal> literals;
    // Every placed protocol under its own address, in address order.
    ProtocolList<P> protocols;
    SourceFiles source_files;
    std::vector<SourceRef> source_refs;
    // How often each cell is read; a read of a value covers all the cells it takes laid out
    // in full.
    ReadCounts reads;

    ProtocolsModel(SourceFiles source_files, std::vector<SourceRef> source_refs)
        : source_files(source_files), source_refs(std::move(source_refs)) {}

    // The cells the planned program needs: the highest protocol's index plus the cells its
    // result reserves; 0 without protocols, whatever the inputs. The sum cannot overflow: the
    // address provider reserved exactly these cells with checked arithmetic.
    std::uint64_t memory_size() const {
        if (protocols.empty()) return 0;
        const auto& [address, protocol] = *protocols.rbegin();
        return address.index + models::memory::result_element_address_count(protocol.ty());
    }
};

}  // namespace jit_compiler::models::protocols
