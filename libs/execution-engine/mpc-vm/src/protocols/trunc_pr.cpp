/*
 * Plans a probabilistic truncation. The amount's type must be public and is checked first, a
 * public value is refused with a pointer to the right shift, and only a secret value reaches the
 * share form of the constructor. A failed type lookup returns its error.
 */
#include "mpc_vm/protocols_shift.hpp"

#include <string>

#include "shift.hpp"

namespace mpc_vm::protocols::trunc_pr {

template <class Context>
ProtocolResult TruncPr::transform(Context& context, const bytecode::TruncPr& operation) {
    ZARNEL_TRY(const TavexType amount, support::element_type(context, operation.right));
    if (!amount.is_public()) {
        return support::not_supported("The amount of probabilistic truncation should be public. " +
                                      support::type_text(amount) + " not supported");
    }
    ZARNEL_TRY(const TavexType value, support::element_type(context, operation.left));
    if (value.is_public()) {
        return support::not_supported(
            "Public left type for probabilistic truncation detected, use '>>' instead. " +
            support::type_text(value) + " not supported");
    }
    return share_protocol(context, operation);
}

// The one context this catalogue is used with.
template ProtocolResult TruncPr::transform(Context&, const bytecode::TruncPr&);

}  // namespace mpc_vm::protocols::trunc_pr
