/*
 * Checks how `JitCompilerError` wraps an error from each compilation step. A step's error converts
 * straight into it, and the test checks its kind, display text, debug text and `cause()`. It also
 * checks the typed accessors, which give the held error for the matching step and null for the
 * others.
 */
#include "jit_compiler/jit_compiler_error.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using jit_compiler::JitCompilerError;
using jit_compiler::bytecode2protocol::errors::Bytecode2ProtocolError;
using jit_compiler::mir2bytecode::MIR2BytecodeError;
using tavex_compiler_backend::preprocess::error::MIRPreprocessorError;
using tavex_compiler_backend::ProgramContractError;

// Display is `<step prefix>: <step's text>` and debug is `<Kind>(<step's debug>)`.
TEST(JitCompilerError, TextsWrapTheStepsError) {
    const struct {
        JitCompilerError error;
        JitCompilerError::Kind kind;
        std::string display;
        std::string debug;
    } cases[] = {
        {ProgramContractError::party_not_found("dealer"),
         JitCompilerError::Kind::ProgramContractBuild,
         "program contract building failed: party dealer not found",
         "ProgramContractBuild(PartyNotFound(\"dealer\"))"},
        {ProgramContractError::no_parties(), JitCompilerError::Kind::ProgramContractBuild,
         "program contract building failed: program is not using any party",
         "ProgramContractBuild(NoParties)"},
        {MIRPreprocessorError::unexpected(), JitCompilerError::Kind::MIRPreprocessorFailed,
         "mir preprocessor failed: unexpected error", "MIRPreprocessorFailed(Unexpected)"},
        {MIR2BytecodeError::operation_not_supported("greater than"),
         JitCompilerError::Kind::BytecodeTransformationFailed,
         "bytecode compilation failed: operation is not supported",
         "BytecodeTransformationFailed(OperationNotSupported(\"greater than\"))"},
        {Bytecode2ProtocolError::operation_not_supported("cast"),
         JitCompilerError::Kind::Bytecode2Protocol,
         "protocol compilation failed: operation cast is not supported",
         "Bytecode2Protocol(OperationNotSupported(\"cast\"))"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.kind(), c.kind);
        EXPECT_EQ(c.error.to_string(), c.display);
        EXPECT_EQ(c.error.debug_string(), c.debug);
        // The cause is the step's own error.
        ASSERT_TRUE(c.error.cause());
        // The cause's text is the display after the first `": "`. For example, "program contract
        // building failed: party dealer not found" gives "party dealer not found", since `+ 2`
        // skips the colon and space. This relies on the step prefix containing no `": "` itself.
        EXPECT_EQ(c.error.cause()->to_string(),
                  c.display.substr(c.display.find(": ") + 2));
    }
}

// Only the accessor for the held step's error is non-null, and it points to an error equal to the
// one wrapped.
TEST(JitCompilerError, HeldErrorIsReachable) {
    const JitCompilerError error = Bytecode2ProtocolError::adapter_not_found();
    ASSERT_NE(error.bytecode2protocol_error(), nullptr);
    EXPECT_EQ(*error.bytecode2protocol_error(), Bytecode2ProtocolError::adapter_not_found());
    EXPECT_EQ(error.program_contract_error(), nullptr);
    EXPECT_EQ(error.mir2bytecode_error(), nullptr);
    EXPECT_EQ(error.mir_preprocessor_error(), nullptr);
}

}  // namespace
