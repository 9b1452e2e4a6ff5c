/*
 * Checks Matrix over two prime fields and the binary extension field. create requires the flat
 * data length to equal nrows × ncols. vandermonde builds, for each abscissa, one row of its
 * successive powers starting at x⁰. Both return results whose errors carry fixed message texts,
 * which the tests compare.
 */
#include "math_lib/matrix/matrix.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "field_test_support.hpp"
#include "math_lib/fields/field.hpp"

namespace {

using math_lib::Matrix;
using math_lib::MatrixError;
using math_lib::testing::element;

template <class F>
class MatrixTest : public ::testing::Test {};
using Fields =
    ::testing::Types<math_lib::PrimeField<math_lib::U64SafePrime>,
                     math_lib::PrimeField<math_lib::U256SafePrime>, math_lib::BinaryExtField>;
TYPED_TEST_SUITE(MatrixTest, Fields);

template <class F>
std::vector<typename F::Element> elements(std::initializer_list<std::uint64_t> values) {
    std::vector<typename F::Element> out;
    for (auto v : values) out.push_back(element<F>(v));
    return out;
}

TYPED_TEST(MatrixTest, Construction) {
    using F = TypeParam;
    const auto six = elements<F>({1, 2, 3, 4, 5, 6});
    // Data is row-major: at(1, 0) reads index 3, the fourth entry, which is 4.
    const auto ok = Matrix<F>::create(six, 2, 3);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->at(1, 0), element<F>(4));
    // 2 × 4 = 8 differs from the 6 entries, so construction fails rather than padding or
    // truncating.
    const auto wrong = Matrix<F>::create(six, 2, 4);
    ASSERT_FALSE(wrong);
    EXPECT_EQ(
        wrong.error().to_string(),
        "error building matrix, given data has 6 entries which does not match nrows x ncols = 8");
    // Zero rows times seven columns needs zero entries, so empty data is accepted.
    EXPECT_TRUE(Matrix<F>::create({}, 0, 7));
}

TYPED_TEST(MatrixTest, Vandermonde) {
    using F = TypeParam;
    const auto abscissas = elements<F>({1, 2, 3});
    // The second argument sets the column count. Each row is [1, x], flattened to 1,1, 1,2, 1,3.
    const auto rows = Matrix<F>::vandermonde(abscissas, 2).value();
    EXPECT_EQ(rows.nrows(), 3);
    EXPECT_EQ(rows.ncols(), 2);
    EXPECT_TRUE(std::ranges::equal(rows.data(), elements<F>({1, 1, 1, 2, 1, 3})));

    const auto square = Matrix<F>::vandermonde(abscissas, 3).value();
    // Entry (2, 2) is x² for x = 3.
    EXPECT_EQ(square.at(2, 2), element<F>(3) * element<F>(3));
    EXPECT_EQ(square.ncols(), 3);

    // Zero and repeated abscissas are accepted, and the first column is 1 even for x = 0.
    const auto zero_and_repeat = Matrix<F>::vandermonde(elements<F>({0, 2, 2}), 2).value();
    EXPECT_TRUE(std::ranges::equal(zero_and_repeat.data(), elements<F>({1, 0, 1, 2, 1, 2})));

    // Zero columns still gives one row per abscissa, with no data.
    const auto no_columns = Matrix<F>::vandermonde(abscissas, 0).value();
    EXPECT_EQ(no_columns.nrows(), 3);
    EXPECT_TRUE(no_columns.data().empty());
    const auto empty = Matrix<F>::vandermonde({}, 0).value();
    EXPECT_EQ(empty.nrows(), 0);

    // Asking for more columns than there are abscissas fails; the message calls that count nrows.
    const auto too_few = Matrix<F>::vandermonde(elements<F>({2, 3}), 3);
    ASSERT_FALSE(too_few);
    EXPECT_EQ(too_few.error().to_string(),
              "error building vandermonde matrix, given nrows 3 larger than number of abscissas 2");
    EXPECT_EQ(Matrix<F>::vandermonde({}, 1).error(), MatrixError::vandermonde(1, 0));
}

TEST(Matrix, VandermondeRowCountMustFitSixteenBits) {
    using F = math_lib::PrimeField<math_lib::U64SafePrime>;
    // 65536 abscissas is one more than the largest row count that fits in 16 bits; 65535 still
    // builds.
    const std::vector<typename F::Element> abscissas(65536, F::Element::ONE);
    const auto result = Matrix<F>::vandermonde(abscissas, 1);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(), "interger overflow/underflow");
    EXPECT_EQ(Matrix<F>::vandermonde(std::span(abscissas).first(65535), 1).value().nrows(), 65535);
}

}  // namespace
