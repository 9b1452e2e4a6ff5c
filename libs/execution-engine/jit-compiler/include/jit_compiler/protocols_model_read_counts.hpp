#pragma once

// How often the cells of the protocol memory are read.

#include <array>
#include <cstdint>
#include <deque>

#include "basic_types/result.hpp"
#include "jit_compiler/addresses.hpp"

namespace jit_compiler::models::protocols {

// One read covers a whole value: a run of consecutive cells of one address kind. A run is
// stored by its two ends, so recording a read costs the same whatever the number of cells
// the value's type declares (an array of 2^60 elements is one run, not 2^60 counters). The
// pass records a read per operand and asks for none, so runs are appended as they come and
// only a query walks them.
class ReadCounts {
  public:
    // Counts one read of each of the `cells` cells from `first` on. Fails with Overflow, and
    // records nothing, when the cell after the run would lie past the largest 64-bit index.
    basic_types::Result<void, memory::ProtocolMemoryError> add_read(memory::ProtocolAddress first,
                                                                    std::uint64_t cells);
    // The number of reads of one cell, 0 for a cell nothing reads; linear in the reads.
    std::uint64_t reads(memory::ProtocolAddress cell) const;

  private:
    // The cells from `first` up to, not including, `end`.
    struct Run {
        std::uint64_t first;
        std::uint64_t end;
    };
    // Per address kind, in the order read; in blocks, so that growing never copies the runs
    // or holds twice their room.
    std::array<std::deque<Run>, 4> runs_;
};

}  // namespace jit_compiler::models::protocols
