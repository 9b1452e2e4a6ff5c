#pragma once

// The program metadata face of the module: the read-only classes ProgramRequirements and
// ProgramMetadata (no constructor, no docstring) and the function
// extract_program_metadata(program), which measures a compiled program given as bytes.

#include "zarnel_client_core/kit.hpp"

namespace zarnel_client_core::programs {

// Registers ProgramRequirements, ProgramMetadata and extract_program_metadata, in that order;
// the first failure ends it.
kit::PyResult<void> add_module(PyObject* module);

}  // namespace zarnel_client_core::programs
