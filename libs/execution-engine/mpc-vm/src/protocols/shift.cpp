/*
 * Plans bytecode left shifts, right shifts and probabilistic truncations as two-operand protocol
 * records. Each transform first requires the amount, the right operand, to have a public type,
 * then looks at the value, the left operand. A public value takes the public record with the
 * declared type in public form, and a secret value takes the shares record with it in Shamir-share
 * form, while truncation refuses a public value. A failed type lookup or conversion ends the
 * transform with its error before any operand is adapted.
 */
#include "mpc_vm/protocols_shift.hpp"

#include <string>

#include "support.hpp"

namespace mpc_vm::protocols {

namespace {

// The value in the converted result type, the amount always as a public UnsignedInteger
// (an amount of another public type is then not found).
template <class Record, class Operation>
ProtocolResult shift_protocol(Context& context, const Operation& operation,
                              support::Fallible<TavexType> value_type) {
    // A failed conversion of the declared type is passed on unchanged, before either operand is
    // adapted.
    if (!value_type) return basic_types::Err{std::move(value_type).error()};
    // Copied before the move below, so the left operand's type is read from an intact object
    // whatever order the arguments are initialised in.
    const TavexType value = *value_type;
    return support::two_operand_protocol<Record>(context, operation, std::move(*value_type),
                                                 value, TavexType::new_unsigned_integer());
}

template <class Public, class Shares, class Operation>
ProtocolResult shift_transform(Context& context, const Operation& operation) {
    ZARNEL_TRY(const TavexType amount, support::element_type(context, operation.right));
    // The amount is checked before the value, so an operation whose operands are both unsuitable
    // reports the amount.
    if (!amount.is_public()) {
        return support::not_supported("The amount of shift should be public. " +
                                      amount.to_string() + " not supported");
    }
    ZARNEL_TRY(const TavexType value, support::element_type(context, operation.left));
    // For example, a secret integer shifted by a public amount takes the Shares record with a
    // Shamir-share result type.
    if (value.is_public()) {
        return shift_protocol<Public>(context, operation, support::public_form(operation.ty));
    }
    return shift_protocol<Shares>(context, operation, support::share_form(operation.ty));
}

}  // namespace

template <class Context>
ProtocolResult LeftShift::transform(Context& context, const bytecode::LeftShift& operation) {
    return shift_transform<LeftShiftPublic, LeftShiftShares>(context, operation);
}

template <class Context>
ProtocolResult RightShift::transform(Context& context, const bytecode::RightShift& operation) {
    return shift_transform<RightShiftPublic, RightShiftShares>(context, operation);
}

template <class Context>
ProtocolResult TruncPr::transform(Context& context, const bytecode::TruncPr& operation) {
    ZARNEL_TRY(const TavexType amount, support::element_type(context, operation.right));
    if (!amount.is_public()) {
        return support::not_supported(
            "The amount of probabilistic truncation should be public. " + amount.to_string() +
            " not supported");
    }
    ZARNEL_TRY(const TavexType value, support::element_type(context, operation.left));
    if (value.is_public()) {
        return support::not_supported(
            "Public left type for probabilistic truncation detected, use '>>' instead. " +
            value.to_string() + " not supported");
    }
    return shift_protocol<TruncPr>(context, operation, support::share_form(operation.ty));
}

// The one context this catalogue is used with.
template ProtocolResult LeftShift::transform(Context&, const bytecode::LeftShift&);
template ProtocolResult RightShift::transform(Context&, const bytecode::RightShift&);
template ProtocolResult TruncPr::transform(Context&, const bytecode::TruncPr&);

}  // namespace mpc_vm::protocols
