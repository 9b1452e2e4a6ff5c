/*
 * Tests PartyId, a byte string that identifies a party. It covers the hex text and debug text, the
 * ordering, construction from a number, a UUID, raw bytes or hex, the hex codec on its own, and
 * what it feeds a hasher. Parse errors carry a message naming the offending character and its
 * position. A recording hasher captures what hash_into writes: a length word before the bytes,
 * which keeps std::hash equal for equal identifiers however they were made.
 */
#include "basic_types/party.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "basic_types/hex.hpp"
#include "basic_types/not_enough_elements.hpp"

namespace {

using basic_types::PartyId;

// Takes the vector by value and moves it into the identifier.
PartyId id(std::vector<std::uint8_t> bytes) {
    return PartyId(std::move(bytes));
}

TEST(PartyId, EmptyIdentifier) {
    const PartyId empty;
    EXPECT_EQ(empty.to_string(), "");
    EXPECT_EQ(empty.debug_string(), "PartyId()");
    EXPECT_EQ(empty, id({}));
    EXPECT_NE(empty, id({0}));
    // The empty identifier sorts before any nonempty one, even a single zero byte.
    EXPECT_LT(empty, id({0}));
}

TEST(PartyId, OrdersBytewiseWithShorterPrefixFirst) {
    std::vector<PartyId> parties = {id({0x02}), id({0xff}), id({0x01, 0x00}), id({0x7f, 0, 0}),
                                    id({0x01}), id({}),     id({0x80})};
    // Comparison goes byte by byte as unsigned values, and a prefix comes before any longer
    // identifier that extends it: 01 before 01 00 before 02, and 7f 00 00 before 80.
    std::ranges::sort(parties);
    const std::vector<PartyId> expected = {
        id({}), id({0x01}), id({0x01, 0x00}), id({0x02}), id({0x7f, 0, 0}), id({0x80}), id({0xff})};
    EXPECT_EQ(parties, expected);
}

TEST(PartyId, Conversions) {
    // from_u64 writes the number's eight bytes least significant first, so 1 gives 01 followed by
    // seven zero bytes.
    EXPECT_EQ(PartyId::from_u64(1).to_string(), "0100000000000000");
    EXPECT_EQ(PartyId::from_u64(0x0102030405060708).to_string(), "0807060504030201");

    basic_types::Uuid uuid;
    for (std::size_t i = 0; i < 16; ++i) uuid.bytes[i] = static_cast<std::uint8_t>(i);
    // A UUID's 16 bytes are kept in their order.
    EXPECT_EQ(PartyId::from_uuid(uuid).to_string(), "000102030405060708090a0b0c0d0e0f");

    const std::uint8_t raw[] = {0xde, 0xad};
    const PartyId copied = PartyId::from_bytes(raw);
    EXPECT_EQ(copied.debug_string(), "PartyId(dead)");
    EXPECT_TRUE(std::ranges::equal(copied.bytes(), raw));
}

TEST(PartyId, ParsesHexText) {
    // Parsing accepts either letter case, while to_string prints lowercase.
    const auto parsed = PartyId::from_hex("0A0b");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, id({0x0a, 0x0b}));
    EXPECT_EQ(parsed->to_string(), "0a0b");
    // Empty text parses to the empty identifier.
    EXPECT_EQ(PartyId::from_hex("").value(), PartyId());

    // Each failure names the bad character with its zero-based byte position. Non-printable
    // characters appear as escapes such as \n and \0. For é, the reported character is the lead
    // byte 0xc3 taken as a code point and written back as UTF-8, c3 83.
    const struct {
        std::string text;
        std::string message;
    } failures[] = {
        {"abc", "invalid party id: Odd number of digits"},
        {"0g", "invalid party id: Invalid character 'g' at position 1"},
        {"g0", "invalid party id: Invalid character 'g' at position 0"},
        {"00 1", "invalid party id: Invalid character ' ' at position 2"},
        {"0\n", "invalid party id: Invalid character '\\n' at position 1"},
        {"'0", "invalid party id: Invalid character '\\'' at position 0"},
        {"00\xc3\xa9", "invalid party id: Invalid character '\xc3\x83' at position 2"},
        {std::string("0\0", 2), "invalid party id: Invalid character '\\0' at position 1"},
    };
    for (const auto& f : failures) {
        const auto result = PartyId::from_hex(f.text);
        ASSERT_FALSE(result) << f.message;
        EXPECT_EQ(result.error().to_string(), f.message);
    }
}

TEST(PartyId, HexRoundTripsEveryByte) {
    std::vector<std::uint8_t> all(256);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);
    // hex_encode gives two lowercase digits per byte, so 256 bytes make 512 characters, ending in
    // feff.
    const std::string text = basic_types::hex_encode(all);
    EXPECT_EQ(text.substr(0, 8), "00010203");
    EXPECT_EQ(text.substr(text.size() - 4), "feff");
    EXPECT_EQ(basic_types::hex_decode(text).value(), all);
}

// Records what a hasher is fed.
struct RecordingHasher {
    std::vector<std::uint64_t> words;
    std::vector<std::uint8_t> bytes;
    void write_u64(std::uint64_t w) { words.push_back(w); }
    void write(std::span<const std::uint8_t> b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
};

TEST(PartyId, FeedsLengthThenBytes) {
    RecordingHasher recorder;
    // The recorder sees one word, the length 3, followed by exactly the identifier's bytes.
    id({0xaa, 0xbb, 0xcc}).hash_into(recorder);
    EXPECT_EQ(recorder.words, std::vector<std::uint64_t>{3});
    EXPECT_EQ(recorder.bytes, (std::vector<std::uint8_t>{0xaa, 0xbb, 0xcc}));
}

TEST(PartyId, EqualIdentifiersHashAlikeHoweverMade) {
    const std::uint8_t raw[] = {0x0a, 0x0b};
    const std::hash<PartyId> hash;
    const std::size_t h = hash(id({0x0a, 0x0b}));
    EXPECT_EQ(hash(PartyId::from_bytes(raw)), h);
    EXPECT_EQ(hash(PartyId::from_hex("0A0B").value()), h);
    // The length is part of the feed: trailing zero bytes change the hash.
    EXPECT_NE(hash(id({0x0a, 0x0b, 0x00})), h);
    EXPECT_NE(hash(id({})), hash(id({0x00})));
}

TEST(NotEnoughElements, Text) {
    // The message is fixed text that depends on no field.
    EXPECT_EQ(basic_types::NotEnoughElements{}.to_string(), "not enough elements to build batches");
}

}  // namespace
