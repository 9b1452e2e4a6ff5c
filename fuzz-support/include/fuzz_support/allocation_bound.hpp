#pragma once

// Traps when the memory live during one fuzz input grows past a linear bound of the input's
// size, so that memory growing faster than the input is a finding even well below the fuzzer's
// absolute limits (-rss_limit_mb, -malloc_limit_mb).
//
//     extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
//         const fuzz_support::AllocationBound bound(size, 256, 16 << 20);
//         ...
//     }  // traps here when live memory rose by more than 256 * size + 16 MiB at any point
//
// The count comes from the sanitizer allocator's hooks, so it sees every allocation of the
// input, including those freed before the input ends.

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace fuzz_support {

namespace detail {

// Signed: memory allocated before the hooks were installed may be freed after.
inline std::atomic<std::int64_t> live_bytes{0};
inline std::atomic<std::int64_t> peak_bytes{0};

inline void on_allocate(const volatile void*, std::size_t size) {
    const auto grown = static_cast<std::int64_t>(size);
    const std::int64_t live = live_bytes.fetch_add(grown, std::memory_order_relaxed) + grown;
    std::int64_t peak = peak_bytes.load(std::memory_order_relaxed);
    while (live > peak &&
           !peak_bytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

inline void on_free(const volatile void* pointer) {
    live_bytes.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(pointer)),
                         std::memory_order_relaxed);
}

inline void install_hooks() {
    static const int installed =
        __sanitizer_install_malloc_and_free_hooks(&on_allocate, &on_free);
    if (installed == 0) {
        std::fputs("allocation hooks could not be installed\n", stderr);
        __builtin_trap();
    }
}

}  // namespace detail

class AllocationBound {
  public:
    AllocationBound(std::size_t input_size, std::size_t per_input_byte, std::size_t allowance)
        : limit_(static_cast<std::int64_t>(per_input_byte * input_size + allowance)) {
        detail::install_hooks();
        start_ = detail::live_bytes.load(std::memory_order_relaxed);
        detail::peak_bytes.store(start_, std::memory_order_relaxed);
    }
    AllocationBound(const AllocationBound&) = delete;
    AllocationBound& operator=(const AllocationBound&) = delete;

    ~AllocationBound() {
        const std::int64_t grown = detail::peak_bytes.load(std::memory_order_relaxed) - start_;
        if (grown > limit_) {
            std::fprintf(stderr, "live memory grew by %lld bytes, the bound is %lld\n",
                         static_cast<long long>(grown), static_cast<long long>(limit_));
            __builtin_trap();
        }
    }

  private:
    std::int64_t limit_;
    std::int64_t start_ = 0;
};

}  // namespace fuzz_support
