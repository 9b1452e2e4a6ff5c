#pragma once

// `JitCompilerError`: the error of a compilation, holding the error of the step that failed.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "basic_types/error_ref.hpp"
#include "jit_compiler/bytecode2protocol_error.hpp"
#include "jit_compiler/mir2bytecode_error.hpp"
#include "tavex_compiler_backend/preprocessor_error.hpp"
#include "tavex_compiler_backend/program_contract.hpp"

namespace jit_compiler {

// Display texts, {} being the held error's text:
//   ProgramContractBuild          "program contract building failed: {}"
//   MIRPreprocessorFailed         "mir preprocessor failed: {}"  (no step of the compiler
//                                 runs the preprocessor)
//   BytecodeTransformationFailed  "bytecode compilation failed: {}"
//   Bytecode2Protocol             "protocol compilation failed: {}"
// The debug text is the kind's name with the held error's debug text in parentheses, such as
// ProgramContractBuild(NoParties). Every kind gives the held error as its cause. Each step's
// error converts into its kind.
class JitCompilerError {
  public:
    enum class Kind : std::uint8_t {
        ProgramContractBuild,
        MIRPreprocessorFailed,
        BytecodeTransformationFailed,
        Bytecode2Protocol,
    };

    JitCompilerError(tavex_compiler_backend::ProgramContractError error)
        : error_(std::in_place_index<0>, std::move(error)) {}
    JitCompilerError(tavex_compiler_backend::preprocess::error::MIRPreprocessorError error)
        : error_(std::in_place_index<1>, std::move(error)) {}
    JitCompilerError(mir2bytecode::MIR2BytecodeError error)
        : error_(std::in_place_index<2>, std::move(error)) {}
    JitCompilerError(bytecode2protocol::errors::Bytecode2ProtocolError error)
        : error_(std::in_place_index<3>, std::move(error)) {}

    Kind kind() const noexcept { return static_cast<Kind>(error_.index()); }
    // The held error, each null unless the kind holds that step's error.
    const tavex_compiler_backend::ProgramContractError* program_contract_error() const noexcept {
        return std::get_if<0>(&error_);
    }
    const tavex_compiler_backend::preprocess::error::MIRPreprocessorError* mir_preprocessor_error() const noexcept {
        return std::get_if<1>(&error_);
    }
    const mir2bytecode::MIR2BytecodeError* mir2bytecode_error() const noexcept {
        return std::get_if<2>(&error_);
    }
    const bytecode2protocol::errors::Bytecode2ProtocolError* bytecode2protocol_error()
        const noexcept {
        return std::get_if<3>(&error_);
    }

    std::string to_string() const;
    std::string debug_string() const;
    std::optional<basic_types::ErrorRef> cause() const {
        return std::visit([](const auto& error) { return basic_types::ErrorRef(error); }, error_);
    }

  private:
    std::variant<tavex_compiler_backend::ProgramContractError,
                 tavex_compiler_backend::preprocess::error::MIRPreprocessorError, mir2bytecode::MIR2BytecodeError,
                 bytecode2protocol::errors::Bytecode2ProtocolError>
        error_;
};

}  // namespace jit_compiler
