/*
 * Implements the prime-specific proxy behind SecretMasker: each operation passes the stored Shamir
 * sharer to the matching tavex_value masking, unmasking or classification routine, and only mask
 * adds a case of its own, for an empty value set. The proxy is explicitly instantiated here for
 * the three safe primes. Each public constructor picks one prime and goes through for_prime, which
 * builds the sharer and wraps it in a shared, const proxy.
 */
#include "zarnel_client_core/secret_masker.hpp"

#include <utility>

#include "tavex_value/encrypted/masking.hpp"
#include "tavex_value/encrypted/unmasking.hpp"

namespace zarnel_client_core {

template <math_lib::SafePrimeModulus P>
basic_types::Result<PartyShareTrees, tavex_value::ClearToEncryptedError> ShamirProxy<P>::mask(
    NamedClearValues values) const {
    if (values.empty()) {
        // The masking gives no party for no value; the caller still expects a set per party.
        const auto parties = sharer_.parties();
        // The jar is sized to the sharer's party count and filled in the sharer's order, so three
        // parties give three entries, each with an empty named set, and nothing is drawn; an add
        // failure is returned as this call's error.
        PartyShareTrees jar(parties.size());
        for (const auto& party : parties) ZARNEL_TRY_VOID(jar.add_element(party, {}));
        return jar;
    }
    // The call owns `values`, so the set is moved into the encoding routine.
    return tavex_value::tavex_values_clear_to_encoded_shares(std::move(values), sharer_);
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<void, tavex_value::ClearToEncryptedError> ShamirProxy<P>::mask_sequence(
    std::span<const ClearValue* const> values, tavex_value::MaskedSequence& out) const {
    return tavex_value::mask_sequence(values, sharer_, out);
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<NamedClearValues, tavex_value::EncryptedToClearError> ShamirProxy<P>::unmask(
    const PartyShareTrees& jar) const {
    // Shares made under another prime fail here; the tests expect the text "modulo mismatch".
    return tavex_value::tavex_values_encrypted_to_tavex_values_clear(jar, sharer_);
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<std::vector<tavex_value::UnmaskedValue>, tavex_value::EncryptedToClearError>
ShamirProxy<P>::unmask(std::span<const tavex_value::PartyShares> parties) const {
    // Both party-shares overloads use one routine: this one collects the recovered values into a
    // vector, the next hands each to the receiver instead.
    return tavex_value::unmask_party_shares(parties, sharer_);
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<void, tavex_value::EncryptedToClearError> ShamirProxy<P>::unmask(
    std::span<const tavex_value::PartyShares> parties,
    tavex_value::UnmaskedReceiver& receiver) const {
    return tavex_value::unmask_party_shares(parties, sharer_, receiver);
}

template <math_lib::SafePrimeModulus P>
tavex_value::TavexValuesClassification ShamirProxy<P>::classify_values(
    const NamedClearValues& values) const {
    // Only the prime type is needed, not the sharer: a 100-byte blob counts 15 shares under the
    // 64-bit prime's 7-byte chunks.
    return tavex_value::TavexValuesClassification::new_from_clear<P>(values);
}

// The member bodies live only in this file, so every prime a constructor can choose must be
// instantiated here, or linking fails.
template class ShamirProxy<math_lib::U64SafePrime>;
template class ShamirProxy<math_lib::U128SafePrime>;
template class ShamirProxy<math_lib::U256SafePrime>;

template <math_lib::SafePrimeModulus P>
basic_types::Result<SecretMasker, shamir_sharing::protocol::errors::ShamirError>
SecretMasker::for_prime(
    std::uint64_t polynomial_degree, std::vector<basic_types::PartyId> parties) {
    // Sharer creation errors pass out unchanged through ZARNEL_TRY; the parties vector is moved
    // into the sharer.
    ZARNEL_TRY(auto sharer, shamir_sharing::ShamirSecretSharer<P>::create(
                                basic_types::PartyId(), polynomial_degree, std::move(parties)));
    return SecretMasker(std::make_shared<const ShamirProxy<P>>(std::move(sharer)));
}

basic_types::Result<SecretMasker, shamir_sharing::protocol::errors::ShamirError>
SecretMasker::new_64_bit_safe_prime(
    std::uint64_t polynomial_degree, std::vector<basic_types::PartyId> parties) {
    // The three public constructors differ only in the prime type given to for_prime.
    return for_prime<math_lib::U64SafePrime>(polynomial_degree, std::move(parties));
}

basic_types::Result<SecretMasker, shamir_sharing::protocol::errors::ShamirError>
SecretMasker::new_128_bit_safe_prime(
    std::uint64_t polynomial_degree, std::vector<basic_types::PartyId> parties) {
    return for_prime<math_lib::U128SafePrime>(polynomial_degree, std::move(parties));
}

basic_types::Result<SecretMasker, shamir_sharing::protocol::errors::ShamirError>
SecretMasker::new_256_bit_safe_prime(
    std::uint64_t polynomial_degree, std::vector<basic_types::PartyId> parties) {
    return for_prime<math_lib::U256SafePrime>(polynomial_degree, std::move(parties));
}

}  // namespace zarnel_client_core
