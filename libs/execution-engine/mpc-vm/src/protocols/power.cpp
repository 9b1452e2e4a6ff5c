/*
 * Accepts a power only when both the base and the exponent are public, and builds the single
 * public record.
 */
#include "mpc_vm/protocols_arithmetic.hpp"

#include "support.hpp"

namespace mpc_vm::protocols::power {

template <class Context>
ProtocolResult Power::transform(Context& context, const bytecode::Power& operation) {
    // The exponent is checked before the base is looked up. So a secret exponent is reported as
    // such even when the base is also secret, and the base lookup is never reached.
    ZARNEL_TRY(const TavexType exponent, support::element_type(context, operation.right));
    if (!exponent.is_public()) return support::not_supported("secret power exponent");
    ZARNEL_TRY(const TavexType base, support::element_type(context, operation.left));
    if (!base.is_public()) return support::not_supported("power with secret base");
    return PowerPublicBasePublicExponent::public_protocol(context, operation);
}

// The one context this catalogue is used with.
template ProtocolResult Power::transform(Context&, const bytecode::Power&);

}  // namespace mpc_vm::protocols::power
