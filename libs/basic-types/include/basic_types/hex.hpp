#pragma once

// The project's hexadecimal codec: lowercase encoding of bytes, and decoding that accepts
// both cases and reports the first fault.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "basic_types/result.hpp"

namespace basic_types {

// Why a text is not hexadecimal: "Odd number of digits", or
// "Invalid character 'g' at position 1" for the first byte that is not a digit (its
// zero-based byte offset). A byte shows as the character of the same code point, with
// quotes, backslashes and control characters escaped, so the text is always valid UTF-8.
class HexDecodeError {
  public:
    enum class Kind { OddLength, InvalidCharacter };

    static HexDecodeError odd_length() { return HexDecodeError(Kind::OddLength, 0, 0); }
    static HexDecodeError invalid_character(std::uint8_t byte, std::size_t position) {
        return HexDecodeError(Kind::InvalidCharacter, byte, position);
    }

    Kind kind() const { return kind_; }
    std::uint8_t byte() const { return byte_; }
    std::size_t position() const { return position_; }
    std::string to_string() const;

    friend bool operator==(const HexDecodeError&, const HexDecodeError&) = default;

  private:
    HexDecodeError(Kind kind, std::uint8_t byte, std::size_t position)
        : kind_(kind), byte_(byte), position_(position) {}

    Kind kind_;
    std::uint8_t byte_;
    std::size_t position_;
};

// Two lowercase digits per byte, high half first; no prefix or separator.
std::string hex_encode(std::span<const std::uint8_t> bytes);

// The bytes written by `text` (digits 0-9, a-f, A-F, two per byte, high half first).
// An odd length fails before any digit is read.
Result<std::vector<std::uint8_t>, HexDecodeError> hex_decode(std::string_view text);

}  // namespace basic_types
