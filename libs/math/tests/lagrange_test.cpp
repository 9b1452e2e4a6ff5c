/*
 * Checks Lagrange interpolation at zero over several fields. A Lagrange object built from fixed
 * abscissas gives per-abscissa coefficients and barycentric weights, interpolates a PointSequence
 * whose abscissas match its own, and yields per-point partial terms.
 * PointSequence::lagrange_interpolate interpolates any distinct points directly, with no prebuilt
 * object. Helpers turn integer lists into field elements, and (x, y) pairs into sequences in the
 * given order. Cases that use kModulus or fixed numeric coefficients run only on the safe-prime
 * fields; the rest also cover the binary extension field.
 */
#include "math_lib/decoders/lagrange.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "field_test_support.hpp"
#include "math_lib/fields/field.hpp"
#include "math_lib/polynomial/point.hpp"
#include "math_lib/polynomial/point_sequence.hpp"
#include "math_lib/polynomial/polynomial.hpp"
#include "math_lib/random.hpp"

namespace {

using math_lib::InterpolationError;
using math_lib::Lagrange;
using math_lib::Point;
using math_lib::PointSequence;
using math_lib::PrimeField;
using math_lib::testing::element;
using math_lib::testing::inner;

// Maps each integer through element<F> and keeps the order. An empty list gives an empty vector,
// which create rejects.
template <class F>
std::vector<typename F::Element> elements(std::initializer_list<std::uint64_t> values) {
    std::vector<typename F::Element> out;
    for (auto v : values) out.push_back(element<F>(v));
    return out;
}

// Abscissas go through inner<F>, while ordinates are already elements, so a test can pick exact y
// values. Points are pushed in list order with no deduplication, which lets tests build duplicates
// and shuffled orders.
template <class F>
PointSequence<F> sequence(
    std::initializer_list<std::pair<std::uint64_t, typename F::Element>> points) {
    PointSequence<F> out;
    for (const auto& [x, y] : points) out.push(Point<F>(inner<F>(x), y));
    return out;
}

template <class F>
class LagrangeTest : public ::testing::Test {};
using Fields =
    ::testing::Types<PrimeField<math_lib::U64SafePrime>, PrimeField<math_lib::U128SafePrime>,
                     PrimeField<math_lib::U256SafePrime>, PrimeField<math_lib::U256SophiePrime>,
                     math_lib::BinaryExtField>;
TYPED_TEST_SUITE(LagrangeTest, Fields);

template <class T>
class PrimeLagrangeTest : public ::testing::Test {};
using Primes =
    ::testing::Types<math_lib::U64SafePrime, math_lib::U128SafePrime, math_lib::U256SafePrime>;
TYPED_TEST_SUITE(PrimeLagrangeTest, Primes);

TYPED_TEST(PrimeLagrangeTest, CoefficientsAtZero) {
    using F = PrimeField<TypeParam>;
    using N = typename F::Element;
    // Coefficients are the basis polynomials at zero: for {1, 2}, (0−2)/(1−2) = 2 and (0−1)/(2−1)
    // = −1. coefficient_of returns a pointer, dereferenced here because both abscissas are held.
    const auto two = Lagrange<F>::create(elements<F>({1, 2})).value();
    EXPECT_EQ(*two.coefficient_of(inner<F>(1)), N::from_u32(2));
    EXPECT_EQ(*two.coefficient_of(inner<F>(2)), -N::ONE);

    // For {1, 2, 3}: (−2)(−3)/((−1)(−2)) = 3, (−1)(−3)/((1)(−1)) = −3 and (−1)(−2)/((2)(1)) = 1.
    const auto three = Lagrange<F>::create(elements<F>({1, 2, 3})).value();
    EXPECT_EQ(*three.coefficient_of(inner<F>(1)), N::from_u32(3));
    EXPECT_EQ(*three.coefficient_of(inner<F>(2)), -N::from_u32(3));
    EXPECT_EQ(*three.coefficient_of(inner<F>(3)), N::ONE);
    // Barycentric weights 1/((1−2)(1−3)), 1/((2−1)(2−3)), 1/((3−1)(3−2)).
    EXPECT_EQ(*three.weight_of(inner<F>(1)) * N::from_u32(2), N::ONE);
    EXPECT_EQ(*three.weight_of(inner<F>(2)), -N::ONE);
    EXPECT_EQ(*three.weight_of(inner<F>(3)) * N::from_u32(2), N::ONE);

    // (1, a), (2, b) interpolate to 2a − b, by either path.
    const N a = N::from_u32(1000), b = N::from_u32(77);
    // Abscissa 2 is pushed first, so matching must go by abscissa rather than by position.
    const auto points = sequence<F>({{2, b}, {1, a}});
    EXPECT_EQ(two.interpolate(points).value(), N::from_u32(2) * a - b);
    EXPECT_EQ(points.lagrange_interpolate().value(), N::from_u32(2) * a - b);
}

TYPED_TEST(PrimeLagrangeTest, AbscissaAboveThePrimeIsNotHeld) {
    using F = PrimeField<TypeParam>;
    const auto lagrange = Lagrange<F>::create(elements<F>({1, 2})).value();
    // One past the modulus reduces to the held abscissa 1 as a field value, yet the lookup finds
    // nothing, so held abscissas are compared as raw inner values.
    const auto one_above = TypeParam::kModulus + F::Inner::one();
    EXPECT_EQ(lagrange.coefficient_of(one_above), nullptr);
    PointSequence<F> points;
    points.push(Point<F>(one_above, F::Element::ONE));
    points.push(Point<F>(inner<F>(2), F::Element::ONE));
    // A single unheld abscissa makes the whole sequence mismatched, even though the point count is
    // right.
    EXPECT_EQ(lagrange.interpolate(points).error(), InterpolationError::MismatchedAbscissas);
}

TYPED_TEST(LagrangeTest, SingleAbscissa) {
    using F = TypeParam;
    const auto lagrange = Lagrange<F>::create(elements<F>({9})).value();
    // With one abscissa the coefficient at zero is the empty product, ONE, so interpolation
    // returns y unchanged.
    EXPECT_EQ(*lagrange.coefficient_of(inner<F>(9)), F::Element::ONE);
    const auto y = element<F>(42);
    EXPECT_EQ(lagrange.interpolate(sequence<F>({{9, y}})).value(), y);
    // The general path accepts a lone point at zero too, and with one point returns its ordinate
    // wherever it lies.
    for (std::uint64_t x : {0, 9})
        EXPECT_EQ(sequence<F>({{x, y}}).lagrange_interpolate().value(), y);
}

TYPED_TEST(LagrangeTest, ConstructionFailures) {
    using F = TypeParam;
    // An empty list, a zero abscissa and a repeated abscissa all fail at creation with the same
    // division-by-zero error. The general path, by contrast, accepts a point at zero further down.
    for (const auto& abscissas :
         {elements<F>({}), elements<F>({1, 0, 2}), elements<F>({1, 2, 1})}) {
        const auto result = Lagrange<F>::create(abscissas);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().to_string(), "division by zero");
    }
}

TYPED_TEST(LagrangeTest, MismatchedPoints) {
    using F = TypeParam;
    const auto lagrange = Lagrange<F>::create(elements<F>({1, 2, 3})).value();
    const auto y = element<F>(5);
    // Too few points, a repeated extra point, and an abscissa not held each give
    // MismatchedAbscissas. The sequence must match the held abscissas exactly, one point each.
    for (const auto& points :
         {sequence<F>({{1, y}, {2, y}}), sequence<F>({{1, y}, {2, y}, {3, y}, {3, y}}),
          sequence<F>({{1, y}, {2, y}, {4, y}})}) {
        const auto result = lagrange.interpolate(points);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().to_string(), "point sequence has mismatched abscissas");
    }
    // partial checks its abscissa against the held set in the same way.
    EXPECT_EQ(lagrange.partial(inner<F>(4), y).error(), InterpolationError::MismatchedAbscissas);
}

TYPED_TEST(LagrangeTest, GeneralInterpolationFailures) {
    using F = TypeParam;
    EXPECT_EQ(PointSequence<F>().lagrange_interpolate().error().to_string(),
              "empty point sequence");
    const auto y = element<F>(5);
    // The general path reports an empty sequence separately; a repeat at abscissa 1 with a
    // different y is reported as division by zero.
    EXPECT_EQ(sequence<F>({{1, y}, {2, y}, {1, element<F>(6)}})
                  .lagrange_interpolate()
                  .error()
                  .to_string(),
              "division by zero");
}

// Values of one random polynomial at chosen abscissas recover its constant term, in any
// point order, by both paths; the partial terms add up to the same value.
TYPED_TEST(LagrangeTest, RecoversTheConstantTerm) {
    using F = TypeParam;
    auto& rng = math_lib::thread_rng();
    // Degrees 0, 1, 2 and 7. Each pass draws a fresh random polynomial, whose coefficient 0 is the
    // constant term compared below.
    for (std::size_t degree : {0u, 1u, 2u, 7u}) {
        math_lib::Polynomial<F> polynomial;
        for (std::size_t k = 0; k <= degree; ++k)
            polynomial.add_coefficient(F::gen_random_element(rng));
        const auto secret = polynomial.coefficients()[0];

        std::vector<std::uint64_t> xs;
        // There are degree + 3 abscissas 3, 6, 9, …, two more than needed: for degree 2, xs = 3,
        // 6, 9, 12, 15.
        for (std::uint64_t x = 1; x <= degree + 3; ++x) xs.push_back(x * 3);
        const auto lagrange = Lagrange<F>::create([&] {
                                  std::vector<typename F::Element> out;
                                  for (auto x : xs) out.push_back(element<F>(x));
                                  return out;
                              }())
                                  .value();
        // Reversing, then swapping the front with the middle, makes the point order differ from
        // the creation order: for degree 0, 3, 6, 9 becomes 9, 6, 3, then 6, 9, 3.
        std::reverse(xs.begin(), xs.end());
        std::swap(xs.front(), xs[xs.size() / 2]);

        PointSequence<F> all;
        auto sum = F::Element::ZERO;
        for (auto x : xs) {
            const auto y = polynomial.eval_at(inner<F>(x)).value();
            all.push(Point<F>(inner<F>(x), y));
            // Each partial is one point's weighted contribution; summed over every held abscissa
            // it must equal the interpolated value.
            sum = sum + lagrange.partial(inner<F>(x), y).value();
        }
        EXPECT_EQ(lagrange.interpolate(all).value(), secret);
        EXPECT_EQ(all.lagrange_interpolate().value(), secret);
        EXPECT_EQ(sum, secret);

        // Any degree + 1 of the points suffice for general interpolation.
        PointSequence<F> subset;
        // Skips the first point and takes the next degree + 1, so the subset is not a prefix; for
        // degree 0 it is the single point at index 1.
        for (std::size_t i = 0; i <= degree; ++i) subset.push(all.points()[i + 1]);
        EXPECT_EQ(subset.lagrange_interpolate().value(), secret);
        // A point at zero alone decides the value.
        subset.push(Point<F>(inner<F>(0), secret));
        EXPECT_EQ(subset.lagrange_interpolate().value(), secret);
    }
}

}  // namespace
