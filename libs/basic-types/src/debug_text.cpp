#include "basic_types/debug_text.hpp"

#include <cstdint>
#include <cstdio>

namespace basic_types {
namespace {

bool is_printable(char32_t c) {
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return false;
    if (c < 0xa0) return true;
    if (c == 0xa0 || c == 0xad || c == 0x1680 || c == 0x061c || c == 0x06dd || c == 0x070f ||
        c == 0x180e || c == 0x202f || c == 0x205f || c == 0x3000 || c == 0xfeff)
        return false;
    if (c >= 0x0600 && c <= 0x0605) return false;
    if (c >= 0x2000 && c <= 0x200f) return false;
    if (c >= 0x2028 && c <= 0x202e) return false;
    if (c >= 0x2060 && c <= 0x206f && c != 0x2065) return false;
    if (c >= 0xd800 && c <= 0xdfff) return false;
    if (c >= 0xe000 && c <= 0xf8ff) return false;
    if (c >= 0xfdd0 && c <= 0xfdef) return false;
    if (c >= 0xfff9 && c <= 0xfffb) return false;
    if ((c & 0xfffe) == 0xfffe) return false;
    if (c >= 0xf0000) return false;
    return true;
}

// Decodes one UTF-8 sequence at text[pos]; returns its length, or 0 when the bytes there
// are not valid UTF-8 (overlong forms and surrogates included).
std::size_t decode_utf8(std::string_view text, std::size_t pos, char32_t& out) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(pos);
    std::size_t length;
    char32_t value;
    char32_t minimum;
    if (lead < 0x80) {
        out = lead;
        return 1;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2, value = lead & 0x1f, minimum = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3, value = lead & 0x0f, minimum = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xc0) != 0x80) return 0;
        value = (value << 6) | (byte(pos + i) & 0x3f);
    }
    if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return 0;
    out = value;
    return length;
}

}  // namespace

std::string quote_debug(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    char buffer[16];
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t length = decode_utf8(text, pos, c);
        if (length == 0) {
            std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<std::uint8_t>(text[pos]));
            out += buffer;
            ++pos;
            continue;
        }
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\0': out += "\\0"; break;
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            default:
                if (is_printable(c)) {
                    out.append(text.substr(pos, length));
                } else {
                    std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
                    out += buffer;
                }
        }
        pos += length;
    }
    out.push_back('"');
    return out;
}

}  // namespace basic_types
