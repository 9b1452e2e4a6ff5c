/*
 * MPCProtocol holds one record out of a closed set of protocol records in a variant, and each
 * accessor here forwards to the held record through std::visit, so every operation behaves as the
 * record itself defines it. A fixed table of 35 protocol names backs list(), which gives callers
 * the catalogue without needing any instance. with_address changes the held record in place; every
 * other accessor only reads it or builds a fresh value from it.
 */
#include "mpc_vm/protocol.hpp"

namespace mpc_vm::protocols {

namespace {

// The protocol names in one fixed order. The array size and the span extent in list() are both 35,
// so a mismatch between them fails to compile, and adding or removing a kind means changing both
// counts along with this list.
constexpr std::array<std::string_view, 35> kListedNames = {
    Addition::kind.name,
    Subtraction::kind.name,
    MultiplicationPublic::kind.name,
    MultiplicationShares::kind.name,
    MultiplicationSharePublic::kind.name,
    TruncPr::kind.name,
    Not::kind.name,
    IfElse::kind.name,
    IfElsePublicCond::kind.name,
    IfElsePublicBranches::kind.name,
    RandomInteger::kind.name,
    DivisionIntegerPublic::kind.name,
    DivisionIntegerSecretDividendPublicDivisor::kind.name,
    DivisionIntegerSecretDivisor::kind.name,
    EqualsSecret::kind.name,
    EqualsPublic::kind.name,
    LeftShiftPublic::kind.name,
    LeftShiftShares::kind.name,
    LessThanPublic::kind.name,
    LessThanShares::kind.name,
    ModuloIntegerPublic::kind.name,
    ModuloIntegerSecretDividendPublicDivisor::kind.name,
    ModuloIntegerSecretDivisor::kind.name,
    PowerPublicBasePublicExponent::kind.name,
    RightShiftPublic::kind.name,
    RightShiftShares::kind.name,
    PublicOutputEquality::kind.name,
    Reveal::kind.name,
    NewArray::kind.name,
    NewTuple::kind.name,
    InnerProductShares::kind.name,
    InnerProductSharePublic::kind.name,
    InnerProductPublic::kind.name,
    RandomBoolean::kind.name,
    EcdsaSign::kind.name,
};

}  // namespace

// Returns a view of the static table, so the span stays valid for the whole run of the program.
std::span<const std::string_view, 35> MPCProtocol::list() noexcept { return kListedNames; }

// Every operation is the held record's own (protocol_records.hpp).

const TavexType& MPCProtocol::ty() const noexcept {
    // The explicit reference return type makes the lambda hand back a reference into the held
    // record; a deduced return type would copy the type.
    return std::visit([](const auto& record) -> const TavexType& { return record.ty(); }, record_);
}

std::string_view MPCProtocol::name() const noexcept {
    return std::visit([](const auto& record) { return record.name(); }, record_);
}

// The lambda captures the address by value and takes the record by non-const reference, so the
// change lands in the record stored in record_.
void MPCProtocol::with_address(ProtocolAddress address) noexcept {
    std::visit([address](auto& record) { record.with_address(address); }, record_);
}

ProtocolAddress MPCProtocol::address() const noexcept {
    return std::visit([](const auto& record) { return record.address(); }, record_);
}

// The span is whatever the held record returns; this forwarder adds no storage of its own.
std::span<const RuntimeRequirement> MPCProtocol::runtime_requirements() const noexcept {
    return std::visit([](const auto& record) { return record.runtime_requirements(); }, record_);
}

bool MPCProtocol::execution_line() const noexcept {
    return std::visit([](const auto& record) { return record.execution_line(); }, record_);
}

const SourceRefIndex& MPCProtocol::source_ref_index() const noexcept {
    return std::visit(
        [](const auto& record) -> const SourceRefIndex& { return record.source_ref_index(); },
        record_);
}

// Builds a new vector on each call, so a caller may keep it or change it without touching the
// record.
std::vector<ProtocolAddress> MPCProtocol::dependencies() const {
    return std::visit([](const auto& record) { return record.dependencies(); }, record_);
}

std::string MPCProtocol::to_string() const {
    return std::visit([](const auto& record) { return record.to_string(); }, record_);
}

}  // namespace mpc_vm::protocols
