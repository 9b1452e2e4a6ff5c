#pragma once

// Program validation: the type and structure checks of a whole program.
//
//     auto context = validators::validate(program);  // the program is a `Validator`
//     if (!context) fail(context.error().to_string());  // a hard error
//     else if (!context->is_successful()) {
//         basic_types::CappedText text(basic_types::FAILURE_TEXT_CAP);
//         context->write_quoted_lines(text, ", ");  // the findings, made up to the cap
//         fail(std::move(text).finish());
//     }
//
// A finding is recorded in the `ValidationContext` and validation goes on (past the findings'
// budget it is only counted, and still makes the run fail); a hard error
// (`ValidationError`) ends validation at once and the findings so far are dropped. The hard
// errors of the three steps are wrapped in "MIR inputs validation:\n", "MIR outputs
// validation:\n" or "MIR operations validation:\n" followed by the program's text form, cut
// short of 1 MiB with a marker saying how much was left out (`basic_types::CappedText`).
//
// Findings come in this order, the same on every run: repeated inputs, inputs used but not
// declared (top-level operations, then each function body in list order), inputs that nothing
// reads, output type mismatches in output order, then each top-level operation's findings in
// ascending key order. Repeated and unused inputs are listed by the position of the name's
// first declaration.
//
// Every step is one pass. Input names are looked up in the program's `InputNames`, made once
// per compilation, so the input checks cost one probe per input and per reference. Types are
// compared in the active type table (the entry points below make one of their own when none is
// active), each in O(1), and a finding holds the types it names by handle: N findings or
// comparisons naming a type of K nodes cost N + K, not N x K.

#include <concepts>
#include <cstdint>
#include <functional>

#include "basic_types/result.hpp"
#include "mir_model/input_names.hpp"
#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"
#include "tavex_compiler_backend/validation_error.hpp"
#include "tavex_compiler_backend/validation_report.hpp"

namespace tavex_compiler_backend::validators {

using report::ValidationContext;

using ValidationStatus = basic_types::Result<void, ValidationError>;

// The outcome of one shared type check; `Failure` means it recorded a finding.
enum class ValidationResult : std::uint8_t { Success, Failure };

// `Failure` when either is.
constexpr ValidationResult operator|(ValidationResult a, ValidationResult b) noexcept {
    return a == ValidationResult::Failure ? a : b;
}

using CheckResult = basic_types::Result<ValidationResult, ValidationError>;

using ValidatorResult = basic_types::Result<ValidationContext, ValidationError>;

// Validates the whole program: its inputs, its outputs and its operations.
ValidatorResult validate(const mir_model::model::ProgramMIR& program);
// The same with the program's input names already interned (`names` made from `program`).
ValidatorResult validate(const mir_model::model::ProgramMIR& program,
                         const mir_model::model::InputNames& names);

// What is validated whole by `validate(validated)`: the program.
template <class T>
concept Validator = requires(const T& validated) {
    { validate(validated) } -> std::same_as<ValidatorResult>;
};

// The three steps of `validate`, unwrapped.
//
// Inputs: every name declared more than once ("input {name} is repeated {count} times", at the
// last declaration), every InputReference of the program and of the function bodies naming no
// input ("input {name} is used, but it is not defined", at the reference), every declared name
// that nothing reads ("input {name} is not used", at its last declaration).
ValidationStatus validate_inputs(const mir_model::model::ProgramMIR& program,
                                 const mir_model::model::InputNames& names,
                                 ValidationContext& context);
// Outputs: each output's operation must exist and have the output's underlying type.
ValidationStatus validate_outputs(const mir_model::model::ProgramMIR& program,
                                  ValidationContext& context);
// Operations: hard error for a program without operations, otherwise each top-level operation
// by its rule, in ascending key order.
ValidationStatus validate_operations(const mir_model::model::ProgramMIR& program,
                                     ValidationContext& context);

// The rule of one operation: a hard error for the kinds validation does not support (Reduce,
// Map, Unzip, Zip, LessOrEqualThan, GreaterOrEqualThan, Cast, TavexFunctionArgRef,
// TavexFunctionCall, BooleanAnd, BooleanOr, BooleanXor), nothing to check for
// InputReference, LiteralReference and Random, and the kind's own rule for the others.
ValidationStatus validate(const mir_model::model::Operation& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);

// A record without a rule of its own is not validated by turning it back into an `Operation`
// (and so through the dispatch above, which would call itself): such a call does not compile.
template <mir_model::model::OperationRecord Record>
ValidationStatus validate(const Record&, ValidationContext&,
                          const mir_model::model::ProgramMIR&) = delete;

// The rules of the twenty-two checked kinds.
ValidationStatus validate(const mir_model::model::Addition& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::Subtraction& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::Multiplication& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::Division& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::Modulo& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::Power& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::LeftShift& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::RightShift& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::LessThan& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::GreaterThan& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::PublicOutputEquality& operation,
                          ValidationContext& context, const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::Equals& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::NotEquals& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::Not& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::Reveal& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::TruncPr& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::EcdsaSign& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::IfElse& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::ArrayAccessor& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::TupleAccessor& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::InnerProduct& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);
ValidationStatus validate(const mir_model::model::New& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program);

// One part of a program that `validate(part, context, program)` checks, recording its findings
// in `context`: an `Operation`, and the records of the twenty-two kinds above.
template <class T>
concept Validatable = requires(const T& part, ValidationContext& context,
                               const mir_model::model::ProgramMIR& program) {
    { validate(part, context, program) } -> std::same_as<ValidationStatus>;
};

// The two halves of the New rule, by its result type. The array half gives each element whose
// type differs from the first element's a finding of its own while the context keeps findings;
// the elements that differ after that are counted as one run, whose closing finding, when they
// are all that is left out, is "malformed array new operation: expected all elements to have
// type {first}, but {count} more elements from element {position} on have other types".
ValidationStatus validate_new_array(const mir_model::model::New& operation, ValidationContext& context,
                                    const mir_model::model::ProgramMIR& program);
ValidationStatus validate_new_tuple(const mir_model::model::New& operation, ValidationContext& context,
                                    const mir_model::model::ProgramMIR& program);

// ---- shared type checks --------------------------------------------------------------------

namespace detail {

basic_types::Result<std::reference_wrapper<const mir_model::model::Operation>, ValidationError>
lookup_operation(const mir_model::model::ProgramMIR& program, mir_model::OperationId id);

// A primitive type whose primitive type is Integer or UnsignedInteger, whatever its
// visibility. A compound type is never numeric, and is answered without walking it.
bool is_numeric(const tavex_type::TavexType& type);

// Type equality, compared in the active type table: O(1) for types of the table, and a type
// made outside it is taken into it once, on its first comparison.
bool same_type(const tavex_type::TavexType& a, const tavex_type::TavexType& b);

}  // namespace detail

// The element's and the operation's types share their underlying type; otherwise a
// `report_incompatible_type` finding (element's type expected, operation's found, at the
// operation).
template <class Element>
CheckResult validate_same_underlying_type(const Element& element,
                                          const mir_model::model::Operation& operation,
                                          ValidationContext& context,
                                          const mir_model::model::ProgramMIR& program) {
    if (report::detail::type_of(element).has_same_underlying_type(operation.ty())) {
        return ValidationResult::Success;
    }
    ZARNEL_TRY_VOID(report_incompatible_type(context, element, operation, program));
    return ValidationResult::Failure;
}

// The operand under `operand_id` has the element's underlying type.
template <class Element>
CheckResult validate_operand_has_same_underlying_type(const Element& element,
                                                      mir_model::OperationId operand_id,
                                                      ValidationContext& context,
                                                      const mir_model::model::ProgramMIR& program) {
    ZARNEL_TRY(const mir_model::model::Operation& operand, detail::lookup_operation(program, operand_id));
    return validate_same_underlying_type(element, operand, context, program);
}

// Every operand, in slot order, has the element's underlying type; all are checked.
template <class Element>
CheckResult validate_operands_have_same_underlying_type(const Element& element,
                                                        ValidationContext& context,
                                                        const mir_model::model::ProgramMIR& program) {
    ValidationResult result = ValidationResult::Success;
    for (const mir_model::OperationId operand_id : operands(element)) {
        ZARNEL_TRY(const ValidationResult checked,
                   validate_operand_has_same_underlying_type(element, operand_id, context,
                                                             program));
        result = result | checked;
    }
    return result;
}

// The check above, then every operand again must be numeric (an integer or unsigned integer of
// any visibility); a `report_invalid_type` finding for each one that is not.
template <class Element>
CheckResult validate_operands_have_same_numeric_underlying_type(
    const Element& element, ValidationContext& context, const mir_model::model::ProgramMIR& program) {
    ZARNEL_TRY(ValidationResult result,
               validate_operands_have_same_underlying_type(element, context, program));
    for (const mir_model::OperationId operand_id : operands(element)) {
        ZARNEL_TRY(const mir_model::model::Operation& operand,
                   detail::lookup_operation(program, operand_id));
        if (!detail::is_numeric(operand.ty())) {
            ZARNEL_TRY_VOID(report_invalid_type(context, element, operand, program));
            result = ValidationResult::Failure;
        }
    }
    return result;
}

}  // namespace tavex_compiler_backend::validators
