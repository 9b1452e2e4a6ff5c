/*
 * Turns an FFT error kind into text: a message for display from to_string, and a variant-style
 * name from debug_string, where an operation error always shows a default DivByZero's name in
 * parentheses.
 */
#include "math_lib/decoders/fft.hpp"

namespace math_lib::decoders::fft {

std::string FFTError::to_string() const {
    switch (kind_) {
        case OperationError:
            return "operation error";
        case IntegerArithmetic:
            return "integer arithmetic error";
        case IndexNotFound:
            return "index not found";
    }
    return {};
}

std::string FFTError::debug_string() const {
    switch (kind_) {
        case OperationError:
            return "OperationError(" + math_lib::DivByZero{}.debug_string() + ")";
        case IntegerArithmetic:
            return "IntegerArithmetic";
        case IndexNotFound:
            return "IndexNotFound";
    }
    // A kind outside the listed cases falls through to an empty string.
    return {};
}

}  // namespace math_lib::decoders::fft
