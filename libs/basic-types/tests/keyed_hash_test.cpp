/*
 * Tests SipHasher13 against fixed values and checks that KeyedHash mixes in the per-process key.
 * With both keys zero, the hasher must give the listed values whether the bytes arrive at once or
 * three at a time, which also checks how it buffers across writes. KeyedHash results are compared
 * only with each other, because the key changes them.
 */
#include "basic_types/keyed_hash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace {

using basic_types::KeyedHash;
using basic_types::SipHasher13;

// Views the characters as unsigned bytes without copying; the span is only valid while the text it
// views is.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The interpreter's hash of these bytes with its randomisation off (PYTHONHASHSEED=0).
TEST(SipHasher13, MatchesTheInterpretersUnkeyedHash) {
    struct Case {
        std::string_view text;
        std::uint64_t hash;
    };
    for (const Case& c : {Case{"abc", 13851880170939887858ULL},
                          Case{"abcdefgh", 4574395652268504554ULL},
                          Case{"hello world, a longer message", 13835915770363296467ULL}}) {
        SipHasher13 whole(0, 0);
        whole.write(bytes_of(c.text));
        EXPECT_EQ(whole.finish(), c.hash) << c.text;
        // Fed in pieces that cut words apart, the result is the same.
        SipHasher13 pieces(0, 0);
        // Three-byte pieces never line up with SipHash's eight-byte words, so partial words must
        // be carried from one write to the next.
        for (std::size_t i = 0; i < c.text.size(); i += 3) pieces.write(bytes_of(c.text.substr(i, 3)));
        EXPECT_EQ(pieces.finish(), c.hash) << c.text;
    }
}

TEST(KeyedHash, DependsOnTheProcessKey) {
    const auto& key = basic_types::process_hash_key();
    // A nonzero key is what makes the keyed result differ from the unkeyed one checked next.
    EXPECT_FALSE(key.k0 == 0 && key.k1 == 0);
    SipHasher13 unkeyed(0, 0);
    unkeyed.write(bytes_of("abc"));
    EXPECT_NE(KeyedHash{}("abc"), unkeyed.finish());
    EXPECT_EQ(KeyedHash{}("abc"), KeyedHash{}(std::string_view("abc")));
    EXPECT_NE(KeyedHash{}("abc"), KeyedHash{}("abd"));
}

TEST(KeyedHash, PartySetsDifferByOrderAndLength) {
    const std::vector<std::uint16_t> set{0, 1, 2};
    // A vector of party numbers hashes by element order and count, so a reordered or shorter list
    // gives a different value.
    EXPECT_EQ(KeyedHash{}(set), KeyedHash{}(std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_NE(KeyedHash{}(set), KeyedHash{}(std::vector<std::uint16_t>{0, 2, 1}));
    EXPECT_NE(KeyedHash{}(set), KeyedHash{}(std::vector<std::uint16_t>{0, 1}));
}

}  // namespace
