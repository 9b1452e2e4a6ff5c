#include "mpc_vm/protocols_random.hpp"

#include "support.hpp"

namespace mpc_vm::protocols {

namespace {

using tavex_type::TavexTypeKind;

template <class Record>
ProtocolResult random_protocol(const bytecode::Random& operation) {
    ZARNEL_TRY(TavexType shares, support::share_form(operation.ty));
    return Record{{std::move(shares), ProtocolAddress{}, operation.source_ref_index}};
}

}  // namespace

template <class Context>
ProtocolResult RandomInteger::transform(Context&, const bytecode::Random& operation) {
    return random_protocol<RandomInteger>(operation);
}

template <class Context>
ProtocolResult RandomBoolean::transform(Context&, const bytecode::Random& operation) {
    return random_protocol<RandomBoolean>(operation);
}

template <class Context>
ProtocolResult Random::transform(Context& context, const bytecode::Random& operation) {
    switch (operation.ty.to_type_kind()) {
        case TavexTypeKind::SecretInteger:
        case TavexTypeKind::SecretUnsignedInteger:
            return RandomInteger::transform(context, operation);
        case TavexTypeKind::SecretBoolean:
            return RandomBoolean::transform(context, operation);
        default:
            return support::not_supported("type " + operation.ty.to_string() +
                                          " not supported for random()");
    }
}

template <class Context>
ProtocolResult EcdsaSign::transform(Context& context, const bytecode::EcdsaSign& operation) {
    ZARNEL_TRY(const TavexType digest, support::element_type(context, operation.right));
    if (!digest.is_public()) {
        return support::not_supported("The message digest should be public. " +
                                      digest.to_string() + " not supported");
    }
    ZARNEL_TRY(const TavexType key, support::element_type(context, operation.left));
    if (key.is_public()) {
        return support::not_supported("Ecdsa private key detected as public. " +
                                      key.to_string() + " not supported");
    }
    return ecdsa_protocol(context, operation);
}

template <class Context>
ProtocolResult EcdsaSign::ecdsa_protocol(Context& context, const bytecode::EcdsaSign& operation) {
    return support::two_operand_protocol<EcdsaSign>(context, operation,
                                                    TavexType::new_ecdsa_signature(),
                                                    TavexType::new_ecdsa_private_key(),
                                                    TavexType::new_ecdsa_digest_message());
}

// The one context this catalogue is used with.
template ProtocolResult RandomInteger::transform(Context&, const bytecode::Random&);
template ProtocolResult RandomBoolean::transform(Context&, const bytecode::Random&);
template ProtocolResult Random::transform(Context&, const bytecode::Random&);
template ProtocolResult EcdsaSign::transform(Context&, const bytecode::EcdsaSign&);
template ProtocolResult EcdsaSign::ecdsa_protocol(Context&, const bytecode::EcdsaSign&);

}  // namespace mpc_vm::protocols
