#pragma once

#include <string>

namespace math_lib {

// A byte string or integer did not fit the width or the modulus it was meant for.
struct Overflow {
    std::string to_string() const { return "overflow"; }
    std::string debug_string() const { return "Overflow"; }
    friend bool operator==(const Overflow&, const Overflow&) = default;
};

}  // namespace math_lib
