#pragma once

// The payloads of ProgramRequirements and ProgramMetadata objects and their classes.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "mpc_vm/requirements.hpp"
#include "program_auditor/request.hpp"
#include "zarnel_client_core/kit.hpp"

namespace zarnel_client_core::programs {

// Text to count, filled and shown in the map's own (hash) order.
using CountMap = std::unordered_map<std::string, std::uint64_t>;

struct ProgramRequirements {
    // Kind display text to number of elements; only kinds the program needs.
    CountMap runtime_elements;

    static ProgramRequirements from(mpc_vm::requirements::MPCProgramRequirements requirements);
};

struct ProgramMetadata {
    std::uint64_t memory_size = 0;
    std::uint64_t total_instructions = 0;
    CountMap instructions;
    ProgramRequirements preprocessing_requirements;

    static ProgramMetadata from(program_auditor::ProgramAuditorRequest measured);
};

// A new ProgramMetadata object holding `metadata`.
kit::PyResult<kit::PyRef> wrap_program_metadata(ProgramMetadata metadata);

kit::TypeHolder& program_requirements_holder();
kit::TypeHolder& program_metadata_holder();

}  // namespace zarnel_client_core::programs
