// Masking 1,000 secret integers for 5 parties with polynomial degree 2, as a named set and as
// a sequence, next to the bare Shamir share generation of the same 1,000 secrets; and a
// sequence of mixed trees (arrays, tuples, blobs, keys, public values). The counter `secret`
// gives the time per secret (per value for the mixed trees).

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "tavex_value/encoders.hpp"
#include "tavex_value/encrypted/masking.hpp"

namespace tavex_value::encrypted {
namespace {

// The secret count behind every benchmark and behind the per-secret counter.
constexpr std::size_t kSecrets = 1000;

// Five parties with ids {i, 0xaa} for i from 1 to 5, degree 2, and the empty id as local party.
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
        // Subtracting 1,000,000 spreads the values across zero: i = 0 gives −1,000,000.
        const long x = static_cast<long>(i * 2654435761u) - 1000000;
        values.emplace("secret_" + std::to_string(i), TavexValue<Clear>::new_secret_integer(x));
    }
    return values;
}

// kIsIterationInvariantRate with kInvert reports seconds per secret, that is, total time divided
// by iterations × 1,000.
void per_secret(benchmark::State& state) {
    state.counters["secret"] = benchmark::Counter(
        static_cast<double>(kSecrets),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class P>
void BM_GenerateShares(benchmark::State& state) {
    const auto sharer = five_party_sharer<P>();
    std::vector<math_lib::ModularNumber<P>> secrets;
    // Secrets are converted to field elements before the timed loop, so only share generation is
    // measured.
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

// The floor: the shares of each secret written in place, as masking makes them.
template <class P>
void BM_GenerateSharesInPlace(benchmark::State& state) {
    const auto sharer = five_party_sharer<P>();
    std::vector<math_lib::ModularNumber<P>> secrets;
    for (const auto& [name, value] : secret_integers()) {
        secrets.push_back(to_modular_number<P>(*value.as_secret_integer()).value());
    }
    // One slot per party, reused for every secret, so no allocation falls inside the loop.
    std::array<math_lib::ModularNumber<P>, 5> shares;
    for (auto _ : state) {
        for (const auto& secret : secrets) {
            // prime_shamir exposes the underlying Shamir, whose in-place writer fills the five
            // slots in party order.
            sharer.prime_shamir().generate_shares_into(secret, shares);
            benchmark::DoNotOptimize(shares);
        }
    }
    per_secret(state);
}

// Holds pointers into values, so values must outlive the sequence.
std::vector<const TavexValue<Clear>*> sequence_of(const NamedValues<Clear>& values) {
    std::vector<const TavexValue<Clear>*> sequence;
    for (const auto& [name, value] : values) sequence.push_back(&value);
    return sequence;
}

template <class P>
void BM_MaskSequence(benchmark::State& state) {
    const auto sharer = five_party_sharer<P>();
    const NamedValues<Clear> values = secret_integers();
    const auto sequence = sequence_of(values);
    // Declared outside the loop and passed by reference, so every iteration writes into the same
    // object.
    MaskedSequence masked;
    for (auto _ : state) {
        auto status = mask_sequence<P>(sequence, sharer, masked);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(masked);
    }
    per_secret(state);
}

// 1,000 values of every shape: arrays of secrets, nested arrays, tuples, blobs, private keys
// and public leaves.
NamedValues<Clear> mixed_trees() {
    using V = TavexValue<Clear>;
    // The same key bytes are used for every private-key value.
    std::array<std::uint8_t, 32> key_bytes{};
    key_bytes[0] = 0x11;
    key_bytes[31] = 0x5a;
    const auto key = ecdsa_keypair::EcdsaPrivateKey::from_bytes(key_bytes).value();
    // Builds an array of the four secret integers first to first + 3.
    const auto secrets = [](long first) {
        std::vector<V> elements;
        for (long k = 0; k < 4; ++k) elements.push_back(V::new_secret_integer(first + k));
        return V::new_array(TavexType::new_secret_integer(), std::move(elements)).value();
    };
    NamedValues<Clear> values;
    for (std::size_t i = 0; i < kSecrets; ++i) {
        const long x = static_cast<long>(i);
        V value = [&] {
            // A private key costs elliptic curve work that would hide the rest: a few only.
            if (i % 100 == 4) return V::new_ecdsa_private_key(key);
            switch (i % 5) {
                case 0:
                    return secrets(x);
                case 1: {
                    // A two-row array whose element type is taken from the first row.
                    std::vector<V> rows{secrets(x), secrets(-x)};
                    const TavexType row_type = rows.front().to_type();
                    return V::new_array(row_type, std::move(rows)).value();
                }
                case 2:
                    return V::new_tuple(V::new_secret_integer(x), V::new_integer(-x)).value();
                case 3:
                    return V::new_secret_blob(std::vector<std::uint8_t>(100, 0x5a));
                default:
                    // Indices with i % 5 == 4 that are not keys become public unsigned integers.
                    return V::new_unsigned_integer(TavexUint(static_cast<unsigned long>(i)));
            }
        }();
        values.emplace("value_" + std::to_string(i), std::move(value));
    }
    return values;
}

template <class P>
void BM_MaskSequenceMixed(benchmark::State& state) {
    const auto sharer = five_party_sharer<P>();
    const NamedValues<Clear> values = mixed_trees();
    const auto sequence = sequence_of(values);
    MaskedSequence masked;
    for (auto _ : state) {
        auto status = mask_sequence<P>(sequence, sharer, masked);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(masked);
    }
    // For the mixed trees, the counter is time per value rather than per secret.
    per_secret(state);
}

template <class P>
void BM_MaskNamedMixed(benchmark::State& state) {
    const auto sharer = five_party_sharer<P>();
    const NamedValues<Clear> values = mixed_trees();
    for (auto _ : state) {
        // The conversion consumes its input by move, so a fresh copy is made for each iteration
        // with timing paused.
        state.PauseTiming();
        NamedValues<Clear> input = values;
        state.ResumeTiming();
        auto masked = tavex_values_clear_to_encoded_shares<P>(std::move(input), sharer);
        benchmark::DoNotOptimize(masked);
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
        // Each party's masked set is encoded separately, so encoding runs five times per
        // iteration.
        for (auto& [party, set] : std::move(masked).into_elements()) {
            auto encoded = encode<P>(std::move(set));
            benchmark::DoNotOptimize(encoded);
        }
    }
    per_secret(state);
}

#define TAVEX_VALUE_MASKING_BENCHMARKS(P)                                              \
    BENCHMARK(BM_GenerateShares<P>)->Unit(benchmark::kMicrosecond);                    \
    BENCHMARK(BM_GenerateSharesInPlace<P>)->Unit(benchmark::kMicrosecond);             \
    BENCHMARK(BM_MaskSequence<P>)->Unit(benchmark::kMicrosecond);                      \
    BENCHMARK(BM_Mask<P>)->Unit(benchmark::kMicrosecond);                              \
    BENCHMARK(BM_MaskAndEncode<P>)->Unit(benchmark::kMicrosecond);                     \
    BENCHMARK(BM_MaskSequenceMixed<P>)->Unit(benchmark::kMicrosecond);                 \
    BENCHMARK(BM_MaskNamedMixed<P>)->Unit(benchmark::kMicrosecond);
// Registers the seven benchmarks for each of the three safe primes.
TAVEX_VALUE_MASKING_BENCHMARKS(math_lib::U64SafePrime)
TAVEX_VALUE_MASKING_BENCHMARKS(math_lib::U128SafePrime)
TAVEX_VALUE_MASKING_BENCHMARKS(math_lib::U256SafePrime)
#undef TAVEX_VALUE_MASKING_BENCHMARKS

}  // namespace
}  // namespace tavex_value::encrypted
