#pragma once

// `ProgramAuditorError`: why a program could not be measured, or why a measured program was
// refused by a limit.
//
//   InvalidProgram     "invalid program: {}"        a violated limit (`PolicyViolation`)
//   Unexpected         "unexpected: {}"             decoding, a failed validation step, a
//                                                   requirement count overflow, a program
//                                                   without protocols
//   CompilationFailed  "program compilation error"  the compiler's error is the cause only
//   InvalidMIR         "program MIR is not valid: [\"...\", ...]"  validation findings
//
// Only CompilationFailed has a cause; a `JitCompilerError` converts into it. InvalidMIR holds
// the findings themselves, whose texts are made only when the error's text is written: into a
// capped text, no further than its cap.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "basic_types/capped_text.hpp"
#include "basic_types/error_ref.hpp"
#include "jit_compiler/jit_compiler_error.hpp"
#include "tavex_compiler_backend/validation_report.hpp"

namespace program_auditor {

// A failed limit: the policy's name (for a per-item limit, followed by the item in square
// brackets) and what was exceeded. Text: "failure in policy {policy}: {message}".
struct PolicyViolation {
    std::string policy;
    std::string message;

    std::string to_string() const;

    friend bool operator==(const PolicyViolation&, const PolicyViolation&) = default;
};

class ProgramAuditorError {
  public:
    enum class Kind : std::uint8_t { InvalidProgram, Unexpected, CompilationFailed, InvalidMIR };

    static ProgramAuditorError invalid_program(PolicyViolation violation) {
        return ProgramAuditorError(Payload(std::in_place_index<0>, std::move(violation)));
    }
    static ProgramAuditorError unexpected(std::string message) {
        return ProgramAuditorError(Payload(std::in_place_index<1>, std::move(message)));
    }
    using Findings = tavex_compiler_backend::validators::report::ValidationContext;

    static ProgramAuditorError invalid_mir(Findings findings) {
        return ProgramAuditorError(Payload(std::in_place_index<3>, std::move(findings)));
    }
    ProgramAuditorError(jit_compiler::JitCompilerError error)
        : payload_(std::in_place_index<2>, std::move(error)) {}

    Kind kind() const noexcept { return static_cast<Kind>(payload_.index()); }
    // The payload, each null unless the kind holds it.
    const PolicyViolation* violation() const noexcept { return std::get_if<0>(&payload_); }
    const std::string* unexpected_message() const noexcept { return std::get_if<1>(&payload_); }
    const jit_compiler::JitCompilerError* compiler_error() const noexcept {
        return std::get_if<2>(&payload_);
    }
    const Findings* findings() const noexcept { return std::get_if<3>(&payload_); }

    std::string to_string() const;
    // The same text appended to `out`, which may cap it (`basic_types::CappedText`).
    void write_text(basic_types::CappedText& out) const;
    // The compiler's error for CompilationFailed; nothing for the others.
    std::optional<basic_types::ErrorRef> cause() const {
        if (const auto* error = compiler_error()) return basic_types::ErrorRef(*error);
        return std::nullopt;
    }

  private:
    using Payload =
        std::variant<PolicyViolation, std::string, jit_compiler::JitCompilerError, Findings>;
    explicit ProgramAuditorError(Payload payload) : payload_(std::move(payload)) {}

    Payload payload_;
};

}  // namespace program_auditor
