#include "mpc_vm/protocols_shift.hpp"

#include "shift.hpp"

namespace mpc_vm::protocols::left_shift {

template <class Context>
ProtocolResult LeftShift::transform(Context& context, const bytecode::LeftShift& operation) {
    return support::shift_transform<LeftShiftPublic, LeftShiftShares>(context, operation);
}

// The one context this catalogue is used with.
template ProtocolResult LeftShift::transform(Context&, const bytecode::LeftShift&);

}  // namespace mpc_vm::protocols::left_shift
