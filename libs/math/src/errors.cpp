/*
 * Text forms of the polynomial, matrix and interpolation errors: to_string gives a message for
 * display and debug_string the kind's name, with any payload in parentheses. Build and Vandermonde
 * matrix errors carry two counts, first_ and second_, printed in both forms. Interpolation errors
 * may wrap a polynomial or matrix error, exposed through cause() and nested into the text.
 */
#include "math_lib/errors.hpp"

namespace math_lib {
namespace errors {

std::string PolynomialError::to_string() const {
    switch (kind_) {
        case DivByZero:
            return "division by zero";
        case CoefficientNotFound:
            return "polynomial coefficient not found";
        case IntegerOverflow:
            return "integer overflow";
    }
    return {};
}

std::string PolynomialError::debug_string() const {
    switch (kind_) {
        case DivByZero:
            return "DivByZero";
        case CoefficientNotFound:
            return "CoefficientNotFound";
        case IntegerOverflow:
            return "IntegerOverflow";
    }
    return {};
}

}  // namespace errors

std::string MatrixError::to_string() const {
    switch (kind_) {
        case OperationError:
            // The message always carries a default DivByZero's text; no stored cause is read.
            return "operation error: " + math_lib::DivByZero{}.to_string();
        case IndexNotFound:
            return "index not found";
        case Arithmetic:
            return "interger overflow/underflow";
        case Build:
            // first_ is the number of entries given and second_ the product of rows and columns,
            // e.g. 5 entries for a 2 × 3 matrix reads "has 5 entries which does not match nrows x
            // ncols = 6".
            return "error building matrix, given data has " + std::to_string(first_) +
                   " entries which does not match nrows x ncols = " + std::to_string(second_);
        case Vandermonde:
            // Here first_ is the requested row count and second_ the number of abscissas
            // available.
            return "error building vandermonde matrix, given nrows " + std::to_string(first_) +
                   " larger than number of abscissas " + std::to_string(second_);
        case Singular:
            return "singular matrix can't be inverted";
    }
    return {};
}

std::string MatrixError::debug_string() const {
    switch (kind_) {
        case OperationError:
            return "OperationError(" + math_lib::DivByZero{}.debug_string() + ")";
        case IndexNotFound:
            return "IndexNotFound";
        case Arithmetic:
            return "Arithmetic";
        case Build:
            // The same two counts as the message, e.g. Build(5, 6).
            return "Build(" + std::to_string(first_) + ", " + std::to_string(second_) + ")";
        case Vandermonde:
            return "Vandermonde(" + std::to_string(first_) + ", " + std::to_string(second_) + ")";
        case Singular:
            return "Singular";
    }
    return {};
}

namespace errors {

// Only the Polynomial and MatrixError kinds wrap another error; any other kind has no cause.
std::optional<basic_types::ErrorRef> InterpolationError::cause() const {
    if (kind_ == Polynomial) return basic_types::ErrorRef(polynomial_);
    if (kind_ == MatrixError) return basic_types::ErrorRef(matrix_);
    return std::nullopt;
}

std::string InterpolationError::to_string() const {
    switch (kind_) {
        case DivByZero:
            return "division by zero";
        case Polynomial:
            // Nests the polynomial error's message, e.g. "polynomial error: division by zero".
            return "polynomial error: " + polynomial_cause()->to_string();
        case EmptySequence:
            return "empty point sequence";
        case CoefficientNotFound:
            return "lagrange polynomial coefficient not found";
        case DuplicateAbscissas:
            return "point sequence has duplicate abscissas";
        case MismatchedAbscissas:
            return "point sequence has mismatched abscissas";
        case MatrixError:
            // Unlike the debug form, this message leaves out the wrapped matrix error's text.
            return "error constructing matrix";
    }
    return {};
}

std::string InterpolationError::debug_string() const {
    switch (kind_) {
        case DivByZero:
            return "DivByZero";
        case Polynomial:
            return "Polynomial(" + polynomial_cause()->debug_string() + ")";
        case EmptySequence:
            return "EmptySequence";
        case CoefficientNotFound:
            return "CoefficientNotFound";
        case DuplicateAbscissas:
            return "DuplicateAbscissas";
        case MismatchedAbscissas:
            return "MismatchedAbscissas";
        case MatrixError:
            // Nests the matrix error's debug form, e.g. MatrixError(Singular).
            return "MatrixError(" + matrix_cause()->debug_string() + ")";
    }
    // A kind outside the switch falls through to an empty string.
    return {};
}

}  // namespace errors

}  // namespace math_lib
