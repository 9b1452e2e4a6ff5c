#pragma once

// secp256k1 private keys and their additive key shares.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "basic_types/error_ref.hpp"
#include "basic_types/result.hpp"
#include "ecdsa_keypair/key_share.hpp"
#include "ecdsa_keypair/non_zero.hpp"
#include "ecdsa_keypair/publickey.hpp"
#include "ecdsa_keypair/scalar.hpp"
#include "ecdsa_keypair/secret_scalar.hpp"

namespace ecdsa_keypair {

// The display text never includes the wrapped cause; `cause()` gives it (see
// basic_types/error_ref.hpp).
class EcdsaPrivateKeyError {
  public:
    enum class Kind {
        InvalidScalarError,
        ZeroScalarError,
        InvalidLengthError,
        InvalidShareGeneration,
        ReconstructError,
        ZeroKeyReconstructError
    };

    EcdsaPrivateKeyError(InvalidScalar cause) : kind_(Kind::InvalidScalarError), cause_(cause) {}
    EcdsaPrivateKeyError(DealerError cause) : kind_(Kind::InvalidShareGeneration), cause_(cause) {}
    EcdsaPrivateKeyError(ReconstructionError cause)
        : kind_(Kind::ReconstructError), cause_(cause) {}
    static EcdsaPrivateKeyError zero_scalar() {
        return EcdsaPrivateKeyError(Kind::ZeroScalarError);
    }
    static EcdsaPrivateKeyError invalid_length() {
        return EcdsaPrivateKeyError(Kind::InvalidLengthError);
    }
    static EcdsaPrivateKeyError zero_key_reconstruct() {
        return EcdsaPrivateKeyError(Kind::ZeroKeyReconstructError);
    }

    Kind kind() const { return kind_; }
    // The invalid scalar, dealer or reconstruction error; none for the other kinds.
    std::optional<basic_types::ErrorRef> cause() const {
        return std::visit(
            [](const auto& held) -> std::optional<basic_types::ErrorRef> {
                if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::monostate>) {
                    return std::nullopt;
                } else {
                    return basic_types::ErrorRef(held);
                }
            },
            cause_);
    }
    std::string to_string() const;
    std::string debug_string() const;
    friend bool operator==(const EcdsaPrivateKeyError&, const EcdsaPrivateKeyError&) = default;

  private:
    explicit EcdsaPrivateKeyError(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::variant<std::monostate, InvalidScalar, DealerError, ReconstructionError> cause_;
};

// One party's additive share of a private key: a validated key share.
class EcdsaPrivateKeyShare {
  public:
    explicit EcdsaPrivateKeyShare(ValidatedKeyShare share) : share_(std::move(share)) {}

    const ValidatedKeyShare& as_inner() const { return share_; }
    // Takes the wrapper over; the share has no moved-from state, so it is copied out.
    ValidatedKeyShare into_inner() && { return share_; }

    // Compares the secret shares only, in constant time.
    friend bool operator==(const EcdsaPrivateKeyShare& a, const EcdsaPrivateKeyShare& b) {
        return a.share_.x() == b.share_.x();
    }

    // Shows none of the share's parts.
    std::string debug_string() const { return "EcdsaPrivateKeyShare { .. }"; }

  private:
    ValidatedKeyShare share_;
};

// A secp256k1 private key d, 1 ≤ d < N. Copies share the secret storage.
class EcdsaPrivateKey {
  public:
    static constexpr std::size_t kBytes = 32;

    explicit EcdsaPrivateKey(NonZero<SecretScalar> scalar) : scalar_(std::move(scalar)) {}
    // The key whose scalar is the share's secret part.
    explicit EcdsaPrivateKey(const EcdsaPrivateKeyShare& share) : scalar_(share.as_inner().x()) {}

    // Exactly 32 bytes, big-endian, below N and not zero.
    static basic_types::Result<EcdsaPrivateKey, EcdsaPrivateKeyError> from_bytes(
        std::span<const std::uint8_t> bytes);
    static std::optional<EcdsaPrivateKey> from_scalar(const SecretScalar& scalar);

    // d as 32 big-endian bytes, leading zeros included.
    std::array<std::uint8_t, kBytes> to_bytes() const { return scalar_->expose().to_be_bytes(); }
    const NonZero<SecretScalar>& as_non_zero_scalar() const { return scalar_; }
    EcdsaPublicKey public_key() const;

    // n additive shares in index order (share k has index k). Fails for n < 2.
    basic_types::Result<std::vector<EcdsaPrivateKeyShare>, EcdsaPrivateKeyError> generate_shares(
        std::uint16_t n) const;

    // The key from exactly one share per party of one dealing, in any order.
    static basic_types::Result<EcdsaPrivateKey, EcdsaPrivateKeyError> recover(
        std::vector<EcdsaPrivateKeyShare> shares);

    // Constant time.
    friend bool operator==(const EcdsaPrivateKey& a, const EcdsaPrivateKey& b) {
        return a.scalar_ == b.scalar_;
    }

    // The same text for every key: "NonZero(SecretScalar)".
    std::string to_string() const { return scalar_.to_string(); }

  private:
    NonZero<SecretScalar> scalar_;
};

}  // namespace ecdsa_keypair
