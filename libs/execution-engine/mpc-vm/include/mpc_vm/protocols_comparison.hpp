#pragma once

// Less-than, equality and public-output equality of two primitive values of one family
// (integers, unsigned integers or booleans; Shamir-share kinds are not accepted). The result
// type is fixed: Boolean for the public records and the public-output equality,
// ShamirShareBoolean otherwise. Operands are asked for in the public or Shamir-share form of
// the left operand's type.

#include "mpc_vm/protocol_records.hpp"

namespace mpc_vm::protocols {

struct LessThanPublic : TwoOperandFields {
    static constexpr ProtocolKind kind{"LessThanPublic", "LTC", false, kNoRequirements};
};

struct LessThanShares : TwoOperandFields {
    static constexpr ProtocolKind kind{"LessThanShares", "LTS", true,
                                       kOneElementOf<RuntimeRequirementType::Compare>};
};

struct EqualsPublic : TwoOperandFields {
    static constexpr ProtocolKind kind{"EqualsPublic", "EQP", false, kNoRequirements};
};

struct EqualsSecret : TwoOperandFields {
    static constexpr ProtocolKind kind{"EqualsSecret", "EQS", true,
                                       kOneElementOf<RuntimeRequirementType::EqualsIntegerSecret>};
};

struct PublicOutputEquality : TwoOperandFields {
    static constexpr ProtocolKind kind{
        "PublicOutputEquality", "EQC", true,
        kOneElementOf<RuntimeRequirementType::PublicOutputEquality>};
    // Two public operands give an EqualsPublic whose operands keep their own types; a secret
    // operand gives this record with both operands as shares. Refused:
    // "type {left} == {right} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context,
                                    const bytecode::PublicOutputEquality& operation);
};

struct LessThan {
    // Refused: "type {left} < {right} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::LessThan& operation);
};

struct Equals {
    // Refused: "type {left} == {right} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Equals& operation);
};

}  // namespace mpc_vm::protocols
