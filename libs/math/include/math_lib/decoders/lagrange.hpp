#pragma once

// Interpolation at zero with the Lagrange coefficients precomputed for one fixed list of
// abscissas. Through any point sequence, recomputed on every call, it is
// PointSequence::lagrange_interpolate.

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "basic_types/result.hpp"
#include "math_lib/errors.hpp"
#include "math_lib/fields/field.hpp"
#include "math_lib/polynomial/point_sequence.hpp"

namespace math_lib {

// The Lagrange coefficients at zero of one fixed list of distinct non-zero abscissas, so that
// interpolating one point per abscissa is one lookup, one product and one sum per point.
template <Field F>
    requires Inv<typename F::Element>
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
