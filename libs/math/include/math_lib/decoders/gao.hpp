#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "basic_types/error_ref.hpp"
#include "math_lib/errors.hpp"

namespace math_lib::decoders::gao {

// The error of an error-correcting decoder; wrapped by the recovery errors of secret sharing.
class ECCError {
  public:
    enum Kind : std::uint8_t {
        Unrecoverable,
        EmptySequence,
        HasDuplicates,
        IntegerOverflow,
        FailedInterpolation,
        PolyError,
    };

    ECCError(Kind kind) : kind_(kind) {}
    ECCError(InterpolationError error) : kind_(FailedInterpolation), interpolation_(error) {}
    ECCError(PolynomialError error) : kind_(PolyError), polynomial_(error) {}

    Kind kind() const { return kind_; }
    const InterpolationError* interpolation_cause() const {
        return kind_ == FailedInterpolation ? &interpolation_ : nullptr;
    }
    const PolynomialError* polynomial_cause() const {
        return kind_ == PolyError ? &polynomial_ : nullptr;
    }
    // The carried error of FailedInterpolation and PolyError.
    std::optional<basic_types::ErrorRef> cause() const;
    std::string to_string() const;
    std::string debug_string() const;

  private:
    Kind kind_;
    // Meaningful only for the kind that carries them.
    InterpolationError interpolation_ = InterpolationError::EmptySequence;
    PolynomialError polynomial_ = PolynomialError::DivByZero;
};

}  // namespace math_lib::decoders::gao
