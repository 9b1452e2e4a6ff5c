// Modular multiplication, addition and inversion per width, each beside GMP on the same
// operands: mpz_mul + mpz_mod, mpz_add + mpz_mod and mpz_invert. Then the inner loops of
// masking and unmasking: Horner evaluation at the small abscissas 1 .. 10, dot products of
// 3 to 10 terms, the conversions from and to little-endian bytes and random elements.

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <array>
#include <cstddef>
#include <vector>

#include "math_lib/modular/modular.hpp"
#include "math_lib/random.hpp"

namespace math_lib {
namespace {

// Size of the shared operand pool. Single-element benchmarks wrap their index modulo this size.
// Windowed benchmarks wrap modulo this size minus the window length, so every window stays inside
// the pool.
constexpr std::size_t kOperands = 1024;

// Holds one pool per width: two vectors of random elements, and GMP copies of the same values with
// the modulus beside them. This way the library and GMP benchmarks see identical inputs.
template <class T>
struct Operands {
    std::vector<ModularNumber<T>> a, b;
    // Raw mpz_t arrays: each entry is initialised in the constructor and cleared in the
    // destructor. No other code here sets them up.
    std::array<mpz_t, kOperands> mpz_a, mpz_b;
    mpz_t modulus;

    Operands() {
        mpz_init(modulus);
        // Copies the width's modulus into GMP form once, for every GMP benchmark of this width.
        mpz_set(modulus, T::kModulus.to_biguint().get_mpz_t());
        for (std::size_t i = 0; i < kOperands; ++i) {
            // Non-zero, so that every operand has an inverse.
            a.push_back(ModularNumber<T>::gen_random_with_rng(thread_rng()) +
                        ModularNumber<T>::ONE);
            b.push_back(ModularNumber<T>::gen_random_with_rng(thread_rng()) +
                        ModularNumber<T>::ONE);
            // The GMP copies come from the canonical unsigned value of each element, so both sides
            // reduce the same integers.
            mpz_init_set(mpz_a[i], a[i].to_unsigned_integer().get_mpz_t());
            mpz_init_set(mpz_b[i], b[i].to_unsigned_integer().get_mpz_t());
        }
    }
    // Clears every mpz that the constructor initialised, in the same index range, and then the
    // modulus.
    ~Operands() {
        for (std::size_t i = 0; i < kOperands; ++i) {
            mpz_clear(mpz_a[i]);
            mpz_clear(mpz_b[i]);
        }
        mpz_clear(modulus);
    }
};

// Returns the pool for width T.
template <class T>
const Operands<T>& operands() {
    // A function-local static, built on the first call and then shared by every benchmark of that
    // width. Each benchmark calls this before its timed loop, so generation is never timed.
    static const Operands<T> instance;
    return instance;
}

// The GMP result registers, sized once so that no iteration allocates.
struct MpzScratch {
    mpz_t product, result;
    MpzScratch() {
        // Reserves 1024 bits up front. A product of two 256-bit operands needs at most 512 bits,
        // so mpz_mul and mpz_mod never grow these registers inside the loop.
        mpz_init2(product, 1024);
        mpz_init2(result, 1024);
    }
    ~MpzScratch() {
        mpz_clear(product);
        mpz_clear(result);
    }
};

template <class T>
void BM_MulMod(benchmark::State& state) {
    const auto& ops = operands<T>();
    std::size_t i = 0;
    // Walks the pool cyclically, so consecutive iterations use different operands rather than one
    // repeated pair.
    for (auto _ : state) {
        auto product = ops.a[i] * ops.b[i];
        benchmark::DoNotOptimize(product);
        // Wraps from 1023 back to 0.
        i = (i + 1) % kOperands;
    }
    state.SetItemsProcessed(state.iterations());
}

template <class T>
void BM_GmpMulMod(benchmark::State& state) {
    // The loop reads these operands only as inputs; every GMP result is written into the scratch
    // registers.
    auto& ops = const_cast<Operands<T>&>(operands<T>());
    // Built per benchmark run, outside the timed loop, so its allocation is not measured.
    MpzScratch scratch;
    std::size_t i = 0;
    for (auto _ : state) {
        mpz_mul(scratch.product, ops.mpz_a[i], ops.mpz_b[i]);
        mpz_mod(scratch.result, scratch.product, ops.modulus);
        // Passing the result's lowest limb keeps the compiler from discarding the GMP calls.
        benchmark::DoNotOptimize(scratch.result[0]._mp_d[0]);
        i = (i + 1) % kOperands;
    }
    state.SetItemsProcessed(state.iterations());
}

template <class T>
void BM_AddMod(benchmark::State& state) {
    const auto& ops = operands<T>();
    std::size_t i = 0;
    for (auto _ : state) {
        auto sum = ops.a[i] + ops.b[i];
        benchmark::DoNotOptimize(sum);
        i = (i + 1) % kOperands;
    }
    state.SetItemsProcessed(state.iterations());
}

template <class T>
void BM_GmpAddMod(benchmark::State& state) {
    auto& ops = const_cast<Operands<T>&>(operands<T>());
    MpzScratch scratch;
    std::size_t i = 0;
    for (auto _ : state) {
        // The sum is at most about twice the modulus, so the product register is reused to hold
        // it.
        mpz_add(scratch.product, ops.mpz_a[i], ops.mpz_b[i]);
        // Reduces a + b, which is below 2p, with a general division rather than a single
        // conditional subtraction.
        mpz_mod(scratch.result, scratch.product, ops.modulus);
        benchmark::DoNotOptimize(scratch.result[0]._mp_d[0]);
        i = (i + 1) % kOperands;
    }
    state.SetItemsProcessed(state.iterations());
}

template <class T>
void BM_Inverse(benchmark::State& state) {
    const auto& ops = operands<T>();
    std::size_t i = 0;
    for (auto _ : state) {
        auto inverse = ops.a[i].inv();
        benchmark::DoNotOptimize(inverse);
        i = (i + 1) % kOperands;
    }
    state.SetItemsProcessed(state.iterations());
}

template <class T>
void BM_GmpInverse(benchmark::State& state) {
    auto& ops = const_cast<Operands<T>&>(operands<T>());
    MpzScratch scratch;
    std::size_t i = 0;
    for (auto _ : state) {
        mpz_invert(scratch.result, ops.mpz_a[i], ops.modulus);
        benchmark::DoNotOptimize(scratch.result[0]._mp_d[0]);
        i = (i + 1) % kOperands;
    }
    state.SetItemsProcessed(state.iterations());
}

// One share per abscissa 1 .. 10 of a polynomial of degree state.range(0), by Horner's rule
// with the abscissa as a full element; ns per share.
template <class T>
void BM_HornerSmallAbscissas(benchmark::State& state) {
    using N = ModularNumber<T>;
    const auto& ops = operands<T>();
    // Degree plus one. The registered range 1 .. 4 gives 2 to 5 coefficients.
    const std::size_t coefficients = static_cast<std::size_t>(state.range(0)) + 1;
    std::array<N, 10> xs;
    // Fills slot x − 1 with the element x, so xs holds 1 .. 10.
    for (std::uint32_t x = 1; x <= xs.size(); ++x) xs[x - 1] = N::from_u32(x);
    std::size_t i = 0;
    for (auto _ : state) {
        // The coefficients are a consecutive window of the pool starting at i.
        const N* c = &ops.a[i];
        for (const N& x : xs) {
            N acc = c[coefficients - 1];
            // Starts from the top coefficient. The test k-- > 0 checks k and then decrements it,
            // so k runs from coefficients − 2 down to 0. With 3 coefficients: acc = c2, then c2·x
            // + c1, then (c2·x + c1)·x + c0.
            for (std::size_t k = coefficients - 1; k-- > 0;) acc = acc * x + c[k];
            benchmark::DoNotOptimize(acc);
        }
        // Advances by one window. The modulus kOperands − coefficients keeps the window inside the
        // pool. With 3 coefficients, i runs 0, 3, … 1020 and then wraps to 1023 % 1021 = 2.
        i = (i + coefficients) % (kOperands - coefficients);
    }
    // Counts one item per share, so 10 per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(xs.size()));
}

// The same with the abscissa as a machine word, multiplied by mul_u64.
template <class T>
void BM_HornerSmallAbscissasByWord(benchmark::State& state) {
    using N = ModularNumber<T>;
    const auto& ops = operands<T>();
    const std::size_t coefficients = static_cast<std::size_t>(state.range(0)) + 1;
    std::size_t i = 0;
    for (auto _ : state) {
        const N* c = &ops.a[i];
        for (std::uint64_t x = 1; x <= 10; ++x) {
            N acc = c[coefficients - 1];
            for (std::size_t k = coefficients - 1; k-- > 0;) acc = acc.mul_u64(x) + c[k];
            benchmark::DoNotOptimize(acc);
        }
        i = (i + coefficients) % (kOperands - coefficients);
    }
    state.SetItemsProcessed(state.iterations() * 10);
}

// The same as Σ c_k · x^k with the powers of each abscissa as word weights, reduced once.
template <class T>
void BM_SmallAbscissasByPowers(benchmark::State& state) {
    using N = ModularNumber<T>;
    const auto& ops = operands<T>();
    const std::size_t coefficients = static_cast<std::size_t>(state.range(0)) + 1;
    // Ten rows, one per abscissa 1 .. 10, each holding x^0 .. x^4. Five powers cover the maximum
    // of 5 coefficients, and the largest entry, 10^4, fits easily in int64.
    std::array<std::array<std::int64_t, 5>, 10> powers;
    for (std::int64_t x = 1; x <= 10; ++x) {
        std::int64_t power = 1;
        for (auto& entry : powers[static_cast<std::size_t>(x - 1)]) {
            entry = power;
            power *= x;
        }
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const std::span<const N> c(&ops.a[i], coefficients);
        for (const auto& row : powers) {
            // Pairs c_0 .. c_{n−1} with x^0 .. x^{n−1}, which gives the same value as the two
            // Horner variants.
            auto share = N::dot_i64(c, std::span(row).first(coefficients));
            benchmark::DoNotOptimize(share);
        }
        i = (i + coefficients) % (kOperands - coefficients);
    }
    state.SetItemsProcessed(state.iterations() * 10);
}

template <class T>
void BM_MulWord(benchmark::State& state) {
    const auto& ops = operands<T>();
    std::size_t i = 0;
    for (auto _ : state) {
        // The word multiplier i + 1 runs from 1 to 1024 and changes every iteration.
        auto product = ops.a[i].mul_u64(i + 1);
        benchmark::DoNotOptimize(product);
        i = (i + 1) % kOperands;
    }
    state.SetItemsProcessed(state.iterations());
}

// Σ a_i · b_i over state.range(0) terms, reduced after every product; ns per dot product.
template <class T>
void BM_DotProduct(benchmark::State& state) {
    using N = ModularNumber<T>;
    const auto& ops = operands<T>();
    const std::size_t terms = static_cast<std::size_t>(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        N acc = N::ZERO;
        // Each product is reduced before it is added, giving one full modular multiplication and
        // addition per term.
        for (std::size_t k = 0; k < terms; ++k) acc += ops.a[i + k] * ops.b[i + k];
        benchmark::DoNotOptimize(acc);
        i = (i + terms) % (kOperands - terms);
    }
    state.SetItemsProcessed(state.iterations());
}

// The same reduced once, by dot.
template <class T>
void BM_LazyDotProduct(benchmark::State& state) {
    using N = ModularNumber<T>;
    const auto& ops = operands<T>();
    const std::size_t terms = static_cast<std::size_t>(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        // The subspans have length terms at offset i, which is valid because the wrap keeps i +
        // terms ≤ kOperands.
        auto acc = N::dot(std::span(ops.a).subspan(i, terms), std::span(ops.b).subspan(i, terms));
        benchmark::DoNotOptimize(acc);
        i = (i + terms) % (kOperands - terms);
    }
    state.SetItemsProcessed(state.iterations());
}

// Σ a_i · k_i with the small signed weights of a full set's Lagrange coefficients.
template <class T>
void BM_SmallWeightDotProduct(benchmark::State& state) {
    using N = ModularNumber<T>;
    const auto& ops = operands<T>();
    const std::size_t terms = static_cast<std::size_t>(state.range(0));
    // Signed binomials (−1)^(k+1)·C(10, k) for k = 1 .. 10, the coefficients at zero for the
    // abscissas 1 .. 10. They sum to 1: 10 − 45 + 120 − 210 + 252 − 210 + 120 − 45 + 10 − 1.
    const std::array<std::int64_t, 10> weights = {10, -45, 120, -210, 252, -210, 120, -45, 10, -1};
    std::size_t i = 0;
    for (auto _ : state) {
        // Only a prefix of the weights is used. With 3 terms these are 10, −45 and 120.
        auto acc = N::dot_i64(std::span(ops.a).subspan(i, terms), std::span(weights).first(terms));
        benchmark::DoNotOptimize(acc);
        i = (i + terms) % (kOperands - terms);
    }
    state.SetItemsProcessed(state.iterations());
}

// Fills kOperands arrays of exactly the width's bytes with random data. The values may exceed the
// modulus, so the reduction in from_uint is exercised.
template <class T>
std::vector<std::array<std::uint8_t, T::kBytes>> byte_operands() {
    std::vector<std::array<std::uint8_t, T::kBytes>> out(kOperands);
    for (auto& bytes : out) thread_rng().fill_bytes(bytes);
    return out;
}

// A share as it arrives: exactly the width's bytes, reduced modulo p.
template <class T>
void BM_FromLeBytes(benchmark::State& state) {
    // Built before the timed loop and owned by this run, not shared through the static pool.
    const auto inputs = byte_operands<T>();
    std::size_t i = 0;
    for (auto _ : state) {
        auto number = ModularNumber<T>::from_uint(
            T::Uint::from_le_bytes(std::span<const std::uint8_t, T::kBytes>(inputs[i])));
        benchmark::DoNotOptimize(number);
        i = (i + 1) % kOperands;
    }
    state.SetItemsProcessed(state.iterations());
}

// A share as it leaves: the canonical value as bytes, without an allocation.
template <class T>
void BM_ToLeBytes(benchmark::State& state) {
    const auto& ops = operands<T>();
    std::size_t i = 0;
    for (auto _ : state) {
        // Goes through the canonical value to a fixed-size byte array, to be compared with encode
        // below.
        auto bytes = ops.a[i].into_value().to_le_bytes();
        benchmark::DoNotOptimize(bytes);
        i = (i + 1) % kOperands;
    }
    state.SetItemsProcessed(state.iterations());
}

// The same with the byte vector of an encoded number.
template <class T>
void BM_Encode(benchmark::State& state) {
    const auto& ops = operands<T>();
    std::size_t i = 0;
    for (auto _ : state) {
        // Produces the encoded form with its byte vector, so its cost includes whatever allocation
        // encode performs.
        auto encoded = ops.a[i].encode();
        benchmark::DoNotOptimize(encoded);
        i = (i + 1) % kOperands;
    }
    state.SetItemsProcessed(state.iterations());
}

// Bytes in, a secret times a coefficient plus a product, bytes out: the edges with a little
// arithmetic between them, as one share pays them.
template <class T>
void BM_BytesRoundTrip(benchmark::State& state) {
    using N = ModularNumber<T>;
    const auto& ops = operands<T>();
    const auto inputs = byte_operands<T>();
    std::size_t i = 0;
    for (auto _ : state) {
        const N in = N::from_uint(
            T::Uint::from_le_bytes(std::span<const std::uint8_t, T::kBytes>(inputs[i])));
        // One multiplication and one addition sit between the decode and the encode, so the
        // conversions dominate.
        auto bytes = (in * ops.a[i] + ops.b[i]).into_value().to_le_bytes();
        benchmark::DoNotOptimize(bytes);
        i = (i + 1) % kOperands;
    }
    state.SetItemsProcessed(state.iterations());
}

template <class T>
void BM_RandomElement(benchmark::State& state) {
    // The generator reference is taken once, outside the loop.
    auto& rng = thread_rng();
    for (auto _ : state) {
        auto number = ModularNumber<T>::gen_random_with_rng(rng);
        benchmark::DoNotOptimize(number);
    }
    state.SetItemsProcessed(state.iterations());
}

// The same drawn state.range(0) at a time; ns per number.
template <class T>
void BM_RandomElements(benchmark::State& state) {
    auto& rng = thread_rng();
    // The buffer is allocated once, and fill_random_with_rng overwrites it in place on each
    // iteration.
    std::vector<ModularNumber<T>> numbers(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        ModularNumber<T>::fill_random_with_rng(rng, numbers);
        benchmark::DoNotOptimize(numbers.data());
    }
    // Counts every number drawn, so the rate reads as per number rather than per batch.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Registers every benchmark for one width, with the argument lists of the parameterised ones:
// degrees 1 .. 4, dot lengths 3, 5 and 10, and batch sizes 1, 4 and 64.
#define MATH_BENCH_WIDTH(T)                                                       \
    BENCHMARK_TEMPLATE(BM_MulMod, T);                                             \
    BENCHMARK_TEMPLATE(BM_GmpMulMod, T);                                          \
    BENCHMARK_TEMPLATE(BM_AddMod, T);                                             \
    BENCHMARK_TEMPLATE(BM_GmpAddMod, T);                                          \
    BENCHMARK_TEMPLATE(BM_Inverse, T);                                            \
    BENCHMARK_TEMPLATE(BM_GmpInverse, T);                                         \
    BENCHMARK_TEMPLATE(BM_MulWord, T);                                            \
    BENCHMARK_TEMPLATE(BM_HornerSmallAbscissas, T)->DenseRange(1, 4);             \
    BENCHMARK_TEMPLATE(BM_HornerSmallAbscissasByWord, T)->DenseRange(1, 4);       \
    BENCHMARK_TEMPLATE(BM_SmallAbscissasByPowers, T)->DenseRange(1, 4);           \
    BENCHMARK_TEMPLATE(BM_DotProduct, T)->Arg(3)->Arg(5)->Arg(10);                \
    BENCHMARK_TEMPLATE(BM_LazyDotProduct, T)->Arg(3)->Arg(5)->Arg(10);            \
    BENCHMARK_TEMPLATE(BM_SmallWeightDotProduct, T)->Arg(3)->Arg(5)->Arg(10);     \
    BENCHMARK_TEMPLATE(BM_FromLeBytes, T);                                        \
    BENCHMARK_TEMPLATE(BM_ToLeBytes, T);                                          \
    BENCHMARK_TEMPLATE(BM_Encode, T);                                             \
    BENCHMARK_TEMPLATE(BM_BytesRoundTrip, T);                                     \
    BENCHMARK_TEMPLATE(BM_RandomElement, T);                                      \
    BENCHMARK_TEMPLATE(BM_RandomElements, T)->Arg(1)->Arg(4)->Arg(64)

// Each width instantiates its own pool and its own full set of benchmarks.
MATH_BENCH_WIDTH(U64SafePrime);
MATH_BENCH_WIDTH(U128SafePrime);
MATH_BENCH_WIDTH(U256SafePrime);

}  // namespace
}  // namespace math_lib
