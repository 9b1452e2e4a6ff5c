#pragma once

// Dense polynomials over a field, lowest degree first.

#include <span>
#include <utility>
#include <vector>

#include "basic_types/result.hpp"
#include "math_lib/errors.hpp"
#include "math_lib/field.hpp"

namespace math_lib {

template <Field F>
class Polynomial {
  public:
    using Element = typename F::Element;
    using Inner = typename F::Inner;

    // The zero polynomial.
    Polynomial() = default;
    // Entry k is the coefficient of x^k; the list is kept as given, trailing zeros included.
    explicit Polynomial(std::vector<Element> coefficients)
        : coefficients_(std::move(coefficients)) {}

    // Room for `count` coefficients, so that adding them does not reallocate.
    void reserve(std::size_t count) { coefficients_.reserve(count); }
    // `c` becomes the coefficient of the next higher degree.
    void add_coefficient(const Element& c) { coefficients_.push_back(c); }

    std::span<const Element> coefficients() const { return coefficients_; }

    // The value at `x` (an inner value at or above a prime stands for its remainder). The
    // error type is that of polynomial operations; evaluation itself never fails.
    basic_types::Result<Element, PolynomialError> eval_at(const Inner& x) const {
        return eval_at_element(F::as_element(x));
    }

    // Horner's rule from the highest coefficient down; zero for the zero polynomial.
    Element eval_at_element(const Element& x) const {
        if (coefficients_.empty()) return Element::ZERO;
        auto c = coefficients_.rbegin();
        Element acc = *c;
        for (++c; c != coefficients_.rend(); ++c) acc = acc * x + *c;
        return acc;
    }

  private:
    std::vector<Element> coefficients_;
};

}  // namespace math_lib
