// Checks the library against libsecp256k1's own key derivation, signing and verification,
// through a context of the test's own.

#include <gtest/gtest.h>
#include <secp256k1.h>

#include <array>
#include <cstdint>
#include <vector>

#include "ecdsa_keypair/privatekey.hpp"
#include "ecdsa_keypair/publickey.hpp"
#include "ecdsa_keypair/signature.hpp"
#include "test_support.hpp"

namespace ecdsa_keypair {
namespace {

class LibSecp256k1CrossCheck : public ::testing::Test {
  protected:
    // The test uses a context of its own, so the reference results do not pass through the
    // library's curve_context.
    LibSecp256k1CrossCheck() : context_(secp256k1_context_create(SECP256K1_CONTEXT_NONE)) {}
    ~LibSecp256k1CrossCheck() override { secp256k1_context_destroy(context_); }

    // Derives and serializes the compressed public key straight from the private key bytes with
    // libsecp256k1, as the reference.
    std::vector<std::uint8_t> reference_public_key(const EcdsaPrivateKey& key) const {
        secp256k1_pubkey public_key;
        EXPECT_EQ(secp256k1_ec_pubkey_create(context_, &public_key, key.to_bytes().data()), 1);
        std::vector<std::uint8_t> out(33);
        std::size_t length = out.size();
        secp256k1_ec_pubkey_serialize(context_, out.data(), &length, &public_key,
                                      SECP256K1_EC_COMPRESSED);
        return out;
    }

    // Signs with libsecp256k1's default nonce, given by the null function and data, and reads the
    // compact r and s back as scalars. Each value() call expects a valid non-zero scalar below N;
    // libsecp256k1 produces low-s signatures.
    EcdsaSignature reference_sign(const EcdsaPrivateKey& key,
                                  const std::array<std::uint8_t, 32>& digest) const {
        secp256k1_ecdsa_signature signature;
        EXPECT_EQ(secp256k1_ecdsa_sign(context_, &signature, digest.data(), key.to_bytes().data(),
                                       nullptr, nullptr),
                  1);
        std::array<std::uint8_t, 64> compact;
        secp256k1_ecdsa_signature_serialize_compact(context_, compact.data(), &signature);
        const auto r = Scalar::from_be_bytes(std::span(compact).first<32>()).value();
        const auto s = Scalar::from_be_bytes(std::span(compact).last<32>()).value();
        return EcdsaSignature{NonZero<Scalar>::from(r).value(), NonZero<Scalar>::from(s).value()};
    }

    // Writes r and s as 64 big-endian bytes, then parses them and the uncompressed public key
    // before verifying. libsecp256k1 verification refuses high s, and the signature test relies on
    // that.
    bool reference_verify(const EcdsaSignature& signature,
                          const std::array<std::uint8_t, 32>& digest,
                          const EcdsaPublicKey& public_key) const {
        std::array<std::uint8_t, 64> compact;
        const auto r = signature.r->to_be_bytes();
        const auto s = signature.s->to_be_bytes();
        std::copy(r.begin(), r.end(), compact.begin());
        std::copy(s.begin(), s.end(), compact.begin() + 32);
        secp256k1_ecdsa_signature parsed;
        EXPECT_EQ(secp256k1_ecdsa_signature_parse_compact(context_, &parsed, compact.data()), 1);
        const auto key_bytes = public_key.to_bytes(false);
        secp256k1_pubkey key;
        EXPECT_EQ(secp256k1_ec_pubkey_parse(context_, &key, key_bytes.data(), key_bytes.size()), 1);
        return secp256k1_ecdsa_verify(context_, &parsed, digest.data(), &key) == 1;
    }

    // The bytes of a random non-zero scalar serve as the digest, so every digest is non-zero and
    // below N.
    static std::array<std::uint8_t, 32> random_digest() {
        std::array<std::uint8_t, 32> digest;
        const auto bytes = Scalar::random_non_zero()->to_be_bytes();
        std::copy(bytes.begin(), bytes.end(), digest.begin());
        return digest;
    }

    secp256k1_context* context_;
};

TEST_F(LibSecp256k1CrossCheck, PublicKeyIsTheReferenceDerivation) {
    for (int round = 0; round < 8; ++round) {
        const EcdsaPrivateKey key(SecretScalar::random_non_zero());
        // Checks both directions: the library's derivation equals the reference bytes, and the
        // reference bytes parse to the library's key.
        EXPECT_EQ(key.public_key().to_bytes(true), reference_public_key(key));
        EXPECT_EQ(EcdsaPublicKey::from_bytes(reference_public_key(key)).value(), key.public_key());
    }
}

TEST_F(LibSecp256k1CrossCheck, SignatureRecoveredFromSharesVerifies) {
    const EcdsaPrivateKey key(SecretScalar::random_non_zero());
    const EcdsaPublicKey public_key = key.public_key();
    // 2 is the smallest share count that generate_shares accepts.
    for (const std::uint16_t n : {2, 3, 17}) {
        const auto digest = random_digest();
        const EcdsaSignature signature = reference_sign(key, digest);
        // libsecp256k1 signs in low-s form and verifies only that form; the high-s twin must
        // come back low as well.
        EcdsaSignature high = signature;
        // N − s gives the high-s twin of the same signature.
        high.s = NonZero<Scalar>::from(-signature.s.get()).value();
        for (const EcdsaSignature& original : {signature, high}) {
            auto shares = original.generate_shares(n).value();
            // The second argument seeds the shuffle, and recovery must not depend on share order.
            testing::shuffle(shares, n);
            const auto recovered = EcdsaSignatureShare::recover(shares);
            ASSERT_TRUE(recovered.has_value());
            // Both the low-s and the high-s original must recover to the low-s signature.
            EXPECT_EQ(*recovered, signature);
            EXPECT_TRUE(reference_verify(*recovered, digest, public_key));
        }
        // The unnormalized high-s form fails reference verification, so normalization is what lets
        // the recovered signature verify.
        EXPECT_FALSE(reference_verify(high, digest, public_key));
    }
}

TEST_F(LibSecp256k1CrossCheck, KeyRecoveredFromSharesSignsForTheOriginalPublicKey) {
    const EcdsaPrivateKey key(SecretScalar::random_non_zero());
    auto shares = key.generate_shares(5).value();
    // Shuffled with seed 11, so the recovered key must not depend on share order.
    testing::shuffle(shares, 11);
    const auto recovered = EcdsaPrivateKey::recover(shares).value();
    const auto digest = random_digest();
    // The recovered key signs, and the signature is verified against the original key's public
    // key, which ties recovery back to the original.
    EXPECT_TRUE(reference_verify(reference_sign(recovered, digest), digest, key.public_key()));
}

}  // namespace
}  // namespace ecdsa_keypair
