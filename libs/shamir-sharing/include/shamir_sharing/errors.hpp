#pragma once

// The errors of secret sharing. Each has a display text (`to_string`); a variant that wraps
// the error of a lower step either shows that error's text unchanged or puts its own context
// before it, as written beside each variant.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "basic_types/party_id.hpp"
#include "math_lib/errors.hpp"

namespace shamir_sharing {

// The field has too few abscissas for the parties: "too many parties".
struct TooManyParties {
    std::string to_string() const { return "too many parties"; }
    std::string debug_string() const { return "TooManyParties"; }
    friend bool operator==(const TooManyParties&, const TooManyParties&) = default;
};

// A party list names the same party twice: "party 0a0b appears more than once". Refused
// because the abscissas 1 to n would otherwise skip a value and hand parties wrong shares.
class DuplicateParty {
  public:
    explicit DuplicateParty(basic_types::PartyId party) : party_(std::move(party)) {}

    const basic_types::PartyId& party() const { return party_; }
    std::string to_string() const {
        return "party " + party_.to_string() + " appears more than once";
    }
    std::string debug_string() const { return "DuplicateParty(" + party_.debug_string() + ")"; }
    friend bool operator==(const DuplicateParty&, const DuplicateParty&) = default;

  private:
    basic_types::PartyId party_;
};

// Why a party mapper cannot be built; shows the held error's text.
class PartyMapperError {
  public:
    PartyMapperError(TooManyParties error) : error_(error) {}
    PartyMapperError(DuplicateParty error) : error_(std::move(error)) {}

    const std::variant<TooManyParties, DuplicateParty>& error() const { return error_; }
    std::string to_string() const;
    friend bool operator==(const PartyMapperError&, const PartyMapperError&) = default;

  private:
    std::variant<TooManyParties, DuplicateParty> error_;
};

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
    ShamirError(math_lib::InterpolationError error)
        : kind_(Interpolation), cause_(std::move(error)) {}
    ShamirError(shamir_sharing::TooManyParties) : kind_(TooManyParties) {}
    ShamirError(math_lib::MatrixError error) : kind_(Matrix), cause_(error) {}
    ShamirError(shamir_sharing::DuplicateParty error)
        : kind_(DuplicateParty), cause_(std::move(error)) {}
    ShamirError(PartyMapperError error)
        : ShamirError(std::visit([](auto&& e) { return ShamirError(std::move(e)); },
                                 std::move(error).error())) {}

    Kind kind() const { return kind_; }
    const math_lib::InterpolationError* interpolation() const {
        return std::get_if<math_lib::InterpolationError>(&cause_);
    }
    const math_lib::MatrixError* matrix() const {
        return std::get_if<math_lib::MatrixError>(&cause_);
    }
    const shamir_sharing::DuplicateParty* duplicate_party() const {
        return std::get_if<shamir_sharing::DuplicateParty>(&cause_);
    }
    std::string to_string() const;
    friend bool operator==(const ShamirError&, const ShamirError&) = default;

  private:
    Kind kind_;
    std::variant<std::monostate, math_lib::InterpolationError, math_lib::MatrixError,
                 shamir_sharing::DuplicateParty>
        cause_;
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
        : kind_(Interpolation), cause_(std::move(error)) {}
    RecoverSecretError(math_lib::ECCError error) : kind_(Ecc), cause_(std::move(error)) {}
    RecoverSecretError(math_lib::PolynomialError error) : kind_(Polynomial), cause_(error) {}

    Kind kind() const { return kind_; }
    const math_lib::InterpolationError* interpolation() const {
        return std::get_if<math_lib::InterpolationError>(&cause_);
    }
    const math_lib::ECCError* ecc() const { return std::get_if<math_lib::ECCError>(&cause_); }
    const math_lib::PolynomialError* polynomial() const {
        return std::get_if<math_lib::PolynomialError>(&cause_);
    }
    std::string to_string() const;

  private:
    Kind kind_;
    std::variant<std::monostate, math_lib::InterpolationError, math_lib::ECCError,
                 math_lib::PolynomialError>
        cause_;
};

// Share generation: its one variant, PolynomialEvaluation, wraps the evaluation's error and
// shows "failed evaluating polynomial" without it.
class ShareGenerationError {
  public:
    ShareGenerationError(math_lib::PolynomialError error) : evaluation_(error) {}

    const math_lib::PolynomialError& polynomial_evaluation() const { return evaluation_; }
    std::string to_string() const { return "failed evaluating polynomial"; }
    std::string debug_string() const {
        return "PolynomialEvaluation(" + evaluation_.debug_string() + ")";
    }
    friend bool operator==(const ShareGenerationError&, const ShareGenerationError&) = default;

  private:
    math_lib::PolynomialError evaluation_;
};

// Share generation of the secret sharer.
class GenerateSharesError {
  public:
    enum Kind : std::uint8_t {
        ShareGeneration,   // "share generation failed: " and the wrapped error's text
        AbscissaMapping,   // "abscissa mapping failed"
        InvalidOperation,  // "invalid operation: " and the message
    };

    GenerateSharesError(ShareGenerationError error) : kind_(ShareGeneration), cause_(error) {}
    static GenerateSharesError abscissa_mapping() { return GenerateSharesError(AbscissaMapping); }
    static GenerateSharesError invalid_operation(std::string msg) {
        GenerateSharesError error(InvalidOperation);
        error.cause_ = std::move(msg);
        return error;
    }

    Kind kind() const { return kind_; }
    const ShareGenerationError* share_generation() const {
        return std::get_if<ShareGenerationError>(&cause_);
    }
    const std::string* msg() const { return std::get_if<std::string>(&cause_); }
    std::string to_string() const;
    std::string debug_string() const;
    friend bool operator==(const GenerateSharesError&, const GenerateSharesError&) = default;

  private:
    explicit GenerateSharesError(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::variant<std::monostate, ShareGenerationError, std::string> cause_;
};

// "not a safe prime field".
struct NotSafePrimeError {
    std::string to_string() const { return "not a safe prime field"; }
    friend bool operator==(const NotSafePrimeError&, const NotSafePrimeError&) = default;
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
        : kind_(Interpolation), cause_(std::move(error)) {}
    HyperMapError(math_lib::MatrixError error) : kind_(Matrix), cause_(error) {}

    Kind kind() const { return kind_; }
    std::string to_string() const;

  private:
    Kind kind_;
    std::variant<std::monostate, math_lib::InterpolationError, math_lib::MatrixError> cause_;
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
        : kind_(Interpolation), interpolation_(std::move(error)) {}
    EncoderError(shamir_sharing::TooManyParties) : kind_(TooManyParties) {}

    Kind kind() const { return kind_; }
    std::string to_string() const;

  private:
    Kind kind_;
    std::optional<math_lib::InterpolationError> interpolation_;
};

}  // namespace shamir_sharing
