// The inner masker's road without Python: mask (share + encode) and unmask of 1,000 secret
// integers, reported per secret; unmasking from named trees, and from element shares as the
// module's party jar keeps them.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zarnel_client_core/secret_masker.hpp"

namespace zarnel_client_core {
namespace {

// Each run masks or unmasks this many secrets, and the counters divide the time by it, so reports
// are per secret.
constexpr std::size_t kSecrets = 1000;

using Constructor =
    basic_types::Result<SecretMasker, shamir_sharing::protocol::errors::ShamirError> (*)(
        std::uint64_t, std::vector<basic_types::PartyId>);

// Party identifiers go from from_u64(1) to from_u64(parties). The value() call means a constructor
// error stops the run instead of being handled.
SecretMasker make_masker(Constructor make, std::size_t parties, std::uint64_t degree) {
    std::vector<basic_types::PartyId> ids;
    for (std::size_t i = 1; i <= parties; ++i) ids.push_back(basic_types::PartyId::from_u64(i));
    return std::move(make(degree, std::move(ids))).value();
}

// Names run from v0 to v999, and each value is i times 7919, so the largest is 999 × 7919 =
// 7,911,081.
NamedClearValues secrets() {
    NamedClearValues values;
    for (std::size_t i = 0; i < kSecrets; ++i) {
        std::string name = std::to_string(i);
        name.insert(name.begin(), 'v');
        values.emplace(std::move(name), ClearValue::new_secret_integer(
                                            tavex_value::TavexInt(static_cast<long>(i * 7919))));
    }
    return values;
}

template <Constructor Make>
void BM_Mask(benchmark::State& state) {
    const SecretMasker masker = make_masker(Make, static_cast<std::size_t>(state.range(0)),
                                            static_cast<std::uint64_t>(state.range(1)));
    const NamedClearValues values = secrets();
    for (auto _ : state) {
        // The input is copied with timing paused, because mask uses up its input and each
        // iteration needs a fresh one.
        state.PauseTiming();
        NamedClearValues input = values;
        state.ResumeTiming();
        auto shares = masker.mask(std::move(input));
        benchmark::DoNotOptimize(shares);
    }
    // kIsIterationInvariantRate together with kInvert reports elapsed time divided by iterations
    // times 1000, which is seconds per secret.
    state.counters["secret"] = benchmark::Counter(
        static_cast<double>(kSecrets),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <Constructor Make>
void BM_Unmask(benchmark::State& state) {
    const SecretMasker masker = make_masker(Make, static_cast<std::size_t>(state.range(0)),
                                            static_cast<std::uint64_t>(state.range(1)));
    // The shares are made once, before the loop, so only unmasking is timed.
    const PartyShareTrees shares = masker.mask(secrets()).value();
    for (auto _ : state) {
        auto values = masker.unmask(shares);
        benchmark::DoNotOptimize(values);
    }
    state.counters["secret"] = benchmark::Counter(
        static_cast<double>(kSecrets),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Takes the values and drops them, as a caller that keeps each value elsewhere.
class DroppedValues final : public tavex_value::UnmaskedReceiver {
  public:
    // The two index arguments are ignored. The count lets the setup check that every secret was
    // delivered.
    void take(std::size_t, std::size_t, ClearValue&& value) override {
        benchmark::DoNotOptimize(value);
        ++count;
    }

    std::size_t count = 0;
};

// The road of the Python module's unmask: every party's values as a party jar keeps them (a
// lone element's encoding inside its share, names in one order), each value handed on as it
// is recovered.
template <Constructor Make>
void BM_UnmaskElementShares(benchmark::State& state) {
    const SecretMasker masker = make_masker(Make, static_cast<std::size_t>(state.range(0)),
                                            static_cast<std::uint64_t>(state.range(1)));
    const PartyShareTrees shares = masker.mask(secrets()).value();
    std::vector<std::vector<tavex_value::NamedShare>> views;
    std::vector<tavex_value::PartyShares> parties;
    views.reserve(shares.size());
    // views is reserved for every party up front, so its vectors never move while parties may
    // refer to them. Each party entry points at its identifier inside shares, so shares must
    // outlive parties.
    for (const auto& [party, named] : shares.elements()) {
        auto& view = views.emplace_back();
        for (const auto& [name, tree] : named) {
            // The pointer is used without a null check, relying on every tree here coming from a
            // secret integer.
            const auto* element = tree.as_shamir_share_integer();
            view.push_back({name, nullptr, {tree.to_type_kind(), element->as_bytes(),
                                            element->modulo()}});
        }
        parties.push_back({&party, view});
    }
    DroppedValues checked;
    // A checked run happens before timing. If unmasking fails or delivers other than 1000 values,
    // the benchmark is skipped instead of timing a broken path.
    if (!masker.unmask(parties, checked) || checked.count != kSecrets) {
        state.SkipWithError("the shares do not unmask");
        return;
    }
    for (auto _ : state) {
        // A fresh receiver each iteration, so its count starts at zero every time.
        DroppedValues dropped;
        auto unmasked = masker.unmask(parties, dropped);
        benchmark::DoNotOptimize(unmasked);
    }
    state.counters["secret"] = benchmark::Counter(
        static_cast<double>(kSecrets),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Each pair is the party count then the degree: 3 with 1, 5 with 2 and 10 with 4, all reported in
// microseconds.
void points(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({3, 1})->Args({5, 2})->Args({10, 4})->Unit(benchmark::kMicrosecond);
}

// Each benchmark is instantiated once with the 64-bit and once with the 256-bit safe-prime
// constructor, and named after that width.
BENCHMARK(BM_Mask<&SecretMasker::new_64_bit_safe_prime>)->Name("Mask/U64")->Apply(points);
BENCHMARK(BM_Mask<&SecretMasker::new_256_bit_safe_prime>)->Name("Mask/U256")->Apply(points);
BENCHMARK(BM_Unmask<&SecretMasker::new_64_bit_safe_prime>)->Name("Unmask/U64")->Apply(points);
BENCHMARK(BM_Unmask<&SecretMasker::new_256_bit_safe_prime>)->Name("Unmask/U256")->Apply(points);
BENCHMARK(BM_UnmaskElementShares<&SecretMasker::new_64_bit_safe_prime>)
    ->Name("UnmaskElementShares/U64")
    ->Apply(points);
BENCHMARK(BM_UnmaskElementShares<&SecretMasker::new_256_bit_safe_prime>)
    ->Name("UnmaskElementShares/U256")
    ->Apply(points);

}  // namespace
}  // namespace zarnel_client_core
