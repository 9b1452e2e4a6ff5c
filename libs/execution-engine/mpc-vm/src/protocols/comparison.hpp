#pragma once

// The operand check and the choice shared by the less-than and equals families, and the type
// rule of their shared constructors.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "support.hpp"

namespace mpc_vm::protocols::support {

enum class ComparedFamily : std::uint8_t { Integer, UnsignedInteger, Boolean };

struct ComparedOperand {
    ComparedFamily family;
    bool is_secret;
};

// Public and secret integers, unsigned integers and booleans; nothing for any other kind, the
// Shamir-share kinds included.
inline std::optional<ComparedOperand> compared_operand(const TavexType& type) {
    using tavex_type::TavexTypeKind;
    switch (type.to_type_kind()) {
        case TavexTypeKind::Integer:
            return ComparedOperand{ComparedFamily::Integer, false};
        case TavexTypeKind::UnsignedInteger:
            return ComparedOperand{ComparedFamily::UnsignedInteger, false};
        case TavexTypeKind::Boolean:
            return ComparedOperand{ComparedFamily::Boolean, false};
        case TavexTypeKind::SecretInteger:
            return ComparedOperand{ComparedFamily::Integer, true};
        case TavexTypeKind::SecretUnsignedInteger:
            return ComparedOperand{ComparedFamily::UnsignedInteger, true};
        case TavexTypeKind::SecretBoolean:
            return ComparedOperand{ComparedFamily::Boolean, true};
        default:
            return std::nullopt;
    }
}

struct Comparison {
    TavexType left;
    TavexType right;
    bool is_secret;  // at least one operand is secret
};

// Looks up both operand types, the left one first, and refuses operands of different families
// with "type {left} {symbol} {right} not supported".
template <class Operation>
Fallible<Comparison> compared_operands(const Context& context, const Operation& operation,
                                       std::string_view symbol) {
    ZARNEL_TRY(TavexType left, element_type(context, operation.left));
    ZARNEL_TRY(TavexType right, element_type(context, operation.right));
    const std::optional<ComparedOperand> left_operand = compared_operand(left);
    const std::optional<ComparedOperand> right_operand = compared_operand(right);
    if (!left_operand || !right_operand || left_operand->family != right_operand->family) {
        return not_supported("type " + type_text(left) + " " + std::string(symbol) + " " +
                             type_text(right) + " not supported");
    }
    const bool is_secret = left_operand->is_secret || right_operand->is_secret;
    return Comparison{std::move(left), std::move(right), is_secret};
}

// Both operands asked for in the converted left operand type; the result type is fixed.
template <class Record, class Operation>
ProtocolResult compared_protocol(Context& context, const Operation& operation,
                                 Fallible<TavexType> operand_type, TavexType result_type) {
    if (!operand_type) return basic_types::Err{std::move(operand_type).error()};
    return two_operand_protocol<Record>(context, operation, std::move(result_type),
                                        *operand_type, *operand_type);
}

// The shared constructors of the comparisons convert the left operand's type, given as their
// third argument; the result is a Boolean, as a Shamir share for the share form.
struct ComparedOperands {
    template <class Record, SharedForm form, class Operation>
    static ProtocolResult build(Context& context, const Operation& operation,
                                const TavexType& left_operand_type) {
        return compared_protocol<Record>(context, operation,
                                         converted_form(form, left_operand_type),
                                         form == SharedForm::Public
                                             ? TavexType::new_boolean()
                                             : TavexType::new_shamir_share_boolean());
    }
};

template <class Public, class Shares, class Operation>
ProtocolResult comparison_transform(Context& context, const Operation& operation,
                                    std::string_view symbol) {
    ZARNEL_TRY(const Comparison comparison, compared_operands(context, operation, symbol));
    if (comparison.is_secret) return Shares::share_protocol(context, operation, comparison.left);
    return Public::public_protocol(context, operation, comparison.left);
}

}  // namespace mpc_vm::protocols::support
