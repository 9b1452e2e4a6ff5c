#pragma once

// The byte-array classes take a bytearray (copied) and give new bytearray copies.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "value_class.hpp"

namespace zarnel_client_core::values {

// Exactly N bytes, or ValueError `message`.
template <std::size_t N>
kit::PyResult<std::array<std::uint8_t, N>> to_fixed_bytes(const std::vector<std::uint8_t>& bytes,
                                                          const char* message) {
    if (bytes.size() != N) return kit::Err{kit::value_error(message)};
    std::array<std::uint8_t, N> fixed;
    std::copy(bytes.begin(), bytes.end(), fixed.begin());
    return fixed;
}

}  // namespace zarnel_client_core::values
