#pragma once

// The arithmetic errors of the library. Each is a small value with a display text
// (`to_string`) and a debug text (`debug_string`); an error that wraps another gives it
// back as its cause (`cause()`, see basic_types/error_ref.hpp), and converts from it so that a
// failed step passes up in one move.
//
// The carried errors are plain members rather than variant alternatives: they are small, and
// the optimiser then sees every comparison and copy read initialised storage.
//
// DivByZero, PolynomialError, InterpolationError and the two lookup failures live in
// math_lib::errors; math_lib names them too, so that callers keep the short names.

#include <cstdint>
#include <optional>
#include <string>

#include "basic_types/error_ref.hpp"

namespace math_lib {
namespace errors {

// Inversion or division by a zero element.
struct DivByZero {
    std::string to_string() const { return "division by zero"; }
    std::string debug_string() const { return "DivByZero"; }
    friend bool operator==(const DivByZero&, const DivByZero&) = default;
};

// The cause of the variants that carry a DivByZero, which holds nothing.
inline constexpr DivByZero kDivByZero{};

class PolynomialError {
  public:
    enum Kind : std::uint8_t { DivByZero, CoefficientNotFound, IntegerOverflow };

    constexpr PolynomialError(Kind kind) : kind_(kind) {}
    constexpr PolynomialError(errors::DivByZero) : kind_(DivByZero) {}

    constexpr Kind kind() const { return kind_; }
    std::string to_string() const;
    std::string debug_string() const;
    friend bool operator==(const PolynomialError&, const PolynomialError&) = default;

  private:
    Kind kind_;
};

}  // namespace errors

using errors::DivByZero;
using errors::kDivByZero;
using errors::PolynomialError;

class MatrixError {
  public:
    // OperationError carries a DivByZero, which holds nothing, so the kind says it all.
    enum Kind : std::uint8_t {
        OperationError,
        IndexNotFound,
        Arithmetic,
        Build,
        Vandermonde,
        Singular
    };

    // For the kinds without counts.
    constexpr MatrixError(Kind kind) : kind_(kind) {}
    constexpr MatrixError(math_lib::DivByZero) : kind_(OperationError) {}
    // The number of entries given and the product of the two dimensions.
    static constexpr MatrixError build(std::uint64_t entries, std::uint64_t expected) {
        return MatrixError(Build, entries, expected);
    }
    // The requested number of powers per abscissa and the number of abscissas.
    static constexpr MatrixError vandermonde(std::uint64_t powers, std::uint64_t abscissas) {
        return MatrixError(Vandermonde, powers, abscissas);
    }

    constexpr Kind kind() const { return kind_; }
    // The DivByZero of OperationError.
    std::optional<basic_types::ErrorRef> cause() const {
        if (kind_ == OperationError) return basic_types::ErrorRef(kDivByZero);
        return std::nullopt;
    }
    std::string to_string() const;
    std::string debug_string() const;
    friend bool operator==(const MatrixError&, const MatrixError&) = default;

  private:
    constexpr MatrixError(Kind kind, std::uint64_t first, std::uint64_t second)
        : kind_(kind), first_(first), second_(second) {}

    Kind kind_;
    std::uint64_t first_ = 0;
    std::uint64_t second_ = 0;
};

namespace errors {

class InterpolationError {
  public:
    enum Kind : std::uint8_t {
        DivByZero,
        Polynomial,
        EmptySequence,
        CoefficientNotFound,
        DuplicateAbscissas,
        MismatchedAbscissas,
        MatrixError,
    };

    // For the kinds without a carried error.
    InterpolationError(Kind kind) : kind_(kind) {}
    InterpolationError(math_lib::DivByZero) : kind_(DivByZero) {}
    InterpolationError(PolynomialError error) : kind_(Polynomial), polynomial_(error) {}
    InterpolationError(math_lib::MatrixError error) : kind_(MatrixError), matrix_(error) {}

    Kind kind() const { return kind_; }
    // The carried error of Polynomial and MatrixError, null otherwise.
    const PolynomialError* polynomial_cause() const {
        return kind_ == Polynomial ? &polynomial_ : nullptr;
    }
    const math_lib::MatrixError* matrix_cause() const {
        return kind_ == MatrixError ? &matrix_ : nullptr;
    }
    // The carried error of Polynomial and MatrixError.
    std::optional<basic_types::ErrorRef> cause() const;
    std::string to_string() const;
    std::string debug_string() const;
    friend bool operator==(const InterpolationError& a, const InterpolationError& b) {
        if (a.kind_ != b.kind_) return false;
        if (a.kind_ == Polynomial) return a.polynomial_ == b.polynomial_;
        if (a.kind_ == MatrixError) return a.matrix_ == b.matrix_;
        return true;
    }

  private:
    Kind kind_;
    // Meaningful only for the kind that carries them.
    PolynomialError polynomial_ = PolynomialError::DivByZero;
    math_lib::MatrixError matrix_ = math_lib::MatrixError::Arithmetic;
};

struct ShareNotFound {
    std::string to_string() const { return "share not found"; }
    std::string debug_string() const { return "ShareNotFound"; }
};

struct PointSequenceNotFound {
    std::string to_string() const { return "point sequence not found"; }
    std::string debug_string() const { return "PointSequenceNotFound"; }
};

}  // namespace errors

using errors::InterpolationError;
using errors::PointSequenceNotFound;
using errors::ShareNotFound;

}  // namespace math_lib
