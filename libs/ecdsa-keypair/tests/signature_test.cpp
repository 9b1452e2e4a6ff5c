/*
 * Tests EcdsaSignature's low-s normalization and its splitting into additive shares that each
 * carry r. It also tests EcdsaSignatureShare::recover, which sums the shares' sigma values back
 * into a low-s signature. Splitting needs at least two parties. Recovery fails with no shares, a
 * zero r, an r that differs between shares, or a zero sigma sum. Otherwise it accepts any order,
 * subsets, a single share and zero-valued shares. Texts must not reveal r or s.
 */
#include "ecdsa_keypair/signature.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace ecdsa_keypair {
namespace {

using testing::scalar_from_hex;

// Unwraps a value the caller knows is not zero. The tests pass only non-zero constants and
// negations of non-zero scalars.
NonZero<Scalar> non_zero(const Scalar& value) {
    return NonZero<Scalar>::from(value).value();
}

EcdsaSignature random_signature() {
    return EcdsaSignature{Scalar::random_non_zero(), Scalar::random_non_zero()};
}

const Scalar& low_s_limit() {
    static const Scalar limit = scalar_from_hex(testing::kHalfOrderDownHex);
    return limit;
}

// Low s means s ≤ (N − 1)/2, written with less_than as not (limit < s).
bool is_low_s(const EcdsaSignature& signature) {
    return !less_than(low_s_limit(), signature.s.get());
}

TEST(EcdsaSignatureTest, NormalizeSAtTheMiddleOfTheOrder) {
    const auto r = Scalar::random_non_zero();
    const auto down = non_zero(scalar_from_hex(testing::kHalfOrderDownHex));
    const auto up = non_zero(scalar_from_hex(testing::kHalfOrderUpHex));
    // Worked: (N + 1)/2 is high and becomes N − (N + 1)/2 = (N − 1)/2. (N − 1)/2 is already low
    // and stays as it is, while N − 1 becomes 1. A second normalize_s changes nothing.
    EXPECT_EQ((EcdsaSignature{r, up}.normalize_s()), (EcdsaSignature{r, down}));
    EXPECT_EQ((EcdsaSignature{r, down}.normalize_s()), (EcdsaSignature{r, down}));
    const auto max = non_zero(scalar_from_hex(testing::kOrderMinusOneHex));
    EXPECT_EQ((EcdsaSignature{r, max}.normalize_s()), (EcdsaSignature{r, non_zero(Scalar::one())}));
    const EcdsaSignature once = random_signature().normalize_s();
    EXPECT_TRUE(is_low_s(once));
    EXPECT_EQ(once.normalize_s(), once);
}

TEST(EcdsaSignatureTest, SplittingForFewerThanTwoPartiesFails) {
    for (const std::uint16_t n : {0, 1}) {
        const auto shares = random_signature().generate_shares(n);
        ASSERT_FALSE(shares.has_value());
        EXPECT_EQ(shares.error().to_string(),
                  "Error during accumulation process for ecdsa signature generation.");
        EXPECT_EQ(shares.error().debug_string(), "AccumulateShares");
    }
}

class EcdsaSignatureSplittingTest : public ::testing::TestWithParam<std::uint16_t> {};

TEST_P(EcdsaSignatureSplittingTest, SharesRecoverTheLowSFormInAnyOrder) {
    const std::uint16_t n = GetParam();
    for (const bool low : {true, false}) {
        EcdsaSignature signature = random_signature().normalize_s();
        // Negating a low s gives its high twin, so both forms get split. The shares sum to s as
        // given, high or low, and only recovery normalizes.
        if (!low) signature.s = non_zero(-signature.s.get());
        const auto shares = signature.generate_shares(n);
        ASSERT_TRUE(shares.has_value());
        ASSERT_EQ(shares->size(), n);
        Scalar sum;
        for (const auto& share : *shares) {
            EXPECT_EQ(share.r, signature.r.get());
            sum += share.sigma;
        }
        EXPECT_EQ(sum, signature.s.get());

        auto shuffled = shares.value();
        // Seeded by the party count, so each instance shuffles differently but reproducibly.
        testing::shuffle(shuffled, n);
        const auto recovered = EcdsaSignatureShare::recover(shuffled);
        ASSERT_TRUE(recovered.has_value());
        EXPECT_TRUE(is_low_s(*recovered));
        EXPECT_EQ(*recovered, signature.normalize_s());
        EXPECT_EQ(*recovered == signature, low);
    }
}

INSTANTIATE_TEST_SUITE_P(PartyCounts, EcdsaSignatureSplittingTest, ::testing::Values(2, 3, 17));

TEST(EcdsaSignatureRecoveryTest, GivesNothingWhenNoSignatureCanBeFormed) {
    const Scalar r = Scalar::random_non_zero().get();
    const Scalar sigma = Scalar::random_non_zero().get();
    struct Case {
        std::string name;
        std::vector<EcdsaSignatureShare> shares;
    };
    // Zero r fails even when both shares match. −sigma cancels sigma to a zero sum. Any second r
    // that differs from the first, including zero, fails.
    const std::vector<Case> cases = {
        {"no shares", {}},
        {"zero r", {{Scalar(), sigma}, {Scalar(), sigma}}},
        {"sigma sum zero", {{r, sigma}, {r, -sigma}}},
        {"second r differs", {{r, sigma}, {r + Scalar::one(), sigma}}},
        {"second r zero", {{r, sigma}, {Scalar(), sigma}}},
    };
    for (const auto& c : cases) EXPECT_FALSE(EcdsaSignatureShare::recover(c.shares)) << c.name;
}

TEST(EcdsaSignatureRecoveryTest, PartialSetsAndSingleSharesStillFormASignature) {
    const EcdsaSignature signature = random_signature().normalize_s();
    const auto shares = signature.generate_shares(3).value();
    const auto partial = EcdsaSignatureShare::recover(std::vector{shares[0], shares[1]});
    ASSERT_TRUE(partial.has_value());
    // Two of three shares sum to a different s, yet recovery still forms a signature from them.
    EXPECT_NE(*partial, signature);

    const Scalar high = -signature.s.get();
    const auto single =
        EcdsaSignatureShare::recover(std::vector{EcdsaSignatureShare{signature.r.get(), high}});
    // A single share holding the high form −s recovers the low-s signature, because recovery
    // normalizes the sum.
    EXPECT_EQ(single, signature);
    // A zero share is a valid share.
    const auto with_zero = EcdsaSignatureShare::recover(
        std::vector{EcdsaSignatureShare{signature.r.get(), signature.s.get()},
                    EcdsaSignatureShare{signature.r.get(), Scalar()}});
    EXPECT_EQ(with_zero, signature);
}

TEST(EcdsaSignatureTest, DisplayIsTheSameForEverySignature) {
    const std::string text =
        R"(EcdsaSignature { r: NonZero(Scalar { curve: "secp256k1", value: "..." }), )"
        R"(s: NonZero(Scalar { curve: "secp256k1", value: "..." }) })";
    EXPECT_EQ(random_signature().to_string(), text);
    EXPECT_EQ((EcdsaSignature{non_zero(Scalar::one()), non_zero(Scalar::one())}.to_string()), text);
}

TEST(EcdsaSignatureShareTest, EqualityComparesBothScalars) {
    const Scalar r = Scalar::random_non_zero().get();
    const Scalar sigma = Scalar::random_non_zero().get();
    EXPECT_EQ((EcdsaSignatureShare{r, sigma}), (EcdsaSignatureShare{r, sigma}));
    EXPECT_NE((EcdsaSignatureShare{r, sigma}), (EcdsaSignatureShare{r, sigma + Scalar::one()}));
    EXPECT_NE((EcdsaSignatureShare{r, sigma}), (EcdsaSignatureShare{r + Scalar::one(), sigma}));
}

}  // namespace
}  // namespace ecdsa_keypair
