/*
 * Turns a compiler error into text through a table indexed by the position of the error variant's
 * active alternative. `to_string` puts a readable prefix before the inner error's message, and
 * `debug_string` wraps the inner debug text in the alternative's name.
 */
#include "jit_compiler/jit_compiler_error.hpp"

#include <string_view>

namespace jit_compiler {

namespace {

struct KindTexts {
    std::string_view name;
    std::string_view context;
};

// The rows must follow the order of the error variant's alternatives, because both methods index
// this table by `error_.index()`.
constexpr KindTexts kKindTexts[] = {
    {"ProgramContractBuild", "program contract building failed: "},
    {"MIRPreprocessorFailed", "mir preprocessor failed: "},
    {"BytecodeTransformationFailed", "bytecode compilation failed: "},
    {"Bytecode2Protocol", "protocol compilation failed: "},
};

}  // namespace

std::string JitCompilerError::to_string() const {
    std::string text(kKindTexts[error_.index()].context);
    text += std::visit([](const auto& error) { return error.to_string(); }, error_);
    return text;
}

std::string JitCompilerError::debug_string() const {
    std::string text(kKindTexts[error_.index()].name);
    text += "(";
    text += std::visit([](const auto& error) { return error.debug_string(); }, error_);
    text += ")";
    return text;
}

}  // namespace jit_compiler
