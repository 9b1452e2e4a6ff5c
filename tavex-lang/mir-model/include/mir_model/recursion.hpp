#pragma once

// The error of the function recursion check (`ProgramMIR::check_function_recursion`).

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace mir_model::utils {

class MIRProgramMalformed {
  public:
    enum class Kind : std::uint8_t { FunctionRecursion, MissingFunction };

    // A call chain came back to the function `function_name`.
    static MIRProgramMalformed function_recursion(std::string function_name) {
        return MIRProgramMalformed(Kind::FunctionRecursion, std::move(function_name));
    }
    // A body names a function id that no function bears.
    static MIRProgramMalformed missing_function() {
        return MIRProgramMalformed(Kind::MissingFunction, {});
    }

    Kind kind() const noexcept { return kind_; }
    // The function met again (FunctionRecursion); empty for MissingFunction.
    const std::string& function_name() const noexcept { return function_name_; }
    // The wrapped cause: none, the check's errors are its own.
    constexpr std::nullptr_t source() const noexcept { return nullptr; }

    // "program malformed: recursion is not allowed" or
    // "program malformed: missing called function"; the name is not shown.
    std::string to_string() const;
    // "FunctionRecursion(\"f\")" or "MissingFunction".
    std::string debug_string() const;

    friend bool operator==(const MIRProgramMalformed&, const MIRProgramMalformed&) = default;

  private:
    MIRProgramMalformed(Kind kind, std::string function_name)
        : kind_(kind), function_name_(std::move(function_name)) {}

    Kind kind_;
    std::string function_name_;
};

}  // namespace mir_model::utils
