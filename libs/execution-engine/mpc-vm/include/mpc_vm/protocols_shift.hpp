#pragma once

// Left and right shifts and the probabilistic truncation of a value (`left`) by an amount
// (`right`). The amount must be public and is always asked for as a public UnsignedInteger;
// the value is asked for in the public or Shamir-share form of the operation's type.

#include "mpc_vm/protocol_records.hpp"

namespace mpc_vm::protocols::left_shift {

struct LeftShiftPublic
    : SharedConstructors<LeftShiftPublic, support::ShiftOperands, SharedForm::Public> {
    static constexpr ProtocolKind kind{"LeftShiftPublic", "SHFTC", false, kNoRequirements};
};

struct LeftShiftShares
    : SharedConstructors<LeftShiftShares, support::ShiftOperands, SharedForm::Share> {
    static constexpr ProtocolKind kind{"LeftShiftShares", "SHFTS", false, kNoRequirements};
};

struct LeftShift {
    // Refused: "The amount of shift should be public. {amount} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::LeftShift& operation);
};

}  // namespace mpc_vm::protocols::left_shift

namespace mpc_vm::protocols::right_shift {

struct RightShiftPublic
    : SharedConstructors<RightShiftPublic, support::ShiftOperands, SharedForm::Public> {
    static constexpr ProtocolKind kind{"RightShiftPublic", "RSHFTC", false, kNoRequirements};
};

struct RightShiftShares
    : SharedConstructors<RightShiftShares, support::ShiftOperands, SharedForm::Share> {
    static constexpr ProtocolKind kind{"RightShiftShares", "RSHFTS", true,
                                       kOneElementOf<RuntimeRequirementType::Trunc>};
};

struct RightShift {
    // Refused as the left shift.
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::RightShift& operation);
};

}  // namespace mpc_vm::protocols::right_shift

namespace mpc_vm::protocols::trunc_pr {

struct TruncPr : SharedConstructors<TruncPr, support::ShiftOperands, SharedForm::Share> {
    static constexpr ProtocolKind kind{"TruncPr", "TruncPr", true,
                                       kOneElementOf<RuntimeRequirementType::TruncPr>};
    // Refused: "The amount of probabilistic truncation should be public. {amount} not
    // supported", then "Public left type for probabilistic truncation detected, use '>>'
    // instead. {value} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::TruncPr& operation);
};

}  // namespace mpc_vm::protocols::trunc_pr

namespace mpc_vm::protocols {
using left_shift::LeftShift;
using left_shift::LeftShiftPublic;
using left_shift::LeftShiftShares;
using right_shift::RightShift;
using right_shift::RightShiftPublic;
using right_shift::RightShiftShares;
using trunc_pr::TruncPr;
}  // namespace mpc_vm::protocols
