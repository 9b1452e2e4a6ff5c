/*
 * Renders text for debug output by decoding it as UTF-8 one code point at a time. Control
 * characters, backslash, the chosen quote mark, undecodable bytes and code points in the escape
 * ranges become escapes; everything else passes through in unchanged runs. `escape_debug` feeds
 * both `quote_debug`, which adds the quote marks, and `write_debug_escaped`, which appends to a
 * `CappedText` without them.
 */
#include "basic_types/debug_text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "escaped_code_points.hpp"

namespace basic_types {
namespace {

// Whether the code point would not show, or would join the character before it.
bool must_escape(char32_t c) {
    using escaped_code_points::kRanges;
    using escaped_code_points::Range;
    // The first range that starts above c; the range before it is the only one that can hold c.
    const Range* after = std::upper_bound(
        std::begin(kRanges), std::end(kRanges), c,
        [](char32_t value, const Range& range) { return value < range.first; });
    // A c below every range start leaves `after` at the beginning, so it is not escaped.
    return after != std::begin(kRanges) && c <= std::prev(after)->last;
}

}  // namespace

// Returns the byte length of the code point at `pos` and stores it in `out`. It returns 0 and
// leaves `out` untouched for a bad lead byte, a truncated sequence, a bad continuation byte, an
// overlong form, a surrogate or a value past U+10FFFF.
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
    // `minimum` rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it returns 0.
    if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return 0;
    out = value;
    return length;
}

namespace {

// Hands `emit` the escaped text piece by piece: runs of code points that stay as they are, and
// one escape at a time.
template <class Emit>
void escape_debug(std::string_view text, QuoteMark mark, Emit&& emit) {
    const char quote = static_cast<char>(mark);
    char buffer[16];
    std::size_t run = 0;  // the start of the code points kept since the last escape
    // Flushes the unchanged run before the escape, so pieces reach `emit` in text order; the
    // caller then moves `run` past the escaped code point.
    const auto escape = [&](std::size_t pos, std::string_view escaped) {
        if (pos > run) emit(text.substr(run, pos - run));
        emit(escaped);
    };
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t length = decode_utf8(text, pos, c);
        if (length == 0) {
            // An undecodable byte is escaped alone (0xff becomes \xff), and decoding resumes at
            // the very next byte.
            std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<std::uint8_t>(text[pos]));
            escape(pos, buffer);
            run = ++pos;
            continue;
        }
        switch (c) {
            case '\t': escape(pos, "\\t"); break;
            case '\r': escape(pos, "\\r"); break;
            case '\n': escape(pos, "\\n"); break;
            case '\0': escape(pos, "\\0"); break;
            case '\\': escape(pos, "\\\\"); break;
            default:
                if (c == static_cast<unsigned char>(quote)) {
                    const char escaped[] = {'\\', quote};
                    escape(pos, std::string_view(escaped, 2));
                } else if (must_escape(c)) {
                    std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
                    escape(pos, buffer);
                } else {
                    // Kept code points only advance `pos`; `run` stays put, so a whole run reaches
                    // `emit` as one piece.
                    pos += length;
                    continue;
                }
        }
        pos += length;
        run = pos;
    }
    if (text.size() > run) emit(text.substr(run));
}

}  // namespace

std::string quote_debug(std::string_view text, QuoteMark mark) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back(static_cast<char>(mark));
    escape_debug(text, mark, [&out](std::string_view piece) { out += piece; });
    out.push_back(static_cast<char>(mark));
    return out;
}

void write_debug_escaped(CappedText& out, std::string_view text, QuoteMark mark) {
    escape_debug(text, mark, [&out](std::string_view piece) { out += piece; });
}

}  // namespace basic_types
