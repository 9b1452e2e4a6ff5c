/*
 * Checks the two texts that each MIRPreprocessorError renders: the display text from to_string and
 * the debug text from debug_string, which names the kind and shows its payload quoted or as a
 * number. A table of factory-built errors is compared row by row, so a new kind needs one row with
 * both strings. A second test wraps a program-malformed error and checks three things: the inner
 * error stays reachable through malformed(), source() stays null, and malformed() is null for
 * another kind.
 */
#include "tavex_compiler_backend/preprocessor_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavex_compiler_backend::preprocess::error {
namespace {

using mir_model::OperationId;

// One table row: an error and the exact strings that its display and debug renderings must equal.
struct ErrorTexts {
    MIRPreprocessorError error;
    std::string display;
    std::string debug;
};

TEST(MIRPreprocessorError, DisplayAndDebugTexts) {
    // The display text of operation_not_supported drops its argument while the debug text keeps
    // it. OperationId(5) renders the same in both texts, but the invalid id displays as words and
    // debugs as OperationId(-1). In the recursion row the quote inside the name is
    // backslash-escaped within the nested debug text.
    const std::vector<ErrorTexts> cases = {
        {MIRPreprocessorError::unexpected_type("expected Array, found Integer"),
         "unexpected type: expected Array, found Integer",
         "UnexpectedType(\"expected Array, found Integer\")"},
        {MIRPreprocessorError::invalid_output_type("t"), "invalid output type: t",
         "InvalidOutputType(\"t\")"},
        {MIRPreprocessorError::operation_not_supported("zip"), "operation is not supported",
         "OperationNotSupported(\"zip\")"},
        {MIRPreprocessorError::operation_not_found(), "operation was not found",
         "OperationNotFound"},
        {MIRPreprocessorError::invalid_function_argument("a"), "invalid function argument: a",
         "InvalidFunctionArgument(\"a\")"},
        {MIRPreprocessorError::invalid_function_call_argument(-3),
         "function call argument -3 does not reference a valid operation",
         "InvalidFunctionCallArgument(-3)"},
        {MIRPreprocessorError::missing_function_call_argument("b"),
         "missing function call argument: b", "MissingFunctionCallArgument(\"b\")"},
        {MIRPreprocessorError::cannot_set_children("Random"),
         "cannot set children to operation Random", "CannotSetChildren(\"Random\")"},
        {MIRPreprocessorError::missing_children("New"), "expecting operation New to have children",
         "MissingChildren(\"New\")"},
        {MIRPreprocessorError::unexpected_children_count(2, 3),
         "unexpected number of children found, expecting 2, got 3",
         "UnexpectedChildrenCount(2, 3)"},
        {MIRPreprocessorError::unexpected(), "unexpected error", "Unexpected"},
        {MIRPreprocessorError::missing_function(OperationId(5)),
         "missing function with id OperationId(5)", "MissingFunction(OperationId(5))"},
        {MIRPreprocessorError::missing_function(OperationId::invalid()),
         "missing function with id invalid operation ID", "MissingFunction(OperationId(-1))"},
        {MIRPreprocessorError::malformed_model("key differs"),
         "program mir is malformed: key differs", "MalformedModel(\"key differs\")"},
        {MIRPreprocessorError::not_preprocessable(), "operation can not be preprocessed",
         "NotPreprocessable"},
        {MIRPreprocessorError(mir_model::utils::MIRProgramMalformed::function_recursion("f\"")),
         "program malformed: recursion is not allowed",
         "Malformed(FunctionRecursion(\"f\\\"\"))"},
        {MIRPreprocessorError(mir_model::utils::MIRProgramMalformed::missing_function()),
         "program malformed: missing called function", "Malformed(MissingFunction)"},
    };
    // EXPECT rather than ASSERT, so every failing row is reported in one run instead of stopping
    // at the first.
    for (const auto& [error, display, debug] : cases) {
        EXPECT_EQ(error.to_string(), display);
        EXPECT_EQ(error.debug_string(), debug);
    }
}

TEST(MIRPreprocessorError, MalformedKeepsTheRecursionError) {
    const auto inner = mir_model::utils::MIRProgramMalformed::function_recursion("loop");
    const MIRPreprocessorError error(inner);
    EXPECT_EQ(error.kind(), MIRPreprocessorError::Kind::Malformed);
    // ASSERT stops the test before the dereference on the next line if malformed() is null.
    ASSERT_NE(error.malformed(), nullptr);
    EXPECT_EQ(*error.malformed(), inner);
    // The wrapper is transparent, and the recursion check's error wraps no cause.
    EXPECT_EQ(error.source(), nullptr);
    // The Unexpected kind wraps no program-malformed error, so malformed() returns null for it.
    EXPECT_EQ(MIRPreprocessorError::unexpected().malformed(), nullptr);
}

}  // namespace
}  // namespace tavex_compiler_backend::preprocess::error
