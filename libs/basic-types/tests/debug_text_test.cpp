#include "basic_types/debug_text.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Encodes one code point as UTF-8, choosing the form by range: one byte below 0x80, two below
// 0x800, three below 0x10000, four otherwise. For example, 0xe9 gives 0xc0|(0xe9>>6) = 0xc3 and
// 0x80|(0xe9&0x3f) = 0xa9, the é bytes used above.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        // In the four-byte form, 0x1f600 gives f0, then 0x80|0x1f = 9f, 0x80|0x18 = 98 and 0x80|0
        // = 80, the emoji bytes in the first table.
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
    return out;
}

// Each case pairs raw bytes with the exact quoted text. In the last three cases, bytes that do not
// decode as UTF-8 (a stray 0xff, an overlong two-byte form, an encoded surrogate) are escaped one
// byte at a time as \xhh instead of as one code point.
TEST(QuoteDebug, EscapesWhatIsNotPrintable) {
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"", "\"\""},
        {"a", "\"a\""},
        {"tab\there", "\"tab\\there\""},
        {"\r\n", "\"\\r\\n\""},
        {std::string("\0", 1), "\"\\0\""},
        {"back\\slash \"q\" 'a'", "\"back\\\\slash \\\"q\\\" 'a'\""},
        {"\x01\x1f\x7f", "\"\\u{1}\\u{1f}\\u{7f}\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},                  // é stays
        {"\xc2\xa0", "\"\\u{a0}\""},                         // no-break space
        {"\xe2\x80\x8b", "\"\\u{200b}\""},                   // zero-width space
        {"\xef\xbb\xbf", "\"\\u{feff}\""},                   // byte order mark
        {"\xee\x80\x80", "\"\\u{e000}\""},                   // private use
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},        // emoji stays
        {"\xff", "\"\\xff\""},                               // invalid UTF-8
        {"\xc0\xaf", "\"\\xc0\\xaf\""},                      // overlong form
        {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},             // encoded surrogate
    };
    for (const auto& c : cases) {
        // The expected text is streamed as the failure message, so a failing case can be told
        // apart from the others.
        EXPECT_EQ(basic_types::quote_debug(c.text), c.quoted) << c.quoted;
    }
}

// Each category that is escaped, and the printable neighbours at the edges of its ranges.
TEST(QuoteDebug, EscapesByGeneralCategory) {
    const struct {
        char32_t code_point;
        bool escaped;
        const char* what;
    } cases[] = {
        {0x0020, false, "the blank (Zs) stays"},
        {0x0085, true, "next line (Cc)"},
        {0x009f, true, "last C1 control (Cc)"},
        {0x00a0, true, "no-break space (Zs)"},
        {0x00a1, false, "inverted exclamation mark after it"},
        {0x00ac, false, "not sign before soft hyphen"},
        {0x00ad, true, "soft hyphen (Cf)"},
        {0x00ae, false, "registered sign after it"},
        {0x1680, true, "ogham space mark (Zs)"},
        {0x2000, true, "en quad (Zs)"},
        {0x200a, true, "hair space (Zs)"},
        {0x3000, true, "ideographic space (Zs)"},
        {0x2028, true, "line separator (Zl)"},
        {0x2029, true, "paragraph separator (Zp)"},
        {0x061c, true, "arabic letter mark (Cf)"},
        {0x110bd, true, "kaithi number sign (Cf)"},
        {0xe0001, true, "language tag (Cf)"},
        {0xe007f, true, "cancel tag (Cf)"},
        {0xf8ff, true, "last private use of the first plane (Co)"},
        {0xf900, false, "compatibility ideograph after it"},
        {0xf0000, true, "supplementary private use (Co)"},
        {0x10fffd, true, "last private use (Co)"},
        {0x0377, false, "last letter before the first gap"},
        {0x0378, true, "unassigned (Cn)"},
        {0x0379, true, "unassigned (Cn)"},
        {0x037a, false, "ypogegrammeni after the gap"},
        {0x2065, true, "unassigned among format characters (Cn)"},
        {0xfffe, true, "noncharacter (Cn)"},
        {0x10ffff, true, "last code point (Cn)"},
        {0x323af, false, "last ideograph of the newest block"},
        {0x323b0, true, "first unassigned after it (Cn)"},
        {0x02ff, false, "modifier letter before the combining marks"},
        {0x0300, true, "combining grave accent (Mn)"},
        {0x0301, true, "combining acute accent (Mn)"},
        {0x036f, true, "last of the combining diacritical marks (Mn)"},
        {0x0370, false, "heta after them"},
        {0x1ab0, true, "combining doubled circumflex accent (Mn)"},
        {0xe0100, true, "variation selector 17 (Mn)"},
        {0xe01ef, true, "variation selector 256 (Mn)"},
        {0x0903, true, "devanagari sign visarga (Mc)"},
        {0x1d165, true, "musical symbol combining stem (Mc)"},
        {0x0488, true, "combining cyrillic hundred thousands sign (Me)"},
        {0x20dd, true, "combining enclosing circle (Me)"},
        {0x1f642, false, "emoji"},
        {0x20000, false, "ideograph beyond the first plane"},
    };
    for (const auto& c : cases) {
        const std::string text = utf8(c.code_point);
        std::string expected = "\"" + text + "\"";
        if (c.escaped) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\"\\u{%x}\"",
                          static_cast<unsigned>(c.code_point));
            expected = buffer;
        }
        EXPECT_EQ(basic_types::quote_debug(text), expected) << c.what;
    }
}

// The base letter e stays, and the combining acute accent after it is escaped on its own rather
// than kept with its base.
TEST(QuoteDebug, EscapesACombiningMarkAfterItsBase) {
    EXPECT_EQ(basic_types::quote_debug("e\xcc\x81"), "\"e\\u{301}\"");
}

// Only the chosen enclosing quote is escaped. With Double the apostrophe stays and the double
// quote gets a backslash; with Single it is the other way round. Other escapes do not depend on
// the mark.
TEST(QuoteDebug, EscapesOnlyTheEnclosingMark) {
    using basic_types::QuoteMark;
    EXPECT_EQ(basic_types::quote_debug("'\"", QuoteMark::Double), "\"'\\\"\"");
    EXPECT_EQ(basic_types::quote_debug("'\"", QuoteMark::Single), "'\\'\"'");
    EXPECT_EQ(basic_types::quote_debug("\xc2\xad\xcc\x80", QuoteMark::Single), "'\\u{ad}\\u{300}'");
}

// The escaped text under every cap is the quoted text's inside cut at that cap, with the same
// count of bytes left out, wherever the cut falls: inside an escape, before a character of
// several bytes or after a byte that is not UTF-8.
TEST(WriteDebugEscaped, IsTheCappedInsideOfTheQuotedText) {
    using basic_types::CappedText;
    // The text mixes every kind of output: plain letters, backslash escapes, a two-byte letter, an
    // invalid byte, a control, a four-byte emoji and a combining mark. This way some cap falls
    // inside or at the edge of each.
    const std::string text = "a\tb\"c\\ caf\xc3\xa9 \xff\x01\xf0\x9f\x98\x80 e\xcc\x81";
    const std::string quoted = basic_types::quote_debug(text);
    // Strips the surrounding double quotes; the escaped double quote inside stays.
    const std::string inside = quoted.substr(1, quoted.size() - 2);
    // The caps go from zero to a few past the length of the inside plus CappedText::MARKER_ROOM,
    // so a cut falls at every byte of the inside and also beyond its end.
    for (std::size_t cap = 0; cap <= inside.size() + CappedText::MARKER_ROOM + 1; ++cap) {
        CappedText expected(cap);
        expected += inside;
        CappedText written(cap);
        // In two pieces split between code points, as a caller may write them.
        basic_types::write_debug_escaped(written, std::string_view(text).substr(0, 6));
        basic_types::write_debug_escaped(written, std::string_view(text).substr(6));
        // finish is called on rvalues, so each CappedText is used up to produce its final text.
        EXPECT_EQ(std::move(written).finish(), std::move(expected).finish()) << cap;
    }
}

}  // namespace
