#pragma once

// Small values of any field, for the generic tests.

#include <cstdint>
#include <type_traits>

#include "math_lib/fields/field.hpp"

namespace math_lib::testing {

template <class F>
typename F::Inner inner(std::uint64_t value) {
    if constexpr (std::is_same_v<typename F::Inner, std::uint8_t>) {
        return static_cast<std::uint8_t>(value);
    } else {
        return F::Inner::from_u64(value);
    }
}

template <class F>
typename F::Element element(std::uint64_t value) {
    return F::as_element(inner<F>(value));
}

}  // namespace math_lib::testing
