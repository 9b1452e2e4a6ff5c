#include "program_auditor/request.hpp"

#include <array>
#include <string_view>
#include <utility>
#include <variant>

#include "jit_compiler/mir2bytecode.hpp"
#include "mir_model/input_names.hpp"
#include "mir_model/proto.hpp"
#include "tavex_compiler_backend/validation.hpp"
#include "tavex_type/type_table.hpp"

namespace program_auditor {

using basic_types::Err;
using mpc_vm::MPCCompiler;
using mpc_vm::protocols::MPCProtocol;
using mpc_vm::requirements::MPCProgramRequirements;

namespace {

// The measurement of `from_mir`. Given a program it owns (an rvalue), the compiler takes it
// over; given one it only reads, the compiler gets a copy, since compiling consumes the model.
//
// A program whose inputs and outputs pass the memory limit is refused first, from their
// types alone, before any work per input or output. The input names are then interned once
// for validation, the contract and the first pass together.
template <class Program>
basic_types::Result<ProgramAuditorRequest, ProgramAuditorError> measure(Program&& program) {
    if (auto cells = jit_compiler::mir2bytecode::MIR2Bytecode::check_memory_cells(program);
        !cells) {
        return Err{ProgramAuditorError(jit_compiler::JitCompilerError(std::move(cells).error()))};
    }
    const mir_model::model::InputNames names(program);
    {
        auto validation = tavex_compiler_backend::validators::validate(program, names);
        if (!validation) {
            return Err{ProgramAuditorError::unexpected("error during MIR validation: " +
                                                       validation.error().to_string())};
        }
        if (!validation->is_successful()) {
            return Err{ProgramAuditorError::invalid_mir(std::move(*validation))};
        }
    }
    ZARNEL_TRY(const MPCCompiler::Compiled compiled,
               MPCCompiler::compile(std::forward<Program>(program), names));
    auto requirements = MPCProgramRequirements::from_program(compiled);
    if (!requirements) {
        return Err{ProgramAuditorError::unexpected("error calculating pre-processing elements " +
                                                   requirements.error().to_string())};
    }
    ZARNEL_TRY(const std::uint64_t memory_size,
               ProgramAuditorRequest::calculate_program_memory(compiled));
    ZARNEL_TRY(InstructionsMap instructions,
               ProgramAuditorRequest::calculate_instructions_map(compiled));
    return ProgramAuditorRequest{
        .memory_size = memory_size,
        .total_instructions = compiled.model.protocols.size(),
        .instructions = std::move(instructions),
        .preprocessing_requirements = std::move(requirements).value(),
    };
}

}  // namespace

basic_types::Result<ProgramAuditorRequest, ProgramAuditorError> ProgramAuditorRequest::from_raw_mir(
    std::span<const std::uint8_t> bytes) {
    // One table for the whole measurement: every distinct type of the program is made and
    // measured once, however often the program names it.
    const tavex_type::EnsuredTypeTable types;
    auto program = mir_model::proto::ConvertProto<mir_model::model::ProgramMIR>::try_decode(bytes);
    if (!program) {
        return Err{ProgramAuditorError::unexpected("error while deserializing MIR " +
                                                   program.error().to_string())};
    }
    // The decoded model is this call's own: compiled without a copy.
    return measure(std::move(*program));
}

basic_types::Result<ProgramAuditorRequest, ProgramAuditorError> ProgramAuditorRequest::from_mir(
    const mir_model::model::ProgramMIR& program) {
    const tavex_type::EnsuredTypeTable types;
    return measure(program);
}

basic_types::Result<std::uint64_t, ProgramAuditorError>
ProgramAuditorRequest::calculate_program_memory(const MPCCompiler::Compiled& program) {
    if (program.model.protocols.empty()) {
        return Err{ProgramAuditorError::unexpected(
            "This program is insecure because it has 0 operations and therefore leaks the input")};
    }
    return program.model.memory_size();
}

basic_types::Result<InstructionsMap, ProgramAuditorError>
ProgramAuditorRequest::calculate_instructions_map(const MPCCompiler::Compiled& program) {
    // Counted by kind first: one array increment per protocol instead of a text hash, and
    // each kind has one name.
    constexpr std::size_t kinds = std::variant_size_v<MPCProtocol::Record>;
    std::array<std::uint64_t, kinds> counts{};
    std::array<std::string_view, kinds> names{};
    for (const auto& [address, protocol] : program.model.protocols) {
        const std::size_t kind = protocol.record().index();
        if (counts[kind]++ == 0) names[kind] = protocol.name();
    }
    InstructionsMap instructions;
    for (std::size_t kind = 0; kind < kinds; ++kind) {
        if (counts[kind] != 0) instructions.emplace(names[kind], counts[kind]);
    }
    return instructions;
}

}  // namespace program_auditor
