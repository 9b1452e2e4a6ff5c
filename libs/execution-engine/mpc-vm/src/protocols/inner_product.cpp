/*
 * Turns an inner product into one of three records by the visibility of its operands: both public,
 * one public, or both secret. Visibility is read from the operands' element types. The types the
 * operands are asked for in are built differently: they start from the types declared by the
 * operations that produce them, then are converted. The result is the operation's declared type,
 * converted to share or public form to match the record.
 */
#include "mpc_vm/protocols_inner_product.hpp"

#include "support.hpp"

namespace mpc_vm::protocols::inner_product {

namespace {

using support::Fallible;

// The result type of the operation that produces an operand; an address without an operation
// is OperationNotFound.
Fallible<TavexType> producing_type(const Context& context, BytecodeAddress operand) {
    // The type comes from the producing operation itself, not from a per-element lookup.
    ZARNEL_TRY(const bytecode::Operation* producer, context.bytecode().operation(operand));
    if (producer == nullptr) {
        return basic_types::Err{Bytecode2ProtocolError::operation_not_found(operand)};
    }
    return producer->ty();
}

struct ProducerTypes {
    TavexType left;
    TavexType right;
};

Fallible<ProducerTypes> producer_types(const Context& context,
                                       const bytecode::InnerProduct& operation) {
    ZARNEL_TRY(TavexType left, producing_type(context, operation.left));
    ZARNEL_TRY(TavexType right, producing_type(context, operation.right));
    return ProducerTypes{std::move(left), std::move(right)};
}

// Each operand is converted and adapted before the next one is looked at.
template <class Record>
ProtocolResult converted_operands_protocol(Context& context,
                                           const bytecode::InnerProduct& operation,
                                           TavexType result, const ProducerTypes& producers,
                                           Fallible<TavexType> (*convert)(const TavexType&)) {
    // Each step stops at the first failure, so a left operand that cannot be converted or adapted
    // stops the work before the right one is converted.
    ZARNEL_TRY(const TavexType left, convert(producers.left));
    ZARNEL_TRY(const ProtocolAddress left_address, support::adapt(context, operation.left, left));
    ZARNEL_TRY(const TavexType right, convert(producers.right));
    ZARNEL_TRY(const ProtocolAddress right_address,
               support::adapt(context, operation.right, right));
    // The record's own address is left default. The source reference is carried over from the
    // bytecode operation.
    return Record{{std::move(result), ProtocolAddress{}, left_address, right_address,
                   operation.source_ref_index}};
}

}  // namespace

template <class Context>
ProtocolResult InnerProductShares::share_protocol(Context& context,
                                               const bytecode::InnerProduct& operation) {
    // Producer types are looked up before the result type is converted, so a missing producer is
    // reported ahead of a result type that share_form refuses. The public record below does these
    // two steps in the opposite order.
    ZARNEL_TRY(const ProducerTypes producers, producer_types(context, operation));
    ZARNEL_TRY(TavexType result, support::share_form(operation.ty));
    return converted_operands_protocol<InnerProductShares>(context, operation, std::move(result),
                                                           producers, support::share_form);
}

template <class Context>
ProtocolResult InnerProductPublic::public_protocol(Context& context,
                                                  const bytecode::InnerProduct& operation) {
    // The result type is converted first here, so its failure comes before any producer lookup.
    ZARNEL_TRY(TavexType result, support::public_form(operation.ty));
    ZARNEL_TRY(const ProducerTypes producers, producer_types(context, operation));
    return converted_operands_protocol<InnerProductPublic>(context, operation, std::move(result),
                                                           producers, support::public_form);
}

template <class Context>
ProtocolResult InnerProductSharePublic::share_protocol(Context& context,
                                                      const bytecode::InnerProduct& operation) {
    // The producer types are left non-const so they can be moved into the conversions below.
    ZARNEL_TRY(ProducerTypes producers, producer_types(context, operation));
    ZARNEL_TRY(TavexType result, support::share_form(operation.ty));
    // A secret vector is asked for as shares, a public one in its own type.
    ZARNEL_TRY(const TavexType left, support::share_form_if_secret(std::move(producers.left)));
    ZARNEL_TRY(const TavexType right, support::share_form_if_secret(std::move(producers.right)));
    return support::two_operand_protocol<InnerProductSharePublic>(context, operation,
                                                                  std::move(result), left, right);
}

template <class Context>
ProtocolResult InnerProduct::transform(Context& context,
                                       const bytecode::InnerProduct& operation) {
    // Only the visibilities of these element types reach the choice. They are passed with the
    // three records listed as public, one-public and shares.
    ZARNEL_TRY(const TavexType left, support::element_type(context, operation.left));
    ZARNEL_TRY(const TavexType right, support::element_type(context, operation.right));
    return support::visibility_choice<InnerProductPublic, InnerProductSharePublic,
                                      InnerProductShares>(context, operation, left.is_public(),
                                                          right.is_public());
}

// The one context this catalogue is used with.
template ProtocolResult InnerProduct::transform(Context&, const bytecode::InnerProduct&);

}  // namespace mpc_vm::protocols::inner_product
