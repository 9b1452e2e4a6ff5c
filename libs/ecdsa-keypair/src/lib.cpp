/*
 * Produces the display and debug texts for key-pair errors, and reads a key pair from bytes laid
 * out as a fixed-length private key followed by an SEC 1 public key. try_from_bytes parses each
 * half with its own reader and passes their errors on as the cause. It accepts the pair only when
 * the private key derives exactly the public key that was read.
 */
#include "ecdsa_keypair/lib.hpp"

namespace ecdsa_keypair {

using basic_types::Err;
using basic_types::Result;

std::string EcdsaKeyPairError::to_string() const {
    switch (kind_) {
        case Kind::ReadingKey:
            return "error reading key from bytes";
        case Kind::PrivateKeyFromSeed:
            // The cause variant must hold the private-key error for this kind, because std::get
            // throws if another alternative is stored.
            return "error creating key from seed: " +
                   std::get<EcdsaPrivateKeyError>(cause_).to_string();
        case Kind::PublicKeyFromSeed:
            return "error creating key from seed: " +
                   std::get<EcdsaPublicKeyError>(cause_).to_string();
        case Kind::KeyMismatch:
            return "error due to mismatch between public key and private key";
    }
    return {};
}

std::string EcdsaKeyPairError::debug_string() const {
    switch (kind_) {
        case Kind::ReadingKey:
            return "ReadingKey";
        case Kind::PrivateKeyFromSeed:
            return "PrivateKeyFromSeed(" + std::get<EcdsaPrivateKeyError>(cause_).debug_string() +
                   ")";
        case Kind::PublicKeyFromSeed:
            return "PublicKeyFromSeed(" + std::get<EcdsaPublicKeyError>(cause_).debug_string() +
                   ")";
        case Kind::KeyMismatch:
            return "KeyMismatch";
    }
    return {};
}

Result<EcdsaKeyPair, EcdsaKeyPairError> EcdsaKeyPair::try_from_bytes(
    std::span<const std::uint8_t> bytes) {
    // Only input shorter than a private key is reported as ReadingKey. Input of exactly that
    // length passes this check and then fails as an identity public key, because the empty
    // remainder reads as the identity.
    if (bytes.size() < EcdsaPrivateKey::kBytes) return Err{EcdsaKeyPairError::reading_key()};
    ZARNEL_TRY(auto private_key, EcdsaPrivateKey::from_bytes(bytes.first(EcdsaPrivateKey::kBytes)));
    ZARNEL_TRY(auto public_key, EcdsaPublicKey::from_bytes(bytes.subspan(EcdsaPrivateKey::kBytes)));
    if (private_key.public_key() != public_key) return Err{EcdsaKeyPairError::key_mismatch()};
    return EcdsaKeyPair(std::move(private_key), std::move(public_key));
}

}  // namespace ecdsa_keypair
