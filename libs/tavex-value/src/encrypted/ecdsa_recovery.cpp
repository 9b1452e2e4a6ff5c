#include <optional>
#include <utility>
#include <vector>

#include "ecdsa_keypair/privatekey.hpp"
#include "ecdsa_keypair/signature.hpp"
#include "tavex_value/encrypted/recovery.hpp"

namespace tavex_value::encrypted {

namespace {

using EncodedValue = TavexValue<Encrypted<Encoded>>;
using ClearValue = TavexValue<Clear>;
using Error = EncryptedToClearError;

// "EcdsaPrivateKey could not be recovered from shares" and the like. The reconstruction's own
// reason is not passed on: it would say nothing the caller can act on.
template <TavexTypeKind::Value Kind>
Error not_recoverable() {
    return Error::not_recoverable(TavexTypeKind(Kind).to_string());
}

// The additive shares of a key or a signature that the copies hold, in copy order. Either is
// split among every party of the sharer, and every party's part is a term of it: the parts of
// only some of the parties, or of parties the sharer does not know, add up to another key or
// signature, whatever party count the shares themselves carry.
template <TavexTypeKind::Value Kind>
basic_types::Result<std::vector<EncodedValue::Payload<Kind>>, Error> additive_shares(
    LeafCopies copies, bool from_every_party) {
    std::vector<EncodedValue::Payload<Kind>> shares;
    shares.reserve(copies.size());
    for (const LeafCopy& copy : copies) {
        const auto* share = copy.node() != nullptr ? copy.node()->template get_if<Kind>() : nullptr;
        if (share == nullptr) return basic_types::Err{Error::invalid_type(copy.type())};
        shares.push_back(*share);
    }
    if (!from_every_party) return basic_types::Err{not_recoverable<Kind>()};
    return shares;
}

}  // namespace

basic_types::Result<ClearValue, Error> encrypted_values_to_ecdsa_private_key(
    LeafCopies copies, bool from_every_party) {
    constexpr TavexTypeKind::Value kind = TavexTypeKind::EcdsaPrivateKey;
    ZARNEL_TRY(auto shares, additive_shares<kind>(copies, from_every_party));
    auto key = ecdsa_keypair::EcdsaPrivateKey::recover(std::move(shares));
    if (!key) return basic_types::Err{not_recoverable<kind>()};
    return ClearValue::new_ecdsa_private_key(std::move(key).value());
}

basic_types::Result<ClearValue, Error> encrypted_values_to_ecdsa_signature(LeafCopies copies,
                                                                           bool from_every_party) {
    constexpr TavexTypeKind::Value kind = TavexTypeKind::EcdsaSignature;
    ZARNEL_TRY(const auto shares, additive_shares<kind>(copies, from_every_party));
    const std::optional<ecdsa_keypair::EcdsaSignature> signature =
        ecdsa_keypair::EcdsaSignatureShare::recover(shares);
    if (!signature) return basic_types::Err{not_recoverable<kind>()};
    return ClearValue::new_ecdsa_signature(*signature);
}

}  // namespace tavex_value::encrypted
