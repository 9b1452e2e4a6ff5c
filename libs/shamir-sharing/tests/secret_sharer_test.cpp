/*
 * Runs ShamirSecretSharer over three safe prime sizes. It checks construction limits and their
 * error texts, the ascending party order, and share maps keyed and ordered by party. Recovery is
 * tried from the map's elements, from shuffled pair lists and from views of references. Weighing
 * is checked over the Sophie Germain field, where the weighted shares of all parties sum to the
 * secret. A randomized test draws party sets and degrees and checks that the full set, and the
 * first t + 1 of a shuffle, recover the secret. The last test pins the display and debug texts of
 * the error types.
 */
#include "shamir_sharing/secret_sharer/shamir_secret_sharer.hpp"

#include <gtest/gtest.h>

#include <ranges>
#include <vector>

#include "test_support.hpp"

namespace {

using basic_types::PartyId;
using shamir_sharing::GenerateSharesError;
using shamir_sharing::ShamirSecretSharer;
using shamir_sharing::testing::id;
using shamir_sharing::testing::parties;
using shamir_sharing::testing::shuffled;

template <class T>
class SecretSharerTest : public ::testing::Test {};
using Primes =
    ::testing::Types<math_lib::U64SafePrime, math_lib::U128SafePrime, math_lib::U256SafePrime>;
TYPED_TEST_SUITE(SecretSharerTest, Primes);

TYPED_TEST(SecretSharerTest, ConstructionLimits) {
    using Sharer = ShamirSecretSharer<TypeParam>;
    // Degree t needs at least t + 1 parties, so 3 parties allow degree 2 at most.
    EXPECT_EQ(Sharer::create(PartyId(), 3, parties(3)).error().to_string(),
              "polynomial degree too high for provided parties");
    // With no parties, even degree 0 is too high.
    EXPECT_EQ(Sharer::create(PartyId(), 0, {}).error().to_string(),
              "polynomial degree too high for provided parties");
    // The sharer applies the 254-party GF(256) limit even for a prime field: 254 parties pass and
    // 255 are refused.
    EXPECT_TRUE(Sharer::create(PartyId(), 1, parties(254)));
    EXPECT_EQ(Sharer::create(PartyId(), 1, parties(255)).error().to_string(), "too many parties");
    EXPECT_EQ(Sharer::create(PartyId(), 1, {id({1}), id({1})}).error().to_string(),
              "party 01 appears more than once");
    // The prime-field limits come before the GF(256) one.
    EXPECT_EQ(Sharer::create(PartyId(), 0, parties(65536)).error().to_string(),
              "interger overflow/underflow");
}

TYPED_TEST(SecretSharerTest, PartiesInAscendingOrder) {
    const auto sharer =
        ShamirSecretSharer<TypeParam>::create(PartyId(), 1, {id({3}), id({1, 0}), id({1})}).value();
    // The local party is kept exactly as given, here an empty id.
    EXPECT_TRUE(sharer.local_party().empty());
    EXPECT_EQ(sharer.party_count(), 3u);
    EXPECT_TRUE(std::ranges::equal(sharer.parties(), std::vector{id({1}), id({1, 0}), id({3})}));
}

TYPED_TEST(SecretSharerTest, ShareMapsHoldOneSharePerParty) {
    using Element = math_lib::ModularNumber<TypeParam>;
    const auto members = parties(6);
    // Degree 0 makes every share equal to the secret.
    const auto sharer = ShamirSecretSharer<TypeParam>::create(PartyId(), 0, members).value();
    const Element secret = Element::from_u32(123456);
    const auto shares = sharer.generate_shares(secret).value();
    ASSERT_EQ(shares.size(), members.size());
    // Each member's share is found by its id.
    for (const auto& party : members) EXPECT_EQ(*shares.find(party), secret);
    // Entries follow the party order.
    for (std::size_t i = 0; i < shares.size(); ++i)
        EXPECT_EQ(shares.elements()[i].first, sharer.parties()[i]);
}

TYPED_TEST(SecretSharerTest, RecoverFromMapsJarsAndViews) {
    using Element = math_lib::ModularNumber<TypeParam>;
    const auto sharer = ShamirSecretSharer<TypeParam>::create(PartyId(), 2, parties(5)).value();
    // A negated value reaches recovery as a large residue near the prime.
    const Element secret = -Element::from_u32(5);
    const auto shares = sharer.generate_shares(secret).value();
    EXPECT_EQ(sharer.recover(shares.elements()).value(), secret);

    // A list of pairs in any order, and a view of references into another container.
    const auto reordered =
        shuffled(std::vector(shares.elements().begin(), shares.elements().end()));
    EXPECT_EQ(sharer.recover(reordered).value(), secret);
    // The view yields pairs of references, so recover accepts any range of party/share pairs, not
    // only owned pairs.
    const auto by_reference =
        reordered | std::views::transform([](const auto& entry) {
            return std::pair<const PartyId&, const Element&>(entry.first, entry.second);
        });
    EXPECT_EQ(sharer.recover(by_reference).value(), secret);

    auto with_stranger = reordered;
    // One share with an unknown id makes the whole recovery fail rather than skipping that share.
    with_stranger.front().first = id({0xab});
    EXPECT_EQ(sharer.recover(with_stranger).error().to_string(), "party not found");
}

TYPED_TEST(SecretSharerTest, SophieGermainOperations) {
    using Sophie = math_lib::ModularNumber<typename TypeParam::SophiePrime>;
    const auto members = parties(4);
    const auto sharer = ShamirSecretSharer<TypeParam>::create(PartyId(), 1, members).value();
    const Sophie secret = Sophie::from_u32(99);
    const auto shares = sharer.generate_shares(secret).value();
    EXPECT_EQ(sharer.recover(shares.elements()).value(), secret);
    // Every party weighs its own share; the terms sum to the secret.
    Sophie sum = Sophie::ZERO;
    for (const auto& [party, share] : shares.elements()) {
        // Each member builds its own sharer with itself as the local party. weigh then returns
        // that member's term of the secret.
        const auto local = ShamirSecretSharer<TypeParam>::create(party, 1, members).value();
        sum = sum + local.weigh(share).value();
    }
    EXPECT_EQ(sum, secret);
    // The reference sharer's local party is the empty id, which is not a member, so weigh fails.
    EXPECT_EQ(sharer.weigh(secret).error().to_string(), "party not found");
}

// For random secrets, degrees and party sets, the shares recover the secret, and so does
// any t + 1 of them, in any order.
TYPED_TEST(SecretSharerTest, AnyThresholdSubsetRecovers) {
    using Element = math_lib::ModularNumber<TypeParam>;
    auto& rng = math_lib::thread_rng();
    for (int round = 0; round < 25; ++round) {
        // n runs from 1 to 40 and t from 0 to n − 1, so t + 1 never exceeds n.
        const std::size_t n = 1 + rng.next_u64() % 40;
        const std::uint64_t t = rng.next_u64() % n;
        std::vector<PartyId> members;
        for (std::size_t i = 0; i < n; ++i) {
            // The random prefix of 1 to 5 bytes varies the length and the sort order of the ids.
            std::vector<std::uint8_t> bytes(1 + rng.next_u64() % 5);
            rng.fill_bytes(bytes);
            bytes.push_back(static_cast<std::uint8_t>(i));  // distinct by construction
            bytes.push_back(static_cast<std::uint8_t>(i >> 8));
            members.emplace_back(std::move(bytes));
        }
        const auto sharer = ShamirSecretSharer<TypeParam>::create(PartyId(), t, members).value();
        const Element secret = Element::gen_random_with_rng(rng);
        const auto shares = sharer.generate_shares(secret).value();
        ASSERT_EQ(shares.size(), n);
        EXPECT_EQ(sharer.recover(shares.elements()).value(), secret);
        const auto mixed =
            shuffled(std::vector(shares.elements().begin(), shares.elements().end()));
        // The streamed n and t identify the draw that failed.
        EXPECT_EQ(sharer.recover(std::span(mixed).first(t + 1)).value(), secret) << n << " " << t;
    }
}

TEST(SecretSharerErrors, Texts) {
    // The share-generation error converts implicitly to the ShareGeneration kind.
    const GenerateSharesError generation =
        shamir_sharing::protocol::errors::ShareGenerationError(
            math_lib::PolynomialError::IntegerOverflow);
    EXPECT_EQ(generation.to_string(), "share generation failed: failed evaluating polynomial");
    // Debug text nests the variant names of each wrapped layer.
    EXPECT_EQ(generation.debug_string(), "ShareGeneration(PolynomialEvaluation(IntegerOverflow))");
    EXPECT_EQ(GenerateSharesError::abscissa_mapping().to_string(), "abscissa mapping failed");
    const auto invalid = GenerateSharesError::invalid_operation("a \"b\"");
    EXPECT_EQ(invalid.to_string(), "invalid operation: a \"b\"");
    // The quotes inside the message are escaped, so the debug form shows a backslash before each
    // of them.
    EXPECT_EQ(invalid.debug_string(), "InvalidOperation { msg: \"a \\\"b\\\"\" }");
    EXPECT_EQ(shamir_sharing::NotSafePrimeError{}.to_string(), "not a safe prime field");
    EXPECT_EQ(shamir_sharing::TooManyParties{}.debug_string(), "TooManyParties");
}

}  // namespace
