#pragma once

// `MPCProtocol`: one planned protocol of any of the thirty-five kinds.
//
// It holds one record and answers the compiler's protocol interface, and its text form, by
// forwarding to the record, which answers them itself (protocol_records.hpp):
//
//     MPCProtocol protocol = Addition{{type, ProtocolAddress{}, left, right, index}};
//     protocol.name();                     // "Addition"
//     protocol.with_address(placed);       // changes the held record in place
//     protocol.dependencies();             // {left, right}
//     if (const Addition* addition = protocol.get_if<Addition>()) ...
//
// Kinds are told apart by variant and, outside the process, by name.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "mpc_vm/protocol_records.hpp"
#include "mpc_vm/protocols_arithmetic.hpp"
#include "mpc_vm/protocols_comparison.hpp"
#include "mpc_vm/protocols_compound.hpp"
#include "mpc_vm/protocols_division.hpp"
#include "mpc_vm/protocols_inner_product.hpp"
#include "mpc_vm/protocols_logic.hpp"
#include "mpc_vm/protocols_random.hpp"
#include "mpc_vm/protocols_shift.hpp"

namespace mpc_vm::protocols {

class MPCProtocol {
  public:
    // The kinds in declaration order.
    using Record = std::variant<
        Addition, Subtraction, MultiplicationPublic, MultiplicationShares,
        MultiplicationSharePublic, TruncPr, Not, IfElse, RandomInteger, DivisionIntegerPublic,
        DivisionIntegerSecretDividendPublicDivisor, DivisionIntegerSecretDivisor, EqualsSecret,
        EqualsPublic, LeftShiftPublic, LeftShiftShares, LessThanPublic, LessThanShares,
        ModuloIntegerPublic, ModuloIntegerSecretDividendPublicDivisor, ModuloIntegerSecretDivisor,
        PowerPublicBasePublicExponent, RightShiftPublic, RightShiftShares, PublicOutputEquality,
        Reveal, NewArray, NewTuple, IfElsePublicCond, IfElsePublicBranches, InnerProductShares,
        InnerProductSharePublic, InnerProductPublic, RandomBoolean, EcdsaSign>;

    // Wraps a record in the variant of the same name.
    template <class R>
        requires std::is_constructible_v<Record, R&&> &&
                 (!std::is_same_v<std::remove_cvref_t<R>, MPCProtocol>)
    MPCProtocol(R&& record) : record_(std::forward<R>(record)) {}

    // The names of the thirty-five kinds: declaration order, except that IfElsePublicCond and
    // IfElsePublicBranches stand right after IfElse.
    static std::span<const std::string_view, 35> list() noexcept;

    const Record& record() const noexcept { return record_; }
    template <class R>
    const R* get_if() const noexcept {
        return std::get_if<R>(&record_);
    }

    // The result type.
    const TavexType& ty() const noexcept;
    // The record's name, the key under which instructions are counted.
    std::string_view name() const noexcept;
    void with_address(ProtocolAddress address) noexcept;
    ProtocolAddress address() const noexcept;
    // The kind's fixed needs of preprocessing elements: at most one pair.
    std::span<const RuntimeRequirement> runtime_requirements() const noexcept;
    bool execution_line() const noexcept;
    const SourceRefIndex& source_ref_index() const noexcept;
    // The operand addresses in field order; NewArray's element addresses in element order.
    std::vector<ProtocolAddress> dependencies() const;
    // The held record's text line, e.g. addr(4) - rty(ShamirShareBoolean) = RANDOM-BOOLEAN.
    std::string to_string() const;

  private:
    Record record_;
};

}  // namespace mpc_vm::protocols
