#pragma once

#include <string>
#include <string_view>

namespace basic_types {

// The text as a double-quoted, escaped literal, the way debug texts show names:
// `\t`, `\r`, `\n`, `\0`, `\\` and `\"` by their short escapes; every code point that is
// not printable as `\u{hex}` (lowercase, no leading zeros). Not printable are: C0 and C1
// controls and DEL, non-space separators (U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000), format characters (U+00AD, U+0600-U+0605, U+061C, U+06DD,
// U+070F, U+180E, U+200B-U+200F, U+202A-U+202E, U+2060-U+2064, U+2066-U+206F, U+FEFF,
// U+FFF9-U+FFFB), surrogates, private-use characters and noncharacters.
// A byte that is not part of valid UTF-8 shows as `\x` with two hexadecimal digits.
std::string quote_debug(std::string_view text);

}  // namespace basic_types
