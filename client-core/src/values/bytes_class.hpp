#pragma once

// The byte-array classes take a bytearray (copied) and give new bytearray copies.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "value_class.hpp"

namespace zarnel_client_core::values {

// The bytes of the bytearray `value` as exactly N bytes: copied into a vector (TypeError when
// `value` is no bytearray), then ValueError `length_text` for any other length. Each
// fixed-size class names the instance of its length: to_32_byte_array, to_33_byte_array,
// to_16_byte_array.
template <std::size_t N>
kit::PyResult<std::array<std::uint8_t, N>> to_byte_array(PyObject* value,
                                                         const char* length_text) {
    ZARNEL_TRY(std::vector<std::uint8_t> bytes, kit::bytearray_to_vector(value));
    if (bytes.size() != N) return kit::Err{kit::value_error(length_text)};
    std::array<std::uint8_t, N> fixed;
    std::copy(bytes.begin(), bytes.end(), fixed.begin());
    return fixed;
}

}  // namespace zarnel_client_core::values
