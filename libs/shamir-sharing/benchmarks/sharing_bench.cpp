// Share generation and recovery of the secret sharer per safe prime at (n, t) = (5, 2),
// (32, 10), (254, 127); the protocol's share generation without the share map; sharer
// construction beside the Vandermonde matrix that construction leaves unbuilt.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "math_lib/matrix/matrix.hpp"
#include "shamir_sharing/secret_sharer/shamir_secret_sharer.hpp"

namespace shamir_sharing {
namespace {

// Builds n distinct 38-byte identifiers. Bytes 0 and 1 hold i low byte first, and the rest are
// 0x5a. They stay distinct for n below 65536, so PartyMapper's duplicate check passes.
std::vector<basic_types::PartyId> make_parties(std::size_t n) {
    std::vector<basic_types::PartyId> parties;
    // Identifiers of the size of typical peer identifiers.
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<std::uint8_t> bytes(38, 0x5a);
        bytes[0] = static_cast<std::uint8_t>(i);
        bytes[1] = static_cast<std::uint8_t>(i >> 8);
        parties.emplace_back(std::move(bytes));
    }
    return parties;
}

template <class T>
ShamirSecretSharer<T> make_sharer(const benchmark::State& state) {
    // range(0) is the party count n and range(1) is t. The sharer's own identifier is a default
    // PartyId, and the Result is unwrapped on the assumption that creation succeeds at every
    // benchmarked size.
    return ShamirSecretSharer<T>::create(basic_types::PartyId(),
                                         static_cast<std::uint64_t>(state.range(1)),
                                         make_parties(static_cast<std::size_t>(state.range(0))))
        .value();
}

void per_share(benchmark::State& state) {
    // kIsRate divides by elapsed time and kInvert flips it, so the counter reads as time per share
    // rather than shares per second. For example, n = 32 gives iterations × 32 shares.
    state.counters["per_share"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class T>
void BM_GenerateShares(benchmark::State& state) {
    // Built once outside the loop, so only generation is timed; the secret is likewise drawn once.
    const auto sharer = make_sharer<T>(state);
    auto secret = math_lib::ModularNumber<T>::gen_random_with_rng(math_lib::thread_rng());
    for (auto _ : state) {
        auto shares = sharer.generate_shares(secret);
        benchmark::DoNotOptimize(shares);
    }
    per_share(state);
}

// The protocol's point sequence alone: no party identifiers copied.
template <class T>
void BM_ProtocolShares(benchmark::State& state) {
    const auto sharer = make_sharer<T>(state);
    auto secret = math_lib::ModularNumber<T>::gen_random_with_rng(math_lib::thread_rng());
    for (auto _ : state) {
        auto points = sharer.prime_shamir().generate_shares(secret, false);
        benchmark::DoNotOptimize(points);
    }
    per_share(state);
}

template <class T>
void BM_RecoverAll(benchmark::State& state) {
    const auto sharer = make_sharer<T>(state);
    // Shares are generated once, before timing; recovery then runs on all n of them each
    // iteration.
    const auto shares = sharer
                            .generate_shares(math_lib::ModularNumber<T>::gen_random_with_rng(
                                math_lib::thread_rng()))
                            .value();
    for (auto _ : state) {
        auto secret = sharer.recover(shares.elements());
        benchmark::DoNotOptimize(secret);
    }
    per_share(state);
}

// t + 1 shares: general interpolation, quadratic in the share count.
template <class T>
void BM_RecoverThreshold(benchmark::State& state) {
    const auto sharer = make_sharer<T>(state);
    const auto shares = sharer
                            .generate_shares(math_lib::ModularNumber<T>::gen_random_with_rng(
                                math_lib::thread_rng()))
                            .value();
    // For (5, 2), this takes the first 3 shares. This benchmark reports no per-share counter.
    const auto subset = shares.elements().first(static_cast<std::size_t>(state.range(1)) + 1);
    for (auto _ : state) {
        auto secret = sharer.recover(subset);
        benchmark::DoNotOptimize(secret);
    }
}

template <class T>
void BM_CreateSharer(benchmark::State& state) {
    // The party list is built outside the loop, so each iteration times only `create`.
    const auto parties = make_parties(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto sharer = ShamirSecretSharer<T>::create(
            basic_types::PartyId(), static_cast<std::uint64_t>(state.range(1)), parties);
        benchmark::DoNotOptimize(sharer);
    }
}

// The n × (n − t) Vandermonde matrix of one prime instance, which nothing reads.
template <class T>
void BM_VandermondeFill(benchmark::State& state) {
    using F = math_lib::PrimeField<T>;
    std::vector<typename F::Element> abscissas;
    // Abscissas 1 through n, the same values PartyMapper hands the sorted parties.
    for (std::int64_t x = 1; x <= state.range(0); ++x) {
        abscissas.push_back(F::Element::from_u32(static_cast<std::uint32_t>(x)));
    }
    // n − t columns: (32, 10) gives 22, and (254, 1) gives 253. The value fits in uint16 for every
    // size registered.
    const auto columns = static_cast<std::uint16_t>(state.range(0) - state.range(1));
    for (auto _ : state) {
        auto matrix = math_lib::Matrix<F>::vandermonde(abscissas, columns);
        benchmark::DoNotOptimize(matrix);
    }
    // The element count times the element size. For (32, 10) that is 32 × 22 = 704 elements.
    state.counters["bytes"] =
        static_cast<double>(abscissas.size() * columns * sizeof(typename F::Element));
}

// Each pair is (n, t).
void sizes(benchmark::internal::Benchmark* b) {
    b->Args({5, 2})->Args({32, 10})->Args({254, 127});
}
void construction_sizes(benchmark::internal::Benchmark* b) {
    // Drops (5, 2) and adds (254, 1), where n − t is largest and the matrix has the most columns.
    b->Args({32, 10})->Args({254, 127})->Args({254, 1});
}

// Registers six benchmarks for one prime type. The two construction benchmarks report in
// microseconds.
#define SHARING_BENCH(T)                                      \
    BENCHMARK_TEMPLATE(BM_GenerateShares, T)->Apply(sizes);   \
    BENCHMARK_TEMPLATE(BM_ProtocolShares, T)->Apply(sizes);   \
    BENCHMARK_TEMPLATE(BM_RecoverAll, T)->Apply(sizes);       \
    BENCHMARK_TEMPLATE(BM_RecoverThreshold, T)->Apply(sizes); \
    BENCHMARK_TEMPLATE(BM_CreateSharer, T)                    \
        ->Apply(construction_sizes)                           \
        ->Unit(benchmark::kMicrosecond);                      \
    BENCHMARK_TEMPLATE(BM_VandermondeFill, T)                 \
        ->Apply(construction_sizes)                           \
        ->Unit(benchmark::kMicrosecond)

// Instantiated for the safe primes only.
SHARING_BENCH(math_lib::U64SafePrime);
SHARING_BENCH(math_lib::U128SafePrime);
SHARING_BENCH(math_lib::U256SafePrime);

}  // namespace
}  // namespace shamir_sharing
