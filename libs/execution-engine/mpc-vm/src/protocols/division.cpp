/*
 * Routes a division to one of three records by the visibility of its two integer operands, using
 * the choice it shares with modulo.
 */
#include "mpc_vm/protocols_division.hpp"

#include "quotient.hpp"

namespace mpc_vm::protocols::division {

template <class Context>
ProtocolResult Division::transform(Context& context, const bytecode::Division& operation) {
    // The divisor is looked up before the dividend, so if both lookups fail, the divisor's error
    // is the one returned.
    ZARNEL_TRY(const TavexType divisor, support::element_type(context, operation.right));
    ZARNEL_TRY(const TavexType dividend, support::element_type(context, operation.left));
    // A secret divisor decides first: secret / public picks
    // DivisionIntegerSecretDividendPublicDivisor, while public / secret and secret / secret both
    // pick DivisionIntegerSecretDivisor.
    return support::quotient_transform<DivisionIntegerPublic,
                                       DivisionIntegerSecretDividendPublicDivisor,
                                       DivisionIntegerSecretDivisor>(context, operation, dividend,
                                                                     divisor, "/");
}

// The one context this catalogue is used with.
template ProtocolResult Division::transform(Context&, const bytecode::Division&);

}  // namespace mpc_vm::protocols::division
