#include "mpc_vm/protocols_shift.hpp"

#include "shift.hpp"

namespace mpc_vm::protocols::right_shift {

template <class Context>
ProtocolResult RightShift::transform(Context& context, const bytecode::RightShift& operation) {
    return support::shift_transform<RightShiftPublic, RightShiftShares>(context, operation);
}

// The one context this catalogue is used with.
template ProtocolResult RightShift::transform(Context&, const bytecode::RightShift&);

}  // namespace mpc_vm::protocols::right_shift
