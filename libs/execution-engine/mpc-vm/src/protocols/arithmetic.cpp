/*
 * Plans addition, subtraction, multiplication and power. Each transform looks up operand types
 * through the context, refuses what it cannot handle with a not-supported error, and otherwise
 * picks the public or share record of its family. Addition, subtraction and multiplication first
 * require both operands to belong to one primitive family; power checks only visibility. The
 * explicit instantiations at the end compile these templates for the one context type in use.
 */
#include "mpc_vm/protocols_arithmetic.hpp"

#include <optional>
#include <string_view>

#include "support.hpp"
#include "tavex_type/metadata.hpp"

namespace mpc_vm::protocols {

namespace {

using support::Fallible;
using tavex_type::TavexPrimitiveType;
using tavex_type::TavexTypeMetadata;

struct OperandTypes {
    TavexType left;
    TavexType right;
};

// Both operands of one primitive family (integers, unsigned integers or booleans), whatever
// their visibility; otherwise refused with "type {left} {symbol} {right} not supported".
template <class Operation>
Fallible<OperandTypes> same_primitive_operands(const Context& context, const Operation& operation,
                                               std::string_view symbol) {
    // The left lookup runs first, so if both lookups would fail, the left failure is the one
    // returned.
    ZARNEL_TRY(TavexType left, support::element_type(context, operation.left));
    const std::optional<TavexPrimitiveType> left_primitive =
        TavexTypeMetadata::from(left).tavex_primitive_type();
    ZARNEL_TRY(TavexType right, support::element_type(context, operation.right));
    const std::optional<TavexPrimitiveType> right_primitive =
        TavexTypeMetadata::from(right).tavex_primitive_type();
    // Only the left primitive is tested against the three families; the equality test that follows
    // then covers the right one. A missing primitive (nullopt) equals none of the three and is
    // refused. Example: integer + unsigned integer passes the family test on the left but differs
    // from the right, so it is refused with the "type … + … not supported" text.
    const bool arithmetic = left_primitive == TavexPrimitiveType::Integer ||
                            left_primitive == TavexPrimitiveType::UnsignedInteger ||
                            left_primitive == TavexPrimitiveType::Boolean;
    if (!arithmetic || left_primitive != right_primitive) {
        return support::not_supported("type " + left.to_string() + " " + std::string(symbol) +
                                      " " + right.to_string() + " not supported");
    }
    return OperandTypes{std::move(left), std::move(right)};
}

// Addition and subtraction: public when both operands are.
template <class Record, class Operation>
ProtocolResult additive_transform(Context& context, const Operation& operation,
                                  std::string_view symbol) {
    ZARNEL_TRY(const OperandTypes types, same_primitive_operands(context, operation, symbol));
    // Mixed visibility, such as public + secret, falls through to the share record.
    if (types.left.is_public() && types.right.is_public()) {
        return support::public_protocol<Record>(context, operation);
    }
    return support::share_protocol<Record>(context, operation);
}

}  // namespace

template <class Context>
ProtocolResult Addition::transform(Context& context, const bytecode::Addition& operation) {
    return additive_transform<Addition>(context, operation, "+");
}

template <class Context>
ProtocolResult Subtraction::transform(Context& context, const bytecode::Subtraction& operation) {
    return additive_transform<Subtraction>(context, operation, "-");
}

template <class Context>
ProtocolResult Multiplication::transform(Context& context,
                                         const bytecode::Multiplication& operation) {
    ZARNEL_TRY(const OperandTypes types, same_primitive_operands(context, operation, "*"));
    const bool left_public = types.left.is_public();
    const bool right_public = types.right.is_public();
    // There are three cases. Both public gives MultiplicationPublic, exactly one public gives
    // MultiplicationSharePublic, and neither public gives MultiplicationShares. The second test
    // runs only after the first has failed, which is why it means exactly one.
    if (left_public && right_public) {
        return support::public_protocol<MultiplicationPublic>(context, operation);
    }
    if (left_public || right_public) {
        return support::share_protocol<MultiplicationSharePublic>(context, operation);
    }
    return support::share_protocol<MultiplicationShares>(context, operation);
}

template <class Context>
ProtocolResult Power::transform(Context& context, const bytecode::Power& operation) {
    // The exponent is checked before the base, so when both are secret the exponent message is
    // returned. No family check is made on the operands here.
    ZARNEL_TRY(const TavexType exponent, support::element_type(context, operation.right));
    if (!exponent.is_public()) return support::not_supported("secret power exponent");
    ZARNEL_TRY(const TavexType base, support::element_type(context, operation.left));
    if (!base.is_public()) return support::not_supported("power with secret base");
    return support::public_protocol<PowerPublicBasePublicExponent>(context, operation);
}

// The one context this catalogue is used with.
template ProtocolResult Addition::transform(Context&, const bytecode::Addition&);
template ProtocolResult Subtraction::transform(Context&, const bytecode::Subtraction&);
template ProtocolResult Multiplication::transform(Context&, const bytecode::Multiplication&);
template ProtocolResult Power::transform(Context&, const bytecode::Power&);

}  // namespace mpc_vm::protocols
