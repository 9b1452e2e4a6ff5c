/*
 * Builds the record for an ECDSA signing, but only when the message digest is public and the
 * private key is secret. Once both checks pass, the operands are asked for in the dedicated ECDSA
 * types, and the result is a signature.
 */
#include "mpc_vm/protocols_random.hpp"

#include "support.hpp"

namespace mpc_vm::protocols::ecdsa_sign {

template <class Context>
ProtocolResult EcdsaSign::transform(Context& context, const bytecode::EcdsaSign& operation) {
    // The digest is the right operand, and it is checked before the key is even looked up. So a
    // secret digest is refused even when the key's lookup would fail.
    ZARNEL_TRY(const TavexType digest, support::element_type(context, operation.right));
    if (!digest.is_public()) {
        return support::not_supported("The message digest should be public. " +
                                      support::type_text(digest) + " not supported");
    }
    ZARNEL_TRY(const TavexType key, support::element_type(context, operation.left));
    if (key.is_public()) {
        return support::not_supported("Ecdsa private key detected as public. " +
                                      support::type_text(key) + " not supported");
    }
    // The operands' own types play no further part: only their visibility has been checked.
    return ecdsa_protocol(context, operation);
}

template <class Context>
ProtocolResult EcdsaSign::ecdsa_protocol(Context& context, const bytecode::EcdsaSign& operation) {
    // The key is asked for as an ECDSA private key and the digest as an ECDSA digest message, in
    // left-then-right order.
    return support::two_operand_protocol<EcdsaSign>(context, operation,
                                                    TavexType::new_ecdsa_signature(),
                                                    TavexType::new_ecdsa_private_key(),
                                                    TavexType::new_ecdsa_digest_message());
}

// The one context this catalogue is used with.
template ProtocolResult EcdsaSign::transform(Context&, const bytecode::EcdsaSign&);
template ProtocolResult EcdsaSign::ecdsa_protocol(Context&, const bytecode::EcdsaSign&);

}  // namespace mpc_vm::protocols::ecdsa_sign
