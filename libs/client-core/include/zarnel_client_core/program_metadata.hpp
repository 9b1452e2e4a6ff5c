#pragma once

// The metadata of a compiled program: its bytes measured by the program auditor.
//
//     auto measured = zarnel_client_core::extract_program_metadata(bytes);
//     if (!measured) raise(measured.error().to_string());
//
// Nothing is kept between calls: every call decodes, validates, compiles and measures anew.

#include <cstdint>
#include <span>

#include "basic_types/result.hpp"
#include "program_auditor/error.hpp"
#include "program_auditor/request.hpp"

namespace zarnel_client_core {

basic_types::Result<program_auditor::ProgramAuditorRequest, program_auditor::ProgramAuditorError>
extract_program_metadata(std::span<const std::uint8_t> program);

}  // namespace zarnel_client_core
