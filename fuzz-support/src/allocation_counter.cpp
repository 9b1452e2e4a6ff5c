// The global allocation operators of a test executable, counting on each thread what it
// allocates (see fuzz_support/allocation_counter.hpp). Memory comes from malloc and goes back
// to free. Each block carries the size asked for in a header in front of it, so that every form
// of delete gives back what was counted, whatever the allocator rounds the block up to.

#include "fuzz_support/allocation_counter.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>

namespace fuzz_support {

namespace {

struct ThreadCounts {
    std::uint64_t bytes = 0;
    std::uint64_t calls = 0;
    std::int64_t live = 0;
    std::int64_t peak = 0;
};

constinit thread_local ThreadCounts counts{};

// Stands right before the memory handed out.
struct Header {
    std::size_t size;    // asked for
    std::size_t offset;  // from the block's start to the memory handed out
};

constexpr std::size_t kPlain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
static_assert(sizeof(Header) <= kPlain && kPlain % alignof(Header) == 0);

void* allocate(std::size_t size, std::size_t alignment) noexcept {
    // The header takes one alignment unit in front, so the memory after it stays aligned.
    const std::size_t offset = std::max(alignment, kPlain);
    if (size > std::numeric_limits<std::size_t>::max() - offset) return nullptr;
    void* block = nullptr;
    if (alignment <= kPlain) {
        block = std::malloc(size + offset);
    } else if (posix_memalign(&block, alignment, size + offset) != 0) {
        block = nullptr;
    }
    if (block == nullptr) return nullptr;
    void* memory = static_cast<char*>(block) + offset;
    static_cast<Header*>(memory)[-1] = {size, offset};
    counts.bytes += size;
    ++counts.calls;
    counts.live += static_cast<std::int64_t>(size);
    counts.peak = std::max(counts.peak, counts.live);
    return memory;
}

void* allocate_or_throw(std::size_t size, std::size_t alignment) {
    void* memory = allocate(size, alignment);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

void release(void* memory) noexcept {
    if (memory == nullptr) return;
    const Header header = static_cast<Header*>(memory)[-1];
    counts.live -= static_cast<std::int64_t>(header.size);
    std::free(static_cast<char*>(memory) - header.offset);
}

}  // namespace

AllocationCounter::AllocationCounter() noexcept
    : bytes_at_start_(counts.bytes),
      calls_at_start_(counts.calls),
      live_at_start_(counts.live),
      peak_before_(counts.peak) {
    counts.peak = counts.live;
}

AllocationCounter::~AllocationCounter() {
    counts.peak = std::max(counts.peak, peak_before_);
}

AllocationCount AllocationCounter::count() const noexcept {
    return {.bytes = counts.bytes - bytes_at_start_,
            .calls = counts.calls - calls_at_start_,
            .peak_live_bytes = static_cast<std::uint64_t>(
                std::max<std::int64_t>(0, counts.peak - live_at_start_))};
}

}  // namespace fuzz_support

using fuzz_support::allocate;
using fuzz_support::allocate_or_throw;
using fuzz_support::kPlain;
using fuzz_support::release;

void* operator new(std::size_t size) {
    return allocate_or_throw(size, kPlain);
}
void* operator new[](std::size_t size) {
    return allocate_or_throw(size, kPlain);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, kPlain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* memory) noexcept {
    release(memory);
}
void operator delete[](void* memory) noexcept {
    release(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    release(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    release(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    release(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    release(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    release(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    release(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    release(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    release(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    release(memory);
}
