/*
 * Describes errors of the Gao decoder: cause() exposes the wrapped interpolation or polynomial
 * error for the two kinds that carry one, and both text forms nest that cause's own text, so a
 * chain of errors prints as one message.
 */
#include "math_lib/decoders/gao.hpp"

namespace math_lib::decoders::gao {

// The kind decides which member is the cause; every other kind has none and gives nullopt.
std::optional<basic_types::ErrorRef> ECCError::cause() const {
    if (kind_ == FailedInterpolation) return basic_types::ErrorRef(interpolation_);
    if (kind_ == PolyError) return basic_types::ErrorRef(polynomial_);
    return std::nullopt;
}

std::string ECCError::to_string() const {
    switch (kind_) {
        case Unrecoverable:
            return "unrecoverable: too many errors to recover";
        case EmptySequence:
            return "empty sequence";
        case HasDuplicates:
            return "has duplicate abscissas";
        case IntegerOverflow:
            return "integer overflow";
        case FailedInterpolation:
            // Reads the cause that this kind carries, e.g. "interpolation failed: empty point
            // sequence".
            return "interpolation failed: " + interpolation_cause()->to_string();
        case PolyError:
            return "polynomial operation error: " + polynomial_cause()->to_string();
    }
    return {};
}

std::string ECCError::debug_string() const {
    switch (kind_) {
        case Unrecoverable:
            return "Unrecoverable";
        case EmptySequence:
            return "EmptySequence";
        case HasDuplicates:
            return "HasDuplicates";
        case IntegerOverflow:
            return "IntegerOverflow";
        case FailedInterpolation:
            return "FailedInterpolation(" + interpolation_cause()->debug_string() + ")";
        case PolyError:
            // Nests the cause's debug form, e.g. PolyError(DivByZero).
            return "PolyError(" + polynomial_cause()->debug_string() + ")";
    }
    return {};
}

}  // namespace math_lib::decoders::gao
