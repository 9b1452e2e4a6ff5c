/*
 * Pins the `ProgramRequirements` and `JitCompiler` concepts with stub types that are declared but
 * never defined. They are used only in `static_assert`, so nothing is called or linked. Each
 * failing stub differs from a passing one in a single point.
 */
#include "jit_compiler/compiler_interfaces.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "bytecode2protocol_test_support.hpp"

namespace {

using bytecode2protocol_test::TestProtocol;
using bytecode2protocol_test::TestRequirement;
using jit_compiler::JitCompiler;
using jit_compiler::JitCompilerError;
using jit_compiler::Program;
using jit_compiler::requirements::ProgramRequirements;

// The error text gives the requirements' error a `to_string`.
struct Overflow {
    std::string to_string() const { return "Coin elements overflow"; }
};

struct Tally {
    static basic_types::Result<Tally, Overflow> from_program(const Program<TestProtocol>&);
    Tally with_runtime_requirements(TestRequirement, std::uint64_t) &&;
    std::uint64_t runtime_requirement(TestRequirement) const;
};

// A tally whose error has no message text.
struct Silent {};
// Same shape as Tally, but its error type has no `to_string`, and that alone makes it fail the
// concept.
struct SilentTally {
    static basic_types::Result<SilentTally, Silent> from_program(const Program<TestProtocol>&);
    SilentTally with_runtime_requirements(TestRequirement, std::uint64_t) &&;
    std::uint64_t runtime_requirement(TestRequirement) const;
};

struct Compiler {
    static basic_types::Result<Program<TestProtocol>, JitCompilerError> compile(
        mir_model::model::ProgramMIR program);
    // Returns the program together with its bytecode.
    static basic_types::Result<
        std::pair<Program<TestProtocol>, jit_compiler::models::bytecode::ProgramBytecode>,
        JitCompilerError>
    compile_with_bytecode(mir_model::model::ProgramMIR program);
};

// Compiles, but without the bytecode beside the program.
struct HalfCompiler {
    static basic_types::Result<Program<TestProtocol>, JitCompilerError> compile(
        mir_model::model::ProgramMIR program);
};

static_assert(ProgramRequirements<Tally, TestProtocol>);
static_assert(!ProgramRequirements<SilentTally, TestProtocol>);
// The concept is also checked against the protocol: Tally's members take `TestProtocol` programs,
// so `int` fails.
static_assert(!ProgramRequirements<Tally, int>);
static_assert(JitCompiler<Compiler, TestProtocol>);
// `compile` alone is not enough: `compile_with_bytecode` is required too.
static_assert(!JitCompiler<HalfCompiler, TestProtocol>);

}  // namespace
