/*
 * Typed tests of polynomial evaluation. PolynomialTest runs over three prime fields and a binary
 * extension field, building values through the test-support helpers `element` and `inner`.
 * PrimePolynomialTest runs over primes only, because it builds coefficients with `from_u32` and
 * evaluates at an abscissa above `kModulus`. The checks cover the empty and constant polynomials,
 * one known polynomial, and agreement between `eval_at_elements` and `eval_at_element`.
 */
#include "math_lib/polynomial/polynomial.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "field_test_support.hpp"
#include "math_lib/fields/field.hpp"

namespace {

using math_lib::PrimeField;

// An empty fixture; each test in the suite runs once per type in Fields.
template <class F>
class PolynomialTest : public ::testing::Test {};
using Fields =
    ::testing::Types<PrimeField<math_lib::U64SafePrime>, PrimeField<math_lib::U128SafePrime>,
                     PrimeField<math_lib::U256SafePrime>, math_lib::BinaryExtField>;
TYPED_TEST_SUITE(PolynomialTest, Fields);

// A default-constructed polynomial has no coefficients and must still evaluate to ZERO. A single
// coefficient must give 7 whatever the abscissa.
TYPED_TEST(PolynomialTest, EmptyAndConstantPolynomials) {
    using F = TypeParam;
    using math_lib::testing::element;
    using math_lib::testing::inner;
    const math_lib::Polynomial<F> zero;
    math_lib::Polynomial<F> constant;
    constant.add_coefficient(element<F>(7));
    // The points include 0, where only the constant term counts.
    for (int x : {0, 1, 200}) {
        EXPECT_EQ(zero.eval_at(inner<F>(x)).value(), F::Element::ZERO);
        EXPECT_EQ(constant.eval_at(inner<F>(x)).value(), element<F>(7));
    }
}

// Builds expected values straight from the prime, not through the field type.
template <class T>
using Element = math_lib::ModularNumber<T>;

template <class T>
class PrimePolynomialTest : public ::testing::Test {};
using Primes = ::testing::Types<math_lib::U64SafePrime, math_lib::U128SafePrime,
                                math_lib::U256SafePrime, math_lib::U64SophiePrime>;
TYPED_TEST_SUITE(PrimePolynomialTest, Primes);

TYPED_TEST(PrimePolynomialTest, HornerEvaluation) {
    using F = PrimeField<TypeParam>;
    using N = Element<TypeParam>;
    // 3 + 2x + x^2 at 2 is 11.
    const math_lib::Polynomial<F> p({N::from_u32(3), N::from_u32(2), N::from_u32(1)});
    // Traced: 3 + 2·2 + 1·2·2 = 3 + 4 + 4 = 11.
    EXPECT_EQ(p.eval_at(F::Inner::from_u64(2)).value(), N::from_u32(11));
    // An abscissa at or above the prime evaluates like its remainder.
    const auto above = TypeParam::kModulus + F::Inner::from_u64(2);
    EXPECT_EQ(p.eval_at(above).value(), N::from_u32(11));
    // Trailing zero coefficients are kept and change nothing.
    math_lib::Polynomial<F> padded({N::from_u32(3), N::from_u32(2), N::from_u32(1)});
    padded.add_coefficient(N::ZERO);
    // add_coefficient does not trim zeros, so the size grows from 3 to 4.
    EXPECT_EQ(padded.coefficients().size(), 4u);
    EXPECT_EQ(padded.eval_at(F::Inner::from_u64(2)).value(), N::from_u32(11));
}

}  // namespace

namespace {

// The blocked evaluation agrees with one-by-one evaluation, for every remainder of the
// block width, and for the zero polynomial.
TYPED_TEST(PolynomialTest, EvaluatesManyAbscissasAlike) {
    using F = TypeParam;
    using Element = typename F::Element;
    auto& rng = math_lib::thread_rng();
    // A count of 0 tests the zero polynomial; 9 gives degree 8.
    for (std::size_t degree_count : {0u, 1u, 2u, 9u}) {
        math_lib::Polynomial<F> p;
        for (std::size_t k = 0; k < degree_count; ++k)
            p.add_coefficient(F::gen_random_element(rng));
        // n starts at 0, so empty input is covered. `out` is sized to n up front because
        // eval_at_elements writes into it.
        for (std::size_t n = 0; n <= 9; ++n) {
            std::vector<Element> xs, out(n);
            // The abscissas are 1 to n, all distinct and nonzero.
            for (std::size_t i = 0; i < n; ++i) xs.push_back(math_lib::testing::element<F>(i + 1));
            p.eval_at_elements(xs, out);
            for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(out[i], p.eval_at_element(xs[i]));
        }
    }
}

}  // namespace
