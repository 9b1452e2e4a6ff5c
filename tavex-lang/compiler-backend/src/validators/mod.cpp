/*
 * Validates a MIR program in three steps: inputs, then outputs, then operations. Findings collect
 * in a ValidationContext, and a returned error ends validation at once, carrying the step's name
 * and the program's text form. The input checks use the name counts of InputNames to report
 * repeated inputs, inputs that are referenced but not declared, and inputs that are never read.
 * Operations pass through one dispatcher: it refuses some kinds outright, has nothing to check for
 * references and Random, and sends every other kind to the overload written for its record.
 */
#include "tavex_compiler_backend/validation.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "basic_types/capped_text.hpp"
#include "tavex_type/metadata.hpp"
#include "tavex_type/type_table.hpp"

namespace tavex_compiler_backend::validators {

namespace {

using basic_types::Err;
using mir_model::model::InputNames;
using mir_model::model::Operation;
using mir_model::model::OperationKind;
using mir_model::model::ProgramMIR;

// Reports every InputReference of `operations` whose name no input declares.
ValidationStatus report_undeclared_references(const ProgramMIR& program,
                                              const mir_model::model::OperationMap& operations,
                                              const InputNames& names,
                                              ValidationContext& context) {
    // Only InputReference operations are checked; operations of any other kind are skipped.
    for (const auto& [key, operation] : operations) {
        const auto* reference = operation.get_if<mir_model::model::InputReference>();
        if (reference == nullptr) continue;
        const std::optional<std::size_t> name = names.find(reference->refers_to);
        // A name counts as declared when its index lies below `names.declared()`; names past that
        // index are read by a reference but declared by no input.
        if (name && *name < names.declared()) continue;
        ZARNEL_TRY_VOID(report_error(
            context, *reference,
            "input " + reference->refers_to + " is used, but it is not defined", program));
    }
    return {};
}

// Kinds the backend refuses outright, before any rule of their own is looked at.
constexpr bool is_refused(OperationKind kind) {
    switch (kind) {
        case OperationKind::Reduce:
        case OperationKind::Map:
        case OperationKind::Unzip:
        case OperationKind::Zip:
        case OperationKind::LessOrEqualThan:
        case OperationKind::GreaterOrEqualThan:
        case OperationKind::Cast:
        case OperationKind::TavexFunctionArgRef:
        case OperationKind::TavexFunctionCall:
        case OperationKind::BooleanAnd:
        case OperationKind::BooleanOr:
        case OperationKind::BooleanXor:
            return true;
        default:
            return false;
    }
}

// The dispatch of `validate`.
ValidationStatus validate_kind(const Operation& operation, ValidationContext& context,
                               const ProgramMIR& program) {
    // A refused kind fails the whole validation with an error; it is not recorded as a finding.
    if (is_refused(operation.kind())) {
        return Err{ValidationError("operation " + operation.debug_string() + " is not supported")};
    }
    return operation.visit([&](const auto& record) -> ValidationStatus {
        constexpr OperationKind kind = std::remove_cvref_t<decltype(record)>::kind;
        // Refused kinds are listed here again only so that this compile-time branch needs no
        // overload for them, since at run time they have already returned. References and Random
        // have nothing to check.
        if constexpr (is_refused(kind) || kind == OperationKind::InputReference ||
                      kind == OperationKind::LiteralReference || kind == OperationKind::Random) {
            return {};
        } else {
            // Every other kind has a rule of its own, an exact overload for its record.
            return validate(record, context, program);
        }
    });
}

}  // namespace

namespace detail {

basic_types::Result<std::reference_wrapper<const Operation>, ValidationError> lookup_operation(
    const ProgramMIR& program, mir_model::OperationId id) {
    auto operation = program.operation(id);
    // The model's lookup error is carried over as a validation error with the same message.
    if (!operation) return Err{ValidationError(operation.error().message())};
    return *operation;
}

bool is_numeric(const tavex_type::TavexType& type) {
    // A type that is not primitive is never numeric, whatever its metadata says.
    return type.is_primitive() && tavex_type::TavexTypeMetadata::from(type).is_numeric();
}

bool same_type(const tavex_type::TavexType& a, const tavex_type::TavexType& b) {
    tavex_type::TypeTable* table = tavex_type::TypeTable::active();
    // With no active type table, types compare structurally; with one, they compare by the entries
    // the table interns for them.
    if (table == nullptr) return a == b;
    return table->intern(a) == table->intern(b);
}

}  // namespace detail

namespace {

// A step's context line and the program's text form, capped short of the failure-text cap so
// that the prefixes callers put before it leave the cut marker in place.
std::string step_context(std::string_view step, const ProgramMIR& program) {
    // Keeps 4096 bytes of the failure-text cap free for prefixes that callers add later, so that
    // the cut marker written at the end of the capped text survives them.
    constexpr std::size_t PREFIX_ROOM = 4096;
    basic_types::CappedText text(basic_types::FAILURE_TEXT_CAP - PREFIX_ROOM);
    text += step;
    program.write_text_repr(text);
    return std::move(text).finish();
}

}  // namespace

ValidatorResult validate(const ProgramMIR& program) { return validate(program, InputNames(program)); }

ValidatorResult validate(const ProgramMIR& program, const InputNames& names) {
    const tavex_type::EnsuredTypeTable types;
    ValidationContext context;
    // Only a returned error stops validation here; a finding that is reported goes into `context`,
    // and the next step still runs.
    if (auto inputs = validate_inputs(program, names, context); !inputs) {
        return Err{std::move(inputs).error().context(
            step_context("MIR inputs validation:\n", program))};
    }
    if (auto outputs = validate_outputs(program, context); !outputs) {
        return Err{std::move(outputs).error().context(
            step_context("MIR outputs validation:\n", program))};
    }
    if (auto operations = validate_operations(program, context); !operations) {
        return Err{std::move(operations).error().context(
            step_context("MIR operations validation:\n", program))};
    }
    // Success hands back the context with whatever findings it collected; those findings are not
    // errors.
    return context;
}

ValidationStatus validate_inputs(const ProgramMIR& program, const InputNames& names,
                                 ValidationContext& context) {
    for (std::size_t name = 0; name < names.declared(); ++name) {
        // Only names declared twice or more are reported, once each, at their last declaration: a
        // name declared 3 times gives "input x is repeated 3 times".
        if (names.declarations(name) < 2) continue;
        const mir_model::Input& last = program.inputs[names.last_declaration(name)];
        ZARNEL_TRY_VOID(report_error(context, last,
                                     "input " + last.name + " is repeated " +
                                         std::to_string(names.declarations(name)) + " times",
                                     program));
    }

    // Names past the declared ones are read by some reference and declared by no input.
    if (names.size() > names.declared()) {
        // Operations inside functions are scanned as well as the top-level ones, since a
        // function's references also read the program's inputs.
        ZARNEL_TRY_VOID(report_undeclared_references(program, program.operations, names, context));
        for (const mir_model::model::TavexFunction& function : program.functions) {
            ZARNEL_TRY_VOID(
                report_undeclared_references(program, function.operations, names, context));
        }
    }

    for (std::size_t name = 0; name < names.declared(); ++name) {
        // A declared name that no reference reads is reported as unused, again at its last
        // declaration.
        if (names.readings(name) != 0) continue;
        const mir_model::Input& last = program.inputs[names.last_declaration(name)];
        ZARNEL_TRY_VOID(report_error(context, last, "input " + last.name + " is not used", program));
    }
    return {};
}

ValidationStatus validate_outputs(const ProgramMIR& program, ValidationContext& context) {
    for (const mir_model::model::Output& output : program.outputs) {
        ZARNEL_TRY(const Operation& operation,
                   detail::lookup_operation(program, output.operation_id));
        // Only an error return from the type check stops the loop; the value it returns is not
        // used.
        ZARNEL_TRY([[maybe_unused]] const ValidationResult checked,
                   validate_same_underlying_type(output, operation, context, program));
    }
    return {};
}

ValidationStatus validate_operations(const ProgramMIR& program, ValidationContext& context) {
    // A program with no top-level operations is an error, not a finding.
    if (program.operations.empty()) {
        return Err{ValidationError(
            "This program has no operations in it. If you need to implement this behaviour you "
            "should use store / retrieve secrets instead")};
    }
    const tavex_type::EnsuredTypeTable types;
    for (const auto& [key, operation] : program.operations) {
        ZARNEL_TRY_VOID(validate_kind(operation, context, program));
    }
    return {};
}

// Single-operation entry point: it goes through the same dispatcher, so refused kinds fail here
// too.
ValidationStatus validate(const Operation& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    const tavex_type::EnsuredTypeTable types;
    return validate_kind(operation, context, program);
}

}  // namespace tavex_compiler_backend::validators
