#include "mpc_vm/protocols_arithmetic.hpp"

#include "arithmetic.hpp"

namespace mpc_vm::protocols::multiplication {

template <class Context>
ProtocolResult Multiplication::transform(Context& context,
                                         const bytecode::Multiplication& operation) {
    ZARNEL_TRY(const support::OperandTypes types,
               support::same_primitive_operands(context, operation, "*"));
    const bool left_public = types.left.is_public();
    const bool right_public = types.right.is_public();
    if (left_public && right_public) {
        return MultiplicationPublic::public_protocol(context, operation);
    }
    if (left_public || right_public) {
        return MultiplicationSharePublic::share_protocol(context, operation);
    }
    return MultiplicationShares::share_protocol(context, operation);
}

// The one context this catalogue is used with.
template ProtocolResult Multiplication::transform(Context&, const bytecode::Multiplication&);

}  // namespace mpc_vm::protocols::multiplication
