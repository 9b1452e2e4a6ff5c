#include <optional>
#include <utility>
#include <vector>

#include "ecdsa_keypair/private_key.hpp"
#include "ecdsa_keypair/signature.hpp"
#include "tavex_value/recovery.hpp"

namespace tavex_value {

namespace {

using ClearValue = TavexValue<Clear>;
using Error = EncryptedToClearError;

}  // namespace

basic_types::Result<ClearValue, Error> encrypted_values_to_ecdsa_private_key(LeafCopies copies) {
    std::vector<ecdsa_keypair::EcdsaPrivateKeyShare> shares;
    shares.reserve(copies.size());
    for (const LeafCopy& copy : copies) {
        const auto* share = copy.node() != nullptr ? copy.node()->as_ecdsa_private_key() : nullptr;
        if (share == nullptr) return basic_types::Err{Error::invalid_type(copy.type())};
        shares.push_back(*share);
    }
    // The reconstruction's own reason is not passed on: it would say nothing the caller can
    // act on beyond "not recoverable".
    auto key = ecdsa_keypair::EcdsaPrivateKey::recover(std::move(shares));
    if (!key) {
        return basic_types::Err{
            Error::not_recoverable(tavex_type::TavexType::new_ecdsa_private_key().to_string())};
    }
    return ClearValue::new_ecdsa_private_key(std::move(key).value());
}

basic_types::Result<ClearValue, Error> encrypted_values_to_ecdsa_signature(LeafCopies copies,
                                                                          bool from_every_party) {
    std::vector<ecdsa_keypair::EcdsaSignatureShare> shares;
    shares.reserve(copies.size());
    for (const LeafCopy& copy : copies) {
        const auto* share = copy.node() != nullptr ? copy.node()->as_ecdsa_signature() : nullptr;
        if (share == nullptr) return basic_types::Err{Error::invalid_type(copy.type())};
        shares.push_back(*share);
    }
    // s is the sum of every party's part: without one of them it would be another s.
    std::optional<ecdsa_keypair::EcdsaSignature> signature;
    if (from_every_party) signature = ecdsa_keypair::EcdsaSignatureShare::recover(shares);
    if (!signature) {
        return basic_types::Err{
            Error::not_recoverable(tavex_type::TavexType::new_ecdsa_signature().to_string())};
    }
    return ClearValue::new_ecdsa_signature(*signature);
}

}  // namespace tavex_value
