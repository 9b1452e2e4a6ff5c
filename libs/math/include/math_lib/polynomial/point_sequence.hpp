#pragma once

// A sequence of points, and interpolation at zero of the polynomial through them.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "basic_types/result.hpp"
#include "math_lib/errors.hpp"
#include "math_lib/fields/field.hpp"
#include "math_lib/polynomial/point.hpp"

namespace math_lib {

namespace detail {

// Replaces every value by its inverse with one field inversion (Montgomery's trick). A zero
// among the values fails the whole batch and leaves the values as they were. Lagrange (in
// decoders/lagrange.hpp) uses it too.
template <Field F>
    requires Inv<typename F::Element>
basic_types::Result<void, DivByZero> invert_all(std::span<typename F::Element> values) {
    using Element = typename F::Element;
    if (values.empty()) return {};
    std::vector<Element> prefix(values.size());
    Element running = Element::ONE;
    for (std::size_t i = 0; i < values.size(); ++i) {
        prefix[i] = running;
        running = running * values[i];
    }
    ZARNEL_TRY(Element inverse, running.inv());
    for (std::size_t i = values.size(); i-- > 0;) {
        const Element value = values[i];
        values[i] = inverse * prefix[i];
        inverse = inverse * value;
    }
    return {};
}

}  // namespace detail

// Points in insertion order; neither sorted nor checked for repeated abscissas.
template <Field F>
class PointSequence {
  public:
    using Element = typename F::Element;

    PointSequence() = default;

    void reserve(std::size_t count) { points_.reserve(count); }
    void push(Point<F> point) { points_.push_back(std::move(point)); }

    std::span<const Point<F>> points() const { return points_; }
    std::vector<Point<F>> into_points() && { return std::move(points_); }
    std::size_t size() const { return points_.size(); }

    // The value at zero of the polynomial of degree below the point count through the points:
    // the sum of y_i · Π_{j≠i}(−x_j) / Π_{j≠i}(x_i − x_j), points told apart by position.
    // Fails with EmptySequence for no point and DivByZero when two abscissas are equal as
    // elements. A zero abscissa is allowed. Costs about n² multiplications and one inversion.
    basic_types::Result<Element, InterpolationError> lagrange_interpolate() const {
        const std::size_t n = points_.size();
        if (n == 0) return basic_types::Err{InterpolationError(InterpolationError::EmptySequence)};
        std::vector<Element> xs(n);
        for (std::size_t i = 0; i < n; ++i) xs[i] = F::as_element(points_[i].x);

        // Π_{j≠i}(−x_j) from prefix and suffix products, so that zero abscissas need no division.
        std::vector<Element> numerators(n);
        Element prefix = Element::ONE;
        for (std::size_t i = 0; i < n; ++i) {
            numerators[i] = prefix;
            prefix = prefix * -xs[i];
        }
        Element suffix = Element::ONE;
        for (std::size_t i = n; i-- > 0;) {
            numerators[i] = numerators[i] * suffix;
            suffix = suffix * -xs[i];
        }

        std::vector<Element> denominators(n, Element::ONE);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                if (j != i) denominators[i] = denominators[i] * (xs[i] - xs[j]);
            }
        }
        ZARNEL_TRY_VOID(detail::invert_all<F>(denominators));

        Element acc = Element::ZERO;
        for (std::size_t i = 0; i < n; ++i) {
            acc = acc + numerators[i] * denominators[i] * points_[i].y;
        }
        return acc;
    }

    friend bool operator==(const PointSequence&, const PointSequence&) = default;

  private:
    std::vector<Point<F>> points_;
};

}  // namespace math_lib
