#include "basic_types/debug_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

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
        EXPECT_EQ(basic_types::quote_debug(c.text), c.quoted) << c.quoted;
    }
}

}  // namespace
