#pragma once

// The inner secret masker: the Shamir sharer of one safe prime behind a shared, immutable
// handle, and the three operations that the Python SecretMasker runs on it.
//
//   auto masker = SecretMasker::new_64_bit_safe_prime(1, {alice, bob, carol});
//   auto shares = masker->mask(std::move(values));      // one named set per party
//   auto values = masker->unmask(share_jar);            // any degree + 1 of the parties
//
// The run-time choice of prime happens once, in the constructor; everything below is generic
// over the prime (ShamirProxy<P>). A masker is never changed after construction, so copies
// share one sharer and any number of calls may use it.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "basic_types/party.hpp"
#include "basic_types/jar.hpp"
#include "basic_types/result.hpp"
#include "math_lib/modular/modulos.hpp"
#include "shamir_sharing/protocol/errors.hpp"
#include "shamir_sharing/secret_sharer/shamir_secret_sharer.hpp"
#include "tavex_value/classification.hpp"
#include "tavex_value/clear.hpp"
#include "tavex_value/encrypted.hpp"
#include "tavex_value/errors.hpp"
#include "tavex_value/encrypted/masking.hpp"
#include "tavex_value/encrypted/unmasking.hpp"

namespace zarnel_client_core {

using ClearValue = tavex_value::TavexValue<tavex_value::Clear>;
using ShareTree = tavex_value::TavexValue<tavex_value::Encrypted<tavex_value::Encoded>>;
using NamedClearValues = tavex_value::NamedValues<tavex_value::Clear>;
using NamedShareTrees = tavex_value::NamedValues<tavex_value::Encrypted<tavex_value::Encoded>>;
// One named set of encoded share trees per party, in ascending party order.
using PartyShareTrees = basic_types::PartyJar<NamedShareTrees>;

class MaskUnmask {
  public:
    virtual ~MaskUnmask() = default;

    // One named set per party of the sharer; an empty map gives every party an empty set and
    // draws nothing.
    virtual basic_types::Result<PartyShareTrees, tavex_value::ClearToEncryptedError> mask(
        NamedClearValues values) const = 0;
    // The values masked in the order given, laid out per value and party (see
    // tavex_value::MaskedSequence); the values are only read.
    virtual basic_types::Result<void, tavex_value::ClearToEncryptedError> mask_sequence(
        std::span<const ClearValue* const> values, tavex_value::MaskedSequence& out) const = 0;
    // Reads the jar only, so a caller's jar can be unmasked again.
    virtual basic_types::Result<NamedClearValues, tavex_value::EncryptedToClearError> unmask(
        const PartyShareTrees& jar) const = 0;
    // The same over the parties' named trees in the order each party gave them (strictly
    // ascending parties); each value says where its name was first met.
    virtual basic_types::Result<std::vector<tavex_value::UnmaskedValue>,
                                tavex_value::EncryptedToClearError>
    unmask(std::span<const tavex_value::PartyShares> parties) const = 0;
    // The same values handed to `receiver` as they are recovered.
    virtual basic_types::Result<void, tavex_value::EncryptedToClearError> unmask(
        std::span<const tavex_value::PartyShares> parties,
        tavex_value::UnmaskedReceiver& receiver) const = 0;
    // Secret blobs count one share per chunk of the prime's chunk size.
    virtual tavex_value::TavexValuesClassification classify_values(
        const NamedClearValues& values) const = 0;
    // The parties of the sharer, ascending.
    virtual std::span<const basic_types::PartyId> parties() const = 0;
};

template <math_lib::SafePrimeModulus P>
class ShamirProxy final : public MaskUnmask {
  public:
    explicit ShamirProxy(shamir_sharing::ShamirSecretSharer<P> sharer)
        : sharer_(std::move(sharer)) {}

    basic_types::Result<PartyShareTrees, tavex_value::ClearToEncryptedError> mask(
        NamedClearValues values) const override;
    basic_types::Result<void, tavex_value::ClearToEncryptedError> mask_sequence(
        std::span<const ClearValue* const> values,
        tavex_value::MaskedSequence& out) const override;
    basic_types::Result<NamedClearValues, tavex_value::EncryptedToClearError> unmask(
        const PartyShareTrees& jar) const override;
    basic_types::Result<std::vector<tavex_value::UnmaskedValue>,
                        tavex_value::EncryptedToClearError>
    unmask(std::span<const tavex_value::PartyShares> parties) const override;
    basic_types::Result<void, tavex_value::EncryptedToClearError> unmask(
        std::span<const tavex_value::PartyShares> parties,
        tavex_value::UnmaskedReceiver& receiver) const override;
    tavex_value::TavexValuesClassification classify_values(
        const NamedClearValues& values) const override;
    std::span<const basic_types::PartyId> parties() const override { return sharer_.parties(); }

  private:
    shamir_sharing::ShamirSecretSharer<P> sharer_;
};

class SecretMasker {
  public:
    // The local party is the empty identifier: the masker deals to every party and is none of
    // them. Fails with the sharer's error (degree not below the number of parties, a party
    // given twice, more than 254 parties, ...).
    static basic_types::Result<SecretMasker, shamir_sharing::protocol::errors::ShamirError>
    new_64_bit_safe_prime(std::uint64_t polynomial_degree, std::vector<basic_types::PartyId> parties);
    static basic_types::Result<SecretMasker, shamir_sharing::protocol::errors::ShamirError>
    new_128_bit_safe_prime(std::uint64_t polynomial_degree, std::vector<basic_types::PartyId> parties);
    static basic_types::Result<SecretMasker, shamir_sharing::protocol::errors::ShamirError>
    new_256_bit_safe_prime(std::uint64_t polynomial_degree, std::vector<basic_types::PartyId> parties);

    basic_types::Result<PartyShareTrees, tavex_value::ClearToEncryptedError> mask(
        NamedClearValues values) const {
        return inner_->mask(std::move(values));
    }
    basic_types::Result<void, tavex_value::ClearToEncryptedError> mask_sequence(
        std::span<const ClearValue* const> values, tavex_value::MaskedSequence& out) const {
        return inner_->mask_sequence(values, out);
    }
    basic_types::Result<NamedClearValues, tavex_value::EncryptedToClearError> unmask(
        const PartyShareTrees& jar) const {
        return inner_->unmask(jar);
    }
    basic_types::Result<std::vector<tavex_value::UnmaskedValue>,
                        tavex_value::EncryptedToClearError>
    unmask(std::span<const tavex_value::PartyShares> parties) const {
        return inner_->unmask(parties);
    }
    basic_types::Result<void, tavex_value::EncryptedToClearError> unmask(
        std::span<const tavex_value::PartyShares> parties,
        tavex_value::UnmaskedReceiver& receiver) const {
        return inner_->unmask(parties, receiver);
    }
    tavex_value::TavexValuesClassification classify_values(const NamedClearValues& values) const {
        return inner_->classify_values(values);
    }
    std::span<const basic_types::PartyId> parties() const { return inner_->parties(); }

  private:
    explicit SecretMasker(std::shared_ptr<const MaskUnmask> inner) : inner_(std::move(inner)) {}

    template <math_lib::SafePrimeModulus P>
    static basic_types::Result<SecretMasker, shamir_sharing::protocol::errors::ShamirError>
    for_prime(std::uint64_t polynomial_degree, std::vector<basic_types::PartyId> parties);

    std::shared_ptr<const MaskUnmask> inner_;
};

}  // namespace zarnel_client_core
