#pragma once

// The choice shared by the division and modulo families. `left` is the dividend, `right` the
// divisor.

#include <optional>
#include <string>
#include <string_view>

#include "support.hpp"

namespace mpc_vm::protocols::support {

// The visibility of a signed or unsigned integer operand, nothing for any other kind.
struct IntegerOperand {
    bool is_unsigned;
    bool is_secret;
};

inline std::optional<IntegerOperand> integer_operand(const TavexType& type) {
    using tavex_type::TavexTypeKind;
    switch (type.to_type_kind()) {
        case TavexTypeKind::Integer:
            return IntegerOperand{false, false};
        case TavexTypeKind::SecretInteger:
            return IntegerOperand{false, true};
        case TavexTypeKind::UnsignedInteger:
            return IntegerOperand{true, false};
        case TavexTypeKind::SecretUnsignedInteger:
            return IntegerOperand{true, true};
        default:
            return std::nullopt;
    }
}

// The three records of one family, by visibility.
template <class Public, class SecretDividend, class SecretDivisor, class Operation>
ProtocolResult quotient_transform(Context& context, const Operation& operation,
                                  const TavexType& dividend, const TavexType& divisor,
                                  std::string_view symbol) {
    const std::optional<IntegerOperand> left = integer_operand(dividend);
    const std::optional<IntegerOperand> right = integer_operand(divisor);
    if (!left || !right || left->is_unsigned != right->is_unsigned) {
        return not_supported("type " + type_text(dividend) + " " + std::string(symbol) + " " +
                             type_text(divisor) + " not supported");
    }
    if (right->is_secret) return SecretDivisor::share_protocol(context, operation);
    if (left->is_secret) return SecretDividend::share_protocol(context, operation);
    return Public::public_protocol(context, operation);
}

}  // namespace mpc_vm::protocols::support
