/*
 * Tests NameTable, which gives each distinct name the next position the first time it is interned.
 * The flag in the returned pair tells whether the name was new. find and name map between names
 * and positions in both directions, and positions stay fixed as the table grows.
 */
#include "basic_types/name_table.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

namespace {

using basic_types::NameTable;

TEST(NameTable, GivesEachDistinctNamePositionsInOrderOfFirstInterning) {
    NameTable names(2, 4);
    EXPECT_EQ(names.intern("b"), std::pair(std::size_t{0}, true));
    EXPECT_EQ(names.intern("a"), std::pair(std::size_t{1}, true));
    EXPECT_EQ(names.intern("b"), std::pair(std::size_t{0}, false));
    // The empty name and names that extend another are names of their own.
    EXPECT_EQ(names.intern(""), std::pair(std::size_t{2}, true));
    EXPECT_EQ(names.intern("ab"), std::pair(std::size_t{3}, true));
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(names.name(0), "b");
    EXPECT_EQ(names.name(2), "");
    EXPECT_EQ(names.name(3), "ab");
    EXPECT_EQ(names.find("a"), 1u);
    EXPECT_EQ(names.find(""), 2u);
    EXPECT_EQ(names.find("c"), std::nullopt);
    // A default-made table finds nothing, not even the empty name.
    EXPECT_EQ(NameTable().find(""), std::nullopt);
}

// Past the names it was sized for, the table grows and keeps every position.
TEST(NameTable, KeepsPositionsWhenItGrowsPastWhatItWasSizedFor) {
    // Each intern must return its loop index with the new flag. The second loop then checks that
    // growing moved no name and lost no position.
    constexpr std::size_t count = 100'000;
    NameTable names;
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(names.intern("name" + std::to_string(i)), std::pair(i, true));
    }
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(names.find("name" + std::to_string(i)), i);
        ASSERT_EQ(names.name(i), "name" + std::to_string(i));
    }
    EXPECT_EQ(names.find("name" + std::to_string(count)), std::nullopt);
}

}  // namespace
