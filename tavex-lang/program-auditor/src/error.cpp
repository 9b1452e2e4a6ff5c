#include "program_auditor/error.hpp"

#include "basic_types/debug_text.hpp"

namespace program_auditor {

std::string PolicyViolation::to_string() const {
    return "failure in policy " + policy + ": " + message;
}

std::string ProgramAuditorError::to_string() const {
    switch (kind()) {
        case Kind::InvalidProgram:
            return "invalid program: " + violation()->to_string();
        case Kind::Unexpected:
            return "unexpected: " + *unexpected_message();
        case Kind::CompilationFailed:
            return "program compilation error";
        case Kind::InvalidMIR:
            break;
    }
    std::string text = "program MIR is not valid: [";
    bool first = true;
    for (const std::string& report : *reports()) {
        if (!first) text += ", ";
        first = false;
        text += basic_types::quote_debug(report);
    }
    text += ']';
    return text;
}

}  // namespace program_auditor
