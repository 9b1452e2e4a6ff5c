/*
 * Prints bytecode records as one-line text. Most records share record_text, which writes the
 * result address, the result type and the record name, then each operand address. Cast, Input,
 * Output and Literal use layouts of their own. Operation kinds get their names from a table
 * indexed by the kind's value, which OperationConversionError uses to report a conversion from one
 * variant to another.
 */
#include "jit_compiler/bytecode.hpp"

#include <array>

namespace jit_compiler::models::bytecode {

namespace {

// Must follow the order of the OperationKind enumerators, since operation_kind_name indexes it by
// the kind's value; the static_assert checks only that the count equals the Operation variant's
// alternatives.
constexpr std::array<std::string_view, 23> kOperationKindNames = {
    "Not",      "Addition", "Subtraction", "Multiplication",
    "Cast",     "Load",     "Get",         "New",
    "Modulo",   "Power",    "LeftShift",   "RightShift",
    "Division", "LessThan", "Equals",      "PublicOutputEquality",
    "Literal",  "IfElse",   "Reveal",      "Random",
    "TruncPr",  "InnerProduct", "EcdsaSign",
};
static_assert(kOperationKindNames.size() == std::variant_size_v<Operation::Variant>);

}  // namespace

std::string detail::record_text(BytecodeAddress address, const TavexType& ty,
                                std::string_view name,
                                std::initializer_list<BytecodeAddress> operands) {
    // E.g. address A, type T, name Addition and operands L and R give "A rty(T) = Addition L R",
    // each part in its to_string form.
    std::string text = address.to_string() + " rty(" + ty.to_string() + ") = ";
    text += name;
    for (const BytecodeAddress operand : operands) {
        text += ' ';
        text += operand.to_string();
    }
    return text;
}

std::string_view operation_kind_name(OperationKind kind) noexcept {
    // kind must be one of the 23 enumerators; the table is indexed without a bounds check.
    return kOperationKindNames[static_cast<std::size_t>(kind)];
}

std::string OperationConversionError::to_string() const {
    return "Tried to convert variant " + std::string(operation_kind_name(variant_)) + " to " +
           std::string(operation_kind_name(target_));
}

std::string Cast::to_string() const {
    // A Cast prints its target type `to` as the result type and its source type `ty` at the end.
    return address.to_string() + " rty(" + to.to_string() + ") = Cast " + target.to_string() +
           ", ty(" + ty.to_string() + ")";
}

std::string Load::to_string() const {
    return detail::record_text(address, ty, name, {input_address});
}

std::string Get::to_string() const { return detail::record_text(address, ty, name, {source}); }

std::string New::to_string() const { return detail::record_text(address, ty, name, {}); }

std::string LiteralRef::to_string() const {
    return detail::record_text(address, ty, name, {literal_address});
}

std::string IfElse::to_string() const {
    return detail::record_text(address, ty, name, {cond, left, right});
}

std::string Random::to_string() const { return detail::record_text(address, ty, name, {}); }

std::string Input::to_string() const {
    return address.to_string() + " rty(" + ty.to_string() + ") = Input(" + name + ")";
}

std::string Output::to_string() const {
    // An Output prints its own line followed by the text of the record it wraps.
    return address.to_string() + " rty(" + ty.to_string() + ") = Output(" + name + ") " +
           inner.to_string();
}

std::string Literal::to_string() const {
    // A literal line has no address part; it begins at the result type and ends with the value's
    // debug form.
    return "rty(" + ty.to_string() + ") = Literal(" + name + ") val(" + value.debug_string() +
           ")";
}

}  // namespace jit_compiler::models::bytecode
