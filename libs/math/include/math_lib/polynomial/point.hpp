#pragma once

// A point of a polynomial over a field.

#include <utility>

#include "math_lib/fields/field.hpp"

namespace math_lib {

template <Field F>
struct Point {
    using Element = typename F::Element;
    using Inner = typename F::Inner;

    // The abscissa keeps its plain form; it becomes an element only where computed with.
    Inner x;
    Element y;

    Point(const Inner& abscissa, const Element& ordinate) : x(abscissa), y(ordinate) {}
    std::pair<Inner, Element> into_coordinates() && { return {std::move(x), std::move(y)}; }
    friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace math_lib
