/*
 * Turns the two equality operations into records. Equals goes through the comparison choice it
 * shares with less-than. PublicOutputEquality runs the same operand check but makes its own
 * choice.
 */
#include "mpc_vm/protocols_comparison.hpp"

#include "comparison.hpp"

namespace mpc_vm::protocols::equals {

template <class Context>
ProtocolResult Equals::transform(Context& context, const bytecode::Equals& operation) {
    return support::comparison_transform<EqualsPublic, EqualsSecret>(context, operation, "==");
}

template <class Context>
ProtocolResult PublicOutputEquality::transform(Context& context,
                                               const bytecode::PublicOutputEquality& operation) {
    // Operands of different families, such as an integer and a boolean, are refused with "type …
    // == … not supported".
    ZARNEL_TRY(const support::Comparison comparison,
               support::compared_operands(context, operation, "=="));
    // If any operand is secret, both operands are asked for in the share form of the left type,
    // but the result stays a public Boolean.
    if (comparison.is_secret) {
        return support::compared_protocol<PublicOutputEquality>(
            context, operation, support::share_form(comparison.left), TavexType::new_boolean());
    }
    // Two public operands: a plain public equality, each operand in its own type.
    return support::two_operand_protocol<EqualsPublic>(
        context, operation, TavexType::new_boolean(), comparison.left, comparison.right);
}

// The one context this catalogue is used with.
template ProtocolResult Equals::transform(Context&, const bytecode::Equals&);
template ProtocolResult PublicOutputEquality::transform(Context&,
                                                        const bytecode::PublicOutputEquality&);

}  // namespace mpc_vm::protocols::equals
