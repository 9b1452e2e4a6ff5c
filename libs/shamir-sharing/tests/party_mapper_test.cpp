/*
 * Checks how PartyMapper assigns abscissas. Parties sorted by identifier bytes take 1 to n in that
 * order, and lookups by party or by abscissa return null when nothing matches. An empty list is
 * accepted and repeated parties are refused. GF(256) stops at 254 parties, while the prime field
 * takes 1000.
 */
#include "shamir_sharing/party.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "math_lib/fields/field.hpp"
#include "test_support.hpp"

namespace {

using shamir_sharing::PartyMapper;
using shamir_sharing::testing::id;
using shamir_sharing::testing::parties;

using PrimeField = math_lib::PrimeField<math_lib::U128SafePrime>;
using Gf256 = math_lib::BinaryExtField;

TEST(PartyMapper, SortedPartiesHoldOneToN) {
    const auto mapper = PartyMapper<Gf256>::create({id({3}), id({1}), id({2})}).value();
    EXPECT_EQ(mapper.party_count(), 3u);
    EXPECT_TRUE(std::ranges::equal(mapper.parties(), std::vector{id({1}), id({2}), id({3})}));
    EXPECT_TRUE(std::ranges::equal(mapper.abscissas(), std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(*mapper.abscissa(id({1})), 1);
    EXPECT_EQ(*mapper.abscissa(id({3})), 3);
    EXPECT_EQ(*mapper.party(2), id({2}));
    EXPECT_EQ(mapper.abscissa(id({4})), nullptr);
    // Abscissa 0 is not handed out, and neither is n + 1, so both lookups return null.
    EXPECT_EQ(mapper.party(0), nullptr);
    EXPECT_EQ(mapper.party(4), nullptr);
}

TEST(PartyMapper, OrderFollowsIdentifierBytes) {
    const auto mapper =
        PartyMapper<PrimeField>::create({id({1, 0}), id({2}), id({}), id({1})}).value();
    // Bytes compare lexicographically: {} < {1} < {1, 0} < {2}, which gives abscissas 1, 2, 3 and
    // 4.
    EXPECT_EQ(*mapper.abscissa(id({})), PrimeField::Inner::from_u64(1));
    EXPECT_EQ(*mapper.abscissa(id({1})), PrimeField::Inner::from_u64(2));
    EXPECT_EQ(*mapper.abscissa(id({1, 0})), PrimeField::Inner::from_u64(3));
    EXPECT_EQ(*mapper.party(PrimeField::Inner::from_u64(4)), id({2}));
}

TEST(PartyMapper, EmptyList) {
    const auto mapper = PartyMapper<PrimeField>::create({}).value();
    EXPECT_EQ(mapper.party_count(), 0u);
    EXPECT_TRUE(mapper.parties().empty());
    EXPECT_TRUE(mapper.abscissas().empty());
}

TEST(PartyMapper, Gf256HoldsAtMost254Parties) {
    // 254 parties fill abscissas 1 to 254. A 255th party is refused with TooManyParties.
    const auto full = PartyMapper<Gf256>::create(parties(254)).value();
    EXPECT_EQ(full.abscissas().front(), 1);
    EXPECT_EQ(full.abscissas().back(), 254);
    const auto over = PartyMapper<Gf256>::create(parties(255));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().to_string(), "too many parties");
    EXPECT_EQ(PartyMapper<PrimeField>::create(parties(1000)).value().party_count(), 1000u);
}

TEST(PartyMapper, RefusesRepeatedParties) {
    const auto repeated =
        PartyMapper<PrimeField>::create({id({0x0a, 0x0b}), id({1}), id({0x0a, 0x0b})});
    ASSERT_FALSE(repeated);
    // The error names the repeated id in hex.
    EXPECT_EQ(repeated.error().to_string(), "party 0a0b appears more than once");
}

}  // namespace
