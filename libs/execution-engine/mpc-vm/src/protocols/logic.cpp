/*
 * Turns Not, IfElse and Reveal into records. Each one reads its operands' element types, picks the
 * type each operand is asked for in, adapts the operands at those types, and builds the record.
 * Every record gets a default own address and the operation's source reference. IfElse chooses
 * among three records by the visibility of its condition and its branches, and relies on
 * choice_protocol for the adapting.
 */
#include "mpc_vm/protocols_logic.hpp"

#include "support.hpp"

namespace mpc_vm::protocols {

namespace {

using tavex_type::TavexTypeKind;

template <class Record>
ProtocolResult choice_protocol(Context& context, const bytecode::IfElse& operation,
                               TavexType result_type, const TavexType& cond_type) {
    // The condition is adapted first, then the left and the right branch, both in the one result
    // type. The first failure stops the rest.
    ZARNEL_TRY(const ProtocolAddress cond, support::adapt(context, operation.cond, cond_type));
    ZARNEL_TRY(const ProtocolAddress left, support::adapt(context, operation.left, result_type));
    ZARNEL_TRY(const ProtocolAddress right, support::adapt(context, operation.right, result_type));
    return Record{{std::move(result_type), ProtocolAddress{}, cond, left, right,
                   operation.source_ref_index}};
}

}  // namespace

template <class Context>
ProtocolResult Not::transform(Context& context, const bytecode::Not& operation) {
    ZARNEL_TRY(const TavexType operand, support::element_type(context, operation.operand));
    TavexType result;
    // A public boolean stays public. A secret boolean, or one already in share form, becomes a
    // share boolean: for example, not of a SecretBoolean is asked for as ShamirShareBoolean. Every
    // other kind, integers included, is refused.
    switch (operand.to_type_kind()) {
        case TavexTypeKind::Boolean:
            result = TavexType::new_boolean();
            break;
        case TavexTypeKind::SecretBoolean:
        case TavexTypeKind::ShamirShareBoolean:
            result = TavexType::new_shamir_share_boolean();
            break;
        default:
            return support::not_supported("not " + support::type_text(operand) +
                                          " is not supported");
    }
    // The operand is adapted in the result type, so the record's input and output share one type.
    ZARNEL_TRY(const ProtocolAddress operand_address,
               support::adapt(context, operation.operand, result));
    return Not{{std::move(result), ProtocolAddress{}, operand_address, operation.source_ref_index}};
}

template <class Context>
ProtocolResult IfElse::transform(Context& context, const bytecode::IfElse& operation) {
    ZARNEL_TRY(const TavexType cond, support::element_type(context, operation.cond));
    ZARNEL_TRY(const TavexType left, support::element_type(context, operation.left));
    ZARNEL_TRY(const TavexType right, support::element_type(context, operation.right));
    // The branches count as public only when both are; a single secret branch makes the pair
    // secret.
    const bool branches_public = left.is_public() && right.is_public();
    if (cond.is_public()) {
        // With public branches the declared type is kept as it is, even a secret one: a
        // primitive branch is then looked up in a secret type under which nothing is linked,
        // and the choice is refused.
        if (branches_public) {
            return choice_protocol<IfElsePublicCond>(context, operation, operation.ty,
                                                     TavexType::new_boolean());
        }
        // A public condition with a secret branch still uses IfElsePublicCond, but both branches
        // are asked for as shares of the declared type.
        ZARNEL_TRY(TavexType result, support::share_form(operation.ty));
        return choice_protocol<IfElsePublicCond>(context, operation, std::move(result),
                                                 TavexType::new_boolean());
    }
    // A secret condition is always asked for as a share boolean, with the branches in the share
    // form of the declared type. Only the record changes with branch visibility.
    ZARNEL_TRY(TavexType result, support::share_form(operation.ty));
    if (branches_public) {
        return choice_protocol<IfElsePublicBranches>(context, operation, std::move(result),
                                                     TavexType::new_shamir_share_boolean());
    }
    return choice_protocol<IfElse>(context, operation, std::move(result),
                                   TavexType::new_shamir_share_boolean());
}

template <class Context>
ProtocolResult Reveal::transform(Context& context, const bytecode::Reveal& operation) {
    ZARNEL_TRY(const TavexType operand, support::element_type(context, operation.operand));
    // The operand is asked for as shares of its own type, and the result is the public form of the
    // declared type.
    ZARNEL_TRY(const TavexType shares, support::share_form(operand));
    ZARNEL_TRY(const ProtocolAddress operand_address,
               support::adapt(context, operation.operand, shares));
    ZARNEL_TRY(TavexType result, support::public_form(operation.ty));
    return Reveal{{std::move(result), ProtocolAddress{}, operand_address,
                   operation.source_ref_index}};
}

// The one context this catalogue is used with.
template ProtocolResult Not::transform(Context&, const bytecode::Not&);
template ProtocolResult IfElse::transform(Context&, const bytecode::IfElse&);
template ProtocolResult Reveal::transform(Context&, const bytecode::Reveal&);

}  // namespace mpc_vm::protocols
