#pragma once

// Shamir secret sharing among a fixed set of parties over one field: a secret becomes the
// values at the parties' abscissas of a random polynomial of degree t with the secret as its
// constant term, and comes back by interpolation at zero.
//
// An instance is immutable after construction, so any number of callers may share it.

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ranges>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "basic_types/party.hpp"
#include "basic_types/result.hpp"
#include "math_lib/fields/field.hpp"
#include "math_lib/decoders/lagrange.hpp"
#include "math_lib/matrix/matrix.hpp"
#include "math_lib/polynomial/point.hpp"
#include "math_lib/polynomial/point_sequence.hpp"
#include "math_lib/polynomial/polynomial.hpp"
#include "math_lib/random.hpp"
#include "shamir_sharing/protocol/errors.hpp"
#include "shamir_sharing/party.hpp"

namespace shamir_sharing {

// A sequence of (party, share) pairs: a span or vector of pairs, the elements of a party jar,
// or a view that yields pairs of references.
template <class R, class Element>
concept ShareRange = std::ranges::input_range<R> &&
    requires(std::ranges::range_reference_t<R> entry) {
    { std::get<0>(entry) } -> std::convertible_to<const basic_types::PartyId&>;
    { std::get<1>(entry) } -> std::convertible_to<const Element&>;
};

template <math_lib::Field F>
class Shamir {
  public:
    using Element = typename F::Element;
    using Inner = typename F::Inner;

    // The checks of construction that need no arithmetic, in construction order: a degree
    // not below the party count (DegreeTooHigh; so an empty list always fails), the party
    // mapper (TooManyParties, DuplicateParty), n − t above 65535 (Arithmetic), more than
    // 65535 parties (Matrix around the matrix's Arithmetic). Gives the mapper to build on.
    static basic_types::Result<PartyMapper<F>, protocol::errors::ShamirError> map_parties(
        std::uint64_t polynomial_degree, std::vector<basic_types::PartyId> parties) {
        using protocol::errors::ShamirError;
        const std::size_t n = parties.size();
        if (polynomial_degree >= n)
            return basic_types::Err{ShamirError(ShamirError::DegreeTooHigh)};
        ZARNEL_TRY(PartyMapper<F> mapper, PartyMapper<F>::create(std::move(parties)));
        const std::uint64_t columns = n - polynomial_degree;
        if (columns > std::numeric_limits<std::uint16_t>::max()) {
            return basic_types::Err{ShamirError(ShamirError::Arithmetic)};
        }
        ZARNEL_TRY_VOID(
            math_lib::Matrix<F>::check_vandermonde(n, static_cast<std::uint16_t>(columns)));
        return mapper;
    }

    // An instance for `local_party` (which need not be among the parties), degree t and the
    // parties of `mapper` (from `map_parties` with the same degree): precomputes the Lagrange
    // coefficients at zero of the abscissas 1 to n.
    static basic_types::Result<Shamir, protocol::errors::ShamirError> from_mapper(
        basic_types::PartyId local_party, std::uint64_t polynomial_degree, PartyMapper<F> mapper) {
        std::vector<Element> abscissas;
        abscissas.reserve(mapper.party_count());
        for (const Inner& x : mapper.abscissas()) abscissas.push_back(F::as_element(x));
        ZARNEL_TRY(math_lib::Lagrange<F> lagrange,
                   math_lib::Lagrange<F>::create(std::move(abscissas)));
        return Shamir(std::move(mapper), std::move(lagrange), std::move(local_party),
                      polynomial_degree);
    }

    static basic_types::Result<Shamir, protocol::errors::ShamirError> create(
        basic_types::PartyId local_party, std::uint64_t polynomial_degree,
        std::vector<basic_types::PartyId> parties) {
        ZARNEL_TRY(PartyMapper<F> mapper, map_parties(polynomial_degree, std::move(parties)));
        return from_mapper(std::move(local_party), polynomial_degree, std::move(mapper));
    }

    // One share per party, abscissas ascending (the smallest identifier's share first), from a
    // fresh polynomial with t random coefficients (2t with `double_degree`) drawn uniformly
    // from the calling thread's generator. The polynomial is wiped before returning.
    basic_types::Result<math_lib::PointSequence<F>, protocol::errors::ShareGenerationError>
    generate_shares(const Element& secret, bool double_degree) const {
        const std::uint64_t random_count =
            double_degree ? 2 * polynomial_degree_ : polynomial_degree_;
        math_lib::Polynomial<F> polynomial;
        polynomial.reserve(static_cast<std::size_t>(random_count) + 1);
        polynomial.add_coefficient(secret);
        auto& rng = math_lib::thread_rng();
        for (std::uint64_t k = 0; k < random_count; ++k) {
            polynomial.add_coefficient(F::gen_random_element(rng));
        }

        const std::span<const Inner> abscissas = mapper_.abscissas();
        // The same abscissas as elements, in the same order.
        const std::span<const Element> abscissa_elements = lagrange_.abscissas();
        math_lib::PointSequence<F> shares;
        shares.reserve(abscissas.size());
        // Evaluated a block at a time into a buffer on the stack.
        std::array<Element, kEvaluationBlock> values;
        for (std::size_t start = 0; start < abscissas.size(); start += kEvaluationBlock) {
            const std::size_t count = std::min(kEvaluationBlock, abscissas.size() - start);
            polynomial.eval_at_elements(abscissa_elements.subspan(start, count),
                                        std::span(values).first(count));
            for (std::size_t i = 0; i < count; ++i) {
                shares.push(math_lib::Point<F>(abscissas[start + i], values[i]));
            }
        }
        return shares;
    }

    // The shares of `secret` from a fresh polynomial of degree t, written to `out` by
    // ascending abscissa (party order); `out` holds exactly one element per party. The same
    // polynomial as `generate_shares` without double degree, built and wiped on the stack:
    // the masking of many secrets calls this once per secret and allocates nothing.
    void generate_shares_into(const Element& secret, std::span<Element> out) const {
        assert(out.size() == mapper_.party_count());
        const std::size_t degree = static_cast<std::size_t>(polynomial_degree_);
        std::array<Element, kStackCoefficients> small;
        std::vector<Element> large;  // only for degrees the stack buffer cannot hold
        std::span<Element> coefficients(small);
        if (degree < kStackCoefficients) {
            coefficients = coefficients.first(degree + 1);
        } else {
            large.resize(degree + 1);
            coefficients = large;
        }
        coefficients[0] = secret;
        F::fill_random_elements(math_lib::thread_rng(), coefficients.subspan(1));
        const std::span<const Element> xs = lagrange_.abscissas();
        const std::span<const Inner> small_xs = mapper_.abscissas();
        // Abscissas are small integers: above one word, multiplying by a word is cheaper.
        const auto times_abscissa = [&](const Element& value, std::size_t j) {
            if constexpr (requires { value.mul_u64(std::uint64_t{}); } && sizeof(Inner) > 8) {
                return value.mul_u64(small_xs[j].limbs[0]);
            } else {
                return value * xs[j];
            }
        };
        for (std::size_t j = 0; j < xs.size(); ++j) {
            Element value = coefficients[degree];
            for (std::size_t k = degree; k-- > 0;) value = times_abscissa(value, j) + coefficients[k];
            out[j] = value;
        }
        sodium_memzero(coefficients.data(), coefficients.size() * sizeof(Element));
    }

    // The shares as points, in the given order. A party not in the instance fails with
    // PartyNotFound; nothing else is checked.
    template <ShareRange<Element> R>
    basic_types::Result<math_lib::PointSequence<F>, protocol::errors::RecoverSecretError>
    to_sequence(R&& shares) const {
        using protocol::errors::RecoverSecretError;
        math_lib::PointSequence<F> points;
        if constexpr (std::ranges::sized_range<R>) {
            points.reserve(static_cast<std::size_t>(std::ranges::size(shares)));
        }
        for (auto&& entry : shares) {
            const Inner* x = mapper_.abscissa(std::get<0>(entry));
            if (x == nullptr)
                return basic_types::Err{RecoverSecretError(RecoverSecretError::PartyNotFound)};
            points.push(math_lib::Point<F>(*x, std::get<1>(entry)));
        }
        return points;
    }

    // The secret from the shares that are present, in any order: a full set through the
    // precomputed coefficients, any other set through general interpolation. The degree is
    // not consulted: t or fewer shares give some element without failing. An empty list
    // fails with "empty point sequence"; an unknown party with "party not found".
    template <ShareRange<Element> R>
    basic_types::Result<Element, protocol::errors::RecoverSecretError> recover_secret(
        R&& shares) const {
        ZARNEL_TRY(const math_lib::PointSequence<F> points, to_sequence(std::forward<R>(shares)));
        auto secret = lagrange_.interpolate(points);
        if (!secret && secret.error() == math_lib::InterpolationError::MismatchedAbscissas) {
            secret = points.lagrange_interpolate();
        }
        if (!secret) return basic_types::Err{std::move(secret).error()};
        return std::move(secret).value();
    }

    // The local party's term of the interpolation at zero: `share` times its coefficient.
    basic_types::Result<Element, protocol::errors::RecoverSecretError> weigh(
        const Element& share) const {
        using protocol::errors::RecoverSecretError;
        const Inner* x = mapper_.abscissa(local_party_);
        if (x == nullptr)
            return basic_types::Err{RecoverSecretError(RecoverSecretError::PartyNotFound)};
        ZARNEL_TRY(const Element term, lagrange_.partial(*x, share));
        return term;
    }

    std::size_t party_count() const { return mapper_.party_count(); }
    // Ascending by identifier bytes.
    std::span<const basic_types::PartyId> parties() const { return mapper_.parties(); }
    const PartyMapper<F>& party_mapper() const { return mapper_; }
    const math_lib::Lagrange<F>& lagrange() const { return lagrange_; }
    const basic_types::PartyId& local_party() const { return local_party_; }
    std::uint64_t polynomial_degree() const { return polynomial_degree_; }

  private:
    static constexpr std::size_t kEvaluationBlock = 64;
    static constexpr std::size_t kStackCoefficients = 64;

    Shamir(PartyMapper<F> mapper, math_lib::Lagrange<F> lagrange, basic_types::PartyId local_party,
           std::uint64_t polynomial_degree)
        : mapper_(std::move(mapper)),
          lagrange_(std::move(lagrange)),
          local_party_(std::move(local_party)),
          polynomial_degree_(polynomial_degree) {}

    PartyMapper<F> mapper_;
    math_lib::Lagrange<F> lagrange_;
    basic_types::PartyId local_party_;
    std::uint64_t polynomial_degree_;
};

}  // namespace shamir_sharing
