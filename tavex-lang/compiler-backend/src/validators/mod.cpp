#include "tavex_compiler_backend/validation.hpp"

#include <cstddef>
#include <map>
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
using mir_model::model::Operation;
using mir_model::model::OperationKind;
using mir_model::model::ProgramMIR;

// The declarations of one input name: how many, and where the first and the last stand in the
// program's input list. The last one stands for the name.
struct InputDeclarations {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t count = 0;
};

// Input names by first declaration, with an ordered index for lookups (an ordered index keeps
// lookups logarithmic whatever names a program chooses).
struct DeclaredInputs {
    std::vector<InputDeclarations> names;  // in order of first declaration
    std::map<std::string_view, std::size_t> index;

    explicit DeclaredInputs(const std::vector<mir_model::Input>& inputs) {
        for (std::size_t position = 0; position < inputs.size(); ++position) {
            const auto [entry, inserted] = index.try_emplace(inputs[position].name, names.size());
            if (inserted) {
                names.push_back({position, position, 1});
            } else {
                InputDeclarations& declarations = names[entry->second];
                declarations.last = position;
                ++declarations.count;
            }
        }
    }

    const std::size_t* find(std::string_view name) const {
        const auto entry = index.find(name);
        return entry == index.end() ? nullptr : &entry->second;
    }
};

// Marks every declared name that an InputReference of `operations` reads; reports the
// references whose name is not declared.
ValidationStatus check_referenced_inputs(const ProgramMIR& program,
                                         const mir_model::model::OperationMap& operations,
                                         const DeclaredInputs& declared, std::vector<bool>& used,
                                         ValidationContext& context) {
    for (const auto& [key, operation] : operations) {
        const auto* reference = operation.get_if<mir_model::model::InputReference>();
        if (reference == nullptr) continue;
        if (const std::size_t* name = declared.find(reference->refers_to)) {
            used[*name] = true;
        } else {
            ZARNEL_TRY_VOID(report_error(
                context, *reference,
                "input " + reference->refers_to + " is used, but it is not defined", program));
        }
    }
    return {};
}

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
    if (is_refused(operation.kind())) {
        return Err{ValidationError("operation " + operation.debug_string() + " is not supported")};
    }
    return operation.visit([&](const auto& record) -> ValidationStatus {
        constexpr OperationKind kind = std::remove_cvref_t<decltype(record)>::kind;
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
    if (!operation) return Err{ValidationError(operation.error().message())};
    return *operation;
}

bool is_numeric(const tavex_type::TavexType& type) {
    return type.is_primitive() && tavex_type::TavexTypeMetadata::from(type).is_numeric();
}

bool same_type(const tavex_type::TavexType& a, const tavex_type::TavexType& b) {
    tavex_type::TypeTable* table = tavex_type::TypeTable::active();
    if (table == nullptr) return a == b;
    return table->intern(a) == table->intern(b);
}

}  // namespace detail

namespace {

// A step's context line and the program's text form, capped short of the failure-text cap so
// that the prefixes callers put before it leave the cut marker in place.
std::string step_context(std::string_view step, const ProgramMIR& program) {
    constexpr std::size_t PREFIX_ROOM = 4096;
    basic_types::CappedText text(basic_types::FAILURE_TEXT_CAP - PREFIX_ROOM);
    text += step;
    program.write_text_repr(text);
    return std::move(text).finish();
}

}  // namespace

basic_types::Result<ValidationContext, ValidationError> validate(const ProgramMIR& program) {
    const tavex_type::EnsuredTypeTable types;
    ValidationContext context;
    if (auto inputs = validate_inputs(program, context); !inputs) {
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
    return context;
}

ValidationStatus validate_inputs(const ProgramMIR& program, ValidationContext& context) {
    const DeclaredInputs declared(program.inputs);
    for (const InputDeclarations& declarations : declared.names) {
        if (declarations.count < 2) continue;
        const mir_model::Input& last = program.inputs[declarations.last];
        ZARNEL_TRY_VOID(report_error(context, last,
                                     "input " + last.name + " is repeated " +
                                         std::to_string(declarations.count) + " times",
                                     program));
    }

    std::vector<bool> used(declared.names.size(), false);
    ZARNEL_TRY_VOID(check_referenced_inputs(program, program.operations, declared, used, context));
    for (const mir_model::model::TavexFunction& function : program.functions) {
        ZARNEL_TRY_VOID(
            check_referenced_inputs(program, function.operations, declared, used, context));
    }

    for (std::size_t name = 0; name < declared.names.size(); ++name) {
        if (used[name]) continue;
        const mir_model::Input& last = program.inputs[declared.names[name].last];
        ZARNEL_TRY_VOID(report_error(context, last, "input " + last.name + " is not used", program));
    }
    return {};
}

ValidationStatus validate_outputs(const ProgramMIR& program, ValidationContext& context) {
    for (const mir_model::model::Output& output : program.outputs) {
        ZARNEL_TRY(const Operation& operation,
                   detail::lookup_operation(program, output.operation_id));
        ZARNEL_TRY([[maybe_unused]] const ValidationResult checked,
                   validate_same_underlying_type(output, operation, context, program));
    }
    return {};
}

ValidationStatus validate_operations(const ProgramMIR& program, ValidationContext& context) {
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

ValidationStatus validate(const Operation& operation, ValidationContext& context,
                          const ProgramMIR& program) {
    const tavex_type::EnsuredTypeTable types;
    return validate_kind(operation, context, program);
}

}  // namespace tavex_compiler_backend::validators
