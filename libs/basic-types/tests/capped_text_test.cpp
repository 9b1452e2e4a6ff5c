#include "basic_types/capped_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using basic_types::CappedText;

// A cap that keeps `kept` bytes of text before the marker.
constexpr std::size_t keeping(std::size_t kept) { return kept + CappedText::MARKER_ROOM; }

TEST(CappedText, KeepsAPrefixAndCountsTheRest) {
    const struct {
        std::size_t kept;
        std::vector<std::string> pieces;
        std::string finished;
    } cases[] = {
        {5, {}, ""},
        {5, {"ab", "cde"}, "abcde"},
        {5, {"abc", "def", "g"}, "abcde [... 2 bytes left out]"},
        // A short piece after the cut is not kept: the text stays a prefix of the whole.
        {5, {"abcdef", "g"}, "abcde [... 2 bytes left out]"},
        {0, {"a"}, " [... 1 bytes left out]"},
        // "é" is two bytes: cut before it rather than through it.
        {5, {"abcd\xc3\xa9"}, "abcd [... 2 bytes left out]"},
        {5, {"ab\xf0\x9f\x98\x80"}, "ab [... 4 bytes left out]"},
    };
    for (const auto& c : cases) {
        CappedText text(keeping(c.kept));
        for (const std::string& piece : c.pieces) text += piece;
        EXPECT_EQ(std::move(text).finish(), c.finished) << c.finished;
    }
}

TEST(CappedText, LengthCountsKeptAndLeftOutBytes) {
    CappedText text(keeping(3));
    text += "ab";
    text.append(4, ' ');
    text += 'x';
    EXPECT_TRUE(text.full());
    EXPECT_EQ(text.length(), 7u);
    EXPECT_EQ(text.left_out(), 4u);
    EXPECT_EQ(std::move(text).finish(), "ab  [... 4 bytes left out]");
}

TEST(CappedText, FinishedTextNeverPassesTheCap) {
    for (const std::size_t cap : {std::size_t{0}, std::size_t{10}, std::size_t{100}}) {
        CappedText text(cap);
        text.append(std::size_t{1} << 40, 'x');  // only counted, never allocated
        EXPECT_LE(std::move(text).finish().size(), std::max(cap, CappedText::MARKER_ROOM));
    }
    CappedText widest(CappedText::MARKER_ROOM + 1);
    widest.append(~std::size_t{0}, 'x');
    EXPECT_EQ(std::move(widest).finish().size(), CappedText::MARKER_ROOM + 1);
}

TEST(CappedText, DecimalsAsToStringWritesThem) {
    CappedText text;
    basic_types::append_decimal(text, std::numeric_limits<std::int64_t>::min());
    text += ' ';
    basic_types::append_decimal(text, std::numeric_limits<std::uint64_t>::max());
    text += ' ';
    basic_types::append_decimal(text, std::uint32_t{0});
    EXPECT_EQ(std::move(text).finish(), "-9223372036854775808 18446744073709551615 0");
}

// The work meter: kept bytes count one each, a piece past the cap one step whatever its size.
TEST(CappedText, WorkIsKeptBytesAndOneStepPerCountedPiece) {
    CappedText text(keeping(4));
    text += "abc";
    EXPECT_EQ(text.work(), 3u);
    text += std::string(1000, 'x');  // cut: one byte kept, one step for the rest
    EXPECT_EQ(text.work(), 5u);
    text += std::string(1 << 16, 'y');
    text.append(1 << 20, ' ');
    text.count_left_out(1 << 30);
    EXPECT_EQ(text.work(), 8u);
    text.count_work(100);
    EXPECT_EQ(text.work(), 108u);
}

TEST(CappedText, WithoutACapKeepsEverything) {
    CappedText text;
    const std::string long_piece(1 << 16, 'y');
    text += long_piece;
    EXPECT_FALSE(text.full());
    EXPECT_EQ(std::move(text).finish(), long_piece);
}

}  // namespace
