/*
 * Builds private keys around a non-zero secret scalar and supplies their error texts. from_bytes
 * reads a scalar and, like recover, finishes in from_scalar, which is the one place where zero is
 * refused. generate_shares passes the scalar to KeyDealer and wraps each dealt share. recover
 * unwraps its shares, lets KeyDealer reconstruct them into a scalar, and refuses a zero result.
 * public_key defers to EcdsaPublicKey.
 */
#include "ecdsa_keypair/privatekey.hpp"

namespace ecdsa_keypair {

using basic_types::Err;
using basic_types::Result;

std::string EcdsaPrivateKeyError::to_string() const {
    switch (kind_) {
        case Kind::InvalidScalarError:
            return "Invalid scalar for private key";
        case Kind::ZeroScalarError:
            return "Zero scalar used";
        case Kind::InvalidLengthError:
            return "Bytearray with invalid size";
        case Kind::InvalidShareGeneration:
            return "Creating shares of an ecdsa private key failed";
        case Kind::ReconstructError:
            return "Reconstructing an ecdsa private key failed";
        case Kind::ZeroKeyReconstructError:
            return "Private key reconstruction yields zero private key.";
    }
    return {};
}

std::string EcdsaPrivateKeyError::debug_string() const {
    switch (kind_) {
        case Kind::InvalidScalarError:
            return "InvalidScalarError(" + std::get<InvalidScalar>(cause_).debug_string() + ")";
        case Kind::ZeroScalarError:
            return "ZeroScalarError";
        case Kind::InvalidLengthError:
            return "InvalidLengthError";
        case Kind::InvalidShareGeneration:
            return "InvalidShareGeneration(" + std::get<DealerError>(cause_).debug_string() + ")";
        case Kind::ReconstructError:
            return "ReconstructError(" + std::get<ReconstructionError>(cause_).debug_string() + ")";
        case Kind::ZeroKeyReconstructError:
            return "ZeroKeyReconstructError";
    }
    return {};
}

Result<EcdsaPrivateKey, EcdsaPrivateKeyError> EcdsaPrivateKey::from_bytes(
    std::span<const std::uint8_t> bytes) {
    // The input must be exactly kBytes long. Shorter input is refused here even though
    // Scalar::from_be_bytes would pad it; the tests check 31 bytes, 33 bytes and empty input.
    if (bytes.size() != kBytes) return Err{EcdsaPrivateKeyError::invalid_length()};
    // A value not below the curve order fails here as InvalidScalarError. Zero passes this step
    // and is refused by from_scalar instead.
    ZARNEL_TRY(const Scalar scalar, Scalar::from_be_bytes(bytes));
    auto key = from_scalar(SecretScalar(scalar));
    if (!key) return Err{EcdsaPrivateKeyError::zero_scalar()};
    return std::move(*key);
}

std::optional<EcdsaPrivateKey> EcdsaPrivateKey::from_scalar(const SecretScalar& scalar) {
    auto non_zero = NonZero<SecretScalar>::from(scalar);
    if (!non_zero) return std::nullopt;
    return EcdsaPrivateKey(std::move(*non_zero));
}

EcdsaPublicKey EcdsaPrivateKey::public_key() const {
    return EcdsaPublicKey::from_private_key(*this);
}

Result<std::vector<EcdsaPrivateKeyShare>, EcdsaPrivateKeyError> EcdsaPrivateKey::generate_shares(
    std::uint16_t n) const {
    // Dealer failures, such as fewer than two parties, convert through ZARNEL_TRY into
    // InvalidShareGeneration.
    ZARNEL_TRY(auto dealt, KeyDealer::deal(scalar_, n));
    std::vector<EcdsaPrivateKeyShare> shares;
    shares.reserve(dealt.size());
    for (auto& share : dealt) shares.emplace_back(std::move(share));
    return shares;
}

Result<EcdsaPrivateKey, EcdsaPrivateKeyError> EcdsaPrivateKey::recover(
    std::vector<EcdsaPrivateKeyShare> shares) {
    std::vector<ValidatedKeyShare> inner;
    inner.reserve(shares.size());
    // into_inner consumes each share, which is why shares is taken by value.
    for (auto& share : shares) inner.push_back(std::move(share).into_inner());
    // The checks for share count, repeated index and mixed dealings run inside reconstruct and
    // surface as ReconstructError.
    ZARNEL_TRY(const SecretScalar sum, KeyDealer::reconstruct(inner));
    auto key = from_scalar(sum);
    // A zero result is reported with its own kind rather than ZeroScalarError.
    if (!key) return Err{EcdsaPrivateKeyError::zero_key_reconstruct()};
    return std::move(*key);
}

}  // namespace ecdsa_keypair
