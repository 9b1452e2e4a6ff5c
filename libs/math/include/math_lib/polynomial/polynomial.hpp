#pragma once

// Dense polynomials over a field, lowest degree first. Their coefficients are secrets in
// Shamir sharing, so a polynomial wipes every buffer that held them when it lets it go.

#include <sodium.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "basic_types/result.hpp"
#include "math_lib/errors.hpp"
#include "math_lib/fields/field.hpp"

namespace math_lib {

template <Field F>
class Polynomial {
  public:
    using Element = typename F::Element;
    using Inner = typename F::Inner;
    static_assert(std::is_trivially_copyable_v<Element>);

    // The zero polynomial.
    Polynomial() = default;
    // Entry k is the coefficient of x^k; the list is kept as given, trailing zeros included.
    explicit Polynomial(std::vector<Element> coefficients)
        : coefficients_(std::move(coefficients)) {}

    Polynomial(const Polynomial&) = default;
    Polynomial(Polynomial&&) noexcept = default;
    Polynomial& operator=(const Polynomial& other) {
        if (this != &other) {
            wipe();
            coefficients_ = other.coefficients_;
        }
        return *this;
    }
    Polynomial& operator=(Polynomial&& other) noexcept {
        if (this != &other) {
            wipe();
            coefficients_ = std::move(other.coefficients_);
        }
        return *this;
    }
    ~Polynomial() { wipe(); }

    // Room for `count` coefficients, so that adding them does not reallocate.
    void reserve(std::size_t count) {
        if (count > coefficients_.capacity()) grow(count);
    }
    // `c` becomes the coefficient of the next higher degree.
    void add_coefficient(const Element& c) {
        if (coefficients_.size() == coefficients_.capacity()) {
            grow(std::max<std::size_t>(4, 2 * coefficients_.capacity()));
        }
        coefficients_.push_back(c);
    }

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

    // The values at the abscissas `xs`, written to `out` (of the same length). Four abscissas
    // are evaluated side by side, so that their independent products overlap in the processor
    // instead of waiting on one another as a single Horner chain does.
    void eval_at_elements(std::span<const Element> xs, std::span<Element> out) const {
        assert(xs.size() == out.size());
        const std::size_t degree_count = coefficients_.size();
        if (degree_count == 0) {
            std::ranges::fill(out, Element::ZERO);
            return;
        }
        const Element& top = coefficients_.back();
        std::size_t i = 0;
        for (; i + 4 <= xs.size(); i += 4) {
            Element a0 = top, a1 = top, a2 = top, a3 = top;
            for (std::size_t k = degree_count - 1; k-- > 0;) {
                const Element& c = coefficients_[k];
                a0 = a0 * xs[i] + c;
                a1 = a1 * xs[i + 1] + c;
                a2 = a2 * xs[i + 2] + c;
                a3 = a3 * xs[i + 3] + c;
            }
            out[i] = a0;
            out[i + 1] = a1;
            out[i + 2] = a2;
            out[i + 3] = a3;
        }
        for (; i < xs.size(); ++i) out[i] = eval_at_element(xs[i]);
    }

  private:
    void wipe() { sodium_memzero(coefficients_.data(), coefficients_.size() * sizeof(Element)); }

    // Moves the coefficients to a larger buffer and wipes the old one before it is freed.
    void grow(std::size_t capacity) {
        std::vector<Element> larger;
        larger.reserve(capacity);
        larger.assign(coefficients_.begin(), coefficients_.end());
        wipe();
        coefficients_.swap(larger);
    }

    std::vector<Element> coefficients_;
};

}  // namespace math_lib
