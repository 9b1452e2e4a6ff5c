#pragma once

// The metadata of a compiled program: its bytes measured by the program auditor.
//
//     auto measured = zarnel_client_core::extract_program_metadata(bytes);
//     if (!measured) raise(zarnel_client_core::failure_text(measured.error()));
//
// Nothing is kept between calls: every call decodes, validates, compiles and measures anew.

#include <cstdint>
#include <span>
#include <string>

#include "basic_types/result.hpp"
#include "program_auditor/error.hpp"
#include "program_auditor/request.hpp"

namespace zarnel_client_core {

basic_types::Result<program_auditor::ProgramAuditorRequest, program_auditor::ProgramAuditorError>
extract_program_metadata(std::span<const std::uint8_t> program);

// The failure's display text as a caller is shown it: at most `basic_types::FAILURE_TEXT_CAP`
// bytes, cut with a marker saying how many were left out. Only the cap is ever built.
std::string failure_text(const program_auditor::ProgramAuditorError& error);

}  // namespace zarnel_client_core
