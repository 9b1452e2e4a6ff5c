/*
 * Renders the two kinds of malformed-program error as text: a short message for display, and a
 * debug form that quotes the recursing function's name.
 */
#include "mir_model/recursion.hpp"

#include "basic_types/debug_text.hpp"

namespace mir_model::utils {

std::string MIRProgramMalformed::to_string() const {
    switch (kind_) {
        case Kind::FunctionRecursion:
            return "program malformed: recursion is not allowed";
        case Kind::MissingFunction:
            return "program malformed: missing called function";
    }
    // Reached only when kind_ matches neither case, and the result is then empty.
    return {};
}

std::string MIRProgramMalformed::debug_string() const {
    switch (kind_) {
        case Kind::FunctionRecursion:
            return "FunctionRecursion(" + basic_types::quote_debug(function_name_) + ")";
        case Kind::MissingFunction:
            return "MissingFunction";
    }
    return {};
}

}  // namespace mir_model::utils
