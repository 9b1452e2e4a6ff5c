/*
 * Text forms of the square-root and parsing errors: to_string gives a message for display and
 * debug_string the kind's name.
 */
#include "math_lib/modular/modular.hpp"

namespace math_lib {

std::string SqrtError::to_string() const {
    switch (kind_) {
        case DivByZero:
            // The division-by-zero kind always reports a default DivByZero's text, after a prefix
            // here and in parentheses in the debug form.
            return "square root operation error: " + math_lib::DivByZero{}.to_string();
        case NotQuadraticResidue:
            return "square root is not a quadratic residue";
        case Arithmetic:
            return "square root arithmetic under/overflow";
    }
    return {};
}

std::string SqrtError::debug_string() const {
    switch (kind_) {
        case DivByZero:
            return "DivByZero(" + math_lib::DivByZero{}.debug_string() + ")";
        case NotQuadraticResidue:
            return "NotQuadraticResidue";
        case Arithmetic:
            return "Arithmetic";
    }
    return {};
}

std::string ParseError::to_string() const {
    switch (kind_) {
        case InvalidDigits:
            return "invalid digits";
        case TooLarge:
            return "value is too large";
    }
    // A kind outside the listed cases falls through to an empty string.
    return {};
}

std::string ParseError::debug_string() const {
    switch (kind_) {
        case InvalidDigits:
            return "InvalidDigits";
        case TooLarge:
            return "TooLarge";
    }
    // As in every function of this file, a kind outside the switch yields an empty string.
    return {};
}

}  // namespace math_lib
