#pragma once

// What a secret sharer offers, as the concepts that generic code states its needs through:
// the properties of its parties, and the sharing and recovery of values of one type.
// ShamirSecretSharer (shamir_secret_sharer.hpp) has both.

#include <concepts>
#include <cstddef>
#include <span>
#include <utility>

#include "basic_types/jar.hpp"
#include "basic_types/party.hpp"
#include "basic_types/result.hpp"
#include "shamir_sharing/protocol/errors.hpp"
#include "shamir_sharing/secret_sharer/errors.hpp"

namespace shamir_sharing {

// Shares keyed by party: exactly one entry per party of the sharer, held contiguously in
// ascending party order (the order of the Shamir abscissas), with lookup by `find`. Callers
// may move the entries out with `std::move(map).into_elements()`.
template <class V>
using ShareMap = basic_types::PartyJar<V>;

// What a sharer tells about its parties.
template <class S>
concept SecretSharerProperties = requires(const S& sharer) {
    { sharer.party_count() } -> std::same_as<std::size_t>;
    { sharer.parties() } -> std::convertible_to<std::span<const basic_types::PartyId>>;
};

// Sharing of values of type V.
template <class S, class V>
concept SecretSharer = requires(const S& sharer, const V& value, bool double_degree,
                                std::span<const std::pair<basic_types::PartyId, V>> shares) {
    {
        sharer.generate_shares(value, double_degree)
        } -> std::same_as<basic_types::Result<ShareMap<V>, GenerateSharesError>>;
    {
        sharer.recover(shares)
        } -> std::same_as<basic_types::Result<V, protocol::errors::RecoverSecretError>>;
    {
        sharer.weigh(value)
        } -> std::same_as<basic_types::Result<V, protocol::errors::RecoverSecretError>>;
};

}  // namespace shamir_sharing
