/*
 * Gives each protocol error kind its display text and its link in a cause chain. A variant that
 * prints a wrapped error's text unchanged reports that error's own cause as its cause, so a walk
 * down the chain never prints the same line twice. A variant that adds context, such as the matrix
 * prefix, reports the wrapped error itself as its cause. Kinds with fixed text report no cause.
 */
#include "shamir_sharing/protocol/errors.hpp"

namespace shamir_sharing::protocol::errors {

// Interpolation prints the inner text as is, so it skips to the inner error's cause. Matrix
// prefixes its text, so the matrix error itself becomes the next link.
std::optional<basic_types::ErrorRef> ShamirError::cause() const {
    if (kind_ == Interpolation) return interpolation_.cause();
    if (kind_ == Matrix) return basic_types::ErrorRef(matrix_);
    return std::nullopt;
}

std::string ShamirError::to_string() const {
    // Fixed kinds return constant text. Wrapping kinds delegate to the carried error.
    switch (kind_) {
        case Interpolation:
            return interpolation()->to_string();
        case TooManyParties:
            return shamir_sharing::TooManyParties{}.to_string();
        case DegreeTooHigh:
            return "polynomial degree too high for provided parties";
        case Matrix:
            return "failed constructing matrix: " + matrix()->to_string();
        case Arithmetic:
            return "interger overflow/underflow";
        case DuplicateParty:
            return duplicate_party()->to_string();
    }
    // A kind value outside the enumerators falls out of the switch and yields an empty string.
    return {};
}

std::optional<basic_types::ErrorRef> RecoverSecretError::cause() const {
    // Ecc prints the ECC error's text as is, so it forwards that error's cause. Polynomial prints
    // the polynomial text but reports no cause, and PartyNotFound carries nothing.
    switch (kind_) {
        case Interpolation:
            return interpolation_.cause();
        case Ecc:
            return ecc_.cause();
        case Polynomial:
        case PartyNotFound:
            break;
    }
    return std::nullopt;
}

std::string RecoverSecretError::to_string() const {
    switch (kind_) {
        case Interpolation:
            return interpolation()->to_string();
        case Ecc:
            return ecc()->to_string();
        case Polynomial:
            return polynomial()->to_string();
        case PartyNotFound:
            return "party not found";
    }
    return {};
}

// Same cause rule as ShamirError: Interpolation forwards the inner cause, and Matrix names the
// matrix error.
std::optional<basic_types::ErrorRef> HyperMapError::cause() const {
    if (kind_ == Interpolation) return interpolation_.cause();
    if (kind_ == Matrix) return basic_types::ErrorRef(matrix_);
    return std::nullopt;
}

std::string HyperMapError::to_string() const {
    switch (kind_) {
        case Arithmetic:
            return "interger overflow/underflow";
        case Interpolation:
            return interpolation_.to_string();
        case PartyNotFound:
            return "party not found";
        case Matrix:
            return "failed constructing matrix: " + matrix_.to_string();
    }
    return {};
}

std::string EncoderError::to_string() const {
    // Interpolation and TooManyParties reuse the inner or shared text. The other kinds are fixed
    // messages.
    switch (kind_) {
        case IntegerOverflow:
            return "integer overflow";
        case LocaleDegree:
            return "locale degree has to be polynomial degree + 1";
        case TooManySecrets:
            return "too many secrets";
        case Interpolation:
            return interpolation_.to_string();
        case TooManyParties:
            return shamir_sharing::TooManyParties{}.to_string();
        case MismatchedSecretCount:
            return "mismatched secret count";
    }
    return {};
}

}  // namespace shamir_sharing::protocol::errors
