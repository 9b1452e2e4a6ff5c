#pragma once

// Interpolation at zero: of the polynomial through any point sequence (recomputed on every
// call), and with the Lagrange coefficients precomputed for one fixed list of abscissas.

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "basic_types/result.hpp"
#include "math_lib/errors.hpp"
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

namespace detail {

// Replaces every value by its inverse with one field inversion (Montgomery's trick). A zero
// among the values fails the whole batch and leaves the values as they were.
template <Field F>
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

// The Lagrange coefficients at zero of one fixed list of distinct non-zero abscissas, so that
// interpolating one point per abscissa is one lookup, one product and one sum per point.
template <Field F>
class Lagrange {
  public:
    using Element = typename F::Element;
    using Inner = typename F::Inner;

    // Fails with DivByZero for an empty list, a zero abscissa or a repeated abscissa.
    // Costs about n² multiplications and two inversions.
    static basic_types::Result<Lagrange, InterpolationError> create(
        std::vector<Element> abscissas) {
        const std::size_t n = abscissas.size();
        // d_i = x_i · Π_{j≠i}(x_i − x_j); zero exactly when x_i is zero or repeated.
        std::vector<Element> inverses(n);
        for (std::size_t i = 0; i < n; ++i) {
            Element product = abscissas[i];
            for (std::size_t j = 0; j < n; ++j) {
                if (j != i) product = product * (abscissas[i] - abscissas[j]);
            }
            inverses[i] = product;
        }
        ZARNEL_TRY_VOID(detail::invert_all<F>(inverses));

        // w_i = 1 / Π_{j≠i}(x_i − x_j) = x_i / d_i, and the term c_i = −(1/x_i) · w_i = −1 / d_i.
        Lagrange lagrange;
        lagrange.weights_.reserve(n);
        lagrange.coefficients_.reserve(n);
        Element sum = Element::ZERO;
        for (std::size_t i = 0; i < n; ++i) {
            const Element term = -inverses[i];
            sum = sum + term;
            lagrange.weights_.emplace_back(F::as_inner(abscissas[i]), abscissas[i] * inverses[i]);
            lagrange.coefficients_.emplace_back(F::as_inner(abscissas[i]), term);
        }
        // The sum is 1 / Π_j(−x_j), never zero for a non-empty list of non-zero abscissas.
        ZARNEL_TRY(const Element scale, sum.inv());
        for (auto& [x, coefficient] : lagrange.coefficients_) coefficient = coefficient * scale;

        std::ranges::sort(lagrange.weights_, {}, &Entry::first);
        std::ranges::sort(lagrange.coefficients_, {}, &Entry::first);
        lagrange.abscissas_ = std::move(abscissas);
        return lagrange;
    }

    // The value at zero from one point per held abscissa, in any order. A point count other
    // than the number of abscissas, or an abscissa not held (compared as an inner value,
    // without reduction), fails with MismatchedAbscissas; the count is tested first.
    basic_types::Result<Element, InterpolationError> interpolate(
        const PointSequence<F>& points) const {
        if (points.size() != abscissas_.size()) return mismatched();
        Element acc = Element::ZERO;
        for (const Point<F>& point : points.points()) {
            const Element* coefficient = coefficient_of(point.x);
            if (coefficient == nullptr) return mismatched();
            acc = acc + *coefficient * point.y;
        }
        return acc;
    }

    // The term of one point in the value at zero; MismatchedAbscissas when x is not held.
    basic_types::Result<Element, InterpolationError> partial(const Inner& x,
                                                             const Element& y) const {
        const Element* coefficient = coefficient_of(x);
        if (coefficient == nullptr) return mismatched();
        return *coefficient * y;
    }

    // The abscissas as given to construction, in their order.
    std::span<const Element> abscissas() const { return abscissas_; }
    // The Lagrange coefficient at zero L_x(0) of a held abscissa, or null.
    const Element* coefficient_of(const Inner& x) const { return find(coefficients_, x); }
    // The barycentric weight 1 / Π_{j≠i}(x_i − x_j) of a held abscissa, or null.
    const Element* weight_of(const Inner& x) const { return find(weights_, x); }

  private:
    using Entry = std::pair<Inner, Element>;

    Lagrange() = default;

    static basic_types::Err<InterpolationError> mismatched() {
        return basic_types::Err{InterpolationError(InterpolationError::MismatchedAbscissas)};
    }

    // Entries are sorted by abscissa and unique.
    static const Element* find(const std::vector<Entry>& entries, const Inner& x) {
        const auto it = std::ranges::lower_bound(entries, x, {}, &Entry::first);
        if (it == entries.end() || !(it->first == x)) return nullptr;
        return &it->second;
    }

    std::vector<Element> abscissas_;
    std::vector<Entry> weights_;
    std::vector<Entry> coefficients_;
};

}  // namespace math_lib
