#pragma once

// Fresh secret random values and ECDSA signing.

#include "mpc_vm/protocol_records.hpp"

namespace mpc_vm::protocols::random {

// A random SecretInteger or SecretUnsignedInteger, as shares.
struct RandomInteger : ProtocolRecord<RandomInteger, NoOperandFields> {
    static constexpr ProtocolKind kind{"RandomInteger", "RANDOM-INTEGER", true,
                                       kOneElementOf<RuntimeRequirementType::RandomInteger>,
                                       LineForm::Bare};
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Random& operation);
};

struct RandomBoolean : ProtocolRecord<RandomBoolean, NoOperandFields> {
    static constexpr ProtocolKind kind{"RandomBoolean", "RANDOM-BOOLEAN", true,
                                       kOneElementOf<RuntimeRequirementType::RandomBoolean>,
                                       LineForm::Bare};
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Random& operation);
};

struct Random {
    // Refused for every type but the three secret kinds: "type {} not supported for random()".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::Random& operation);
};

}  // namespace mpc_vm::protocols::random

namespace mpc_vm::protocols::ecdsa_sign {

// `left` is the private key, `right` the message digest; the result is always EcdsaSignature.
struct EcdsaSign : ProtocolRecord<EcdsaSign, TwoOperandFields> {
    static constexpr ProtocolKind kind{"EcdsaSign", "EcdsaSign", true,
                                       kOneElementOf<RuntimeRequirementType::EcdsaAuxInfo>};
    // The digest is examined first: "The message digest should be public. {} not supported",
    // then "Ecdsa private key detected as public. {} not supported".
    template <class Context>
    static ProtocolResult transform(Context& context, const bytecode::EcdsaSign& operation);
    // The record: the key asked for as an EcdsaPrivateKey, the digest as an EcdsaDigestMessage.
    template <class Context>
    static ProtocolResult ecdsa_protocol(Context& context, const bytecode::EcdsaSign& operation);
};

}  // namespace mpc_vm::protocols::ecdsa_sign

namespace mpc_vm::protocols {
using ecdsa_sign::EcdsaSign;
using random::Random;
using random::RandomBoolean;
using random::RandomInteger;
}  // namespace mpc_vm::protocols
