/*
 * Writes the text of each error kind. `to_string` writes into a default CappedText and finishes
 * it, so its result has that text's cap. `write_text` writes into the caller's text.
 */
#include "program_auditor/error.hpp"

#include <utility>

namespace program_auditor {

std::string PolicyViolation::to_string() const {
    return "failure in policy " + policy + ": " + message;
}

std::string ProgramAuditorError::to_string() const {
    basic_types::CappedText text;
    write_text(text);
    return std::move(text).finish();
}

void ProgramAuditorError::write_text(basic_types::CappedText& out) const {
    switch (kind()) {
        case Kind::InvalidProgram:
            out += "invalid program: ";
            out += violation()->to_string();
            return;
        case Kind::Unexpected:
            out += "unexpected: ";
            out += *unexpected_message();
            return;
        case Kind::CompilationFailed:
            // Only a fixed text is written here; the compiler's own error is reached through
            // `cause()`.
            out += "program compilation error";
            return;
        case Kind::InvalidMIR:
            // InvalidMIR leaves the switch to write its findings after it.
            break;
    }
    out += "program MIR is not valid: [";
    // Each finding is written quoted, separated by ", ", straight into `out`, which bounds how
    // much is written.
    findings()->write_quoted_lines(out, ", ");
    out += ']';
}

}  // namespace program_auditor
