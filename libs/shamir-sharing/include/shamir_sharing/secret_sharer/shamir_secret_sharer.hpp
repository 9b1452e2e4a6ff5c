#pragma once

// The Shamir secret sharer of one safe prime: what the value model shares secrets with.
//
//   auto sharer = ShamirSecretSharer<U64SafePrime>::create(PartyId(), degree, parties);
//   auto shares = sharer->generate_shares(secret);          // ShareMap: one share per party
//   for (const auto& [party, share] : shares->elements()) ...  // ascending party order
//   auto secret = sharer->recover(shares->elements());     // or any ShareRange of pairs
//
// A sharer is immutable after construction; copies share its three protocol instances.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "basic_types/party.hpp"
#include "basic_types/jar.hpp"
#include "basic_types/result.hpp"
#include "math_lib/fields/field.hpp"
#include "math_lib/modular/modular.hpp"
#include "math_lib/modular/modulos.hpp"
#include "shamir_sharing/protocol/errors.hpp"
#include "shamir_sharing/protocol/protocol.hpp"
#include "shamir_sharing/secret_sharer/errors.hpp"
#include "shamir_sharing/secret_sharer/secret_sharer.hpp"

namespace shamir_sharing {

// The share map of one secret over any Shamir instance: its share set with every abscissa
// turned back into the party that holds it.
template <math_lib::Field F>
basic_types::Result<ShareMap<typename F::Element>, GenerateSharesError> generate_field_shares(
    const typename F::Element& secret, bool double_degree, const Shamir<F>& instance) {
    ZARNEL_TRY(math_lib::PointSequence<F> points, instance.generate_shares(secret, double_degree));
    ShareMap<typename F::Element> shares(points.size());
    for (math_lib::Point<F>& point : std::move(points).into_points()) {
        auto [x, y] = std::move(point).into_coordinates();
        const basic_types::PartyId* party = instance.party_mapper().party(x);
        if (party == nullptr) return basic_types::Err{GenerateSharesError::abscissa_mapping()};
        // Abscissas ascend with the parties, so every entry is appended at the end.
        if (!shares.add_element(*party, y)) {
            return basic_types::Err{GenerateSharesError::abscissa_mapping()};
        }
    }
    return shares;
}

// Shares elements of the safe prime T among at most 254 parties. Alongside the instance over
// T's field it keeps one over its Sophie Germain prime and one over GF(256); all three hold
// the same parties and abscissas, and the GF(256) one sets the party limit.
template <math_lib::SafePrimeModulus T>
class ShamirSecretSharer {
  public:
    using Element = math_lib::ModularNumber<T>;
    using SophieElement = math_lib::ModularNumber<typename T::SophiePrime>;
    using PrimeShamir = Shamir<math_lib::PrimeField<T>>;
    using SophieShamir = Shamir<math_lib::PrimeField<typename T::SophiePrime>>;
    using Gf256Shamir = Shamir<math_lib::BinaryExtField>;

    // The most parties an instance holds: the limit of its GF(256) instance.
    static constexpr std::size_t kMaxParties = 254;

    // Fails with the first ShamirError of the three instances, in the order safe prime,
    // Sophie Germain prime, GF(256): "polynomial degree too high for provided parties" for
    // t ≥ n (an empty list included), "party <hex> appears more than once", the prime-field
    // limits on n − t and n (above 65535), then "too many parties" for 255 parties or more.
    // All checks run before any instance computes its coefficients.
    static basic_types::Result<ShamirSecretSharer, protocol::errors::ShamirError> create(
        basic_types::PartyId local_party, std::uint64_t polynomial_degree,
        std::vector<basic_types::PartyId> parties) {
        ZARNEL_TRY(auto prime_mapper, PrimeShamir::map_parties(polynomial_degree, parties));
        ZARNEL_TRY(auto sophie_mapper, SophieShamir::map_parties(polynomial_degree, parties));
        ZARNEL_TRY(auto gf256_mapper,
                   Gf256Shamir::map_parties(polynomial_degree, std::move(parties)));
        ZARNEL_TRY(auto prime, PrimeShamir::from_mapper(local_party, polynomial_degree,
                                                        std::move(prime_mapper)));
        ZARNEL_TRY(auto sophie, SophieShamir::from_mapper(local_party, polynomial_degree,
                                                          std::move(sophie_mapper)));
        ZARNEL_TRY(auto gf256, Gf256Shamir::from_mapper(local_party, polynomial_degree,
                                                        std::move(gf256_mapper)));
        return ShamirSecretSharer(std::move(local_party),
                                  std::make_shared<const PrimeShamir>(std::move(prime)),
                                  std::make_shared<const SophieShamir>(std::move(sophie)),
                                  std::make_shared<const Gf256Shamir>(std::move(gf256)));
    }

    // The number of parties.
    std::size_t party_count() const { return prime_shamir_->party_count(); }
    // The parties in ascending order of their bytes; valid as long as the sharer.
    std::span<const basic_types::PartyId> parties() const { return prime_shamir_->parties(); }
    const basic_types::PartyId& local_party() const { return local_party_; }
    std::uint64_t polynomial_degree() const { return prime_shamir_->polynomial_degree(); }

    // One share of `secret` per party, from a fresh random polynomial on every call; its
    // entries come in ascending party order. The value model passes `double_degree` false.
    template <class V>
    requires std::same_as<V, Element> || std::same_as<V, SophieElement>
        basic_types::Result<ShareMap<V>, GenerateSharesError> generate_shares(
            const V& secret, bool double_degree = false)
    const { return generate_field_shares(secret, double_degree, instance<V>()); }

    // The secret from (party, share) pairs of the sharer's parties, in any order: a map or
    // jar's `elements()`, a list of pairs, or a view of pairs of references. Uses the shares
    // that are present without testing the threshold: t or fewer give a wrong element and no
    // failure. Fails with "party not found" or "empty point sequence".
    // Shares of the Sophie Germain prime recover on its instance.
    template <class R>
    requires ShareRange<R, Element> || ShareRange<R, SophieElement>
    auto recover(R&& shares) const {
        using V = std::conditional_t<ShareRange<R, Element>, Element, SophieElement>;
        return instance<V>().recover_secret(std::forward<R>(shares));
    }

    // `share` times the local party's Lagrange coefficient at zero; "party not found" when the
    // local party is not among the parties.
    template <class V>
    requires std::same_as<V, Element> || std::same_as<V, SophieElement>
        basic_types::Result<V, protocol::errors::RecoverSecretError> weigh(const V& share)
    const { return instance<V>().weigh(share); }

    const PrimeShamir& prime_shamir() const { return *prime_shamir_; }
    const SophieShamir& sophie_shamir() const { return *sophie_shamir_; }
    const Gf256Shamir& gf256_shamir() const { return *gf256_shamir_; }

  private:
    ShamirSecretSharer(basic_types::PartyId local_party, std::shared_ptr<const PrimeShamir> prime,
                       std::shared_ptr<const SophieShamir> sophie,
                       std::shared_ptr<const Gf256Shamir> gf256)
        : local_party_(std::move(local_party)),
          prime_shamir_(std::move(prime)),
          sophie_shamir_(std::move(sophie)),
          gf256_shamir_(std::move(gf256)) {}

    template <class V>
    const auto& instance() const {
        if constexpr (std::same_as<V, Element>) {
            return *prime_shamir_;
        } else {
            return *sophie_shamir_;
        }
    }

    basic_types::PartyId local_party_;
    std::shared_ptr<const PrimeShamir> prime_shamir_;
    std::shared_ptr<const SophieShamir> sophie_shamir_;
    std::shared_ptr<const Gf256Shamir> gf256_shamir_;
};

}  // namespace shamir_sharing

namespace shamir_sharing {

static_assert(SecretSharerProperties<ShamirSecretSharer<math_lib::U64SafePrime>>);
static_assert(SecretSharer<ShamirSecretSharer<math_lib::U64SafePrime>,
                           math_lib::ModularNumber<math_lib::U64SafePrime>>);
static_assert(SecretSharer<ShamirSecretSharer<math_lib::U64SafePrime>,
                           math_lib::ModularNumber<math_lib::U64SophiePrime>>);

}  // namespace shamir_sharing
