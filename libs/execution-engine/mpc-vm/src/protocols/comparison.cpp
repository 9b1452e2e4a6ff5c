/*
 * Plans less-than, equality and public-output equality. Both operand types are looked up and
 * mapped to a family plus a secrecy flag; operands of different families, or of kinds outside the
 * six handled, are refused. If either side is secret, the share record is chosen and both operands
 * are requested in the share form of the left type; otherwise the public record is chosen with the
 * public form. Less-than and equality yield a Shamir-share boolean when secret and a public
 * boolean otherwise. Public-output equality always yields a public boolean.
 */
#include "mpc_vm/protocols_comparison.hpp"

#include <optional>
#include <string_view>

#include "support.hpp"

namespace mpc_vm::protocols {

namespace {

using support::Fallible;
using tavex_type::TavexTypeKind;

// Visibility is kept separately in ComparedOperand, so a public and a secret integer share one
// family and may be compared.
enum class Family : std::uint8_t { Integer, UnsignedInteger, Boolean };

struct ComparedOperand {
    Family family;
    bool is_secret;
};

// Public and secret integers, unsigned integers and booleans; nothing for any other kind, the
// Shamir-share kinds included.
std::optional<ComparedOperand> compared_operand(const TavexType& type) {
    // Every kind not listed, including the Shamir-share kinds, maps to nullopt and is refused
    // later.
    switch (type.to_type_kind()) {
        case TavexTypeKind::Integer:
            return ComparedOperand{Family::Integer, false};
        case TavexTypeKind::UnsignedInteger:
            return ComparedOperand{Family::UnsignedInteger, false};
        case TavexTypeKind::Boolean:
            return ComparedOperand{Family::Boolean, false};
        case TavexTypeKind::SecretInteger:
            return ComparedOperand{Family::Integer, true};
        case TavexTypeKind::SecretUnsignedInteger:
            return ComparedOperand{Family::UnsignedInteger, true};
        case TavexTypeKind::SecretBoolean:
            return ComparedOperand{Family::Boolean, true};
        default:
            return std::nullopt;
    }
}

struct Comparison {
    TavexType left;
    TavexType right;
    bool is_secret;  // at least one operand is secret
};

// Looks up both operand types, the left one first, and refuses operands of different families
// with "type {left} {symbol} {right} not supported".
template <class Operation>
Fallible<Comparison> compared_operands(const Context& context, const Operation& operation,
                                       std::string_view symbol) {
    // Both lookups run before any family check, so a failing right lookup is reported even when
    // the left type alone would be refused.
    ZARNEL_TRY(TavexType left, support::element_type(context, operation.left));
    ZARNEL_TRY(TavexType right, support::element_type(context, operation.right));
    const std::optional<ComparedOperand> left_operand = compared_operand(left);
    const std::optional<ComparedOperand> right_operand = compared_operand(right);
    // Example: secret integer < public integer maps to Integer/secret and Integer/public. The
    // families match, so the pair passes with is_secret true.
    if (!left_operand || !right_operand || left_operand->family != right_operand->family) {
        return support::not_supported("type " + left.to_string() + " " + std::string(symbol) +
                                      " " + right.to_string() + " not supported");
    }
    const bool is_secret = left_operand->is_secret || right_operand->is_secret;
    return Comparison{std::move(left), std::move(right), is_secret};
}

// Both operands asked for in the converted left operand type; the result type is fixed.
template <class Record, class Operation>
ProtocolResult comparison_protocol(Context& context, const Operation& operation,
                                   Fallible<TavexType> operand_type, TavexType result_type) {
    // The converted operand type may itself have failed; that error is passed on before any
    // protocol is built.
    if (!operand_type) return basic_types::Err{std::move(operand_type).error()};
    // The same converted type is given for both operands, so the right operand is requested in the
    // left operand's form.
    return support::two_operand_protocol<Record>(context, operation, std::move(result_type),
                                                 *operand_type, *operand_type);
}

template <class Public, class Shares, class Operation>
ProtocolResult comparison_transform(Context& context, const Operation& operation,
                                    std::string_view symbol) {
    ZARNEL_TRY(const Comparison comparison, compared_operands(context, operation, symbol));
    // A single secret operand is enough to take the share record, whose result is fixed as a
    // Shamir-share boolean.
    if (comparison.is_secret) {
        return comparison_protocol<Shares>(context, operation,
                                           support::share_form(comparison.left),
                                           TavexType::new_shamir_share_boolean());
    }
    return comparison_protocol<Public>(context, operation, support::public_form(comparison.left),
                                       TavexType::new_boolean());
}

}  // namespace

template <class Context>
ProtocolResult LessThan::transform(Context& context, const bytecode::LessThan& operation) {
    return comparison_transform<LessThanPublic, LessThanShares>(context, operation, "<");
}

template <class Context>
ProtocolResult Equals::transform(Context& context, const bytecode::Equals& operation) {
    return comparison_transform<EqualsPublic, EqualsSecret>(context, operation, "==");
}

template <class Context>
ProtocolResult PublicOutputEquality::transform(Context& context,
                                               const bytecode::PublicOutputEquality& operation) {
    ZARNEL_TRY(const Comparison comparison, compared_operands(context, operation, "=="));
    // Unlike Equals, the secret case keeps this family's own record but with a public boolean
    // result.
    if (comparison.is_secret) {
        return comparison_protocol<PublicOutputEquality>(
            context, operation, support::share_form(comparison.left), TavexType::new_boolean());
    }
    // Two public operands: a plain public equality, each operand in its own type.
    return support::two_operand_protocol<EqualsPublic>(
        context, operation, TavexType::new_boolean(), comparison.left, comparison.right);
}

// The one context this catalogue is used with.
template ProtocolResult LessThan::transform(Context&, const bytecode::LessThan&);
template ProtocolResult Equals::transform(Context&, const bytecode::Equals&);
template ProtocolResult PublicOutputEquality::transform(Context&,
                                                        const bytecode::PublicOutputEquality&);

}  // namespace mpc_vm::protocols
