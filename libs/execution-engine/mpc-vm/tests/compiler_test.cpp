/*
 * Tests MPCCompiler end to end on one small MIR program, a secret addition. A clean compile must
 * give a single ADD protocol in share form and a contract of two inputs and one output.
 * compile_with_bytecode must give the same protocols, memory schemes and parties, plus its
 * bytecode. Broken variants must fail at the first stage they break, with that stage's kind,
 * message prefix and a kept cause, and both entry points must report the same text. Each case
 * starts from a fresh copy of the program.
 */
#include "mpc_vm/compiler.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"

namespace {

namespace mir = mir_model;
using jit_compiler::JitCompilerError;
using mpc_vm::MPCCompiler;
using tavex_type::TavexType;

mir::OperationId id(std::int64_t value) { return mir::OperationId(value); }

// A program of one party "p" that adds the secret inputs "a" and "b" into the output "sum",
// with room to change one piece per case.
mir::model::ProgramMIR secret_addition() {
    const TavexType secret = TavexType::new_secret_integer();
    mir::model::ProgramMIR program;
    program.parties.push_back({.name = "p"});
    program.inputs.push_back({.ty = secret, .party = "p", .name = "a"});
    program.inputs.push_back({.ty = secret, .party = "p", .name = "b"});
    // Operation ids 1 and 2 read the inputs by name and id 3 adds them; ids 4 and up are left free
    // for the cases.
    program.operations.insert_or_assign(
        id(1), mir::model::InputReference{.id = id(1), .refers_to = "a", .ty = secret});
    program.operations.insert_or_assign(
        id(2), mir::model::InputReference{.id = id(2), .refers_to = "b", .ty = secret});
    program.operations.insert_or_assign(
        id(3), mir::model::Addition{.id = id(3), .left = id(1), .right = id(2), .ty = secret});
    program.outputs.push_back(
        {.name = "sum", .operation_id = id(3), .party = "p", .ty = secret});
    return program;
}

// Walks the planned protocols in the model's iteration order, one text line each.
std::vector<std::string> protocol_lines(const MPCCompiler::Compiled& program) {
    std::vector<std::string> lines;
    for (const auto& [address, protocol] : program.model.protocols) {
        lines.push_back(protocol.to_string());
    }
    return lines;
}

TEST(MPCCompiler, CompilesContractAndProtocols) {
    const auto compiled = MPCCompiler::compile(secret_addition());
    ASSERT_TRUE(compiled) << compiled.error().to_string();
    // The secret integer sum is planned as a Shamir share; the inputs sit at iaddr(0) and iaddr(1)
    // and the result at addr(2).
    EXPECT_EQ(protocol_lines(*compiled),
              std::vector<std::string>{
                  R"(addr(2) - rty(ShamirShareInteger) = "ADD" iaddr(0) iaddr(1))"});
    // Three cells: one per input plus the result.
    EXPECT_EQ(compiled->model.memory_size(), 3u);
    ASSERT_EQ(compiled->contract.inputs.size(), 2u);
    ASSERT_EQ(compiled->contract.outputs.size(), 1u);
    EXPECT_EQ(compiled->contract.outputs[0].name, "sum");
}

TEST(MPCCompiler, WithBytecodeGivesTheSameProgramAndItsBytecode) {
    const auto alone = MPCCompiler::compile(secret_addition());
    const auto with_bytecode = MPCCompiler::compile_with_bytecode(secret_addition());
    ASSERT_TRUE(alone) << alone.error().to_string();
    ASSERT_TRUE(with_bytecode) << with_bytecode.error().to_string();
    const auto& [program, bytecode] = *with_bytecode;
    EXPECT_EQ(protocol_lines(program), protocol_lines(*alone));
    EXPECT_EQ(program.model.input_memory_scheme, alone->model.input_memory_scheme);
    EXPECT_EQ(program.model.output_memory_scheme, alone->model.output_memory_scheme);
    EXPECT_EQ(program.contract.parties.size(), alone->contract.parties.size());
    // Two input references and the addition make three bytecode operations.
    EXPECT_EQ(bytecode.operations_count(), 3u);
    EXPECT_EQ(bytecode.inputs_count(), 2u);
}

// Each case spoils one step; the first failing step names the error's kind and prefix.
TEST(MPCCompiler, EachStepFailsWithItsKind) {
    // spoil edits a fresh copy of the program; kind and prefix describe the error expected.
    struct Case {
        const char* what;
        void (*spoil)(mir::model::ProgramMIR&);
        JitCompilerError::Kind kind;
        std::string prefix;
    };
    const Case cases[] = {
        {"an input of an undeclared party, before any bytecode",
         [](mir::model::ProgramMIR& program) {
             program.inputs[0].party = "nobody";
             // The bytecode step would fail too: the contract is checked first.
             program.operations.insert_or_assign(
                 id(3), mir::model::Addition{.id = id(3), .left = id(3), .right = id(2),
                                      .ty = TavexType::new_secret_integer()});
         },
         JitCompilerError::Kind::ProgramContractBuild, "program contract building failed: "},
        {"an operation reading its own result",
         [](mir::model::ProgramMIR& program) {
             // Id 3 now reads itself, which only the bytecode step rejects; the parties and inputs
             // stay valid.
             program.operations.insert_or_assign(
                 id(3), mir::model::Addition{.id = id(3), .left = id(3), .right = id(2),
                                      .ty = TavexType::new_secret_integer()});
         },
         JitCompilerError::Kind::BytecodeTransformationFailed, "bytecode compilation failed: "},
        {"a random value of a public type",
         [](mir::model::ProgramMIR& program) {
             // A random value of public type passes the contract and bytecode steps and is refused
             // only when protocols are planned.
             const TavexType integer = TavexType::new_integer();
             program.operations.insert_or_assign(id(4),
                                                 mir::model::Random{.id = id(4), .ty = integer});
             program.outputs.push_back(
                 {.name = "r", .operation_id = id(4), .party = "p", .ty = integer});
         },
         JitCompilerError::Kind::Bytecode2Protocol, "protocol compilation failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mir::model::ProgramMIR program = secret_addition();
        c.spoil(program);
        const auto compiled = MPCCompiler::compile(program);
        const auto with_bytecode = MPCCompiler::compile_with_bytecode(program);
        ASSERT_FALSE(compiled);
        ASSERT_FALSE(with_bytecode);
        EXPECT_EQ(compiled.error().kind(), c.kind);
        // rfind from position 0 gives 0 only when the message starts with the prefix.
        EXPECT_EQ(compiled.error().to_string().rfind(c.prefix, 0), 0u)
            << compiled.error().to_string();
        EXPECT_EQ(with_bytecode.error().to_string(), compiled.error().to_string());
        // The stage's error keeps the underlying error as its cause.
        EXPECT_TRUE(compiled.error().cause().has_value());
    }
}

// Same spoil as the third case above, checked against the full message.
TEST(MPCCompiler, RandomOfPublicTypeNamesTheType) {
    mir::model::ProgramMIR program = secret_addition();
    const TavexType integer = TavexType::new_integer();
    program.operations.insert_or_assign(id(4), mir::model::Random{.id = id(4), .ty = integer});
    program.outputs.push_back({.name = "r", .operation_id = id(4), .party = "p", .ty = integer});
    const auto compiled = MPCCompiler::compile(std::move(program));
    ASSERT_FALSE(compiled);
    // The protocol step's message names the refused type, Integer, inside the stage prefix.
    EXPECT_EQ(compiled.error().to_string(),
              "protocol compilation failed: operation type Integer not supported for random() is "
              "not supported");
}

}  // namespace
