/*
 * Checks the type rules of each MIR operation kind. Every public validate overload looks up the
 * operand operations it needs with detail::lookup_operation, compares their types with the result
 * type, and records each broken rule as a finding in the ValidationContext. Operations that share
 * a rule go through one template in the anonymous namespace. A failed lookup or report comes back
 * as an error, which ZARNEL_TRY and ZARNEL_TRY_VOID pass straight up. Returning a report ends an
 * operation's checks at that finding, while wrapping one in ZARNEL_TRY_VOID lets the checks after
 * it add findings of their own.
 */
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tavex_compiler_backend/validation.hpp"
#include "tavex_type/type_table.hpp"

namespace tavex_compiler_backend::validators {

namespace {

using basic_types::Err;
using mir_model::model::Operation;
using mir_model::OperationId;
using mir_model::model::OperationKind;
using mir_model::model::ProgramMIR;
using tavex_type::TavexType;
using tavex_type::TavexTypeKind;

// A check's findings are in the context; its outcome is of no further use here.
ValidationStatus drop_outcome(CheckResult checked) {
    // Only an error is carried over; a success's value is dropped and becomes an empty
    // ValidationStatus.
    if (!checked) return Err{std::move(checked).error()};
    return {};
}

// Visibility plays no part: a public boolean and a secret boolean both pass.
bool is_any_boolean(const TavexType& type) {
    return type.is_boolean() || type.is_secret_boolean();
}

// Rule of Addition, Subtraction and Multiplication: both operands have the result's
// underlying type.
template <class Record>
ValidationStatus validate_arithmetic(const Record& operation, ValidationContext& context,
                                     const ProgramMIR& program) {
    // The findings stay in the context and only an error comes back, so callers such as the Power
    // check can go on after a mismatch.
    return drop_outcome(validate_operands_have_same_underlying_type(operation, context, program));
}

// Rule of Division and Modulo: the arithmetic rule, and both operands numeric.
template <class Record>
ValidationStatus validate_numeric_arithmetic(const Record& operation, ValidationContext& context,
                                             const ProgramMIR& program) {
    return drop_outcome(
        validate_operands_have_same_numeric_underlying_type(operation, context, program));
}

// Rule of LeftShift and RightShift: the left operand has the result's underlying type, the
// right one (the shift amount) is a public unsigned integer.
template <class Record>
ValidationStatus validate_shift(const Record& operation, ValidationContext& context,
                                const ProgramMIR& program) {
    // Wrapped, not returned, so a finding on the left operand still lets the right operand be
    // checked.
    ZARNEL_TRY_VOID(drop_outcome(
        validate_operand_has_same_underlying_type(operation, operation.left, context, program)));
    ZARNEL_TRY(const Operation& right, detail::lookup_operation(program, operation.right));
    if (!right.ty().is_unsigned_integer()) {
        // The operand is reported under its position name, here "right".
        ZARNEL_TRY_VOID(report_invalid_operand(context, operation, right, "right", program));
    }
    return {};
}

// Rule of LessThan, GreaterThan and PublicOutputEquality: operands of one underlying type, and
// a secret boolean result when an operand is secret (a public boolean for
// PublicOutputEquality, and for public operands).
template <class Record>
ValidationStatus validate_comparison(const Record& operation, ValidationContext& context,
                                     const ProgramMIR& program) {
    // Both operands are looked up before any test, so a failed lookup of either one ends the check
    // with that error.
    ZARNEL_TRY(const Operation& left, detail::lookup_operation(program, operation.left));
    ZARNEL_TRY(const Operation& right, detail::lookup_operation(program, operation.right));
    ZARNEL_TRY_VOID(drop_outcome(validate_same_underlying_type(left, right, context, program)));
    const bool secret_operand = left.ty().is_secret() || right.ty().is_secret();
    // Example: LessThan of a SecretInteger and an Integer must give a secret boolean.
    // PublicOutputEquality of two secret operands still expects a public boolean, as does any
    // comparison of two public operands.
    const TavexType expected = secret_operand && !public_output_only(operation)
                                   ? TavexType::new_secret_boolean()
                                   : TavexType::new_boolean();
    // The whole type is compared, so a result of another kind, such as an integer, fails the same
    // way as a boolean of the wrong visibility.
    if (!(operation.ty == expected)) {
        ZARNEL_TRY_VOID(report_unexpected_type(context, expected, operation, program));
    }
    return {};
}

// The family of the three number and boolean kinds that equality compares, whatever the
// visibility.
std::optional<TavexTypeKind> equality_family(const TavexType& type) {
    // This lets an Integer be compared with a SecretInteger, while an Integer and an
    // UnsignedInteger fall into different families. Any other kind, compound ones included, has no
    // family.
    switch (type.to_type_kind()) {
        case TavexTypeKind::Integer:
        case TavexTypeKind::SecretInteger:
            return TavexTypeKind::Integer;
        case TavexTypeKind::UnsignedInteger:
        case TavexTypeKind::SecretUnsignedInteger:
            return TavexTypeKind::UnsignedInteger;
        case TavexTypeKind::Boolean:
        case TavexTypeKind::SecretBoolean:
            return TavexTypeKind::Boolean;
        default:
            return std::nullopt;
    }
}

// Holds the three finding texts of one equality operation, so Equals and NotEquals share
// validate_equality. The views point at string literals with static storage.
struct EqualityTexts {
    std::string_view unsupported_types;
    std::string_view public_output_for_secret_input;
    std::string_view secret_output_for_public_inputs;
};

// Rule of Equals and NotEquals.
template <class Record>
ValidationStatus validate_equality(const Record& operation, const EqualityTexts& texts,
                                   ValidationContext& context, const ProgramMIR& program) {
    ZARNEL_TRY(const Operation& left, detail::lookup_operation(program, operation.left));
    ZARNEL_TRY(const Operation& right, detail::lookup_operation(program, operation.right));
    const auto left_family = equality_family(left.ty());
    // The emptiness test is needed because two empty optionals compare equal; without it, two
    // arrays would pass as one family.
    if (!left_family || left_family != equality_family(right.ty())) {
        return report_error(context, operation, std::string(texts.unsupported_types), program);
    }
    // From here on only the result's visibility is checked, not whether the result is a boolean.
    const bool secret_operand = left.ty().is_secret() || right.ty().is_secret();
    if (secret_operand && operation.ty.is_public()) {
        return report_error(context, operation, std::string(texts.public_output_for_secret_input),
                            program);
    }
    // Example: two public Integer operands with a secret result are reported here, and each of
    // these checks ends the operation at its finding.
    if (!secret_operand && !operation.ty.is_public()) {
        return report_error(context, operation,
                            std::string(texts.secret_output_for_public_inputs), program);
    }
    return {};
}

}  // namespace

ValidationStatus validate(const mir_model::model::Addition& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    return validate_arithmetic(operation, context, program);
}
ValidationStatus validate(const mir_model::model::Subtraction& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    return validate_arithmetic(operation, context, program);
}
ValidationStatus validate(const mir_model::model::Multiplication& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    return validate_arithmetic(operation, context, program);
}
ValidationStatus validate(const mir_model::model::Division& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    return validate_numeric_arithmetic(operation, context, program);
}
ValidationStatus validate(const mir_model::model::Modulo& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    return validate_numeric_arithmetic(operation, context, program);
}

// Both operands have the result's underlying type; each is public, or is read straight from an
// input or a literal.
ValidationStatus validate(const mir_model::model::Power& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    // Findings of the arithmetic rule do not stop the operand checks below; only an error does.
    ZARNEL_TRY_VOID(validate_arithmetic(operation, context, program));
    ZARNEL_TRY(const Operation& left, detail::lookup_operation(program, operation.left));
    ZARNEL_TRY(const Operation& right, detail::lookup_operation(program, operation.right));
    // Each operand is tested in turn and reported under its position, so one Power can get a
    // finding for each side.
    const std::pair<const Operation*, std::string_view> slots[] = {{&left, "left"},
                                                                   {&right, "right"}};
    for (const auto& [operand, position] : slots) {
        // A secret operand passes only when it is read directly from an input or a literal. A
        // secret value computed by another operation is reported.
        const bool allowed = operand->ty().is_public() ||
                             operand->kind() == OperationKind::InputReference ||
                             operand->kind() == OperationKind::LiteralReference;
        if (!allowed) {
            ZARNEL_TRY_VOID(report_invalid_operand(context, operation, *operand, position, program));
        }
    }
    return {};
}

ValidationStatus validate(const mir_model::model::LeftShift& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    return validate_shift(operation, context, program);
}
ValidationStatus validate(const mir_model::model::RightShift& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    return validate_shift(operation, context, program);
}
ValidationStatus validate(const mir_model::model::LessThan& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    return validate_comparison(operation, context, program);
}
ValidationStatus validate(const mir_model::model::GreaterThan& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    return validate_comparison(operation, context, program);
}
ValidationStatus validate(const mir_model::model::PublicOutputEquality& operation,
                          ValidationContext& context, const ProgramMIR& program) {
    return validate_comparison(operation, context, program);
}

ValidationStatus validate(const mir_model::model::Equals& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    // Static, so the views held in EqualityTexts stay valid past each call.
    static constexpr EqualityTexts texts{
        "equals operation is not supported for the given types",
        "private output equality output type is not secret with private inputs",
        "private output equality output type is not public with both public inputs"};
    return validate_equality(operation, texts, context, program);
}
ValidationStatus validate(const mir_model::model::NotEquals& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    static constexpr EqualityTexts texts{
        "not-equals operation is not supported for the given types",
        "not-equals output type is not secret with private inputs",
        "not-equals output type is not public with both public inputs"};
    return validate_equality(operation, texts, context, program);
}

// The operand has the result's type, or is a boolean of either visibility.
ValidationStatus validate(const mir_model::model::Not& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    ZARNEL_TRY(const Operation& operand, detail::lookup_operation(program, operation.this_));
    // A boolean operand of either visibility passes whatever the result type is. Any other operand
    // needs exactly the result's type, so a SecretInteger operand with an Integer result is
    // reported.
    if (is_any_boolean(operand.ty()) || detail::same_type(operand.ty(), operation.ty)) return {};
    return report_error(context, operation, "not operation is not supported for the given type",
                        program);
}

// A secret operand and a public result.
ValidationStatus validate(const mir_model::model::Reveal& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    ZARNEL_TRY(const Operation& operand, detail::lookup_operation(program, operation.this_));
    // The operand is tested first, so an operation wrong on both sides gets only the input
    // finding.
    if (operand.ty().is_public()) {
        report::FindingText message = "reveal input type is public: ";
        message.append_debug_type(operand.ty());
        return report_error(context, operation, std::move(message), program);
    }
    if (!operation.ty.is_public()) {
        report::FindingText message = "reveal output type is not public: ";
        message.append_debug_type(operation.ty);
        return report_error(context, operation, std::move(message), program);
    }
    return {};
}

// Only the result is checked: the operands are not even looked up.
ValidationStatus validate(const mir_model::model::TruncPr& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    if (operation.ty.is_secret()) return {};
    return report_error(context, operation,
                        "probabilistic truncation output type is not secret (use >> instead)",
                        program);
}

// A private key and a digest message, and a secret result.
ValidationStatus validate(const mir_model::model::EcdsaSign& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    ZARNEL_TRY(const Operation& left, detail::lookup_operation(program, operation.left));
    ZARNEL_TRY(const Operation& right, detail::lookup_operation(program, operation.right));
    // Kinds are compared exactly. When either kind is wrong, the result type is not examined at
    // all.
    if (left.ty().to_type_kind() == TavexTypeKind::EcdsaPrivateKey &&
        right.ty().to_type_kind() == TavexTypeKind::EcdsaDigestMessage) {
        if (operation.ty.is_secret()) return {};
        return report_error(context, operation, "private ecdsa signature output type is not secret",
                            program);
    }
    return report_error(context, operation,
                        "ecdsa sign operation is not supported for the given types", program);
}

// A secret result when a branch is secret, a boolean condition, and branches of the result's
// underlying type.
ValidationStatus validate(const mir_model::model::IfElse& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    ZARNEL_TRY(const Operation& first, detail::lookup_operation(program, operation.arg_0));
    ZARNEL_TRY(const Operation& second, detail::lookup_operation(program, operation.arg_1));
    // This is checked before the condition is looked up, and it returns, so it hides any condition
    // or branch findings.
    if (operation.ty.is_public() && (first.ty().is_secret() || second.ty().is_secret())) {
        return report_error(
            context, operation,
            "if-else: output type is not secret while at least one of its branches is", program);
    }
    // The condition may be a boolean of either visibility, and its visibility does not affect the
    // result's.
    ZARNEL_TRY(const Operation& condition, detail::lookup_operation(program, operation.this_));
    if (!is_any_boolean(condition.ty())) {
        return report_error(context, operation, "if-else: condition type has to be a boolean",
                            program);
    }
    // The first branch's comparison is wrapped, so a mismatch there still lets the second branch
    // be compared with the result.
    ZARNEL_TRY_VOID(drop_outcome(validate_same_underlying_type(operation, first, context, program)));
    return drop_outcome(validate_same_underlying_type(operation, second, context, program));
}

ValidationStatus validate(const mir_model::model::ArrayAccessor& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    ZARNEL_TRY(const Operation& source, detail::lookup_operation(program, operation.source));
    // array() is read only after this kind test passes.
    if (source.ty().to_type_kind() != TavexTypeKind::Array) {
        return report_error(context, operation, "array accessor does not refer to an array type",
                            program);
    }
    const TavexType::Array& array = source.ty().array();
    // The index is zero based: for an array of size 3, index 3 is out of bounds. This finding does
    // not stop the element type check below.
    if (operation.index >= array.size) {
        ZARNEL_TRY_VOID(report_error(context, operation, "array accessor out of bounds", program));
    }
    if (!detail::same_type(operation.ty, array.inner_type)) {
        return report_error(context, operation, "invalid array accessor type", program);
    }
    return {};
}

ValidationStatus validate(const mir_model::model::TupleAccessor& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    ZARNEL_TRY(const Operation& source, detail::lookup_operation(program, operation.source));
    // as_tuple gives null for any non-tuple type, and that case is reported instead of read.
    const TavexType::Tuple* tuple = source.ty().as_tuple();
    if (tuple == nullptr) {
        return report_error(context, operation, "tuple accessor does not refer to an tuple type",
                            program);
    }
    // Any index other than Left selects the right side.
    const TavexType& chosen =
        operation.index == mir_model::model::TupleIndex::Left ? tuple->left_type : tuple->right_type;
    if (!detail::same_type(operation.ty, chosen)) {
        return report_error(context, operation, "invalid tuple accessor type", program);
    }
    return {};
}

// Two arrays of one size whose primitive inner types share their underlying type. The result
// type plays no part.
ValidationStatus validate(const mir_model::model::InnerProduct& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    ZARNEL_TRY(const Operation& left, detail::lookup_operation(program, operation.left));
    ZARNEL_TRY(const Operation& right, detail::lookup_operation(program, operation.right));
    // Only this kind test returns. Once both operands are arrays, each of the three checks below
    // records its own finding, so one operation can get all three.
    if (left.ty().to_type_kind() != TavexTypeKind::Array ||
        right.ty().to_type_kind() != TavexTypeKind::Array) {
        return report_error(context, operation, "inner product is not applied to array types",
                            program);
    }
    const TavexType::Array& left_array = left.ty().array();
    const TavexType::Array& right_array = right.ty().array();
    if (left_array.size != right_array.size) {
        ZARNEL_TRY_VOID(
            report_error(context, operation, "inner product of mismatched array sizes", program));
    }
    // Both inner types must be primitive, checked independently of whether the sizes matched.
    if (!left_array.inner_type.is_primitive() || !right_array.inner_type.is_primitive()) {
        ZARNEL_TRY_VOID(report_error(context, operation,
                                     "inner product of invalid array inner types", program));
    }
    if (!left_array.inner_type.has_same_underlying_type(right_array.inner_type)) {
        ZARNEL_TRY_VOID(report_error(context, operation,
                                     "inner product of mismatched array inner types", program));
    }
    return {};
}

ValidationStatus validate(const mir_model::model::New& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    // Dispatches on the result type, not on the kinds of the elements.
    switch (operation.ty.to_type_kind()) {
        case TavexTypeKind::Array:
            return validate_new_array(operation, context, program);
        case TavexTypeKind::Tuple:
            return validate_new_tuple(operation, context, program);
        case TavexTypeKind::NTuple:
        case TavexTypeKind::Object:
            // NTuple and Object results end validation with an unimplemented error, which is not a
            // finding kept in the context.
            return Err{ValidationError(
                basic_types::UnimplementedError("compound type (" + operation.ty.debug_string() +
                                                ") is not supported")
                    .to_string())};
        default:
            // Primitive result types are reported as malformed instead.
            return report_error(context, operation, "malformed new operation: not a compound type",
                                program);
    }
}

// Every element has the first element's type; each one that does not is reported with its
// position. The array type's own inner type and size are not compared.
//
// A program can name one operation of a huge type as thousands of elements. From the first
// element whose finding the context does not keep, the elements that differ are counted, their
// texts unmade, as one run with a closing finding of its own.
ValidationStatus validate_new_array(const mir_model::model::New& operation, ValidationContext& context,
                                    const ProgramMIR& program) {
    // An array needs a first element to take the expected type from.
    if (operation.elements.empty()) {
        return report_error(context, operation,
                            "malformed array new operation: expected at least one element",
                            program);
    }
    const tavex_type::EnsuredTypeTable types;
    ZARNEL_TRY(const Operation& first, detail::lookup_operation(program, operation.elements[0]));
    // Built once; each reported element copies it, and the closing finding consumes it.
    report::FindingText expected =
        "malformed array new operation: expected all elements to have type ";
    expected.append_type(first.ty());
    std::size_t left_out = 0;  // elements that differ, from `left_out_from` on
    std::size_t left_out_from = 0;
    mir_model::SourceRefIndex left_out_at{};
    for (std::size_t position = 0; position < operation.elements.size(); ++position) {
        ZARNEL_TRY(const Operation& element,
                   detail::lookup_operation(program, operation.elements[position]));
        // Element 0 always matches itself, so differences can only start at element 1.
        if (detail::same_type(element.ty(), first.ty())) continue;
        // Until a finding is refused, every differing element builds its full text and offers it
        // to the context.
        if (left_out == 0) {
            report::FindingText message = expected;
            message += ", but element ";
            message.append_number(position);
            message += " has type ";
            message.append_type(element.ty());
            // A kept finding is recorded and left_out stays 0, so the next differing element is
            // offered as well.
            if (context.keeps(message)) {
                ZARNEL_TRY_VOID(report_error(context, operation, std::move(message), program));
                continue;
            }
            // Looked up where the finding would have been recorded: the same hard error.
            ZARNEL_TRY(left_out_at,
                       report::detail::checked_source_ref(program, operation.source_ref_index));
            // From here on no text is built, and later differing elements are only counted.
            // Example: with element types A, A, B, B, B and room for one finding, element 2 is
            // reported and element 3 is refused, so left_out_from is 3 and left_out ends at 2.
            left_out_from = position;
        }
        ++left_out;
    }
    // Nothing was refused, so every difference already has its own finding.
    if (left_out == 0) return {};
    // One closing finding at the operation's source stands for all left_out elements from
    // left_out_from on.
    context.leave_out(left_out, left_out_at,
                      report::closing_text(std::move(expected), left_out, "element", left_out_from,
                                           "have other types"));
    return {};
}

// At least two elements (only the first two are used) of the kinds of the tuple's two sides.
ValidationStatus validate_new_tuple(const mir_model::model::New& operation, ValidationContext& context,
                                    const ProgramMIR& program) {
    // More than two elements pass this test; elements after the second are never looked up.
    if (operation.elements.size() < 2) {
        return report_error(context, operation,
                            "malformed tuple new operation: expected two elements, got " +
                                std::to_string(operation.elements.size()),
                            program);
    }
    // Both elements are looked up before the result type is checked, so a failed lookup takes
    // precedence over the tuple-type finding.
    ZARNEL_TRY(const Operation& first, detail::lookup_operation(program, operation.elements[0]));
    ZARNEL_TRY(const Operation& second, detail::lookup_operation(program, operation.elements[1]));
    const TavexType::Tuple* tuple = operation.ty.as_tuple();
    if (tuple == nullptr) {
        report::FindingText message = "malformed tuple new operation: expected tuple type, got ";
        message.append_type(operation.ty);
        return report_error(context, operation, std::move(message), program);
    }
    // Only kinds are compared, so an array element matches an array side whatever its size or
    // inner type.
    const TavexTypeKind left = tuple->left_type.to_type_kind();
    const TavexTypeKind right = tuple->right_type.to_type_kind();
    const TavexTypeKind first_kind = first.ty().to_type_kind();
    const TavexTypeKind second_kind = second.ty().to_type_kind();
    if (first_kind == left && second_kind == right) return {};
    return report_error(context, operation,
                        "malformed tuple new operation: expected tuple input types (" +
                            left.to_string() + ", " + right.to_string() + "), got (" +
                            first_kind.to_string() + ", " + second_kind.to_string() + ")",
                        program);
}

}  // namespace tavex_compiler_backend::validators
