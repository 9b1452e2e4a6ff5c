#pragma once

#include <string>
#include <vector>

namespace mir_proto {

// Why bytes are not a well-formed message: what went wrong and where, as the message and field
// names from the top-level message down to the level where it arose.
struct DecodeError {
    std::string description;
    std::vector<std::string> path;  // "ProgramMir.operations", "OperationMapEntry.operation", ...

    // "{description} at ProgramMir.operations / OperationMapEntry.operation", or the bare
    // description for a fault among the top-level fields.
    std::string to_string() const;
};

}  // namespace mir_proto
