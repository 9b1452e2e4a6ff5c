/*
 * Carries one of three error kinds for a transform-based decoder, and a DivByZero converts to
 * OperationError, the only kind that reports a cause.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "basic_types/error_ref.hpp"
#include "math_lib/errors.hpp"

namespace math_lib::decoders::fft {

// The error of a transform-based decoder.
class FFTError {
  public:
    enum Kind : std::uint8_t { OperationError, IntegerArithmetic, IndexNotFound };

    FFTError(Kind kind) : kind_(kind) {}
    FFTError(math_lib::DivByZero) : kind_(OperationError) {}

    Kind kind() const { return kind_; }
    std::optional<basic_types::ErrorRef> cause() const {
        // OperationError reports the division-by-zero cause however it was built, even when it
        // came from the plain Kind constructor.
        if (kind_ == OperationError) return basic_types::ErrorRef(kDivByZero);
        return std::nullopt;
    }
    std::string to_string() const;
    std::string debug_string() const;

  private:
    Kind kind_;
};

}  // namespace math_lib::decoders::fft
