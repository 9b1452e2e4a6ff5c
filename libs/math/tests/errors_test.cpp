/*
 * Tests the arithmetic error types and how they nest. An error can wrap a lower one and expose it
 * through cause(). Each has a display text, and some also have a debug string. The chain helper
 * walks cause() to the bottom so whole chains can be compared. Equality, the typed accessors for
 * wrapped errors, and the conversion of a bare DivByZero into a caller's error type are also
 * pinned.
 */
#include "math_lib/errors.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "basic_types/error_ref.hpp"
#include "basic_types/result.hpp"
#include "math_lib/decoders/fft.hpp"
#include "math_lib/decoders/gao.hpp"
#include "math_lib/modular/modular.hpp"

namespace math_lib {
namespace {

// The texts of an error and of every cause below it.
std::vector<std::string> chain(basic_types::ErrorRef error) {
    // Starts at the given error and follows cause() until it returns empty, collecting each
    // level's text from the top down.
    std::vector<std::string> texts;
    for (std::optional<basic_types::ErrorRef> e = error; e; e = e->cause()) {
        texts.push_back(e->to_string());
    }
    return texts;
}

TEST(ArithmeticErrors, CauseChains) {
    using Texts = std::vector<std::string>;
    // A wrapper's text may repeat its cause's text after a colon, as the Gao error does. It may
    // also leave it out, as the FFT error and an interpolation error wrapping a matrix error do.
    // Only the chain shows every level.
    EXPECT_EQ(chain(decoders::gao::ECCError(InterpolationError(MatrixError(DivByZero{})))),
              (Texts{"interpolation failed: error constructing matrix", "error constructing matrix",
                     "operation error: division by zero", "division by zero"}));
    EXPECT_EQ(chain(decoders::gao::ECCError(PolynomialError::IntegerOverflow)),
              (Texts{"polynomial operation error: integer overflow", "integer overflow"}));
    EXPECT_EQ(chain(decoders::fft::FFTError(DivByZero{})),
              (Texts{"operation error", "division by zero"}));
    EXPECT_EQ(chain(SqrtError(DivByZero{})),
              (Texts{"square root operation error: division by zero", "division by zero"}));
    // An interpolation error built straight from DivByZero or from a plain kind has no cause.
    // Neither has a build error, which carries only its two counts.
    for (const InterpolationError& plain :
         {InterpolationError(DivByZero{}), InterpolationError(InterpolationError::EmptySequence)}) {
        EXPECT_FALSE(plain.cause());
    }
    EXPECT_FALSE(MatrixError::build(6, 8).cause());
}

TEST(ArithmeticErrors, DisplayTexts) {
    // Assigning a PolynomialError to an InterpolationError wraps it. polynomial_cause gives it
    // back, and the text adds a "polynomial error:" prefix.
    const InterpolationError polynomial = PolynomialError(PolynomialError::IntegerOverflow);
    EXPECT_EQ(polynomial.to_string(), "polynomial error: integer overflow");
    ASSERT_NE(polynomial.polynomial_cause(), nullptr);
    EXPECT_EQ(*polynomial.polynomial_cause(), PolynomialError::IntegerOverflow);
    EXPECT_EQ(polynomial.debug_string(), "Polynomial(IntegerOverflow)");

    const InterpolationError matrix = MatrixError(MatrixError::Arithmetic);
    EXPECT_EQ(matrix.to_string(), "error constructing matrix");
    ASSERT_NE(matrix.matrix_cause(), nullptr);
    EXPECT_EQ(*matrix.matrix_cause(), MatrixError::Arithmetic);
    EXPECT_EQ(matrix.debug_string(), "MatrixError(Arithmetic)");

    // Build and Vandermonde errors put their two counts into the text: entries given versus nrows
    // x ncols, and rows versus abscissas.
    EXPECT_EQ(MatrixError::build(6, 8).to_string(),
              "error building matrix, given data has 6 entries which does not match nrows x "
              "ncols = 8");
    EXPECT_EQ(MatrixError::build(6, 8).debug_string(), "Build(6, 8)");
    EXPECT_EQ(MatrixError::vandermonde(5, 3).to_string(),
              "error building vandermonde matrix, given nrows 5 larger than number of "
              "abscissas 3");
    EXPECT_EQ(MatrixError(DivByZero{}).to_string(), "operation error: division by zero");
    EXPECT_EQ(MatrixError(MatrixError::Arithmetic).to_string(), "interger overflow/underflow");

    EXPECT_EQ(InterpolationError(DivByZero{}).to_string(), "division by zero");
    EXPECT_EQ(InterpolationError(InterpolationError::EmptySequence).to_string(),
              "empty point sequence");
    EXPECT_EQ(InterpolationError(InterpolationError::MismatchedAbscissas).to_string(),
              "point sequence has mismatched abscissas");
    EXPECT_EQ(
        decoders::gao::ECCError(InterpolationError(InterpolationError::EmptySequence)).to_string(),
        "interpolation failed: empty point sequence");
    EXPECT_EQ(decoders::fft::FFTError(DivByZero{}).to_string(), "operation error");
    EXPECT_EQ(SqrtError(DivByZero{}).to_string(), "square root operation error: division by zero");
}

// Equality compares the carried data as well as the kind, so build errors that differ only in the
// expected count are unequal.
TEST(ArithmeticErrors, Equality) {
    const InterpolationError mismatched = InterpolationError::MismatchedAbscissas;
    EXPECT_EQ(mismatched, InterpolationError(InterpolationError::MismatchedAbscissas));
    EXPECT_NE(mismatched, InterpolationError(InterpolationError::CoefficientNotFound));
    EXPECT_NE(InterpolationError(MatrixError::build(1, 2)),
              InterpolationError(MatrixError::build(1, 3)));
}

// Returning Err with a bare DivByZero from a function whose error type is InterpolationError
// converts it to the DivByZero kind, so callers need not wrap it by hand.
TEST(ArithmeticErrors, DivByZeroPassesUpAsTheCallersError) {
    const auto failing = []() -> basic_types::Result<int, InterpolationError> {
        return basic_types::Err{DivByZero{}};
    };
    EXPECT_EQ(failing().error().kind(), InterpolationError::DivByZero);
}

}  // namespace
}  // namespace math_lib
