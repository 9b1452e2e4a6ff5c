/*
 * Converts bytes to lowercase hexadecimal and back, reading digits of either case. Decoding
 * reports an odd length or the first invalid character with its position, and the error text
 * quotes that character the way debug text does.
 */
#include "basic_types/hex.hpp"

#include "basic_types/debug_text.hpp"

namespace basic_types {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

// The value of one hexadecimal digit, or -1.
int digit_value(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte as the character of the same code point, quoted as a debug text quotes it.
std::string quote_character(std::uint8_t byte) {
    std::string character;
    if (byte < 0x80) {
        character.push_back(static_cast<char>(byte));
    } else {
        // Treats the byte as code point U+0000..U+00FF and writes its two-byte UTF-8 form, so 0xe9
        // becomes C3 A9 and shows as 'é' rather than as an invalid-byte escape.
        character.push_back(static_cast<char>(0xc0 | (byte >> 6)));
        character.push_back(static_cast<char>(0x80 | (byte & 0x3f)));
    }
    return quote_debug(character, QuoteMark::Single);
}

}  // namespace

std::string HexDecodeError::to_string() const {
    if (kind_ == Kind::OddLength) return "Odd number of digits";
    return "Invalid character " + quote_character(byte_) + " at position " +
           std::to_string(position_);
}

std::string hex_encode(std::span<const std::uint8_t> bytes) {
    std::string out(bytes.size() * 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0x0f];
    }
    return out;
}

Result<std::vector<std::uint8_t>, HexDecodeError> hex_decode(std::string_view text) {
    // Length is checked first, so "abc" reports an odd length even though all its digits are
    // valid.
    if (text.size() % 2 != 0) return Err{HexDecodeError::odd_length()};
    std::vector<std::uint8_t> bytes(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto high_char = static_cast<std::uint8_t>(text[i]);
        const auto low_char = static_cast<std::uint8_t>(text[i + 1]);
        const int high = digit_value(high_char);
        // Positions count characters of `text`: in "0g" the bad 'g' is reported at position 1.
        if (high < 0) return Err{HexDecodeError::invalid_character(high_char, i)};
        const int low = digit_value(low_char);
        if (low < 0) return Err{HexDecodeError::invalid_character(low_char, i + 1)};
        bytes[i / 2] = static_cast<std::uint8_t>((high << 4) | low);
    }
    return bytes;
}

}  // namespace basic_types
