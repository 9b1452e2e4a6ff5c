#pragma once

// Addition, subtraction, multiplication and power, one family each.
//
// Addition, subtraction and multiplication accept two operands of one primitive family
// (integers, unsigned integers or booleans, any visibility each) and choose by visibility;
// power wants a public exponent and a public base. Every record asks for both operands in its
// own result type: the public form of the operation's type, or its Shamir-share form (where a
// public operand is found too, since public values are also linked as shares).

#include "mpc_vm/protocol_records.hpp"

namespace mpc_vm::protocols::addition {

struct Addition : SharedConstructors<Addition, support::SameTypeOperands, SharedForm::Public,
                                     SharedForm::Share> {
    static constexpr ProtocolKind kind{"Addition", "ADD", false, kNoRequirements};
    // Both public: the public record; otherwise the share record.
    // Refused: "type {left} + {right} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Addition& operation);
};

}  // namespace mpc_vm::protocols::addition

namespace mpc_vm::protocols::subtraction {

struct Subtraction : SharedConstructors<Subtraction, support::SameTypeOperands,
                                        SharedForm::Public, SharedForm::Share> {
    static constexpr ProtocolKind kind{"Subtraction", "SUB", false, kNoRequirements};
    // As addition; refused: "type {left} - {right} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Subtraction& operation);
};

}  // namespace mpc_vm::protocols::subtraction

namespace mpc_vm::protocols::multiplication {

struct MultiplicationPublic
    : SharedConstructors<MultiplicationPublic, support::SameTypeOperands, SharedForm::Public> {
    static constexpr ProtocolKind kind{"MultiplicationPublic", "MULC", false, kNoRequirements};
};

struct MultiplicationShares
    : SharedConstructors<MultiplicationShares, support::SameTypeOperands, SharedForm::Share> {
    static constexpr ProtocolKind kind{"MultiplicationShares", "MULS", true, kNoRequirements};
};

// Exactly one operand public; the operands keep their order.
struct MultiplicationSharePublic : SharedConstructors<MultiplicationSharePublic,
                                                      support::SameTypeOperands,
                                                      SharedForm::Share> {
    static constexpr ProtocolKind kind{"MultiplicationSharePublic", "MULSP", false,
                                       kNoRequirements};
};

struct Multiplication {
    // Both public: MultiplicationPublic; one: MultiplicationSharePublic; none:
    // MultiplicationShares. Refused: "type {left} * {right} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Multiplication& operation);
};

}  // namespace mpc_vm::protocols::multiplication

namespace mpc_vm::protocols::power {

// `left` is the base, `right` the exponent.
struct PowerPublicBasePublicExponent
    : SharedConstructors<PowerPublicBasePublicExponent, support::SameTypeOperands,
                         SharedForm::Public> {
    static constexpr ProtocolKind kind{"PowerPublicBasePublicExponent", "POWC", false,
                                       kNoRequirements};
};

struct Power {
    // The exponent is examined first: "secret power exponent", then "power with secret base".
    // Any two public types pass, whatever their kinds.
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Power& operation);
};

}  // namespace mpc_vm::protocols::power

namespace mpc_vm::protocols {
using addition::Addition;
using multiplication::Multiplication;
using multiplication::MultiplicationPublic;
using multiplication::MultiplicationSharePublic;
using multiplication::MultiplicationShares;
using power::Power;
using power::PowerPublicBasePublicExponent;
using subtraction::Subtraction;
}  // namespace mpc_vm::protocols
