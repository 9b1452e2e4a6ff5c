#pragma once

// `MPCCompiler`: the compiler of the system, a program model into its contract and its plan of
// protocols of this catalogue.
//
//     ZARNEL_TRY(jit_compiler::Program<MPCProtocol> program, MPCCompiler::compile(std::move(mir)));
//
// The steps, the first failure ending the compilation with the step's kind of
// `JitCompilerError`:
//   1. the program contract            "program contract building failed: {}"
//   2. the first pass into bytecode    "bytecode compilation failed: {}"
//   3. the second pass into protocols  "protocol compilation failed: {}"
// The driver adds no check of its own: the program is expected to have passed validation, and
// the two passes refuse everything else. Both operations take the program model and release it
// before they return; a caller that needs it afterwards passes a copy.

#include <utility>

#include "basic_types/result.hpp"
#include "jit_compiler/compiler_interfaces.hpp"
#include "jit_compiler/jit_compiler_error.hpp"
#include "jit_compiler/program.hpp"
#include "jit_compiler/program_bytecode.hpp"
#include "mir_model/input_names.hpp"
#include "mir_model/program.hpp"
#include "mpc_vm/protocol.hpp"

namespace mpc_vm {

struct MPCCompiler {
    using Compiled = jit_compiler::Program<protocols::MPCProtocol>;

    static basic_types::Result<std::pair<Compiled, jit_compiler::models::bytecode::ProgramBytecode>,
                               jit_compiler::JitCompilerError>
    compile_with_bytecode(mir_model::model::ProgramMIR program);

    static basic_types::Result<Compiled, jit_compiler::JitCompilerError> compile(
        mir_model::model::ProgramMIR program);

    // The same with the program's input names already interned (`names` made from
    // `program`), so that the contract and the first pass share the table validation used.
    static basic_types::Result<std::pair<Compiled, jit_compiler::models::bytecode::ProgramBytecode>,
                               jit_compiler::JitCompilerError>
    compile_with_bytecode(mir_model::model::ProgramMIR program,
                          const mir_model::model::InputNames& names);
    static basic_types::Result<Compiled, jit_compiler::JitCompilerError> compile(
        mir_model::model::ProgramMIR program, const mir_model::model::InputNames& names);
};

static_assert(jit_compiler::JitCompiler<MPCCompiler, protocols::MPCProtocol>);

}  // namespace mpc_vm
