// Replaces the global `operator new` of this test binary to count the bytes asked for; kept in
// a file of its own, so that the compiler does not see allocation and release side by side.

#include "counted_allocations.hpp"

#include <cstdlib>
#include <new>

namespace {

std::uint64_t allocated = 0;

}  // namespace

namespace cost_test {

std::uint64_t allocated_bytes() noexcept {
    return allocated;
}

}  // namespace cost_test

void* operator new(std::size_t size) {
    allocated += size;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
