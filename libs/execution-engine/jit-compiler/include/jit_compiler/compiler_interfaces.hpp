#pragma once

// The static interfaces through which a protocol catalogue plugs into the compiler, in one
// place:
//   models::protocols::Protocol, ProtocolDependencies   a protocol type
//   bytecode2protocol::ProtocolFactory                  its factory, used by the second pass
//   requirements::ProgramRequirements                   its tally of preprocessing elements
//   JitCompiler                                         the compiler built from them
// The second pass, the driver and the auditor are instantiated for one protocol type; no
// interface is used through operations chosen at run time.

#include <concepts>
#include <utility>

#include "basic_types/result.hpp"
#include "jit_compiler/bytecode2protocol.hpp"
#include "jit_compiler/jit_compiler_error.hpp"
#include "jit_compiler/program.hpp"
#include "jit_compiler/program_bytecode.hpp"
#include "jit_compiler/protocols_model_protocol.hpp"
#include "jit_compiler/requirements.hpp"
#include "mir_model/program.hpp"

namespace jit_compiler {

// A compiler `C` of programs into protocols `P`, without state; both operations take the
// program model by value, so the caller gives it up:
//   C::compile(program)                 the compiled program
//   C::compile_with_bytecode(program)   the compiled program and the bytecode it came from
template <class C, class P>
concept JitCompiler =
    models::protocols::Protocol<P> && requires(mir_model::model::ProgramMIR program) {
        {
            C::compile(std::move(program))
        } -> std::same_as<basic_types::Result<Program<P>, JitCompilerError>>;
        {
            C::compile_with_bytecode(std::move(program))
        } -> std::same_as<basic_types::Result<
              std::pair<Program<P>, models::bytecode::ProgramBytecode>, JitCompilerError>>;
    };

}  // namespace jit_compiler
