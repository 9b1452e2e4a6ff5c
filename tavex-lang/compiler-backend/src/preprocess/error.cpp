/*
 * Renders a MIRPreprocessorError as text in two forms: to_string builds a readable message, and
 * debug_string builds the variant name with its payload in parentheses, passing text payloads
 * through basic_types::quote_debug. Both switch on kind_, and each case reads only the field its
 * kind uses: text_ for most kinds, argument_, expected_count_ and found_count_, function_id_, or
 * the wrapped malformed_ error. Both return an empty string only when kind_ holds a value outside
 * the listed enumerators.
 */
#include "tavex_compiler_backend/preprocessor_error.hpp"

#include "basic_types/debug_text.hpp"

namespace tavex_compiler_backend::preprocess::error {

// The message is built from the kind plus that kind's payload; for example,
// UnexpectedChildrenCount with expected_count_ 2 and found_count_ 3 gives "unexpected number of
// children found, expecting 2, got 3".
std::string MIRPreprocessorError::to_string() const {
    switch (kind_) {
        case Kind::UnexpectedType:
            return "unexpected type: " + text_;
        case Kind::InvalidOutputType:
            return "invalid output type: " + text_;
        case Kind::OperationNotSupported:
            return "operation is not supported";
        case Kind::OperationNotFound:
            return "operation was not found";
        case Kind::InvalidFunctionArgument:
            return "invalid function argument: " + text_;
        case Kind::InvalidFunctionCallArgument:
            // argument_ is written as a decimal number by std::to_string; it is the position of
            // the argument, not an operation id.
            return "function call argument " + std::to_string(argument_) +
                   " does not reference a valid operation";
        case Kind::MissingFunctionCallArgument:
            return "missing function call argument: " + text_;
        case Kind::CannotSetChildren:
            return "cannot set children to operation " + text_;
        case Kind::MissingChildren:
            return "expecting operation " + text_ + " to have children";
        case Kind::UnexpectedChildrenCount:
            return "unexpected number of children found, expecting " +
                   std::to_string(expected_count_) + ", got " + std::to_string(found_count_);
        case Kind::Unexpected:
            return "unexpected error";
        case Kind::MissingFunction:
            // The function id is rendered by its own to_string.
            return "missing function with id " + function_id_.to_string();
        case Kind::MalformedModel:
            return "program mir is malformed: " + text_;
        case Kind::NotPreprocessable:
            return "operation can not be preprocessed";
        case Kind::Malformed:
            // The wrapped error's message is returned as it is, with no prefix; malformed_ is
            // dereferenced, so it must be set whenever kind_ is Malformed.
            return malformed_->to_string();
    }
    // Reached only for a kind_ value that none of the cases above list.
    return {};
}

std::string MIRPreprocessorError::debug_string() const {
    // Gives the variant name followed by text_ in parentheses, as quote_debug renders it, for the
    // kinds whose payload is text.
    const auto quoted = [this](const char* variant) {
        return std::string(variant) + "(" + basic_types::quote_debug(text_) + ")";
    };
    switch (kind_) {
        case Kind::UnexpectedType:
            return quoted("UnexpectedType");
        case Kind::InvalidOutputType:
            return quoted("InvalidOutputType");
        case Kind::OperationNotSupported:
            return quoted("OperationNotSupported");
        case Kind::OperationNotFound:
            // Kinds whose output here has no payload print the bare variant name.
            return "OperationNotFound";
        case Kind::InvalidFunctionArgument:
            return quoted("InvalidFunctionArgument");
        case Kind::InvalidFunctionCallArgument:
            // The argument position is printed unquoted, as a number.
            return "InvalidFunctionCallArgument(" + std::to_string(argument_) + ")";
        case Kind::MissingFunctionCallArgument:
            return quoted("MissingFunctionCallArgument");
        case Kind::CannotSetChildren:
            return quoted("CannotSetChildren");
        case Kind::MissingChildren:
            return quoted("MissingChildren");
        case Kind::UnexpectedChildrenCount:
            return "UnexpectedChildrenCount(" + std::to_string(expected_count_) + ", " +
                   std::to_string(found_count_) + ")";
        case Kind::Unexpected:
            return "Unexpected";
        case Kind::MissingFunction:
            return "MissingFunction(" + function_id_.debug_string() + ")";
        case Kind::MalformedModel:
            return quoted("MalformedModel");
        case Kind::NotPreprocessable:
            return "NotPreprocessable";
        case Kind::Malformed:
            // Nests the wrapped error's own debug form, so malformed_ must be set here too.
            return "Malformed(" + malformed_->debug_string() + ")";
    }
    return {};
}

}  // namespace tavex_compiler_backend::preprocess::error
