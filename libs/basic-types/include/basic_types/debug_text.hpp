#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "basic_types/capped_text.hpp"

namespace basic_types {

// Decodes the UTF-8 sequence at text[pos] (pos < text.size()) into `out` and returns its length;
// 0 when the bytes there are not well-formed UTF-8 (overlong forms and surrogates included).
std::size_t decode_utf8(std::string_view text, std::size_t pos, char32_t& out);

// The mark that encloses a quoted text: double for texts, single for a lone character.
enum class QuoteMark : char { Double = '"', Single = '\'' };

// The text as a quoted, escaped literal, the way every debug text shows a text or a character:
// `\t`, `\r`, `\n`, `\0`, `\\` and the enclosing mark by their short escapes (the other mark
// stays as it is); every code point that would not show or that is a combining mark as
// `\u{hex}` (lowercase, no leading zeros). Those are the general categories Cc, Cf, Cs, Co,
// Cn (unassigned), Zl, Zp, Zs except the blank U+0020, and Mn, Mc, Me (the table in
// src/escaped_code_points.hpp, generated from the Unicode Character Database).
// A byte that is not part of valid UTF-8 shows as `\x` with two hexadecimal digits.
std::string quote_debug(std::string_view text, QuoteMark mark = QuoteMark::Double);

// What `quote_debug` puts between the marks, appended to `out`. Once `out` is full the rest is
// only counted, so escaping a long text costs the room of `out`. Escaping is code point by code
// point: texts split between code points escape piece by piece as they would whole.
void write_debug_escaped(CappedText& out, std::string_view text,
                         QuoteMark mark = QuoteMark::Double);

}  // namespace basic_types
