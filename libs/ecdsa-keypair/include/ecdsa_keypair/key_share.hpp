#pragma once

// Additive n-of-n sharing of a secp256k1 secret key by a trusted dealer: the key shares,
// their validation, the dealing and the reconstruction.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "basic_types/error_ref.hpp"
#include "basic_types/result.hpp"
#include "ecdsa_keypair/non_zero.hpp"
#include "ecdsa_keypair/point.hpp"
#include "ecdsa_keypair/secret_scalar.hpp"

namespace ecdsa_keypair {

// The parts of one party's key share, as read from outside, before validation.
struct KeyShareParts {
    std::uint16_t i;                            // index of the share in its dealing
    NonZero<SecretScalar> x;                    // the secret share x_i
    NonZero<Point> shared_public_key;           // d·G
    std::vector<NonZero<Point>> public_shares;  // x_j·G for every j, in index order
};

// Why a key share is not valid; the kinds in the order the rules are tested.
class KeyShareValidationError {
  public:
    enum class Kind {
        IndexOutOfRange,         // i is not below the number of public shares
        SecretShareMismatch,     // x·G differs from public_shares[i]
        TooManyParties,          // more public shares than a 16-bit count holds
        TooFewParties,           // fewer than two public shares
        SharedPublicKeyMismatch  // the public shares do not sum to the shared public key
    };

    explicit KeyShareValidationError(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    std::string to_string() const;
    std::string debug_string() const;
    friend bool operator==(const KeyShareValidationError&,
                           const KeyShareValidationError&) = default;

  private:
    Kind kind_;
};

// A key share that has passed validation:
//   1. i < number of public shares;  2. x·G = public_shares[i];
//   3. the number of public shares fits 16 bits;  4. it is at least 2;
//   5. the public shares sum to the shared public key.
// The public parts are the same for every share of a dealing and are held once for all of
// them. Copies share them (and the secret share's storage); there is no moved-from state.
class ValidatedKeyShare {
  public:
    ValidatedKeyShare(const ValidatedKeyShare&) = default;
    ValidatedKeyShare& operator=(const ValidatedKeyShare&) = default;

    static basic_types::Result<ValidatedKeyShare, KeyShareValidationError> validate(
        KeyShareParts parts);

    std::uint16_t i() const { return i_; }
    const NonZero<SecretScalar>& x() const { return x_; }
    const NonZero<Point>& shared_public_key() const { return public_->shared_public_key; }
    std::span<const NonZero<Point>> public_shares() const { return public_->public_shares; }

    // True when both shares carry the same shared public key and public shares.
    bool same_public_parts(const ValidatedKeyShare& other) const;

  private:
    struct PublicParts {
        NonZero<Point> shared_public_key;
        std::vector<NonZero<Point>> public_shares;
    };

    ValidatedKeyShare(std::uint16_t i, NonZero<SecretScalar> x,
                      std::shared_ptr<const PublicParts> public_parts)
        : i_(i), x_(std::move(x)), public_(std::move(public_parts)) {}

    // Rules 1 to 5, with the sum of the public shares already computed.
    static basic_types::Result<ValidatedKeyShare, KeyShareValidationError> validate_with_sum(
        std::uint16_t i, NonZero<SecretScalar> x, std::shared_ptr<const PublicParts> public_parts,
        const Point& public_share_sum);

    friend class KeyDealer;

    std::uint16_t i_;
    NonZero<SecretScalar> x_;
    std::shared_ptr<const PublicParts> public_;
};

// Why a dealing failed.
class DealerError {
  public:
    enum class Kind {
        TooFewParties,       // fewer than two parties
        ZeroBalancingShare,  // the last share came out zero
        InvalidShare         // a dealt share failed validation
    };

    explicit DealerError(Kind kind) : kind_(kind) {}
    DealerError(KeyShareValidationError cause) : kind_(Kind::InvalidShare), cause_(cause) {}
    Kind kind() const { return kind_; }
    // The validation error of InvalidShare; none for the other kinds.
    std::optional<basic_types::ErrorRef> cause() const {
        if (cause_) return basic_types::ErrorRef(*cause_);
        return std::nullopt;
    }
    std::string to_string() const;
    std::string debug_string() const;
    friend bool operator==(const DealerError&, const DealerError&) = default;

  private:
    Kind kind_;
    std::optional<KeyShareValidationError> cause_;
};

// Why a key could not be rebuilt from shares.
class ReconstructionError {
  public:
    enum class Kind {
        NoShares,                // the list is empty
        WrongShareCount,         // not exactly one share per party of the dealing
        DifferentDealings,       // the shares disagree on the public parts
        RepeatedIndex,           // two shares carry the same index
        SharedPublicKeyMismatch  // the sum of the secret shares is not the shared key's
    };

    explicit ReconstructionError(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    std::string to_string() const;
    std::string debug_string() const;
    friend bool operator==(const ReconstructionError&, const ReconstructionError&) = default;

  private:
    Kind kind_;
};

// The trusted dealer and the reconstruction; no threshold setup exists in this system.
class KeyDealer {
  public:
    // n shares of the secret, share k with index k: x_0 … x_(n−2) random non-zero from the
    // operating system's entropy source, x_(n−1) = secret − (x_0 + … + x_(n−2)) mod N. Each
    // share is validated before it is handed out.
    static basic_types::Result<std::vector<ValidatedKeyShare>, DealerError> deal(
        const NonZero<SecretScalar>& secret, std::uint16_t n);

    // The sum of the secret shares, which may be zero. Requires exactly one share per party
    // of the dealing (indexes 0 … n − 1, each once, in any order), all carrying the same
    // public parts; a non-zero sum must also give the shared public key.
    static basic_types::Result<SecretScalar, ReconstructionError> reconstruct(
        std::span<const ValidatedKeyShare> shares);
};

}  // namespace ecdsa_keypair
