/*
 * Routes a multiplication to a public, a mixed, or an all-share record by the visibility of its
 * two operands.
 */
#include "mpc_vm/protocols_arithmetic.hpp"

#include "arithmetic.hpp"

namespace mpc_vm::protocols::multiplication {

template <class Context>
ProtocolResult Multiplication::transform(Context& context,
                                         const bytecode::Multiplication& operation) {
    // The operands first go through the shared check, which is given the "*" symbol. After that,
    // only the visibility of the types it returns is used.
    ZARNEL_TRY(const support::OperandTypes types,
               support::same_primitive_operands(context, operation, "*"));
    return support::visibility_choice<MultiplicationPublic, MultiplicationSharePublic,
                                      MultiplicationShares>(context, operation,
                                                            types.left.is_public(),
                                                            types.right.is_public());
}

// The one context this catalogue is used with.
template ProtocolResult Multiplication::transform(Context&, const bytecode::Multiplication&);

}  // namespace mpc_vm::protocols::multiplication
