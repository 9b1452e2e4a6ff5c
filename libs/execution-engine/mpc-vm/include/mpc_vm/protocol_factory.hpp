/*
 * Declares the static entry points that the second compiler pass calls to turn each bytecode
 * operation into a ProtocolResult of this catalogue. Most take the pass's context and one bytecode
 * operation record. Arrays and tuples instead take the target address and their element types
 * directly. The forward declaration lets the Context alias name the factory before the factory is
 * defined, and the factory then names that same Context. Cast is the one operation that is
 * declared to always fail.
 */
#pragma once

// `MPCProtocolFactory`: how the second compiler pass asks this catalogue for the protocol of a
// bytecode operation. Each operation hands its arguments to one family's selector and gives
// back what the selector gives; a cast has no protocol.

#include <cstdint>

#include "jit_compiler/bytecode2protocol.hpp"
#include "mpc_vm/protocol.hpp"

namespace mpc_vm::bytecode2protocol {
// Needed first because Context takes this type as a template argument, and the full definition
// below refers back to Context.
struct MPCProtocolFactory;
}  // namespace mpc_vm::bytecode2protocol

namespace mpc_vm::protocols {
// The second pass's context for this catalogue, the one the selectors are instantiated for.
using Context = jit_compiler::bytecode2protocol::Bytecode2ProtocolContext<
    MPCProtocol, bytecode2protocol::MPCProtocolFactory>;
}  // namespace mpc_vm::protocols

namespace mpc_vm::bytecode2protocol {

// Every member is static, so the pass calls them through the type and no instance is ever made.
// Context is taken by non-const reference, so a call may change the pass's state.
struct MPCProtocolFactory {
    using Context = protocols::Context;
    using ProtocolResult = protocols::ProtocolResult;
    using BytecodeAddress = protocols::BytecodeAddress;
    using TavexType = tavex_type::TavexType;

    static ProtocolResult create_not(Context& context, const protocols::bytecode::Not& operation);
    static ProtocolResult create_addition(Context& context,
                                          const protocols::bytecode::Addition& operation);
    static ProtocolResult create_subtraction(Context& context,
                                             const protocols::bytecode::Subtraction& operation);
    static ProtocolResult create_multiplication(
        Context& context, const protocols::bytecode::Multiplication& operation);
    // Unlike the record-based entries, this takes the address it builds at, the element type, and
    // the element count as a 64-bit value.
    static ProtocolResult create_new_array(Context& context, BytecodeAddress address,
                                           TavexType inner_type, std::uint64_t size);
    // A tuple is built from exactly two typed halves, left and right.
    static ProtocolResult create_new_tuple(Context& context, BytecodeAddress address,
                                           TavexType left_type, TavexType right_type);
    static ProtocolResult create_modulo(Context& context,
                                        const protocols::bytecode::Modulo& operation);
    static ProtocolResult create_power(Context& context,
                                       const protocols::bytecode::Power& operation);
    static ProtocolResult create_left_shift(Context& context,
                                            const protocols::bytecode::LeftShift& operation);
    static ProtocolResult create_right_shift(Context& context,
                                             const protocols::bytecode::RightShift& operation);
    static ProtocolResult create_division(Context& context,
                                          const protocols::bytecode::Division& operation);
    static ProtocolResult create_less_than(Context& context,
                                           const protocols::bytecode::LessThan& operation);
    static ProtocolResult create_equals(Context& context,
                                        const protocols::bytecode::Equals& operation);
    static ProtocolResult create_public_output_equality(
        Context& context, const protocols::bytecode::PublicOutputEquality& operation);
    static ProtocolResult create_if_else(Context& context,
                                         const protocols::bytecode::IfElse& operation);
    static ProtocolResult create_reveal(Context& context,
                                        const protocols::bytecode::Reveal& operation);
    static ProtocolResult create_trunc_pr(Context& context,
                                          const protocols::bytecode::TruncPr& operation);
    static ProtocolResult create_ecdsa_sign(Context& context,
                                            const protocols::bytecode::EcdsaSign& operation);
    static ProtocolResult create_random(Context& context,
                                        const protocols::bytecode::Random& operation);
    static ProtocolResult create_inner_product(
        Context& context, const protocols::bytecode::InnerProduct& operation);
    // Always fails: "operation cast is not supported".
    static ProtocolResult create_cast(Context& context, const protocols::bytecode::Cast& operation);
};

}  // namespace mpc_vm::bytecode2protocol
