#pragma once

// The errors of the secret sharer (shamir_secret_sharer.hpp); its recovery fails with the
// protocol's RecoverSecretError and its construction with the protocol's ShamirError.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "basic_types/error_ref.hpp"
#include "math_lib/errors.hpp"
#include "shamir_sharing/protocol/errors.hpp"

namespace shamir_sharing {

// Share generation of the secret sharer.
class GenerateSharesError {
  public:
    enum Kind : std::uint8_t {
        ShareGeneration,   // "share generation failed: " and the wrapped error's text
        AbscissaMapping,   // "abscissa mapping failed"
        InvalidOperation,  // "invalid operation: " and the message
    };

    GenerateSharesError(protocol::errors::ShareGenerationError error)
        : kind_(ShareGeneration), generation_(error) {}
    static GenerateSharesError abscissa_mapping() { return GenerateSharesError(AbscissaMapping); }
    static GenerateSharesError invalid_operation(std::string msg) {
        GenerateSharesError error(InvalidOperation);
        error.msg_ = std::move(msg);
        return error;
    }

    Kind kind() const { return kind_; }
    const protocol::errors::ShareGenerationError* share_generation() const {
        return kind_ == ShareGeneration ? &generation_ : nullptr;
    }
    const std::string* msg() const { return kind_ == InvalidOperation ? &msg_ : nullptr; }
    // ShareGeneration: the share generation error; the others have none.
    std::optional<basic_types::ErrorRef> cause() const {
        if (kind_ == ShareGeneration) return basic_types::ErrorRef(generation_);
        return std::nullopt;
    }
    std::string to_string() const;
    std::string debug_string() const;
    friend bool operator==(const GenerateSharesError& a, const GenerateSharesError& b) {
        return a.kind_ == b.kind_ && (a.kind_ != ShareGeneration || a.generation_ == b.generation_) &&
               a.msg_ == b.msg_;
    }

  private:
    explicit GenerateSharesError(Kind kind) : kind_(kind) {}

    Kind kind_;
    protocol::errors::ShareGenerationError generation_{math_lib::PolynomialError::DivByZero};
    std::string msg_;
};

// "not a safe prime field".
struct NotSafePrimeError {
    std::string to_string() const { return "not a safe prime field"; }
    friend bool operator==(const NotSafePrimeError&, const NotSafePrimeError&) = default;
};

}  // namespace shamir_sharing
