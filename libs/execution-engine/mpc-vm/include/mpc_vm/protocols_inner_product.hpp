#pragma once

// The inner product of two vectors. The selector looks only at the visibility of the two
// operands; each operand is asked for whole, in the type of the operation that produces it
// (its public or Shamir-share form), so vector sizes and element kinds are not compared.

#include "mpc_vm/protocol_records.hpp"

namespace mpc_vm::protocols::inner_product {

struct InnerProductShares : ProtocolRecord<InnerProductShares, TwoOperandFields> {
    static constexpr ProtocolKind kind{"InnerProductShares", "INNPS", true, kNoRequirements};
    // Both vectors as shares of their producing operations' types.
    template <class Context>
    static ProtocolResult share_protocol(Context& context,
                                         const bytecode::InnerProduct& operation);
};

struct InnerProductSharePublic : ProtocolRecord<InnerProductSharePublic, TwoOperandFields> {
    static constexpr ProtocolKind kind{"InnerProductSharePublic", "INNPM", false,
                                       kNoRequirements};
    // The secret vector as shares, the public one in its own type.
    template <class Context>
    static ProtocolResult share_protocol(Context& context,
                                         const bytecode::InnerProduct& operation);
};

struct InnerProductPublic : ProtocolRecord<InnerProductPublic, TwoOperandFields> {
    static constexpr ProtocolKind kind{"InnerProductPublic", "INNPC", false, kNoRequirements};
    // Both vectors in the public form of their producing operations' types; the result type
    // is converted before they are looked up.
    template <class Context>
    static ProtocolResult public_protocol(Context& context,
                                          const bytecode::InnerProduct& operation);
};

struct InnerProduct {
    // Both public: InnerProductPublic; one: InnerProductSharePublic; none:
    // InnerProductShares. An operand address without an operation fails with
    // OperationNotFound.
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::InnerProduct& operation);
};

}  // namespace mpc_vm::protocols::inner_product

namespace mpc_vm::protocols {
using inner_product::InnerProduct;
using inner_product::InnerProductPublic;
using inner_product::InnerProductSharePublic;
using inner_product::InnerProductShares;
}  // namespace mpc_vm::protocols
