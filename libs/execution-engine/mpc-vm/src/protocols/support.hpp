#pragma once

// Helpers shared by the protocol families: type lookups in the bytecode, type conversions,
// operand adaptation, refusals and the plain form of the shared two-operand constructors.

#include <string>
#include <utility>

#include "basic_types/capped_text.hpp"
#include "mpc_vm/protocol_factory.hpp"

namespace mpc_vm::protocols::support {

using jit_compiler::bytecode2protocol::Bytecode2Protocol;

template <class T>
using Fallible = basic_types::Result<T, Bytecode2ProtocolError>;

// The type stored at a bytecode address; a failed lookup is a BytecodeMemoryOverflow.
inline Fallible<TavexType> element_type(const Context& context, BytecodeAddress address) {
    ZARNEL_TRY(const TavexType* const type, context.bytecode().memory_element_type(address));
    return *type;
}

inline Fallible<TavexType> public_form(const TavexType& type) {
    ZARNEL_TRY(TavexType converted, type.as_public());
    return converted;
}

inline Fallible<TavexType> share_form(const TavexType& type) {
    ZARNEL_TRY(TavexType converted, type.as_shamir_share());
    return converted;
}

// A secret type in its Shamir-share form, a public one as it is.
inline Fallible<TavexType> share_form_if_secret(TavexType type) {
    if (type.is_secret()) return share_form(type);
    return type;
}

// The protocol address that holds the value at `address` in `type`, building adapters when
// the value is needed whole as an array or a tuple.
inline Fallible<ProtocolAddress> adapt(Context& context, BytecodeAddress address,
                                       const TavexType& type) {
    return Bytecode2Protocol::adapted_protocol(context, address, type);
}

// A type's display text for a refusal, capped: a program's type can be far longer than any
// message needs to show.
inline std::string type_text(const TavexType& type) {
    basic_types::CappedText text(basic_types::FAILURE_TEXT_CAP);
    type.write_text(text);
    return std::move(text).finish();
}

inline basic_types::Err<Bytecode2ProtocolError> not_supported(std::string text) {
    return basic_types::Err{Bytecode2ProtocolError::operation_not_supported(std::move(text))};
}

// A two-operand record with the given result type, its operands asked for in the given types,
// the left one first; an operand that cannot be given ends the constructor.
template <class Record, class Operation>
ProtocolResult two_operand_protocol(Context& context, const Operation& operation,
                                    TavexType result_type, const TavexType& left_type,
                                    const TavexType& right_type) {
    ZARNEL_TRY(const ProtocolAddress left, adapt(context, operation.left, left_type));
    ZARNEL_TRY(const ProtocolAddress right, adapt(context, operation.right, right_type));
    return Record{{std::move(result_type), ProtocolAddress{}, left, right,
                   operation.source_ref_index}};
}

inline Fallible<TavexType> converted_form(SharedForm form, const TavexType& type) {
    return form == SharedForm::Public ? public_form(type) : share_form(type);
}

// The plain shared constructors: the converted result type of the operation is the record's
// type and the type both operands are asked for in.
struct SameTypeOperands {
    template <class Record, SharedForm form, class Operation>
    static ProtocolResult build(Context& context, const Operation& operation) {
        ZARNEL_TRY(const TavexType type, converted_form(form, operation.ty));
        return two_operand_protocol<Record>(context, operation, type, type, type);
    }
};

// The record of the operands' visibility: both public, exactly one public (the operands keep
// their order), or neither.
template <class Public, class SharePublic, class Shares, class Operation>
ProtocolResult visibility_choice(Context& context, const Operation& operation, bool left_public,
                                 bool right_public) {
    if (left_public && right_public) return Public::public_protocol(context, operation);
    if (left_public || right_public) return SharePublic::share_protocol(context, operation);
    return Shares::share_protocol(context, operation);
}

}  // namespace mpc_vm::protocols::support

namespace mpc_vm::protocols {

template <class Record, class Operands, SharedForm form>
template <class Context, class Operation, class... Extra>
ProtocolResult SharedConstructor<Record, Operands, form>::operator()(
    Context& context, const Operation& operation, const Extra&... extra) const {
    return Operands::template build<Record, form>(context, operation, extra...);
}

}  // namespace mpc_vm::protocols
