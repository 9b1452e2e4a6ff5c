#pragma once

// Negation, choice and reveal. These selectors build their records themselves.

#include "mpc_vm/protocol_records.hpp"

namespace mpc_vm::protocols {

struct Not : ProtocolRecord<Not, OneOperandFields> {
    static constexpr ProtocolKind kind{"Not", "NOT", false, kNoRequirements};
    // A Boolean operand gives a Boolean result; a SecretBoolean or ShamirShareBoolean operand a
    // ShamirShareBoolean one, whatever the operation declares. Refused:
    // "not {operand} is not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Not& operation);
};

struct IfElse : ProtocolRecord<IfElse, ChoiceFields> {
    static constexpr ProtocolKind kind{"IfElse", "IFELSE", true, kNoRequirements};
    // A public condition: IfElsePublicCond, whose result is the declared type when both
    // branches are public and its Shamir-share form otherwise. A secret condition: IfElsePublic
    // Branches when both branches are public, IfElse otherwise, with the Shamir-share form.
    // The branches are asked for in the record's result type.
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::IfElse& operation);
};

struct IfElsePublicCond : ProtocolRecord<IfElsePublicCond, ChoiceFields> {
    static constexpr ProtocolKind kind{"IfElsePublicCond", "IFELSEPC", false, kNoRequirements};
};

struct IfElsePublicBranches : ProtocolRecord<IfElsePublicBranches, ChoiceFields> {
    static constexpr ProtocolKind kind{"IfElsePublicBranches", "IFELSEPB", false,
                                       kNoRequirements};
};

struct Reveal : ProtocolRecord<Reveal, OneOperandFields> {
    static constexpr ProtocolKind kind{"Reveal", "REV", true, kNoRequirements};
    // The operand is asked for as shares whatever its visibility; the result is the public
    // form of the declared type.
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Reveal& operation);
};

}  // namespace mpc_vm::protocols
