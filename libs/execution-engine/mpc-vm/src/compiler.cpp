#include "mpc_vm/compiler.hpp"

#include "jit_compiler/bytecode2protocol.hpp"
#include "jit_compiler/mir2bytecode.hpp"
#include "mpc_vm/protocol_factory.hpp"
#include "tavex_compiler_backend/program_contract.hpp"
#include "tavex_type/type_table.hpp"

namespace mpc_vm {

using jit_compiler::JitCompilerError;
using jit_compiler::bytecode2protocol::Bytecode2Protocol;
using jit_compiler::mir2bytecode::MIR2Bytecode;
using jit_compiler::models::bytecode::ProgramBytecode;
using protocols::MPCProtocol;

namespace {

using ContractAndBytecode = std::pair<tavex_compiler_backend::ProgramContract, ProgramBytecode>;

// The steps that read the program model. The model is released when this function returns,
// on every path: the second pass reads the bytecode alone, so the model's memory is free
// before the protocols are planned. What the contract keeps of the model, its party list, is
// moved over once the first pass has read it, so the list is held once.
basic_types::Result<ContractAndBytecode, JitCompilerError> contract_and_bytecode(
    mir_model::model::ProgramMIR&& program, const mir_model::model::InputNames& names) {
    mir_model::model::ProgramMIR model = std::move(program);
    ZARNEL_TRY(tavex_compiler_backend::ProgramContract::Derived contract,
               tavex_compiler_backend::ProgramContract::derive(model, names));
    ZARNEL_TRY(ProgramBytecode bytecode, MIR2Bytecode::transform(model, names));
    return ContractAndBytecode{std::move(contract).take_parties(std::move(model.parties)),
                               std::move(bytecode)};
}

}  // namespace

basic_types::Result<std::pair<MPCCompiler::Compiled, ProgramBytecode>, JitCompilerError>
MPCCompiler::compile_with_bytecode(mir_model::model::ProgramMIR program) {
    const mir_model::model::InputNames names(program);
    return compile_with_bytecode(std::move(program), names);
}

basic_types::Result<std::pair<MPCCompiler::Compiled, ProgramBytecode>, JitCompilerError>
MPCCompiler::compile_with_bytecode(mir_model::model::ProgramMIR program,
                                   const mir_model::model::InputNames& names) {
    // Both passes under one table: each distinct type of the program is made and measured once.
    const tavex_type::EnsuredTypeTable types;
    ZARNEL_TRY(auto first_steps, contract_and_bytecode(std::move(program), names));
    auto& [contract, bytecode] = first_steps;
    ZARNEL_TRY(auto protocols_model,
               (Bytecode2Protocol::transform<MPCProtocol, bytecode2protocol::MPCProtocolFactory>(
                   bytecode)));
    return std::pair<Compiled, ProgramBytecode>{
        Compiled{std::move(contract), std::move(protocols_model)}, std::move(bytecode)};
}

basic_types::Result<MPCCompiler::Compiled, JitCompilerError> MPCCompiler::compile(
    mir_model::model::ProgramMIR program) {
    const mir_model::model::InputNames names(program);
    return compile(std::move(program), names);
}

basic_types::Result<MPCCompiler::Compiled, JitCompilerError> MPCCompiler::compile(
    mir_model::model::ProgramMIR program, const mir_model::model::InputNames& names) {
    const tavex_type::EnsuredTypeTable types;
    ZARNEL_TRY(auto first_steps, contract_and_bytecode(std::move(program), names));
    auto& [contract, bytecode] = first_steps;
    // Nobody keeps the bytecode: the second pass takes its literals over.
    ZARNEL_TRY(auto protocols_model,
               (Bytecode2Protocol::transform<MPCProtocol, bytecode2protocol::MPCProtocolFactory>(
                   std::move(bytecode))));
    return Compiled{std::move(contract), std::move(protocols_model)};
}

}  // namespace mpc_vm
