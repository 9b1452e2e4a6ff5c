// Modular multiplication, addition and inversion per width, each beside GMP on the same
// operands: mpz_mul + mpz_mod, mpz_add + mpz_mod and mpz_invert.

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <array>
#include <cstddef>
#include <vector>

#include "math_lib/modular_number.hpp"

namespace math_lib {
namespace {

constexpr std::size_t kOperands = 1024;

template <class T>
struct Operands {
    std::vector<ModularNumber<T>> a, b;
    std::array<mpz_t, kOperands> mpz_a, mpz_b;
    mpz_t modulus;

    Operands() {
        mpz_init(modulus);
        mpz_set(modulus, T::kModulus.to_mpz().get_mpz_t());
        for (std::size_t i = 0; i < kOperands; ++i) {
            // Non-zero, so that every operand has an inverse.
            a.push_back(ModularNumber<T>::gen_random_with_rng(thread_rng()) +
                        ModularNumber<T>::ONE);
            b.push_back(ModularNumber<T>::gen_random_with_rng(thread_rng()) +
                        ModularNumber<T>::ONE);
            mpz_init_set(mpz_a[i], a[i].to_unsigned_integer().get_mpz_t());
            mpz_init_set(mpz_b[i], b[i].to_unsigned_integer().get_mpz_t());
        }
    }
    ~Operands() {
        for (std::size_t i = 0; i < kOperands; ++i) {
            mpz_clear(mpz_a[i]);
            mpz_clear(mpz_b[i]);
        }
        mpz_clear(modulus);
    }
};

template <class T>
const Operands<T>& operands() {
    static const Operands<T> instance;
    return instance;
}

// The GMP result registers, sized once so that no iteration allocates.
struct MpzScratch {
    mpz_t product, result;
    MpzScratch() {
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
    for (auto _ : state) {
        auto product = ops.a[i] * ops.b[i];
        benchmark::DoNotOptimize(product);
        i = (i + 1) % kOperands;
    }
    state.SetItemsProcessed(state.iterations());
}

template <class T>
void BM_GmpMulMod(benchmark::State& state) {
    auto& ops = const_cast<Operands<T>&>(operands<T>());
    MpzScratch scratch;
    std::size_t i = 0;
    for (auto _ : state) {
        mpz_mul(scratch.product, ops.mpz_a[i], ops.mpz_b[i]);
        mpz_mod(scratch.result, scratch.product, ops.modulus);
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
        mpz_add(scratch.product, ops.mpz_a[i], ops.mpz_b[i]);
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

#define MATH_BENCH_WIDTH(T)              \
    BENCHMARK_TEMPLATE(BM_MulMod, T);    \
    BENCHMARK_TEMPLATE(BM_GmpMulMod, T); \
    BENCHMARK_TEMPLATE(BM_AddMod, T);    \
    BENCHMARK_TEMPLATE(BM_GmpAddMod, T); \
    BENCHMARK_TEMPLATE(BM_Inverse, T);   \
    BENCHMARK_TEMPLATE(BM_GmpInverse, T)

MATH_BENCH_WIDTH(U64SafePrime);
MATH_BENCH_WIDTH(U128SafePrime);
MATH_BENCH_WIDTH(U256SafePrime);

}  // namespace
}  // namespace math_lib
