/*
 * Maps each bytecode operation to the protocol family that plans it. Each create_ method passes
 * the shared context and the operation straight to that family's static transform and returns its
 * result unchanged, errors included. Choosing among a family's records, such as public or share
 * variants, happens inside the family, not here. The factory keeps no state of its own, and the
 * only operation it decides for itself is cast, which it always refuses.
 */
#include "mpc_vm/protocol_factory.hpp"

#include <utility>

#include "protocols/support.hpp"

namespace mpc_vm::bytecode2protocol {

namespace bytecode = protocols::bytecode;

// Every family receives the context by non-const reference, so each call may change it.
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_not(Context& context,
                                                                  const bytecode::Not& operation) {
    return protocols::Not::transform(context, operation);
}
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_addition(
    Context& context, const bytecode::Addition& operation) {
    return protocols::Addition::transform(context, operation);
}
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_subtraction(
    Context& context, const bytecode::Subtraction& operation) {
    return protocols::Subtraction::transform(context, operation);
}
// The Multiplication family chooses among three records depending on which operands are public;
// see arithmetic.cpp.
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_multiplication(
    Context& context, const bytecode::Multiplication& operation) {
    return protocols::Multiplication::transform(context, operation);
}
// Array creation takes no bytecode operation. The caller supplies the bytecode address, the
// element type and the element count, and the type is moved into the NewArray family.
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_new_array(Context& context,
                                                                        BytecodeAddress address,
                                                                        TavexType inner_type,
                                                                        std::uint64_t size) {
    return protocols::NewArray::transform(context, address, std::move(inner_type), size);
}
// Tuple creation likewise takes the address and the two element types, each moved over.
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_new_tuple(Context& context,
                                                                        BytecodeAddress address,
                                                                        TavexType left_type,
                                                                        TavexType right_type) {
    return protocols::NewTuple::transform(context, address, std::move(left_type),
                                          std::move(right_type));
}
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_modulo(
    Context& context, const bytecode::Modulo& operation) {
    return protocols::Modulo::transform(context, operation);
}
// The Power family refuses a secret exponent or a secret base, so only the public-base,
// public-exponent record can come out.
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_power(
    Context& context, const bytecode::Power& operation) {
    return protocols::Power::transform(context, operation);
}
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_left_shift(
    Context& context, const bytecode::LeftShift& operation) {
    return protocols::LeftShift::transform(context, operation);
}
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_right_shift(
    Context& context, const bytecode::RightShift& operation) {
    return protocols::RightShift::transform(context, operation);
}
// The catalogue holds three division records: public, secret dividend with public divisor, and
// secret divisor. Which one is produced is decided inside the family; modulo has the same
// three-way split.
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_division(
    Context& context, const bytecode::Division& operation) {
    return protocols::Division::transform(context, operation);
}
// Less-than and equality both go through the shared comparison choice in comparison.cpp, which
// yields either a public record or a share record.
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_less_than(
    Context& context, const bytecode::LessThan& operation) {
    return protocols::LessThan::transform(context, operation);
}
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_equals(
    Context& context, const bytecode::Equals& operation) {
    return protocols::Equals::transform(context, operation);
}
// This family lives in comparison.cpp. For two public operands it produces a plain EqualsPublic
// record rather than its own.
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_public_output_equality(
    Context& context, const bytecode::PublicOutputEquality& operation) {
    return protocols::PublicOutputEquality::transform(context, operation);
}
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_if_else(
    Context& context, const bytecode::IfElse& operation) {
    return protocols::IfElse::transform(context, operation);
}
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_reveal(
    Context& context, const bytecode::Reveal& operation) {
    return protocols::Reveal::transform(context, operation);
}
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_trunc_pr(
    Context& context, const bytecode::TruncPr& operation) {
    return protocols::TruncPr::transform(context, operation);
}
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_ecdsa_sign(
    Context& context, const bytecode::EcdsaSign& operation) {
    return protocols::EcdsaSign::transform(context, operation);
}
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_random(
    Context& context, const bytecode::Random& operation) {
    return protocols::Random::transform(context, operation);
}
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_inner_product(
    Context& context, const bytecode::InnerProduct& operation) {
    return protocols::InnerProduct::transform(context, operation);
}
// Casts are always refused with operation_not_supported("cast"). Both parameters are unnamed
// because nothing is read from them.
MPCProtocolFactory::ProtocolResult MPCProtocolFactory::create_cast(Context&,
                                                                   const bytecode::Cast&) {
    return basic_types::Err{protocols::Bytecode2ProtocolError::operation_not_supported("cast")};
}

}  // namespace mpc_vm::bytecode2protocol
