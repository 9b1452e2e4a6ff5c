#pragma once

#include <string>

namespace mir_proto::benchmarks {

// The bytes of a program of 10^5 operations of the usual kinds, with their types and source
// references, made once.
const std::string& benchmark_program();

}  // namespace mir_proto::benchmarks
