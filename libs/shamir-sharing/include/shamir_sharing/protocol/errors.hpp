#pragma once

// The errors of the Shamir protocol. Each has a display text (`to_string`); a variant that wraps
// the error of a lower step either shows that error's text unchanged or puts its own context
// before it, as written beside each variant. `cause()` (see basic_types/error_ref.hpp) gives
// the next error down: for a variant that shows the wrapped error's text, that error's own
// cause; for one with its own context, the wrapped error itself. The carried errors are plain
// members, meaningful for the kind that carries them.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "basic_types/error_ref.hpp"
#include "math_lib/decoders/gao.hpp"
#include "math_lib/errors.hpp"
#include "shamir_sharing/party.hpp"

namespace shamir_sharing::protocol::errors {

// Construction of a Shamir instance.
class ShamirError {
  public:
    enum Kind : std::uint8_t {
        Interpolation,   // the wrapped InterpolationError's text
        TooManyParties,  // "too many parties"
        DegreeTooHigh,   // "polynomial degree too high for provided parties"
        Matrix,          // "failed constructing matrix: " and the wrapped MatrixError's text
        Arithmetic,      // "interger overflow/underflow"
        DuplicateParty,  // "party <hex> appears more than once"
    };

    ShamirError(Kind kind) : kind_(kind) {}
    ShamirError(math_lib::InterpolationError error) : kind_(Interpolation), interpolation_(error) {}
    ShamirError(shamir_sharing::TooManyParties) : kind_(TooManyParties) {}
    ShamirError(math_lib::MatrixError error) : kind_(Matrix), matrix_(error) {}
    ShamirError(shamir_sharing::DuplicateParty error)
        : kind_(DuplicateParty), duplicate_(std::move(error)) {}
    ShamirError(PartyMapperError error)
        : ShamirError(std::visit([](auto&& e) { return ShamirError(std::move(e)); },
                                 std::move(error).error())) {}

    Kind kind() const { return kind_; }
    const math_lib::InterpolationError* interpolation() const {
        return kind_ == Interpolation ? &interpolation_ : nullptr;
    }
    const math_lib::MatrixError* matrix() const { return kind_ == Matrix ? &matrix_ : nullptr; }
    const shamir_sharing::DuplicateParty* duplicate_party() const {
        return kind_ == DuplicateParty ? &duplicate_ : nullptr;
    }
    // Interpolation: the interpolation error's cause; Matrix: the matrix error; else none.
    std::optional<basic_types::ErrorRef> cause() const;
    std::string to_string() const;
    friend bool operator==(const ShamirError& a, const ShamirError& b) {
        if (a.kind_ != b.kind_) return false;
        switch (a.kind_) {
            case Interpolation:
                return a.interpolation_ == b.interpolation_;
            case Matrix:
                return a.matrix_ == b.matrix_;
            case DuplicateParty:
                return a.duplicate_ == b.duplicate_;
            default:
                return true;
        }
    }

  private:
    Kind kind_;
    math_lib::InterpolationError interpolation_ = math_lib::InterpolationError::EmptySequence;
    math_lib::MatrixError matrix_ = math_lib::MatrixError::Arithmetic;
    shamir_sharing::DuplicateParty duplicate_{basic_types::PartyId()};
};

// Recovery of a secret from shares, conversion of shares into points, weighing of a share.
class RecoverSecretError {
  public:
    enum Kind : std::uint8_t {
        Interpolation,  // the wrapped InterpolationError's text
        Ecc,            // the wrapped ECCError's text
        Polynomial,     // the wrapped PolynomialError's text
        PartyNotFound,  // "party not found"
    };

    RecoverSecretError(Kind kind) : kind_(kind) {}
    RecoverSecretError(math_lib::InterpolationError error)
        : kind_(Interpolation), interpolation_(error) {}
    RecoverSecretError(math_lib::decoders::gao::ECCError error) : kind_(Ecc), ecc_(error) {}
    RecoverSecretError(math_lib::PolynomialError error) : kind_(Polynomial), polynomial_(error) {}

    Kind kind() const { return kind_; }
    const math_lib::InterpolationError* interpolation() const {
        return kind_ == Interpolation ? &interpolation_ : nullptr;
    }
    const math_lib::decoders::gao::ECCError* ecc() const {
        return kind_ == Ecc ? &ecc_ : nullptr;
    }
    const math_lib::PolynomialError* polynomial() const {
        return kind_ == Polynomial ? &polynomial_ : nullptr;
    }
    // Every wrapping variant shows the wrapped text, so gives the wrapped error's cause.
    std::optional<basic_types::ErrorRef> cause() const;
    std::string to_string() const;

  private:
    Kind kind_;
    math_lib::InterpolationError interpolation_ = math_lib::InterpolationError::EmptySequence;
    math_lib::decoders::gao::ECCError ecc_ = math_lib::decoders::gao::ECCError::Unrecoverable;
    math_lib::PolynomialError polynomial_ = math_lib::PolynomialError::DivByZero;
};

// Share generation: its one variant, PolynomialEvaluation, wraps the evaluation's error and
// shows "failed evaluating polynomial" without it.
class ShareGenerationError {
  public:
    ShareGenerationError(math_lib::PolynomialError error) : evaluation_(error) {}

    const math_lib::PolynomialError& polynomial_evaluation() const { return evaluation_; }
    std::optional<basic_types::ErrorRef> cause() const { return basic_types::ErrorRef(evaluation_); }
    std::string to_string() const { return "failed evaluating polynomial"; }
    std::string debug_string() const {
        return "PolynomialEvaluation(" + evaluation_.debug_string() + ")";
    }
    friend bool operator==(const ShareGenerationError&, const ShareGenerationError&) = default;

  private:
    math_lib::PolynomialError evaluation_;
};

// The error of mapping shares between share sets of different degrees.
class HyperMapError {
  public:
    enum Kind : std::uint8_t {
        Arithmetic,     // "interger overflow/underflow"
        Interpolation,  // the wrapped InterpolationError's text
        PartyNotFound,  // "party not found"
        Matrix,         // "failed constructing matrix: " and the wrapped MatrixError's text
    };

    HyperMapError(Kind kind) : kind_(kind) {}
    HyperMapError(math_lib::InterpolationError error)
        : kind_(Interpolation), interpolation_(error) {}
    HyperMapError(math_lib::MatrixError error) : kind_(Matrix), matrix_(error) {}

    Kind kind() const { return kind_; }
    // Interpolation: the interpolation error's cause; Matrix: the matrix error; else none.
    std::optional<basic_types::ErrorRef> cause() const;
    std::string to_string() const;

  private:
    Kind kind_;
    math_lib::InterpolationError interpolation_ = math_lib::InterpolationError::EmptySequence;
    math_lib::MatrixError matrix_ = math_lib::MatrixError::Arithmetic;
};

// The error of encoding several secrets into one share set.
class EncoderError {
  public:
    enum Kind : std::uint8_t {
        IntegerOverflow,        // "integer overflow"
        LocaleDegree,           // "locale degree has to be polynomial degree + 1"
        TooManySecrets,         // "too many secrets"
        Interpolation,          // the wrapped InterpolationError's text
        TooManyParties,         // "too many parties"
        MismatchedSecretCount,  // "mismatched secret count"
    };

    EncoderError(Kind kind) : kind_(kind) {}
    EncoderError(math_lib::InterpolationError error)
        : kind_(Interpolation), interpolation_(error) {}
    EncoderError(shamir_sharing::TooManyParties) : kind_(TooManyParties) {}

    Kind kind() const { return kind_; }
    // Interpolation: the interpolation error's cause; else none.
    std::optional<basic_types::ErrorRef> cause() const {
        if (kind_ == Interpolation) return interpolation_.cause();
        return std::nullopt;
    }
    std::string to_string() const;

  private:
    Kind kind_;
    math_lib::InterpolationError interpolation_ = math_lib::InterpolationError::EmptySequence;
};

}  // namespace shamir_sharing::protocol::errors
