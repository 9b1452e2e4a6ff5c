// Masking a named set of 1,000 secret integers for 5 parties with polynomial degree 2, next to
// the bare Shamir share generation of the same 1,000 secrets. The counter `secret` gives the
// time per secret.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tavex_value/encoders.hpp"
#include "tavex_value/masking.hpp"

namespace tavex_value {
namespace {

constexpr std::size_t kSecrets = 1000;

template <class P>
shamir_sharing::ShamirSecretSharer<P> five_party_sharer() {
    std::vector<basic_types::PartyId> parties;
    for (std::uint8_t i = 1; i <= 5; ++i) parties.emplace_back(std::vector<std::uint8_t>{i, 0xaa});
    return shamir_sharing::ShamirSecretSharer<P>::create(basic_types::PartyId(), 2, parties)
        .value();
}

NamedValues<Clear> secret_integers() {
    NamedValues<Clear> values;
    for (std::size_t i = 0; i < kSecrets; ++i) {
        const long x = static_cast<long>(i * 2654435761u) - 1000000;
        values.emplace("secret_" + std::to_string(i), TavexValue<Clear>::new_secret_integer(x));
    }
    return values;
}

void per_secret(benchmark::State& state) {
    state.counters["secret"] = benchmark::Counter(
        static_cast<double>(kSecrets),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class P>
void BM_GenerateShares(benchmark::State& state) {
    const auto sharer = five_party_sharer<P>();
    std::vector<math_lib::ModularNumber<P>> secrets;
    for (const auto& [name, value] : secret_integers()) {
        secrets.push_back(to_modular_number<P>(*value.as_secret_integer()).value());
    }
    for (auto _ : state) {
        for (const auto& secret : secrets) {
            auto shares = sharer.generate_shares(secret);
            benchmark::DoNotOptimize(shares);
        }
    }
    per_secret(state);
}

template <class P>
void BM_Mask(benchmark::State& state) {
    const auto sharer = five_party_sharer<P>();
    const NamedValues<Clear> values = secret_integers();
    for (auto _ : state) {
        state.PauseTiming();
        NamedValues<Clear> input = values;
        state.ResumeTiming();
        auto masked = tavex_values_clear_to_tavex_values_encrypted<P>(std::move(input), sharer);
        benchmark::DoNotOptimize(masked);
    }
    per_secret(state);
}

template <class P>
void BM_MaskAndEncode(benchmark::State& state) {
    const auto sharer = five_party_sharer<P>();
    const NamedValues<Clear> values = secret_integers();
    for (auto _ : state) {
        state.PauseTiming();
        NamedValues<Clear> input = values;
        state.ResumeTiming();
        auto masked =
            tavex_values_clear_to_tavex_values_encrypted<P>(std::move(input), sharer).value();
        for (auto& [party, set] : std::move(masked).into_elements()) {
            auto encoded = encode<P>(std::move(set));
            benchmark::DoNotOptimize(encoded);
        }
    }
    per_secret(state);
}

BENCHMARK(BM_GenerateShares<math_lib::U64SafePrime>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mask<math_lib::U64SafePrime>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskAndEncode<math_lib::U64SafePrime>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateShares<math_lib::U128SafePrime>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mask<math_lib::U128SafePrime>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskAndEncode<math_lib::U128SafePrime>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateShares<math_lib::U256SafePrime>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mask<math_lib::U256SafePrime>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskAndEncode<math_lib::U256SafePrime>)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavex_value
