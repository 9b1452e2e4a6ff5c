/*
 * Tests Shamir<F> over three safe primes, a Sophie Germain prime and GF(256). It covers
 * construction limits, the abscissa order of shares, and recovery from full, partial and failing
 * share sets. It also covers the precomputed full-count path, doubled-degree shares and weighing.
 * pairs maps generated points back to parties through the party mapper, so share lists look like
 * those a caller would hand to recover_secret.
 */
#include "shamir_sharing/protocol/protocol.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "math_lib/fields/field.hpp"
#include "test_support.hpp"

namespace {

using basic_types::PartyId;
using shamir_sharing::protocol::errors::ShamirError;
using shamir_sharing::testing::id;
using shamir_sharing::testing::parties;
using shamir_sharing::testing::shuffled;

template <class F>
using Shamir = shamir_sharing::Shamir<F>;

template <class F>
using Shares = std::vector<std::pair<PartyId, typename F::Element>>;

// The generated shares as (party, share) pairs.
template <class F>
Shares<F> pairs(const Shamir<F>& shamir, const math_lib::PointSequence<F>& points) {
    Shares<F> out;
    // Every x in the generated points is an abscissa the mapper assigned, so each one resolves to
    // a party.
    for (const auto& point : points.points())
        out.emplace_back(*shamir.party_mapper().party(point.x), point.y);
    return out;
}

template <class F>
class ShamirTest : public ::testing::Test {};
using Fields =
    ::testing::Types<math_lib::PrimeField<math_lib::U64SafePrime>,
                     math_lib::PrimeField<math_lib::U128SafePrime>,
                     math_lib::PrimeField<math_lib::U256SafePrime>,
                     math_lib::PrimeField<math_lib::U64SophiePrime>, math_lib::BinaryExtField>;
TYPED_TEST_SUITE(ShamirTest, Fields);

TYPED_TEST(ShamirTest, DegreeMustBeBelowPartyCount) {
    using F = TypeParam;
    // With no parties, every degree is refused, including 0.
    for (std::uint64_t degree : {0u, 1u, 5u}) {
        const auto empty = Shamir<F>::create(PartyId(), degree, {});
        ASSERT_FALSE(empty);
        EXPECT_EQ(empty.error().to_string(), "polynomial degree too high for provided parties");
    }
    EXPECT_TRUE(Shamir<F>::create(PartyId(), 2, parties(3)));
    // A degree equal to the party count is checked by kind as well as by text.
    EXPECT_EQ(Shamir<F>::create(PartyId(), 3, parties(3)).error().kind(),
              ShamirError::DegreeTooHigh);
}

TYPED_TEST(ShamirTest, RefusesRepeatedParties) {
    using F = TypeParam;
    const auto result =
        Shamir<F>::create(PartyId(), 1, {id({2}), id({0x0a, 0x0b}), id({0x0a, 0x0b})});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(), "party 0a0b appears more than once");
}

TYPED_TEST(ShamirTest, DegreeZeroSharesAreTheSecret) {
    using F = TypeParam;
    const auto shamir = Shamir<F>::create(PartyId(), 0, parties(4)).value();
    const auto secret = F::as_element(F::as_inner(F::gen_random_element(math_lib::thread_rng())));
    const auto points = shamir.generate_shares(secret, true).value();  // double of 0 is 0
    for (const auto& [party, share] : pairs(shamir, points)) {
        EXPECT_EQ(share, secret);
        // Degree 0 lets a single share recover the secret.
        EXPECT_EQ(shamir.recover_secret(Shares<F>{{party, share}}).value(), secret);
    }
}

TYPED_TEST(ShamirTest, SharesComeInAbscissaOrder) {
    using F = TypeParam;
    // The empty id sorts first by bytes, so it owns abscissa 1 and the first point.
    const auto shamir = Shamir<F>::create(PartyId(), 1, {id({9}), id({}), id({5})}).value();
    const auto points = shamir.generate_shares(F::Element::ONE, false).value();
    ASSERT_EQ(points.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(points.points()[i].x, shamir.party_mapper().abscissas()[i]);
    EXPECT_EQ(*shamir.party_mapper().party(points.points()[0].x), PartyId());
}

TYPED_TEST(ShamirTest, RecoversFromFullAndPartialSets) {
    using F = TypeParam;
    auto& rng = math_lib::thread_rng();
    const std::uint64_t t = 3;
    const auto shamir = Shamir<F>::create(PartyId(), t, parties(9)).value();
    for (int round = 0; round < 20; ++round) {
        const auto secret = F::gen_random_element(rng);
        // Shuffled so that each prefix taken below is a random subset of the parties.
        const auto shares = shuffled(pairs(shamir, shamir.generate_shares(secret, false).value()));
        EXPECT_EQ(shamir.recover_secret(shares).value(), secret);
        // Every prefix from t + 1 up to n − 1 shares recovers the secret.
        for (std::size_t count = t + 1; count < shares.size(); ++count) {
            const Shares<F> subset(shares.begin(),
                                   shares.begin() + static_cast<std::ptrdiff_t>(count));
            EXPECT_EQ(shamir.recover_secret(subset).value(), secret) << count;
        }
        // Fewer than t + 1 shares still return a value without error. Only success is checked, not
        // the value.
        for (std::size_t count = 1; count <= t; ++count) {
            EXPECT_TRUE(shamir.recover_secret(std::span(shares).first(count)));
        }
    }
}

// Degrees on both sides of the stack buffer for coefficients: any t + 1 of the shares give
// the secret back, so they lie on one polynomial of degree t.
TYPED_TEST(ShamirTest, SharesWrittenInPlaceRecover) {
    using F = TypeParam;
    auto& rng = math_lib::thread_rng();
    for (const std::uint64_t t : {0, 1, 4, 63, 64, 70}) {
        // n = t + 3 leaves two spare shares, so the first t + 1 and the last t + 1 are different
        // subsets.
        const std::size_t n = static_cast<std::size_t>(t) + 3;
        const auto shamir = Shamir<F>::create(PartyId(), t, parties(n)).value();
        const auto secret = F::gen_random_element(rng);
        std::vector<typename F::Element> values(n);
        // Values are written in the order of parties(), which is why values[j] is paired with
        // parties()[j] below.
        shamir.generate_shares_into(secret, values);
        Shares<F> shares;
        for (std::size_t j = 0; j < n; ++j) shares.emplace_back(shamir.parties()[j], values[j]);
        const std::size_t needed = static_cast<std::size_t>(t) + 1;
        EXPECT_EQ(shamir.recover_secret(std::span(shares).first(needed)).value(), secret) << t;
        EXPECT_EQ(shamir.recover_secret(std::span(shares).last(needed)).value(), secret) << t;
        EXPECT_EQ(shamir.recover_secret(shares).value(), secret) << t;
    }
}

TYPED_TEST(ShamirTest, RecoveryFailures) {
    using F = TypeParam;
    const auto shamir = Shamir<F>::create(PartyId(), 1, parties(4)).value();
    auto shares = pairs(shamir, shamir.generate_shares(F::Element::ONE, false).value());
    // A fifth share from an id that is not a member.
    shares.emplace_back(id({0xee}), F::Element::ONE);
    const auto stranger = shamir.recover_secret(shares);
    ASSERT_FALSE(stranger);
    EXPECT_EQ(stranger.error().to_string(), "party not found");
    const auto empty = shamir.recover_secret(Shares<F>{});
    ASSERT_FALSE(empty);
    // No shares fail inside interpolation with the empty-sequence error.
    EXPECT_EQ(empty.error().to_string(), "empty point sequence");
}

// A full count of known parties takes the precomputed path, which does not look for repeats;
// any other count takes general interpolation, which fails on them.
TYPED_TEST(ShamirTest, FullCountUsesThePrecomputedCoefficients) {
    using F = TypeParam;
    const auto shamir = Shamir<F>::create(PartyId(), 1, parties(3)).value();
    auto shares = pairs(shamir, shamir.generate_shares(F::Element::ONE, false).value());
    // Three shares match the party count of 3, so recovery succeeds even though the first party
    // appears twice.
    shares[2] = shares[0];  // three shares, the first party twice
    EXPECT_TRUE(shamir.recover_secret(shares));
    shares.push_back(shares[1]);  // four shares
    // Four shares take general interpolation, where the repeated abscissa causes a division by
    // zero.
    EXPECT_EQ(shamir.recover_secret(shares).error().to_string(), "division by zero");
}

TYPED_TEST(ShamirTest, DoubleDegreeNeedsTwiceTheShares) {
    using F = TypeParam;
    const std::uint64_t t = 2;
    const auto shamir = Shamir<F>::create(PartyId(), t, parties(7)).value();
    // A share set on a polynomial of degree t is recovered from any t + 1 shares; of degree
    // 2t, t + 1 shares miss the secret unless the draws are degenerate, 2t + 1 always suffice.
    int misses = 0;
    for (int round = 0; round < 8; ++round) {
        const auto secret = F::gen_random_element(math_lib::thread_rng());
        const auto shares = pairs(shamir, shamir.generate_shares(secret, true).value());
        EXPECT_EQ(shamir.recover_secret(std::span(shares).first(2 * t + 1)).value(), secret);
        // Counts the rounds in which t + 1 shares of the degree-2t polynomial gave a wrong value.
        if (shamir.recover_secret(std::span(shares).first(t + 1)).value() != secret) ++misses;
    }
    // At least one miss in 8 rounds shows the doubled shares really lie on a polynomial of degree
    // above t.
    EXPECT_GT(misses, 0);
}

TYPED_TEST(ShamirTest, WeighingGivesEachPartysTerm) {
    using F = TypeParam;
    const auto members = parties(5);
    const auto reference = Shamir<F>::create(PartyId(), 2, members).value();
    const auto secret = F::gen_random_element(math_lib::thread_rng());
    auto sum = F::Element::ZERO;
    for (const auto& [party, share] :
         pairs(reference, reference.generate_shares(secret, false).value())) {
        // Each member builds its own Shamir as the local party. weigh returns that member's term,
        // and the terms sum to the secret.
        const auto local = Shamir<F>::create(party, 2, members).value();
        sum = sum + local.weigh(share).value();
    }
    EXPECT_EQ(sum, secret);
    // The reference's local party is the empty id, which is not a member, so weigh fails.
    EXPECT_EQ(reference.weigh(secret).error().to_string(), "party not found");
}

TEST(Shamir, Gf256PartyLimit) {
    using F = math_lib::BinaryExtField;
    // The GF(256) limit is 254 parties.
    EXPECT_TRUE(Shamir<F>::create(PartyId(), 1, parties(254)));
    const auto over = Shamir<F>::create(PartyId(), 1, parties(255));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().to_string(), "too many parties");
}

TEST(Shamir, PrimeFieldCountLimits) {
    using F = math_lib::PrimeField<math_lib::U64SafePrime>;
    const auto many = parties(65536);
    // With 65,536 parties, degree 0 fails as an arithmetic error, while degree 1 fails inside
    // matrix construction with the same overflow text.
    const auto columns = Shamir<F>::create(PartyId(), 0, many);
    ASSERT_FALSE(columns);
    EXPECT_EQ(columns.error().kind(), ShamirError::Arithmetic);
    EXPECT_EQ(columns.error().to_string(), "interger overflow/underflow");

    const auto rows = Shamir<F>::create(PartyId(), 1, many);
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error().kind(), ShamirError::Matrix);
    EXPECT_EQ(rows.error().to_string(), "failed constructing matrix: interger overflow/underflow");
}

}  // namespace
