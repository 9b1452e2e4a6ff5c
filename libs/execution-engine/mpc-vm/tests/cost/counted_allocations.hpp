#pragma once

// The bytes this test binary has allocated through `operator new` since it started.

#include <cstdint>

namespace cost_test {

std::uint64_t allocated_bytes() noexcept;

}  // namespace cost_test
