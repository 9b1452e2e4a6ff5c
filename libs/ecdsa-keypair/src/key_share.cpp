/*
 * Implements the error texts, key share validation, dealing and reconstruction. validate sums the
 * public shares, puts the public parts into one shared allocation and passes both to
 * validate_with_sum. deal builds that allocation and the sum once and validates each of its n
 * shares against them, so all shares of a dealing point to the same PublicParts. reconstruct
 * compares those pointers to check the public parts cheaply, and compares field by field only for
 * shares validated separately.
 */
#include "ecdsa_keypair/key_share.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace ecdsa_keypair {

using basic_types::Err;
using basic_types::Result;

std::string KeyShareValidationError::to_string() const {
    switch (kind_) {
        case Kind::IndexOutOfRange:
            return "key share index is not below the number of public shares";
        case Kind::SecretShareMismatch:
            return "secret share does not match its public share";
        case Kind::TooManyParties:
            return "number of parties does not fit 16 bits";
        case Kind::TooFewParties:
            return "fewer than two parties";
        case Kind::SharedPublicKeyMismatch:
            return "public shares do not sum to the shared public key";
    }
    return {};
}

std::string KeyShareValidationError::debug_string() const {
    switch (kind_) {
        case Kind::IndexOutOfRange:
            return "IndexOutOfRange";
        case Kind::SecretShareMismatch:
            return "SecretShareMismatch";
        case Kind::TooManyParties:
            return "TooManyParties";
        case Kind::TooFewParties:
            return "TooFewParties";
        case Kind::SharedPublicKeyMismatch:
            return "SharedPublicKeyMismatch";
    }
    return {};
}

std::string DealerError::to_string() const {
    switch (kind_) {
        case Kind::TooFewParties:
            return "fewer than two parties";
        case Kind::ZeroBalancingShare:
            return "balancing share is zero";
        case Kind::InvalidShare:
            return "dealt share is invalid: " + cause_->to_string();
    }
    return {};
}

std::string DealerError::debug_string() const {
    switch (kind_) {
        case Kind::TooFewParties:
            return "TooFewParties";
        case Kind::ZeroBalancingShare:
            return "ZeroBalancingShare";
        case Kind::InvalidShare:
            return "InvalidShare(" + cause_->debug_string() + ")";
    }
    return {};
}

std::string ReconstructionError::to_string() const {
    switch (kind_) {
        case Kind::NoShares:
            return "no key shares";
        case Kind::WrongShareCount:
            return "not one key share per party";
        case Kind::DifferentDealings:
            return "key shares of different dealings";
        case Kind::RepeatedIndex:
            return "two key shares with the same index";
        case Kind::SharedPublicKeyMismatch:
            return "rebuilt key does not match the shared public key";
    }
    return {};
}

std::string ReconstructionError::debug_string() const {
    switch (kind_) {
        case Kind::NoShares:
            return "NoShares";
        case Kind::WrongShareCount:
            return "WrongShareCount";
        case Kind::DifferentDealings:
            return "DifferentDealings";
        case Kind::RepeatedIndex:
            return "RepeatedIndex";
        case Kind::SharedPublicKeyMismatch:
            return "SharedPublicKeyMismatch";
    }
    return {};
}

Result<ValidatedKeyShare, KeyShareValidationError> ValidatedKeyShare::validate(
    KeyShareParts parts) {
    // The sum is taken before parts.public_shares is moved into the allocation, since after the
    // move the vector may be empty.
    const Point sum = Point::sum(parts.public_shares);
    auto public_parts = std::make_shared<const PublicParts>(
        PublicParts{std::move(parts.shared_public_key), std::move(parts.public_shares)});
    return validate_with_sum(parts.i, std::move(parts.x), std::move(public_parts), sum);
}

Result<ValidatedKeyShare, KeyShareValidationError> ValidatedKeyShare::validate_with_sum(
    std::uint16_t i, NonZero<SecretScalar> x, std::shared_ptr<const PublicParts> public_parts,
    const Point& public_share_sum) {
    using Kind = KeyShareValidationError::Kind;
    const auto& public_shares = public_parts->public_shares;
    // Tested first, so the index into public_shares on the next line stays in range; for example,
    // i = 3 with three public shares fails here.
    if (i >= public_shares.size()) return Err{KeyShareValidationError(Kind::IndexOutOfRange)};
    if (Point::mul_generator(x->expose()) != public_shares[i].get())
        return Err{KeyShareValidationError(Kind::SecretShareMismatch)};
    if (public_shares.size() > std::numeric_limits<std::uint16_t>::max())
        return Err{KeyShareValidationError(Kind::TooManyParties)};
    // Comes after the secret share check, so a list holding only one matching share fails here
    // with TooFewParties.
    if (public_shares.size() < 2) return Err{KeyShareValidationError(Kind::TooFewParties)};
    // Uses the sum passed in, so deal can validate every share without summing the public shares
    // again.
    if (public_share_sum != public_parts->shared_public_key.get())
        return Err{KeyShareValidationError(Kind::SharedPublicKeyMismatch)};
    return ValidatedKeyShare(i, std::move(x), std::move(public_parts));
}

bool ValidatedKeyShare::same_public_parts(const ValidatedKeyShare& other) const {
    // Shares from one call to deal, and copies of one validated share, hold the same allocation,
    // so they skip the comparison.
    if (public_ == other.public_) return true;  // shares of one dealing hold the same parts
    const auto& mine = public_->public_shares;
    const auto& theirs = other.public_->public_shares;
    // The size test comes before std::equal, which reads as many entries of theirs as mine has.
    return public_->shared_public_key == other.public_->shared_public_key &&
           mine.size() == theirs.size() && std::equal(mine.begin(), mine.end(), theirs.begin());
}

Result<std::vector<ValidatedKeyShare>, DealerError> KeyDealer::deal(
    const NonZero<SecretScalar>& secret, std::uint16_t n) {
    // n = 0 or n = 1 fails here, before any randomness is drawn.
    if (n < 2) return Err{DealerError(DealerError::Kind::TooFewParties)};

    std::vector<NonZero<SecretScalar>> secret_shares;
    secret_shares.reserve(n);
    // balance starts at the secret and loses each random share in turn. With n = 3 it ends as
    // secret − x_0 − x_1 mod N, which becomes x_2, so the three shares sum back to the secret.
    Scalar balance = secret->expose();
    for (std::uint16_t k = 0; k + 1 < n; ++k) {
        secret_shares.push_back(SecretScalar::random_non_zero());
        balance -= secret_shares.back()->expose();
    }
    auto last = NonZero<SecretScalar>::from(SecretScalar(balance));
    // The balance is zero only when the random shares already sum to the secret, and the dealing
    // then fails rather than drawing again.
    if (!last) return Err{DealerError(DealerError::Kind::ZeroBalancingShare)};
    secret_shares.push_back(std::move(*last));

    std::vector<NonZero<Point>> public_shares;
    public_shares.reserve(n);
    // Each x is non-zero and below N, so x·G is never the identity, which keeps the assertion in
    // from_non_zero true.
    for (const auto& x : secret_shares)
        public_shares.push_back(NonZero<Point>::from_non_zero(Point::mul_generator(x->expose())));
    // Every share of the dealing carries the same public shares: sum them once.
    const Point public_share_sum = Point::sum(public_shares);
    // The shared public key comes from the secret itself, so rule 5 confirms that the dealt shares
    // really sum to the secret.
    auto public_parts =
        std::make_shared<const ValidatedKeyShare::PublicParts>(ValidatedKeyShare::PublicParts{
            NonZero<Point>::from_non_zero(Point::mul_generator(secret->expose())),
            std::move(public_shares)});

    std::vector<ValidatedKeyShare> shares;
    shares.reserve(n);
    for (std::uint16_t k = 0; k < n; ++k) {
        // secret_shares[k] is copied into the share, and the copy shares its storage with the
        // entry in secret_shares.
        ZARNEL_TRY(auto share, ValidatedKeyShare::validate_with_sum(
                                   k, secret_shares[k], public_parts, public_share_sum));
        shares.push_back(std::move(share));
    }
    return shares;
}

Result<SecretScalar, ReconstructionError> KeyDealer::reconstruct(
    std::span<const ValidatedKeyShare> shares) {
    using Kind = ReconstructionError::Kind;
    if (shares.empty()) return Err{ReconstructionError(Kind::NoShares)};
    const ValidatedKeyShare& first = shares.front();
    // n is taken from the first share; the loop checks that every other share has the same public
    // parts, so n holds for all of them.
    const std::size_t n = first.public_shares().size();
    if (shares.size() != n) return Err{ReconstructionError(Kind::WrongShareCount)};

    // Every index is below n (validation rule 1), so n distinct indexes are exactly 0 … n − 1.
    std::vector<bool> seen(n, false);
    // A default Scalar is zero, which starts the sum.
    Scalar sum;
    for (const auto& share : shares) {
        // Tested before the index, so seen is indexed only through shares with n public shares,
        // whose i is below n by rule 1.
        if (!share.same_public_parts(first))
            return Err{ReconstructionError(Kind::DifferentDealings)};
        if (seen[share.i()]) return Err{ReconstructionError(Kind::RepeatedIndex)};
        seen[share.i()] = true;
        sum += share.x()->expose();
    }
    // A zero sum skips the check and is returned as it is. Any other sum must give the shared
    // public key when multiplied by G.
    if (!sum.is_zero() && Point::mul_generator(sum) != first.shared_public_key().get())
        return Err{ReconstructionError(Kind::SharedPublicKeyMismatch)};
    return SecretScalar(sum);
}

}  // namespace ecdsa_keypair
