#include "zarnel_client_core/program_metadata.hpp"

namespace zarnel_client_core {

basic_types::Result<program_auditor::ProgramAuditorRequest, program_auditor::ProgramAuditorError>
extract_program_metadata(std::span<const std::uint8_t> program) {
    return program_auditor::ProgramAuditorRequest::from_raw_mir(program);
}

}  // namespace zarnel_client_core
