#pragma once

// The operand check and the choice shared by the addition, subtraction and multiplication
// families.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "support.hpp"
#include "tavex_type/metadata.hpp"

namespace mpc_vm::protocols::support {

struct OperandTypes {
    TavexType left;
    TavexType right;
};

// Both operands of one primitive family (integers, unsigned integers or booleans), whatever
// their visibility; otherwise refused with "type {left} {symbol} {right} not supported".
template <class Operation>
Fallible<OperandTypes> same_primitive_operands(const Context& context, const Operation& operation,
                                               std::string_view symbol) {
    using tavex_type::TavexPrimitiveType;
    using tavex_type::TavexTypeMetadata;
    // A compound type has no primitive type; only a primitive one is looked at.
    const auto primitive_type = [](const TavexType& type) -> std::optional<TavexPrimitiveType> {
        if (!type.is_primitive()) return std::nullopt;
        return TavexTypeMetadata::from(type).tavex_primitive_type();
    };
    ZARNEL_TRY(TavexType left, element_type(context, operation.left));
    const std::optional<TavexPrimitiveType> left_primitive = primitive_type(left);
    ZARNEL_TRY(TavexType right, element_type(context, operation.right));
    const std::optional<TavexPrimitiveType> right_primitive = primitive_type(right);
    const bool arithmetic = left_primitive == TavexPrimitiveType::Integer ||
                            left_primitive == TavexPrimitiveType::UnsignedInteger ||
                            left_primitive == TavexPrimitiveType::Boolean;
    if (!arithmetic || left_primitive != right_primitive) {
        return not_supported("type " + type_text(left) + " " + std::string(symbol) + " " +
                             type_text(right) + " not supported");
    }
    return OperandTypes{std::move(left), std::move(right)};
}

// Addition and subtraction: public when both operands are.
template <class Record, class Operation>
ProtocolResult additive_transform(Context& context, const Operation& operation,
                                  std::string_view symbol) {
    ZARNEL_TRY(const OperandTypes types, same_primitive_operands(context, operation, symbol));
    if (types.left.is_public() && types.right.is_public()) {
        return Record::public_protocol(context, operation);
    }
    return Record::share_protocol(context, operation);
}

}  // namespace mpc_vm::protocols::support
