/*
 * Hands program bytes to the auditor's raw-MIR request constructor, and turns an auditor failure
 * into display text bounded by the shared failure cap.
 */
#include "zarnel_client_core/program_metadata.hpp"

#include <utility>

#include "basic_types/capped_text.hpp"

namespace zarnel_client_core {

basic_types::Result<program_auditor::ProgramAuditorRequest, program_auditor::ProgramAuditorError>
extract_program_metadata(std::span<const std::uint8_t> program) {
    return program_auditor::ProgramAuditorRequest::from_raw_mir(program);
}

std::string failure_text(const program_auditor::ProgramAuditorError& error) {
    // The error writes into this capped builder, so text past the cap is only counted, never
    // stored.
    basic_types::CappedText text(basic_types::FAILURE_TEXT_CAP);
    error.write_text(text);
    return std::move(text).finish();
}

}  // namespace zarnel_client_core
