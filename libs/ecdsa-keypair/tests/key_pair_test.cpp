/*
 * Tests reading a key pair from bytes. A private key followed by its own public key, in either SEC
 * 1 form, must read back to equal keys. Each failure case must give the expected top-level text
 * and chain of cause texts, walked through basic_types::ErrorRef.
 */
#include "ecdsa_keypair/lib.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "basic_types/error_ref.hpp"

#include "test_support.hpp"

namespace ecdsa_keypair {
namespace {

// Takes a by value, so the caller's vector stays as it was.
std::vector<std::uint8_t> concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(EcdsaKeyPairTest, ReadsAPrivateKeyFollowedByItsPublicKey) {
    const EcdsaPrivateKey key(SecretScalar::random_non_zero());
    const auto key_bytes = testing::to_vector(key.to_bytes());
    // The same private key bytes must be accepted with both the compressed and the uncompressed
    // public key.
    for (const bool compressed : {true, false}) {
        const auto pair =
            EcdsaKeyPair::try_from_bytes(concat(key_bytes, key.public_key().to_bytes(compressed)));
        ASSERT_TRUE(pair.has_value()) << pair.error().to_string();
        EXPECT_EQ(pair->private_key(), key);
        EXPECT_EQ(pair->public_key(), key.public_key());
    }
}

// The texts of every cause below an error.
std::vector<std::string> causes(basic_types::ErrorRef error) {
    std::vector<std::string> texts;
    // The walk starts at the first cause, so the error's own text is left out, and it stops at the
    // first error with no cause.
    for (std::optional<basic_types::ErrorRef> e = error.cause(); e; e = e->cause()) {
        texts.push_back(e->to_string());
    }
    return texts;
}

TEST(EcdsaKeyPairTest, EachFailureHasItsTextAndCauses) {
    const EcdsaPrivateKey key(SecretScalar::random_non_zero());
    const auto key_bytes = testing::to_vector(key.to_bytes());
    const EcdsaPrivateKey other(SecretScalar::random_non_zero());
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string text;
        std::vector<std::string> causes;
    };
    // ReadingKey and KeyMismatch carry no cause, so their lists are empty. Each of the other cases
    // lists the private-key or public-key error, and the bad-point case also lists the point error
    // beneath it.
    const std::vector<Case> cases = {
        {"31 bytes", std::vector<std::uint8_t>(31, 1), "error reading key from bytes", {}},
        {"zero private key", std::vector<std::uint8_t>(32, 0),
         "error creating key from seed: Zero scalar used", {"Zero scalar used"}},
        {"no public key", key_bytes,
         "error creating key from seed: Identity point used to create ecdsa public key",
         {"Identity point used to create ecdsa public key"}},
        {"public key no point",
         concat(key_bytes, testing::bytes_from_hex("02" + std::string(62, '0') + "05")),
         "error creating key from seed: Invalid point for public key",
         {"Invalid point for public key", "invalid point"}},
        {"another key's public key", concat(key_bytes, other.public_key().to_bytes(true)),
         "error due to mismatch between public key and private key", {}},
    };
    for (const auto& c : cases) {
        const auto pair = EcdsaKeyPair::try_from_bytes(c.bytes);
        ASSERT_FALSE(pair.has_value()) << c.name;
        EXPECT_EQ(pair.error().to_string(), c.text) << c.name;
        EXPECT_EQ(causes(pair.error()), c.causes) << c.name;
    }
}

}  // namespace
}  // namespace ecdsa_keypair
