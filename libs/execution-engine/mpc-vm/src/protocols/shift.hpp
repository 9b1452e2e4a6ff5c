#pragma once

// The choice shared by the left and right shift families, and the type rule of the shared
// constructors of the shifts and the probabilistic truncation. `left` is the value, `right`
// the amount.

#include <string>

#include "support.hpp"

namespace mpc_vm::protocols::support {

// The value in the converted result type, the amount always as a public UnsignedInteger (an
// amount of another public type is then not found).
struct ShiftOperands {
    template <class Record, SharedForm form, class Operation>
    static ProtocolResult build(Context& context, const Operation& operation) {
        ZARNEL_TRY(const TavexType value, converted_form(form, operation.ty));
        return two_operand_protocol<Record>(context, operation, value, value,
                                            TavexType::new_unsigned_integer());
    }
};

template <class Public, class Shares, class Operation>
ProtocolResult shift_transform(Context& context, const Operation& operation) {
    ZARNEL_TRY(const TavexType amount, element_type(context, operation.right));
    if (!amount.is_public()) {
        return not_supported("The amount of shift should be public. " + type_text(amount) +
                             " not supported");
    }
    ZARNEL_TRY(const TavexType value, element_type(context, operation.left));
    if (value.is_public()) return Public::public_protocol(context, operation);
    return Shares::share_protocol(context, operation);
}

}  // namespace mpc_vm::protocols::support
