#pragma once

// How often the cells of the protocol memory are read.

#include <array>
#include <cstdint>
#include <map>

#include "basic_types/result.hpp"
#include "jit_compiler/addresses.hpp"

namespace jit_compiler::models::protocols {

// One read covers a whole value: a run of consecutive cells of one address kind. A run is
// stored by its two ends, so recording a read costs the same whatever the number of cells
// the value's type declares (an array of 2^60 elements is one run, not 2^60 counters).
class ReadCounts {
  public:
    // Counts one read of each of the `cells` cells from `first` on. Fails with Overflow, and
    // records nothing, when the cell after the run would lie past the largest 64-bit index.
    basic_types::Result<void, memory::ProtocolMemoryError> add_read(memory::ProtocolAddress first,
                                                                    std::uint64_t cells);
    // The number of reads of one cell, 0 for a cell nothing reads.
    std::uint64_t reads(memory::ProtocolAddress cell) const;

  private:
    // Per address kind, by index: runs starting there minus runs that ended just before.
    std::array<std::map<std::uint64_t, std::int64_t>, 4> run_bounds_;
};

}  // namespace jit_compiler::models::protocols
