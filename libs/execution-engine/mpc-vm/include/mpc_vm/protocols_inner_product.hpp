#pragma once

// The inner product of two vectors. The selector looks only at the visibility of the two
// operands; each operand is asked for whole, in the type of the operation that produces it
// (its public or Shamir-share form), so vector sizes and element kinds are not compared.

#include "mpc_vm/protocol_records.hpp"

namespace mpc_vm::protocols {

struct InnerProductShares : TwoOperandFields {
    static constexpr ProtocolKind kind{"InnerProductShares", "INNPS", true, kNoRequirements};
};

struct InnerProductSharePublic : TwoOperandFields {
    static constexpr ProtocolKind kind{"InnerProductSharePublic", "INNPM", false,
                                       kNoRequirements};
};

struct InnerProductPublic : TwoOperandFields {
    static constexpr ProtocolKind kind{"InnerProductPublic", "INNPC", false, kNoRequirements};
};

struct InnerProduct {
    // Both public: InnerProductPublic; one: InnerProductSharePublic (the public vector asked
    // for in its own type, the secret one as shares); none: InnerProductShares. An operand
    // address without an operation fails with OperationNotFound.
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::InnerProduct& operation);
};

}  // namespace mpc_vm::protocols
