/*
 * Tests private keys through their public interface. Parsing is checked for each refusal along
 * with its display and debug text, and valid encodings must round-trip byte for byte. Splitting
 * must produce shares whose secrets sum to the key modulo N and whose public parts agree. Recovery
 * must return the key whatever the share order, and must refuse incomplete, repeated or mixed
 * share sets. Error texts, cause chains and the fixed display text are pinned as well.
 */
#include "ecdsa_keypair/privatekey.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecdsa_keypair/publickey.hpp"
#include "test_support.hpp"

namespace ecdsa_keypair {
namespace {

using testing::bytes_from_hex;

EcdsaPrivateKey random_key() {
    // Draws a fresh random non-zero secret on each call.
    return EcdsaPrivateKey(SecretScalar::random_non_zero());
}

TEST(EcdsaPrivateKeyTest, FromBytesRefusesEachFaultWithItsOwnText) {
    struct Case {
        std::string hex;
        std::string text;
        std::string debug;
    };
    const std::vector<Case> cases = {
        {std::string(62, '1'), "Bytearray with invalid size", "InvalidLengthError"},
        {std::string(66, '1'), "Bytearray with invalid size", "InvalidLengthError"},
        {"", "Bytearray with invalid size", "InvalidLengthError"},
        {std::string(64, '0'), "Zero scalar used", "ZeroScalarError"},
        {std::string(testing::kOrderHex), "Invalid scalar for private key",
         "InvalidScalarError(InvalidScalar)"},
        {std::string(64, 'f'), "Invalid scalar for private key",
         "InvalidScalarError(InvalidScalar)"},
    };
    for (const auto& c : cases) {
        const auto key = EcdsaPrivateKey::from_bytes(bytes_from_hex(c.hex));
        ASSERT_FALSE(key.has_value()) << c.hex;
        EXPECT_EQ(key.error().to_string(), c.text) << c.hex;
        EXPECT_EQ(key.error().debug_string(), c.debug) << c.hex;
    }
}

TEST(EcdsaPrivateKeyTest, BytesRoundTripWithLeadingZeros) {
    // Covers the largest value below the order, a leading zero byte, and the value 1. to_bytes
    // must keep all 32 bytes, leading zeros included.
    for (const auto& hex : {std::string(testing::kOrderMinusOneHex), "00" + std::string(62, 'a'),
                            std::string(62, '0') + "01"}) {
        const auto bytes = bytes_from_hex(hex);
        const auto key = EcdsaPrivateKey::from_bytes(bytes);
        ASSERT_TRUE(key.has_value()) << hex;
        EXPECT_EQ(testing::to_vector(key->to_bytes()), bytes);
        EXPECT_EQ(EcdsaPrivateKey::from_bytes(key->to_bytes()).value(), *key);
    }
}

TEST(EcdsaPrivateKeyTest, FromScalarRefusesZero) {
    // Scalar() is zero, so it must be refused while one is accepted.
    EXPECT_FALSE(EcdsaPrivateKey::from_scalar(SecretScalar(Scalar())).has_value());
    EXPECT_TRUE(EcdsaPrivateKey::from_scalar(SecretScalar(Scalar::one())).has_value());
}

TEST(EcdsaPrivateKeyTest, EqualityAndCopies) {
    const EcdsaPrivateKey key = random_key();
    // A copy must compare equal, and a second random key must not.
    const EcdsaPrivateKey copy = key;
    EXPECT_EQ(copy, key);
    EXPECT_NE(random_key(), key);
}

TEST(EcdsaPrivateKeyTest, DisplayIsOneFixedText) {
    const auto one = EcdsaPrivateKey::from_bytes(bytes_from_hex(std::string(62, '0') + "01"));
    // The value 1 and two random keys print the same text, so the text does not depend on the key.
    for (const auto& key : {one.value(), random_key(), random_key()})
        EXPECT_EQ(key.to_string(), "NonZero(SecretScalar)");
}

TEST(EcdsaPrivateKeyTest, CausesBehindTheTexts) {
    // A dealer error that wraps a validation error gives a three-level chain: the private-key
    // error, then the dealer error, then the validation error, which has no cause.
    const EcdsaPrivateKeyError dealing = DealerError(
        KeyShareValidationError(KeyShareValidationError::Kind::SharedPublicKeyMismatch));
    EXPECT_EQ(dealing.to_string(), "Creating shares of an ecdsa private key failed");
    const auto dealer = dealing.cause();
    ASSERT_TRUE(dealer);
    EXPECT_EQ(dealer->to_string(),
              "dealt share is invalid: public shares do not sum to the shared public key");
    const auto validation = dealer->cause();
    ASSERT_TRUE(validation);
    EXPECT_EQ(validation->to_string(), "public shares do not sum to the shared public key");
    EXPECT_FALSE(validation->cause());
    // An InvalidScalar cause shows its own text, while zero_scalar has no cause at all.
    EXPECT_EQ(EcdsaPrivateKeyError(InvalidScalar{}).cause()->to_string(), "invalid scalar");
    EXPECT_FALSE(EcdsaPrivateKeyError::zero_scalar().cause());
}

TEST(EcdsaPrivateKeyTest, EveryErrorText) {
    EXPECT_EQ(EcdsaPrivateKeyError(DealerError(DealerError::Kind::TooFewParties)).to_string(),
              "Creating shares of an ecdsa private key failed");
    EXPECT_EQ(
        EcdsaPrivateKeyError(ReconstructionError(ReconstructionError::Kind::NoShares)).to_string(),
        "Reconstructing an ecdsa private key failed");
    EXPECT_EQ(EcdsaPrivateKeyError::zero_key_reconstruct().to_string(),
              "Private key reconstruction yields zero private key.");
    EXPECT_EQ(EcdsaPrivateKeyError::zero_key_reconstruct().debug_string(),
              "ZeroKeyReconstructError");
}

TEST(EcdsaPrivateKeyTest, SplittingForFewerThanTwoPartiesFails) {
    const EcdsaPrivateKey key = random_key();
    // Both 0 and 1 fail inside the dealer as TooFewParties.
    for (const std::uint16_t n : {0, 1}) {
        const auto shares = key.generate_shares(n);
        ASSERT_FALSE(shares.has_value());
        EXPECT_EQ(shares.error().to_string(), "Creating shares of an ecdsa private key failed");
        EXPECT_EQ(shares.error().debug_string(), "InvalidShareGeneration(TooFewParties)");
    }
}

class EcdsaKeySplittingTest : public ::testing::TestWithParam<std::uint16_t> {};

TEST_P(EcdsaKeySplittingTest, SharesAddUpToTheKeyAndRecoverInAnyOrder) {
    const std::uint16_t n = GetParam();
    const EcdsaPrivateKey key = random_key();
    const auto shares = key.generate_shares(n);
    ASSERT_TRUE(shares.has_value());
    ASSERT_EQ(shares->size(), n);

    const EcdsaPublicKey public_key = key.public_key();
    Scalar sum;
    // Each share k must carry index k, the key's own point as the shared key, all n public shares,
    // its own public share as x times the generator, and the same public parts as share 0.
    for (std::uint16_t k = 0; k < n; ++k) {
        const ValidatedKeyShare& share = (*shares)[k].as_inner();
        EXPECT_EQ(share.i(), k);
        EXPECT_EQ(share.shared_public_key(), public_key.as_point());
        ASSERT_EQ(share.public_shares().size(), n);
        EXPECT_EQ(share.public_shares()[k].get(), Point::mul_generator(share.x()->expose()));
        EXPECT_TRUE(share.same_public_parts((*shares)[0].as_inner()));
        sum += share.x()->expose();
    }
    // The secrets must add up to the key modulo N.
    EXPECT_EQ(sum, key.as_non_zero_scalar()->expose());

    // Three shuffle seeds are tried, and recovery must give back the key every time.
    for (std::uint64_t seed = 0; seed < 3; ++seed) {
        auto shuffled = shares.value();
        testing::shuffle(shuffled, seed);
        const auto recovered = EcdsaPrivateKey::recover(shuffled);
        ASSERT_TRUE(recovered.has_value()) << recovered.error().debug_string();
        EXPECT_EQ(*recovered, key);
    }
}

// 2 is the minimum party count, and 17 tries a larger dealing.
INSTANTIATE_TEST_SUITE_P(PartyCounts, EcdsaKeySplittingTest, ::testing::Values(2, 3, 17));

TEST(EcdsaKeyRecoveryTest, RefusesAnythingButOneShareOfEachPartyOfOneDealing) {
    const EcdsaPrivateKey key = random_key();
    const auto shares = key.generate_shares(3).value();
    // A second dealing of the same key produces different shares, so mixing dealings must be
    // caught even when the key matches.
    const auto other_dealing = key.generate_shares(3).value();
    const auto other_key = random_key().generate_shares(3).value();

    struct Case {
        std::string name;
        std::vector<EcdsaPrivateKeyShare> shares;
        std::string debug;
    };
    // Recovery needs exactly one share from each party of a single dealing. Each way of breaking
    // that rule gives its own reconstruction kind.
    const std::vector<Case> cases = {
        {"none", {}, "ReconstructError(NoShares)"},
        {"two of three", {shares[0], shares[2]}, "ReconstructError(WrongShareCount)"},
        {"four", {shares[0], shares[1], shares[2], shares[0]}, "ReconstructError(WrongShareCount)"},
        {"one party twice", {shares[0], shares[0], shares[2]}, "ReconstructError(RepeatedIndex)"},
        {"another dealing of the same key",
         {shares[0], other_dealing[1], shares[2]},
         "ReconstructError(DifferentDealings)"},
        {"another key",
         {shares[0], shares[1], other_key[2]},
         "ReconstructError(DifferentDealings)"},
    };
    for (const auto& c : cases) {
        const auto recovered = EcdsaPrivateKey::recover(c.shares);
        ASSERT_FALSE(recovered.has_value()) << c.name;
        EXPECT_EQ(recovered.error().to_string(), "Reconstructing an ecdsa private key failed")
            << c.name;
        EXPECT_EQ(recovered.error().debug_string(), c.debug) << c.name;
    }
}

TEST(EcdsaKeyShareTest, EqualityComparesTheSecretShareOnly) {
    // A dealing of 2a between two parties that both hold a.
    const auto a = SecretScalar::random_non_zero();
    const auto a_g = *NonZero<Point>::from(Point::mul_generator(a->expose()));
    // The shared key is 2a times the generator, so shares of a at indices 0 and 1 form a valid
    // dealing in which both public shares are a times the generator.
    const auto two_a_g = *NonZero<Point>::from(Point::mul_generator(a->expose() + a->expose()));
    auto share = [&](std::uint16_t i) {
        return EcdsaPrivateKeyShare(
            ValidatedKeyShare::validate(KeyShareParts{i, a, two_a_g, {a_g, a_g}}).value());
    };
    // Shares at different indices with the same secret compare equal, so the index and public
    // parts play no part in equality.
    EXPECT_EQ(share(0), share(1));
    // A share of another key compares unequal.
    EXPECT_NE(share(0), random_key().generate_shares(2).value()[0]);
    // The debug text shows nothing of the share's contents.
    EXPECT_EQ(share(0).debug_string(), "EcdsaPrivateKeyShare { .. }");
    // Turning a share into a private key keeps the share's secret a as the key.
    EXPECT_EQ(EcdsaPrivateKey(share(1)).as_non_zero_scalar(), a);
}

}  // namespace
}  // namespace ecdsa_keypair
