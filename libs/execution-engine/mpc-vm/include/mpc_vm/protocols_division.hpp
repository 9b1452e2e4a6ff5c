#pragma once

// Division and modulo. `left` is the dividend, `right` the divisor. Both operands are signed
// or both unsigned integers; a secret divisor decides the record whatever the dividend, a
// secret dividend over a public divisor takes the middle record, two public operands the
// public one. Secret records ask for both operands as shares of the result type.

#include "mpc_vm/protocol_records.hpp"

namespace mpc_vm::protocols::division {

struct DivisionIntegerPublic
    : SharedConstructors<DivisionIntegerPublic, support::SameTypeOperands, SharedForm::Public> {
    static constexpr ProtocolKind kind{"DivisionIntegerPublic", "DIVC", false, kNoRequirements};
};

struct DivisionIntegerSecretDividendPublicDivisor
    : SharedConstructors<DivisionIntegerSecretDividendPublicDivisor, support::SameTypeOperands,
                         SharedForm::Share> {
    static constexpr ProtocolKind kind{"DivisionIntegerSecretDividendPublicDivisor", "DIVM",
                                       true, kOneElementOf<RuntimeRequirementType::Modulo>};
};

struct DivisionIntegerSecretDivisor
    : SharedConstructors<DivisionIntegerSecretDivisor, support::SameTypeOperands,
                         SharedForm::Share> {
    static constexpr ProtocolKind kind{
        "DivisionIntegerSecretDivisor", "DIVS", true,
        kOneElementOf<RuntimeRequirementType::DivisionIntegerSecret>};
};

struct Division {
    // Looks up the divisor's type first. Refused: "type {left} / {right} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Division& operation);
};

}  // namespace mpc_vm::protocols::division

namespace mpc_vm::protocols::modulo {

struct ModuloIntegerPublic
    : SharedConstructors<ModuloIntegerPublic, support::SameTypeOperands, SharedForm::Public> {
    static constexpr ProtocolKind kind{"ModuloIntegerPublic", "MODC", false, kNoRequirements};
};

struct ModuloIntegerSecretDividendPublicDivisor
    : SharedConstructors<ModuloIntegerSecretDividendPublicDivisor, support::SameTypeOperands,
                         SharedForm::Share> {
    static constexpr ProtocolKind kind{"ModuloIntegerSecretDividendPublicDivisor", "MODM", true,
                                       kOneElementOf<RuntimeRequirementType::Modulo>};
};

// MODS: the secret-divisor remainder, named like its quotient DIVS.
struct ModuloIntegerSecretDivisor
    : SharedConstructors<ModuloIntegerSecretDivisor, support::SameTypeOperands,
                         SharedForm::Share> {
    static constexpr ProtocolKind kind{
        "ModuloIntegerSecretDivisor", "MODS", true,
        kOneElementOf<RuntimeRequirementType::DivisionIntegerSecret>};
};

struct Modulo {
    // Looks up the dividend's type first. Refused: "type {left} mod {right} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Modulo& operation);
};

}  // namespace mpc_vm::protocols::modulo

namespace mpc_vm::protocols {
using division::Division;
using division::DivisionIntegerPublic;
using division::DivisionIntegerSecretDividendPublicDivisor;
using division::DivisionIntegerSecretDivisor;
using modulo::Modulo;
using modulo::ModuloIntegerPublic;
using modulo::ModuloIntegerSecretDividendPublicDivisor;
using modulo::ModuloIntegerSecretDivisor;
}  // namespace mpc_vm::protocols
