/*
 * Routes a modulo to one of three records by the visibility of its two integer operands, using the
 * choice it shares with division.
 */
#include "mpc_vm/protocols_division.hpp"

#include "quotient.hpp"

namespace mpc_vm::protocols::modulo {

template <class Context>
ProtocolResult Modulo::transform(Context& context, const bytecode::Modulo& operation) {
    // The dividend is looked up before the divisor, so the dividend's lookup error comes first.
    ZARNEL_TRY(const TavexType dividend, support::element_type(context, operation.left));
    ZARNEL_TRY(const TavexType divisor, support::element_type(context, operation.right));
    // A secret divisor picks ModuloIntegerSecretDivisor whatever the dividend. Mixing signed and
    // unsigned operands is refused with "type … mod … not supported".
    return support::quotient_transform<ModuloIntegerPublic,
                                       ModuloIntegerSecretDividendPublicDivisor,
                                       ModuloIntegerSecretDivisor>(context, operation, dividend,
                                                                   divisor, "mod");
}

// The one context this catalogue is used with.
template ProtocolResult Modulo::transform(Context&, const bytecode::Modulo&);

}  // namespace mpc_vm::protocols::modulo
