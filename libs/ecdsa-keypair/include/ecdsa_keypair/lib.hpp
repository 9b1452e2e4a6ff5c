/*
 * Declares a secp256k1 key pair, a private key held next to its public key and read from one byte
 * string, and the error that building it can give. EcdsaKeyPairError either wraps a private key
 * error or a public key error as its cause, or carries one of two bare kinds, which the named
 * factories create with an empty cause.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "basic_types/error_ref.hpp"
#include "basic_types/result.hpp"
#include "ecdsa_keypair/privatekey.hpp"
#include "ecdsa_keypair/publickey.hpp"

namespace ecdsa_keypair {

class EcdsaKeyPairError {
  public:
    // The two FromSeed kinds are set only by the converting constructors below and the other two
    // only by the private constructor, so the kind and the variant's alternative always agree.
    enum class Kind { ReadingKey, PrivateKeyFromSeed, PublicKeyFromSeed, KeyMismatch };

    // Not explicit, so a function returning this error can return a private key error as it
    // stands.
    EcdsaKeyPairError(EcdsaPrivateKeyError cause)
        : kind_(Kind::PrivateKeyFromSeed), cause_(std::move(cause)) {}
    EcdsaKeyPairError(EcdsaPublicKeyError cause)
        : kind_(Kind::PublicKeyFromSeed), cause_(std::move(cause)) {}
    static EcdsaKeyPairError reading_key() { return EcdsaKeyPairError(Kind::ReadingKey); }
    static EcdsaKeyPairError key_mismatch() { return EcdsaKeyPairError(Kind::KeyMismatch); }

    Kind kind() const { return kind_; }
    // The private or public key error of the two "from seed" kinds; none for the others.
    std::optional<basic_types::ErrorRef> cause() const {
        if (const auto* key = std::get_if<EcdsaPrivateKeyError>(&cause_)) {
            return basic_types::ErrorRef(*key);
        }
        if (const auto* key = std::get_if<EcdsaPublicKeyError>(&cause_)) {
            return basic_types::ErrorRef(*key);
        }
        return std::nullopt;
    }
    std::string to_string() const;
    std::string debug_string() const;
    friend bool operator==(const EcdsaKeyPairError&, const EcdsaKeyPairError&) = default;

  private:
    // Private, so only reading_key and key_mismatch reach it, and they leave the variant at
    // monostate.
    explicit EcdsaKeyPairError(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::variant<std::monostate, EcdsaPrivateKeyError, EcdsaPublicKeyError> cause_;
};

// A private key d and its public key d·G.
class EcdsaKeyPair {
  public:
    // 32 bytes of private key, then the SEC 1 bytes of its public key.
    static basic_types::Result<EcdsaKeyPair, EcdsaKeyPairError> try_from_bytes(
        std::span<const std::uint8_t> bytes);

    // Returns copies; a copied private key shares its secret storage with this one instead of
    // duplicating the bytes.
    EcdsaPrivateKey private_key() const { return private_key_; }
    EcdsaPublicKey public_key() const { return public_key_; }

  private:
    EcdsaKeyPair(EcdsaPrivateKey private_key, EcdsaPublicKey public_key)
        : private_key_(std::move(private_key)), public_key_(std::move(public_key)) {}

    EcdsaPrivateKey private_key_;
    EcdsaPublicKey public_key_;
};

}  // namespace ecdsa_keypair
