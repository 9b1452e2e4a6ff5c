#include "mpc_vm/protocols_comparison.hpp"

#include "comparison.hpp"

namespace mpc_vm::protocols::less_than {

template <class Context>
ProtocolResult LessThan::transform(Context& context, const bytecode::LessThan& operation) {
    return support::comparison_transform<LessThanPublic, LessThanShares>(context, operation, "<");
}

// The one context this catalogue is used with.
template ProtocolResult LessThan::transform(Context&, const bytecode::LessThan&);

}  // namespace mpc_vm::protocols::less_than
