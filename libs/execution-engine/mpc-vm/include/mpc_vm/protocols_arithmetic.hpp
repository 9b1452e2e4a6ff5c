#pragma once

// Addition, subtraction, multiplication and power.
//
// Addition, subtraction and multiplication accept two operands of one primitive family
// (integers, unsigned integers or booleans, any visibility each) and choose by visibility;
// power wants a public exponent and a public base. Every record asks for both operands in its
// own result type: the public form of the operation's type, or its Shamir-share form (where a
// public operand is found too, since public values are also linked as shares).

#include "mpc_vm/protocol_records.hpp"

namespace mpc_vm::protocols {

struct Addition : TwoOperandFields {
    static constexpr ProtocolKind kind{"Addition", "ADD", false, kNoRequirements};
    // Both public: the public record; otherwise the share record.
    // Refused: "type {left} + {right} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Addition& operation);
};

struct Subtraction : TwoOperandFields {
    static constexpr ProtocolKind kind{"Subtraction", "SUB", false, kNoRequirements};
    // As addition; refused: "type {left} - {right} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Subtraction& operation);
};

struct MultiplicationPublic : TwoOperandFields {
    static constexpr ProtocolKind kind{"MultiplicationPublic", "MULC", false, kNoRequirements};
};

struct MultiplicationShares : TwoOperandFields {
    static constexpr ProtocolKind kind{"MultiplicationShares", "MULS", true, kNoRequirements};
};

// Exactly one operand public; the operands keep their order.
struct MultiplicationSharePublic : TwoOperandFields {
    static constexpr ProtocolKind kind{"MultiplicationSharePublic", "MULSP", false,
                                       kNoRequirements};
};

// `left` is the base, `right` the exponent.
struct PowerPublicBasePublicExponent : TwoOperandFields {
    static constexpr ProtocolKind kind{"PowerPublicBasePublicExponent", "POWC", false,
                                       kNoRequirements};
};

struct Multiplication {
    // Both public: MultiplicationPublic; one: MultiplicationSharePublic; none:
    // MultiplicationShares. Refused: "type {left} * {right} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Multiplication& operation);
};

struct Power {
    // The exponent is examined first: "secret power exponent", then "power with secret base".
    // Any two public types pass, whatever their kinds.
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Power& operation);
};

}  // namespace mpc_vm::protocols
