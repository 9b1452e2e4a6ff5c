#pragma once

// Counts the memory that one stretch of a test allocates through `operator new`, so that a test
// can check that work adds up with the input instead of multiplying, or that memory stays within
// a bound of the input, without timing anything.
//
//     const fuzz_support::AllocationCounter counter;
//     run_the_measured_call();
//     const fuzz_support::AllocationCount spent = counter.count();
//     // spent.bytes, spent.calls, spent.peak_live_bytes
//
// The counts come from replacements of the global `operator new` and `operator delete` (every
// form: plain, array, aligned, nothrow, sized) in fuzz-support/src/allocation_counter.cpp, the
// CMake object library `zarnel_allocation_counter`. It replaces the operators for the whole
// program, so only executables of their own link it: `zarnel_library` makes the sources of a
// library's tests/counted/ folder into the executable <library>_counted_tests, which does.
//
// Sizes are the sizes asked for, so the counts are the same under any allocator (the
// sanitizers' included). A counter sees the allocations of its own thread only; memory that C
// libraries take with `malloc` (GMP, say) is not seen. Counters may nest: each counts from its
// own start.

#include <cstdint>

namespace fuzz_support {

struct AllocationCount {
    // Bytes asked for, the sizes of the calls summed (freed memory is not subtracted).
    std::uint64_t bytes = 0;
    // Calls of `operator new` in any form.
    std::uint64_t calls = 0;
    // The most memory live at once that the stretch allocated beyond what was live at its start.
    std::uint64_t peak_live_bytes = 0;
};

class AllocationCounter {
  public:
    AllocationCounter() noexcept;
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    ~AllocationCounter();

    // What the thread allocated since this counter was made.
    AllocationCount count() const noexcept;

  private:
    std::uint64_t bytes_at_start_;
    std::uint64_t calls_at_start_;
    std::int64_t live_at_start_;
    std::int64_t peak_before_;
};

}  // namespace fuzz_support
