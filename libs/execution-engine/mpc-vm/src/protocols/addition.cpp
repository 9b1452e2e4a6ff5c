#include "mpc_vm/protocols_arithmetic.hpp"

#include "arithmetic.hpp"

namespace mpc_vm::protocols::addition {

template <class Context>
ProtocolResult Addition::transform(Context& context, const bytecode::Addition& operation) {
    return support::additive_transform<Addition>(context, operation, "+");
}

// The one context this catalogue is used with.
template ProtocolResult Addition::transform(Context&, const bytecode::Addition&);

}  // namespace mpc_vm::protocols::addition
