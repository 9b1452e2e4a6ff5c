#include "mpc_vm/protocols_division.hpp"

#include <optional>
#include <string_view>

#include "support.hpp"

namespace mpc_vm::protocols {

namespace {

using tavex_type::TavexTypeKind;

// The visibility of a signed or unsigned integer operand, nothing for any other kind.
struct IntegerOperand {
    bool is_unsigned;
    bool is_secret;
};

std::optional<IntegerOperand> integer_operand(const TavexType& type) {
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
        return support::not_supported("type " + dividend.to_string() + " " + std::string(symbol) +
                                      " " + divisor.to_string() + " not supported");
    }
    if (right->is_secret) return support::share_protocol<SecretDivisor>(context, operation);
    if (left->is_secret) return support::share_protocol<SecretDividend>(context, operation);
    return support::public_protocol<Public>(context, operation);
}

}  // namespace

template <class Context>
ProtocolResult Division::transform(Context& context, const bytecode::Division& operation) {
    ZARNEL_TRY(const TavexType divisor, support::element_type(context, operation.right));
    ZARNEL_TRY(const TavexType dividend, support::element_type(context, operation.left));
    return quotient_transform<DivisionIntegerPublic, DivisionIntegerSecretDividendPublicDivisor,
                              DivisionIntegerSecretDivisor>(context, operation, dividend, divisor,
                                                            "/");
}

template <class Context>
ProtocolResult Modulo::transform(Context& context, const bytecode::Modulo& operation) {
    ZARNEL_TRY(const TavexType dividend, support::element_type(context, operation.left));
    ZARNEL_TRY(const TavexType divisor, support::element_type(context, operation.right));
    return quotient_transform<ModuloIntegerPublic, ModuloIntegerSecretDividendPublicDivisor,
                              ModuloIntegerSecretDivisor>(context, operation, dividend, divisor,
                                                          "mod");
}

// The one context this catalogue is used with.
template ProtocolResult Division::transform(Context&, const bytecode::Division&);
template ProtocolResult Modulo::transform(Context&, const bytecode::Modulo&);

}  // namespace mpc_vm::protocols
