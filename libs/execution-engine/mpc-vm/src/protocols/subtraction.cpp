#include "mpc_vm/protocols_arithmetic.hpp"

#include "arithmetic.hpp"

namespace mpc_vm::protocols::subtraction {

template <class Context>
ProtocolResult Subtraction::transform(Context& context, const bytecode::Subtraction& operation) {
    return support::additive_transform<Subtraction>(context, operation, "-");
}

// The one context this catalogue is used with.
template ProtocolResult Subtraction::transform(Context&, const bytecode::Subtraction&);

}  // namespace mpc_vm::protocols::subtraction
