// Unmasking a named set of 1,000 secret integers shared among 5 parties with polynomial
// degree 2, from all five parties and from three of them (degree + 1), next to the bare Shamir
// recovery of the same 1,000 secrets from the same shares. The counter `secret` gives the time
// per secret. BM_Unmask takes named sets (maps); BM_UnmaskPartyShares the parties' trees in
// their own order, as the module's party jar holds them.
//
// The cost of the cross-check of redundant shares: 10 parties at degree 4 return all ten shares
// of every secret, which are checked, against 10 parties at degree 9, whose ten shares are
// exactly degree + 1 and leave nothing to check. Both decode and weigh ten shares per secret
// with the precomputed coefficients of the full set, so the ratio of the two is the check's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tavex_value/encoders.hpp"
#include "tavex_value/encrypted/masking.hpp"
#include "tavex_value/encrypted/recovery.hpp"
#include "tavex_value/encrypted/unmasking.hpp"

namespace tavex_value::encrypted {
namespace {

constexpr std::size_t kSecrets = 1000;

template <class P>
shamir_sharing::ShamirSecretSharer<P> sharer_of(std::uint8_t party_count, std::uint64_t degree) {
    std::vector<basic_types::PartyId> parties;
    for (std::uint8_t i = 1; i <= party_count; ++i) {
        parties.emplace_back(std::vector<std::uint8_t>{i, 0xaa});
    }
    return shamir_sharing::ShamirSecretSharer<P>::create(basic_types::PartyId(), degree, parties)
        .value();
}

template <class P>
shamir_sharing::ShamirSecretSharer<P> five_party_sharer() {
    return sharer_of<P>(5, 2);
}

// The encoded named sets of the first `party_count` parties, as unmasking receives them.
template <class P>
basic_types::PartyJar<NamedValues<Encrypted<Encoded>>> masked_secrets(
    const shamir_sharing::ShamirSecretSharer<P>& sharer, std::size_t party_count) {
    NamedValues<Clear> values;
    for (std::size_t i = 0; i < kSecrets; ++i) {
        const long x = static_cast<long>(i * 2654435761u) - 1000000;
        values.emplace("secret_" + std::to_string(i), TavexValue<Clear>::new_secret_integer(x));
    }
    auto masked =
        tavex_values_clear_to_tavex_values_encrypted<P>(std::move(values), sharer).value();
    basic_types::PartyJar<NamedValues<Encrypted<Encoded>>> jar(party_count);
    for (auto& [party, set] : std::move(masked).into_elements()) {
        if (jar.size() == party_count) break;
        (void)jar.add_element(party, encode<P>(std::move(set)).value());
    }
    return jar;
}

void per_secret(benchmark::State& state) {
    state.counters["secret"] = benchmark::Counter(
        static_cast<double>(kSecrets),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class P>
void BM_Unmask(benchmark::State& state) {
    const auto sharer = five_party_sharer<P>();
    const auto jar = masked_secrets<P>(sharer, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto clear = tavex_values_encrypted_to_tavex_values_clear<P>(jar, sharer);
        benchmark::DoNotOptimize(clear);
    }
    per_secret(state);
}

// Ten parties, all returning; the argument is the degree (4: checked, 9: nothing to check).
template <class P>
void BM_UnmaskTenParties(benchmark::State& state) {
    const auto sharer = sharer_of<P>(10, static_cast<std::uint64_t>(state.range(0)));
    const auto jar = masked_secrets<P>(sharer, 10);
    for (auto _ : state) {
        auto clear = tavex_values_encrypted_to_tavex_values_clear<P>(jar, sharer);
        benchmark::DoNotOptimize(clear);
    }
    per_secret(state);
}

// Every party's named trees as a party jar of the module keeps them: in one order of names,
// the first party's; with `reversed`, every other party gives them in the reverse order.
struct PartyViews {
    std::vector<std::vector<NamedShare>> shares;
    std::vector<PartyShares> parties;
};

PartyViews views_of(const basic_types::PartyJar<NamedValues<Encrypted<Encoded>>>& jar,
                    bool reversed) {
    PartyViews views;
    const auto elements = jar.elements();
    views.shares.reserve(elements.size());
    for (std::size_t j = 0; j < elements.size(); ++j) {
        auto& shares = views.shares.emplace_back();
        for (const auto& [name, tree] : elements.front().second) {
            shares.push_back({name, &elements[j].second.at(name)});
        }
        if (reversed && j > 0) std::ranges::reverse(shares);
        views.parties.push_back({&elements[j].first, shares});
    }
    return views;
}

// Unmasking the parties' trees as they gave them: grouped by position when the names agree,
// by name when every party but the first gives them in the reverse order.
template <class P>
void BM_UnmaskPartyShares(benchmark::State& state) {
    const auto sharer = five_party_sharer<P>();
    const auto jar = masked_secrets<P>(sharer, static_cast<std::size_t>(state.range(0)));
    const PartyViews views = views_of(jar, state.range(1) != 0);
    for (auto _ : state) {
        auto clear = unmask_party_shares<P>(views.parties, sharer);
        benchmark::DoNotOptimize(clear);
    }
    per_secret(state);
}

// The sharer's own recovery of each secret from its decoded shares, nothing else.
template <class P>
void BM_RecoverBare(benchmark::State& state) {
    using Element = math_lib::ModularNumber<P>;
    const auto sharer = five_party_sharer<P>();
    const auto jar = masked_secrets<P>(sharer, static_cast<std::size_t>(state.range(0)));
    std::vector<std::vector<std::pair<basic_types::PartyId, Element>>> secrets;
    for (const auto& [name, first] : jar.elements().front().second) {
        std::vector<std::pair<basic_types::PartyId, Element>> shares;
        for (const auto& [party, set] : jar.elements()) {
            const auto* share = set.at(name).as_shamir_share_integer();
            shares.emplace_back(party, share->template try_decode<P>().value());
        }
        secrets.push_back(std::move(shares));
    }
    for (auto _ : state) {
        for (const auto& shares : secrets) {
            auto secret = sharer.recover(shares);
            benchmark::DoNotOptimize(secret);
        }
    }
    per_secret(state);
}

// The recovery of a shared leaf from every party's share, cross-check included, beside the
// multiplications it needs: per secret, one product per share for the secret and one for the
// cross-check, here each a full modular multiplication of the decoded shares by the same
// weights (BM_RecoveryProducts). The ratio of the two is what the recovery costs beyond its
// arithmetic: decoding the shares, the checks of the copies and the clear value it returns.
// Arguments: parties and degree, every party returning (more than degree + 1 shares).
template <class P>
struct LeafCase {
    using Element = math_lib::ModularNumber<P>;

    explicit LeafCase(const benchmark::State& state)
        : sharer(sharer_of<P>(static_cast<std::uint8_t>(state.range(0)),
                              static_cast<std::uint64_t>(state.range(1)))),
          jar(masked_secrets<P>(sharer, static_cast<std::size_t>(state.range(0)))) {
        for (const auto& [party, set] : jar.elements()) parties.push_back(&party);
        for (const auto& [name, first] : jar.elements().front().second) {
            std::vector<LeafCopy> copies;
            std::vector<Element> decoded;
            for (const auto& [party, set] : jar.elements()) {
                const TavexValue<Encrypted<Encoded>>& share = set.at(name);
                copies.emplace_back(share);
                const auto* element = share.as_shamir_share_integer();
                decoded.push_back(element->template try_decode<P>().value());
            }
            leaves.push_back(std::move(copies));
            shares.push_back(std::move(decoded));
        }
    }

    shamir_sharing::ShamirSecretSharer<P> sharer;
    basic_types::PartyJar<NamedValues<Encrypted<Encoded>>> jar;
    std::vector<const basic_types::PartyId*> parties;
    std::vector<std::vector<LeafCopy>> leaves;
    std::vector<std::vector<Element>> shares;
};

template <class P>
void BM_RecoverLeaf(benchmark::State& state) {
    const LeafCase<P> leaf_case(state);
    LeafRecovery<P> recovery(leaf_case.sharer);
    const auto holders = recovery.holders(leaf_case.parties);
    const tavex_type::TavexType requested = tavex_type::TavexType::new_secret_integer();
    for (auto _ : state) {
        for (const auto& copies : leaf_case.leaves) {
            auto secret = encrypted_values_to_secret<P>(holders, copies, requested);
            benchmark::DoNotOptimize(secret);
        }
    }
    per_secret(state);
}

template <class P>
void BM_RecoveryProducts(benchmark::State& state) {
    using Element = math_lib::ModularNumber<P>;
    const LeafCase<P> leaf_case(state);
    // Weights of the sizes the recovery uses: any elements do for the arithmetic.
    std::vector<Element> weights;
    for (std::size_t i = 0; i < 2 * leaf_case.parties.size(); ++i) {
        weights.push_back(Element::from_u32(static_cast<std::uint32_t>(0x9e3779b9u * (i + 1))));
    }
    const std::size_t n = leaf_case.parties.size();
    for (auto _ : state) {
        for (const auto& shares : leaf_case.shares) {
            Element secret = Element::ZERO;
            Element check = Element::ZERO;
            for (std::size_t i = 0; i < n; ++i) {
                secret += weights[i] * shares[i];
                check += weights[n + i] * shares[i];
            }
            benchmark::DoNotOptimize(secret);
            benchmark::DoNotOptimize(check);
        }
    }
    per_secret(state);
}

#define UNMASKING_BENCHMARKS(P)                                                                 \
    BENCHMARK(BM_RecoverBare<P>)                                                                \
        ->ArgName("parties")                                                                    \
        ->Arg(5)                                                                                \
        ->Arg(3)                                                                                \
        ->Unit(benchmark::kMicrosecond);                                                        \
    BENCHMARK(BM_Unmask<P>)->ArgName("parties")->Arg(5)->Arg(3)->Unit(benchmark::kMicrosecond); \
    BENCHMARK(BM_UnmaskPartyShares<P>)                                                          \
        ->ArgNames({"parties", "reversed"})                                                     \
        ->ArgsProduct({{5, 3}, {0, 1}})                                                         \
        ->Unit(benchmark::kMicrosecond);                                                        \
    BENCHMARK(BM_UnmaskTenParties<P>)                                                           \
        ->ArgName("degree")                                                                     \
        ->Arg(4)                                                                                \
        ->Arg(9)                                                                                \
        ->Unit(benchmark::kMicrosecond);                                                        \
    BENCHMARK(BM_RecoverLeaf<P>)                                                                \
        ->ArgNames({"parties", "degree"})                                                       \
        ->Args({3, 1})                                                                          \
        ->Args({5, 2})                                                                          \
        ->Args({10, 4})                                                                         \
        ->Unit(benchmark::kMicrosecond);                                                        \
    BENCHMARK(BM_RecoveryProducts<P>)                                                           \
        ->ArgNames({"parties", "degree"})                                                       \
        ->Args({3, 1})                                                                          \
        ->Args({5, 2})                                                                          \
        ->Args({10, 4})                                                                         \
        ->Unit(benchmark::kMicrosecond);
UNMASKING_BENCHMARKS(math_lib::U64SafePrime)
UNMASKING_BENCHMARKS(math_lib::U128SafePrime)
UNMASKING_BENCHMARKS(math_lib::U256SafePrime)
#undef UNMASKING_BENCHMARKS

}  // namespace
}  // namespace tavex_value::encrypted
