#pragma once

// `MIRPreprocessorError`: the error of the program rewrites (lowering of high-level operations,
// function-call inlining and their driver).
//
// Display texts:
//   UnexpectedType               "unexpected type: {text}"
//   InvalidOutputType            "invalid output type: {text}"
//   OperationNotSupported        "operation is not supported" (the text is not shown)
//   OperationNotFound            "operation was not found"
//   InvalidFunctionArgument      "invalid function argument: {text}"
//   InvalidFunctionCallArgument  "function call argument {number} does not reference a valid
//                                operation"
//   MissingFunctionCallArgument  "missing function call argument: {text}"
//   CannotSetChildren            "cannot set children to operation {text}"
//   MissingChildren              "expecting operation {text} to have children"
//   UnexpectedChildrenCount      "unexpected number of children found, expecting {expected},
//                                got {found}"
//   Unexpected                   "unexpected error"
//   MissingFunction              "missing function with id {id display text}"
//   MalformedModel               "program mir is malformed: {text}"
//   NotPreprocessable            "operation can not be preprocessed"
//   Malformed                    the inner `MIRProgramMalformed`'s display text
// Debug texts: the variant name, then the payload in parentheses (texts quoted, numbers in
// decimal, the id as OperationId(n), the inner error's own debug text).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "mir_model/identifiers.hpp"
#include "mir_model/recursion.hpp"

namespace tavex_compiler_backend::preprocess::error {

class MIRPreprocessorError {
  public:
    enum class Kind : std::uint8_t {
        UnexpectedType,
        InvalidOutputType,
        OperationNotSupported,
        OperationNotFound,
        InvalidFunctionArgument,
        InvalidFunctionCallArgument,
        MissingFunctionCallArgument,
        CannotSetChildren,
        MissingChildren,
        UnexpectedChildrenCount,
        Unexpected,
        MissingFunction,
        MalformedModel,
        NotPreprocessable,
        Malformed,
    };

    static MIRPreprocessorError unexpected_type(std::string text) {
        return with_text(Kind::UnexpectedType, std::move(text));
    }
    static MIRPreprocessorError invalid_output_type(std::string text) {
        return with_text(Kind::InvalidOutputType, std::move(text));
    }
    static MIRPreprocessorError operation_not_supported(std::string text) {
        return with_text(Kind::OperationNotSupported, std::move(text));
    }
    static MIRPreprocessorError operation_not_found() {
        return MIRPreprocessorError(Kind::OperationNotFound);
    }
    static MIRPreprocessorError invalid_function_argument(std::string text) {
        return with_text(Kind::InvalidFunctionArgument, std::move(text));
    }
    static MIRPreprocessorError invalid_function_call_argument(std::int64_t argument) {
        MIRPreprocessorError error(Kind::InvalidFunctionCallArgument);
        error.argument_ = argument;
        return error;
    }
    static MIRPreprocessorError missing_function_call_argument(std::string text) {
        return with_text(Kind::MissingFunctionCallArgument, std::move(text));
    }
    static MIRPreprocessorError cannot_set_children(std::string text) {
        return with_text(Kind::CannotSetChildren, std::move(text));
    }
    static MIRPreprocessorError missing_children(std::string text) {
        return with_text(Kind::MissingChildren, std::move(text));
    }
    static MIRPreprocessorError unexpected_children_count(std::size_t expected,
                                                          std::size_t found) {
        MIRPreprocessorError error(Kind::UnexpectedChildrenCount);
        error.expected_count_ = expected;
        error.found_count_ = found;
        return error;
    }
    static MIRPreprocessorError unexpected() { return MIRPreprocessorError(Kind::Unexpected); }
    static MIRPreprocessorError missing_function(mir_model::OperationId function_id) {
        MIRPreprocessorError error(Kind::MissingFunction);
        error.function_id_ = function_id;
        return error;
    }
    static MIRPreprocessorError malformed_model(std::string text) {
        return with_text(Kind::MalformedModel, std::move(text));
    }
    static MIRPreprocessorError not_preprocessable() {
        return MIRPreprocessorError(Kind::NotPreprocessable);
    }
    // The recursion check's error, wrapped unchanged.
    MIRPreprocessorError(mir_model::utils::MIRProgramMalformed malformed)
        : kind_(Kind::Malformed), malformed_(std::move(malformed)) {}

    Kind kind() const noexcept { return kind_; }
    // The text of the variants that carry one; empty otherwise.
    const std::string& text() const noexcept { return text_; }
    std::int64_t function_call_argument() const noexcept { return argument_; }
    std::size_t expected_children_count() const noexcept { return expected_count_; }
    std::size_t found_children_count() const noexcept { return found_count_; }
    mir_model::OperationId missing_function_id() const noexcept { return function_id_; }
    // The inner error of `Malformed`; null for every other variant.
    const mir_model::utils::MIRProgramMalformed* malformed() const noexcept {
        return malformed_ ? &*malformed_ : nullptr;
    }
    // The wrapped cause: for Malformed that of the inner error, which it wraps transparently,
    // and none for every other variant. The recursion check's error wraps none either.
    std::nullptr_t source() const noexcept {
        return malformed_ ? malformed_->source() : nullptr;
    }

    std::string to_string() const;
    std::string debug_string() const;

    friend bool operator==(const MIRPreprocessorError&, const MIRPreprocessorError&) = default;

  private:
    explicit MIRPreprocessorError(Kind kind) noexcept : kind_(kind) {}
    static MIRPreprocessorError with_text(Kind kind, std::string text) {
        MIRPreprocessorError error(kind);
        error.text_ = std::move(text);
        return error;
    }

    Kind kind_;
    std::string text_;
    std::int64_t argument_ = 0;
    std::size_t expected_count_ = 0;
    std::size_t found_count_ = 0;
    mir_model::OperationId function_id_;
    std::optional<mir_model::utils::MIRProgramMalformed> malformed_;
};

}  // namespace tavex_compiler_backend::preprocess::error
