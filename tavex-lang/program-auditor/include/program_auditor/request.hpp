#pragma once

// `ProgramAuditorRequest`: a program measured without running it.
//
//     ZARNEL_TRY(ProgramAuditorRequest measured, ProgramAuditorRequest::from_raw_mir(bytes));
//
// The bytes are decoded into the program model, validated, compiled into protocols (the
// decoded model itself: `from_mir`, which only reads its program, compiles a copy), and the
// figures are read off the plan. The first failure ends the measurement; nothing is
// kept between calls. Every step's cost is linear (or n log n) in the program's size.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "basic_types/result.hpp"
#include "mir_model/program.hpp"
#include "mpc_vm/compiler.hpp"
#include "mpc_vm/requirements.hpp"
#include "program_auditor/error.hpp"

namespace program_auditor {

// Protocol name to the number of protocols of that name; names that do not occur have no entry.
using InstructionsMap = std::unordered_map<std::string, std::uint64_t>;

struct ProgramAuditorRequest {
    // The cells the compiled program needs.
    std::uint64_t memory_size = 0;
    // The number of protocols; the counts of `instructions` add up to it.
    std::uint64_t total_instructions = 0;
    InstructionsMap instructions{};
    mpc_vm::requirements::MPCProgramRequirements preprocessing_requirements{};

    // Decodes the program, then `from_mir`. A decoding failure is Unexpected
    // "error while deserializing MIR {decoding error}".
    static basic_types::Result<ProgramAuditorRequest, ProgramAuditorError> from_raw_mir(
        std::span<const std::uint8_t> bytes);

    // In order: validation (a failed step is Unexpected "error during MIR validation: {top
    // message}", findings are InvalidMIR holding them), compilation of a copy
    // (CompilationFailed), the requirements (an overflow is Unexpected "error calculating
    // pre-processing elements {message}"), the memory size, the instruction counts.
    static basic_types::Result<ProgramAuditorRequest, ProgramAuditorError> from_mir(
        const mir_model::model::ProgramMIR& program);

    // The model's memory size; a program without any protocol leaks its inputs and is
    // refused with Unexpected "This program is insecure because it has 0 operations and
    // therefore leaks the input".
    static basic_types::Result<std::uint64_t, ProgramAuditorError> calculate_program_memory(
        const mpc_vm::MPCCompiler::Compiled& program);

    // One count per protocol name; never fails.
    static basic_types::Result<InstructionsMap, ProgramAuditorError> calculate_instructions_map(
        const mpc_vm::MPCCompiler::Compiled& program);
};

}  // namespace program_auditor
