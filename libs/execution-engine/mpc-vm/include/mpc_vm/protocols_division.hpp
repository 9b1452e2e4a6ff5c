#pragma once

// Division and modulo. `left` is the dividend, `right` the divisor. Both operands are signed
// or both unsigned integers; a secret divisor decides the record whatever the dividend, a
// secret dividend over a public divisor takes the middle record, two public operands the
// public one. Secret records ask for both operands as shares of the result type.

#include "mpc_vm/protocol_records.hpp"

namespace mpc_vm::protocols {

struct DivisionIntegerPublic : TwoOperandFields {
    static constexpr ProtocolKind kind{"DivisionIntegerPublic", "DIVC", false, kNoRequirements};
};

struct DivisionIntegerSecretDividendPublicDivisor : TwoOperandFields {
    static constexpr ProtocolKind kind{"DivisionIntegerSecretDividendPublicDivisor", "DIVM",
                                       true, kOneElementOf<RuntimeRequirementType::Modulo>};
};

struct DivisionIntegerSecretDivisor : TwoOperandFields {
    static constexpr ProtocolKind kind{
        "DivisionIntegerSecretDivisor", "DIVS", true,
        kOneElementOf<RuntimeRequirementType::DivisionIntegerSecret>};
};

struct ModuloIntegerPublic : TwoOperandFields {
    static constexpr ProtocolKind kind{"ModuloIntegerPublic", "MODC", false, kNoRequirements};
};

struct ModuloIntegerSecretDividendPublicDivisor : TwoOperandFields {
    static constexpr ProtocolKind kind{"ModuloIntegerSecretDividendPublicDivisor", "MODM", true,
                                       kOneElementOf<RuntimeRequirementType::Modulo>};
};

// MODS: the secret-divisor remainder, named like its quotient DIVS.
struct ModuloIntegerSecretDivisor : TwoOperandFields {
    static constexpr ProtocolKind kind{
        "ModuloIntegerSecretDivisor", "MODS", true,
        kOneElementOf<RuntimeRequirementType::DivisionIntegerSecret>};
};

struct Division {
    // Looks up the divisor's type first. Refused: "type {left} / {right} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Division& operation);
};

struct Modulo {
    // Looks up the dividend's type first. Refused: "type {left} mod {right} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Modulo& operation);
};

}  // namespace mpc_vm::protocols
