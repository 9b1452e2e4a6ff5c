/*
 * Checks the cause chains and the equality of the sharing error types. chain gathers each link's
 * text, so every expectation lists the printed line followed by the line of each cause beneath it.
 * The cases cover three shapes: wrappers that forward the inner cause, wrappers that add a prefix
 * and name the inner error, and leaf kinds that give a single line.
 */
#include "shamir_sharing/protocol/errors.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "basic_types/error_ref.hpp"
#include "shamir_sharing/secret_sharer/errors.hpp"

namespace shamir_sharing {
namespace {

using protocol::errors::EncoderError;
using protocol::errors::HyperMapError;
using protocol::errors::RecoverSecretError;
using protocol::errors::ShamirError;
using protocol::errors::ShareGenerationError;

using Texts = std::vector<std::string>;

// The texts of an error and of every cause below it.
Texts chain(basic_types::ErrorRef error) {
    Texts texts;
    // The loop stops when cause() returns an empty optional, so a leaf error yields exactly one
    // text.
    for (std::optional<basic_types::ErrorRef> e = error; e; e = e->cause()) {
        texts.push_back(e->to_string());
    }
    return texts;
}

// A variant that shows the wrapped text passes the wrapped error's cause on as its own; one
// with its own context gives the wrapped error itself.
TEST(SharingErrors, CauseChains) {
    // An interpolation error wrapping a matrix arithmetic error. Its own line is "error
    // constructing matrix" and its cause is the overflow line.
    const math_lib::InterpolationError matrix_failure =
        math_lib::MatrixError(math_lib::MatrixError::Arithmetic);
    // ShamirError prints the interpolation text unchanged, so the chain has two lines and not
    // three.
    EXPECT_EQ(chain(ShamirError(matrix_failure)),
              (Texts{"error constructing matrix", "interger overflow/underflow"}));
    // The Matrix kind adds a prefix and names the matrix error, which in turn names the division
    // leaf, giving three lines.
    EXPECT_EQ(chain(ShamirError(math_lib::MatrixError(math_lib::DivByZero{}))),
              (Texts{"failed constructing matrix: operation error: division by zero",
                     "operation error: division by zero", "division by zero"}));
    EXPECT_EQ(chain(ShamirError(DuplicateParty(basic_types::PartyId({0x01})))),
              (Texts{"party 01 appears more than once"}));
    // The recover error prints the ECC text, which carries its own "interpolation failed" prefix.
    // It forwards the ECC error's cause, so the next line is the interpolation error.
    EXPECT_EQ(chain(RecoverSecretError(math_lib::decoders::gao::ECCError(matrix_failure))),
              (Texts{"interpolation failed: error constructing matrix",
                     "error constructing matrix", "interger overflow/underflow"}));
    EXPECT_EQ(chain(RecoverSecretError(RecoverSecretError::PartyNotFound)),
              (Texts{"party not found"}));
    // The "share generation failed" prefix makes the share-generation error itself the second
    // link, and the polynomial overflow the third.
    EXPECT_EQ(chain(GenerateSharesError(
                  ShareGenerationError(math_lib::PolynomialError::IntegerOverflow))),
              (Texts{"share generation failed: failed evaluating polynomial",
                     "failed evaluating polynomial", "integer overflow"}));
    EXPECT_EQ(chain(GenerateSharesError::invalid_operation("x")), (Texts{"invalid operation: x"}));
    EXPECT_EQ(chain(HyperMapError(math_lib::MatrixError(math_lib::MatrixError::Singular))),
              (Texts{"failed constructing matrix: singular matrix can't be inverted",
                     "singular matrix can't be inverted"}));
    EXPECT_EQ(chain(EncoderError(matrix_failure)),
              (Texts{"error constructing matrix", "interger overflow/underflow"}));
}

TEST(SharingErrors, EqualityReadsTheCarriedError) {
    // Equality compares the carried payload as well as the kind.
    EXPECT_EQ(ShamirError(math_lib::InterpolationError::MismatchedAbscissas),
              ShamirError(math_lib::InterpolationError::MismatchedAbscissas));
    EXPECT_NE(ShamirError(math_lib::InterpolationError::MismatchedAbscissas),
              ShamirError(math_lib::InterpolationError::EmptySequence));
    // The same DuplicateParty kind with different party ids compares unequal.
    EXPECT_NE(ShamirError(DuplicateParty(basic_types::PartyId({1}))),
              ShamirError(DuplicateParty(basic_types::PartyId({2}))));
    EXPECT_EQ(ShamirError(ShamirError::DegreeTooHigh), ShamirError(ShamirError::DegreeTooHigh));
}

}  // namespace
}  // namespace shamir_sharing
