#pragma once

// Less-than, equality and public-output equality of two primitive values of one family
// (integers, unsigned integers or booleans; Shamir-share kinds are not accepted). The result
// type is fixed: Boolean for the public records and the public-output equality,
// ShamirShareBoolean otherwise. Operands are asked for in the public or Shamir-share form of
// the left operand's type, which the constructors take as their third argument.

#include "mpc_vm/protocol_records.hpp"

namespace mpc_vm::protocols::less_than {

struct LessThanPublic
    : SharedConstructors<LessThanPublic, support::ComparedOperands, SharedForm::Public> {
    static constexpr ProtocolKind kind{"LessThanPublic", "LTC", false, kNoRequirements};
};

struct LessThanShares
    : SharedConstructors<LessThanShares, support::ComparedOperands, SharedForm::Share> {
    static constexpr ProtocolKind kind{"LessThanShares", "LTS", true,
                                       kOneElementOf<RuntimeRequirementType::Compare>};
};

struct LessThan {
    // Refused: "type {left} < {right} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::LessThan& operation);
};

}  // namespace mpc_vm::protocols::less_than

namespace mpc_vm::protocols::equals {

struct EqualsPublic
    : SharedConstructors<EqualsPublic, support::ComparedOperands, SharedForm::Public> {
    static constexpr ProtocolKind kind{"EqualsPublic", "EQP", false, kNoRequirements};
};

struct EqualsSecret
    : SharedConstructors<EqualsSecret, support::ComparedOperands, SharedForm::Share> {
    static constexpr ProtocolKind kind{"EqualsSecret", "EQS", true,
                                       kOneElementOf<RuntimeRequirementType::EqualsIntegerSecret>};
};

struct PublicOutputEquality : ProtocolRecord<PublicOutputEquality, TwoOperandFields> {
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

struct Equals {
    // Refused: "type {left} == {right} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Equals& operation);
};

}  // namespace mpc_vm::protocols::equals

namespace mpc_vm::protocols {
using equals::Equals;
using equals::EqualsPublic;
using equals::EqualsSecret;
using equals::PublicOutputEquality;
using less_than::LessThan;
using less_than::LessThanPublic;
using less_than::LessThanShares;
}  // namespace mpc_vm::protocols
