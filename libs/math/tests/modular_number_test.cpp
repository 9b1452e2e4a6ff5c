/*
 * Checks ModularNumber against GMP over nine moduli: the safe primes, Sophie Germain primes and
 * semiprimes at 64, 128 and 256 bits. Compile-time asserts pin which operators each modulus offers
 * and its reduction constants. Typed suites then compare construction, signed reading, byte
 * conversions, inversion, products, folding, word products and dot sums with mpz_class results, on
 * boundary and seeded random operands. Each comparison goes through canonical unsigned integers,
 * so any internal form such as Montgomery is checked only through its conversions.
 */
#include "math_lib/modular/modular.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace math_lib {
namespace {

// Each concept holds only if its expression compiles for N, so the static_asserts below turn
// absent operators into checked facts instead of build errors.
template <class N>
concept Multipliable = requires(N a) {
    a* a;
};
template <class N>
concept Invertible = requires(N a) {
    a.inv();
};
template <class N>
concept InvertibleUnchecked = requires(N a) {
    a.inverse();
};
template <class N>
concept Divisible = requires(N a) {
    a / a;
};

// Even moduli have no multiplication, exponentiation or inversion at all.
static_assert(!Multipliable<ModularNumber<U64SemiPrime>>);
static_assert(!Invertible<ModularNumber<U128SemiPrime>>);
static_assert(!InvertibleUnchecked<ModularNumber<U256SemiPrime>>);
static_assert(!Divisible<ModularNumber<U64SemiPrime>>);
// The prime moduli keep these operators, so the negative checks above are not vacuous.
static_assert(Multipliable<ModularNumber<U64SafePrime>> &&
              Divisible<ModularNumber<U256SophiePrime>>);

// Montgomery form of one for the 64-bit Sophie Germain prime q is R mod q = 2^64 − 2q.
static_assert(U64SophiePrime::kMontgomery.r == Uint64::from_u64(0x3fdffffe));
// The safe primes fold at R with c = R − p.
static_assert(U64SafePrime::kPseudoMersenne.c == 0x3fdffffd);
// Fixing each c here makes a changed modulus fail at compile time rather than in the GMP
// comparisons.
static_assert(U128SafePrime::kPseudoMersenne.c == 0x9ebffffd);
static_assert(U256SafePrime::kPseudoMersenne.c == 0x673ffffd);
// One width per family shows the strategy: safe primes fold, Sophie primes use Montgomery form,
// semiprimes only add.
static_assert(U64SafePrime::kArithmetic == ModulusArithmetic::PseudoMersenne &&
              U128SophiePrime::kArithmetic == ModulusArithmetic::Montgomery &&
              U256SemiPrime::kArithmetic == ModulusArithmetic::AdditiveOnly);
// The arithmetic is usable at compile time: (p − 1)² = 1, and the word product folds.
static_assert(ModularNumber<U256SafePrime>::from_u32(1) ==
              (-ModularNumber<U256SafePrime>::from_u32(1)) *
                  (-ModularNumber<U256SafePrime>::from_u32(1)));
// The right side is the negated word itself: reduced first for 64 bits, where the all-ones word
// exceeds m, and used as-is for 128 bits.
static_assert((-ModularNumber<U64SafePrime>::from_u32(1)).mul_u64(~std::uint64_t{0}) ==
              -ModularNumber<U64SafePrime>::from_uint(Uint64::max()));
static_assert((-ModularNumber<U128SafePrime>::from_u32(1)).mul_u64(~std::uint64_t{0}) ==
              -ModularNumber<U128SafePrime>::from_uint(Uint128::from_u64(~std::uint64_t{0})));

template <class T>
mpz_class modulus_mpz() {
    return T::kModulus.to_biguint();
}

// Words through their decimal text, as mpz_class has no constructor for 64-bit integers where
// long is 32 bits.
mpz_class mpz_of(std::uint64_t k) { return mpz_class(std::to_string(k)); }
// The signed overload keeps the minus sign in the text, so INT64_MIN converts exactly.
mpz_class mpz_of(std::int64_t k) { return mpz_class(std::to_string(k)); }

template <class T>
typename T::Uint uint_of(const mpz_class& value) {
    // Dereferences without a check, so callers must pass non-negative values that fit the width;
    // every call here passes a value already reduced mod m.
    return *T::Uint::try_from_mpz(value);
}

template <class T>
class EveryModulus : public ::testing::Test {};
using AllModuli =
    ::testing::Types<U64SafePrime, U64SophiePrime, U64SemiPrime, U128SafePrime, U128SophiePrime,
                     U128SemiPrime, U256SafePrime, U256SophiePrime, U256SemiPrime>;
// All nine moduli, semiprimes included, for tests that need only addition, conversion and
// reduction.
TYPED_TEST_SUITE(EveryModulus, AllModuli);

template <class T>
class EveryPrime : public ::testing::Test {};
using PrimeModuli = ::testing::Types<U64SafePrime, U64SophiePrime, U128SafePrime, U128SophiePrime,
                                     U256SafePrime, U256SophiePrime>;
// The six primes only, since these suites multiply or invert.
TYPED_TEST_SUITE(EveryPrime, PrimeModuli);

TYPED_TEST(EveryModulus, ConstructionReduces) {
    using T = TypeParam;
    using N = ModularNumber<T>;
    const mpz_class m = modulus_mpz<T>();
    const mpz_class all_ones = (mpz_class(1) << T::kBits) - 1;
    struct Case {
        mpz_class input;
        mpz_class canonical;
    };
    // m reduces to 0 and m + 5 to 5, while all_ones, the largest kBits-bit value, needs a full
    // reduction.
    const std::vector<Case> cases = {
        {0, 0}, {1, 1}, {m - 1, m - 1}, {m, 0}, {m + 5, 5}, {all_ones, all_ones % m},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(N::from_uint(uint_of<T>(c.input)).into_value().to_biguint(), c.canonical)
            << c.input.get_str(16);
    }
    EXPECT_EQ(N::from_u32(0), N::ZERO);
    EXPECT_EQ(-N::ZERO, N::ZERO);
    // into_value gives the canonical integer 1 even for Montgomery moduli, so it converts out of
    // any internal form.
    EXPECT_EQ(N::ONE.into_value(), T::Uint::one());
}

TYPED_TEST(EveryModulus, SignedReadingAroundHalf) {
    using T = TypeParam;
    using N = ModularNumber<T>;
    const mpz_class m = modulus_mpz<T>();
    const mpz_class half = m / 2;
    struct Case {
        mpz_class canonical;
        bool positive;
        mpz_class signed_value;
    };
    // Values up to m / 2 read as themselves; above it they read as value − m, so m − 1 reads as −1
    // and half + 1 reads as half + 1 − m.
    const std::vector<Case> cases = {
        {0, true, 0},       {1, true, 1}, {half, true, half}, {half + 1, false, half + 1 - m},
        {m - 1, false, -1},
    };
    for (const auto& c : cases) {
        const N n = N::from_uint(uint_of<T>(c.canonical));
        EXPECT_EQ(n.is_positive(), c.positive) << c.canonical.get_str(16);
        EXPECT_EQ(n.to_signed_integer(), c.signed_value) << c.canonical.get_str(16);
        EXPECT_EQ(n.to_unsigned_integer(), c.canonical);
    }
}

TEST(ModularNumber, SignedReadingLiterals) {
    using P = ModularNumber<U64SafePrime>;
    using S = ModularNumber<U64SemiPrime>;
    // Adjacent literals on either side of the sign boundary read as the same magnitude with
    // opposite signs.
    EXPECT_EQ(P::from_uint(Uint64::from_u64(0x7fffffffe0100001)).to_signed_integer(),
              mpz_class("9223372036318953473"));
    EXPECT_EQ(P::from_uint(Uint64::from_u64(0x7fffffffe0100002)).to_signed_integer(),
              mpz_class("-9223372036318953473"));
    EXPECT_EQ(P::from_uint(Uint64::from_u64(0xffffffffc0200002)).to_signed_integer(), -1);
    EXPECT_TRUE(S::from_uint(Uint64::from_u64(0x7fffffffe0100001)).is_positive());
    EXPECT_EQ(S::from_uint(Uint64::from_u64(0x7fffffffe0100002)).to_signed_integer(),
              -mpz_class("0x7fffffffe0100000"));
    EXPECT_EQ(P::from_uint(Uint64::max()).into_value(), Uint64::from_u64(0x3fdffffc));
}

TYPED_TEST(EveryModulus, ByteAndIntegerConversions) {
    using T = TypeParam;
    using N = ModularNumber<T>;
    const mpz_class m = modulus_mpz<T>();
    const std::vector<std::uint8_t> one_byte = {0x01};
    // Bytes are little-endian: a single 0x01 is one, and an empty span is zero.
    EXPECT_EQ(*N::try_from(std::span<const std::uint8_t>(one_byte)), N::ONE);
    EXPECT_EQ(*N::try_from(std::span<const std::uint8_t>()), N::ZERO);
    // One byte past kBytes fails with overflow even though every byte is zero, so the length is
    // checked before the value.
    const std::vector<std::uint8_t> too_long(T::kBytes + 1, 0);
    const auto overflowed = N::try_from(std::span<const std::uint8_t>(too_long));
    ASSERT_FALSE(overflowed.has_value());
    EXPECT_EQ(overflowed.error().to_string(), "overflow");
    // A full-length input at or above m is reduced rather than rejected, unlike the mpz_class path
    // below.
    const std::vector<std::uint8_t> all_ff(T::kBytes, 0xff);
    EXPECT_EQ(N::try_from(std::span<const std::uint8_t>(all_ff))->to_unsigned_integer(),
              ((mpz_class(1) << T::kBits) - 1) % m);

    // From mpz_class only 0 … m − 1 are accepted; m, 2^kBits and −1 all fail.
    EXPECT_EQ(N::try_from(m - 1)->to_unsigned_integer(), m - 1);
    EXPECT_FALSE(N::try_from(m).has_value());
    EXPECT_FALSE(N::try_from(mpz_class(1) << T::kBits).has_value());
    EXPECT_FALSE(N::try_from(mpz_class(-1)).has_value());
    EXPECT_EQ(*N::try_from(mpz_class(0)), N::ZERO);

    // Output has the full kBytes length and is little-endian, so ONE is 0x01 followed by zeros.
    const auto bytes = N::ONE.to_byte_vector();
    ASSERT_EQ(bytes.size(), T::kBytes);
    EXPECT_EQ(bytes[0], 1);
    for (std::size_t i = 1; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0);
}

TEST(ModularNumber, ByteLiterals) {
    using P = ModularNumber<U64SafePrime>;
    const std::vector<std::uint8_t> all_ff(8, 0xff);
    EXPECT_EQ(P::try_from(std::span<const std::uint8_t>(all_ff))->into_value(),
              Uint64::from_u64(0x3fdffffc));
    // bits() counts up to the highest set bit: 128 for this modulus, 0 for zero.
    EXPECT_EQ(U128SafePrime::kModulus.bits(), 128u);
    EXPECT_EQ(Uint128::zero().bits(), 0u);
}

TYPED_TEST(EveryPrime, DivisionAndInverse) {
    using N = ModularNumber<TypeParam>;
    const N a = N::from_u32(123456789);
    // Division returns a result that holds an error instead of a value on a zero divisor; zero
    // divided by a nonzero value is zero.
    const auto by_zero = a / N::ZERO;
    ASSERT_FALSE(by_zero.has_value());
    EXPECT_EQ(by_zero.error().to_string(), "division by zero");
    EXPECT_FALSE(N::ZERO.inv().has_value());
    EXPECT_EQ(*(a / a), N::ONE);
    EXPECT_EQ(*N::ONE.inv(), N::ONE);
    EXPECT_EQ(*(N::ZERO / a), N::ZERO);
}

template <class T>
class EverySophiePrime : public ::testing::Test {};
using SophiePrimeModuli = ::testing::Types<U64SophiePrime, U128SophiePrime, U256SophiePrime>;
TYPED_TEST_SUITE(EverySophiePrime, SophiePrimeModuli);

template <class T>
class EverySafePrime : public ::testing::Test {};
using SafePrimeModuli = ::testing::Types<U64SafePrime, U128SafePrime, U256SafePrime>;
TYPED_TEST_SUITE(EverySafePrime, SafePrimeModuli);

TYPED_TEST(EverySophiePrime, MontgomeryConstants) {
    using T = TypeParam;
    const mpz_class m = modulus_mpz<T>();
    const mpz_class r = mpz_class(1) << T::kBits;
    // r is R mod m and r2 is R² mod m. m_inv·m + 1 ≡ 0 mod 2^64 makes m_inv the negated inverse of
    // m per 64-bit word.
    EXPECT_EQ(T::kMontgomery.r.to_biguint(), r % m);
    EXPECT_EQ(T::kMontgomery.r2.to_biguint(), (r * r) % m);
    const mpz_class word = mpz_class(1) << 64;
    EXPECT_EQ((mpz_class(T::kMontgomery.m_inv) * m + 1) % word, 0);
}

template <class T>
std::vector<mpz_class> boundary_operands() {
    const mpz_class m = modulus_mpz<T>();
    // R − m is c for the safe primes: m − c and c are where folding at R lands.
    const mpz_class c = (mpz_class(1) << T::kBits) - m;
    // Edge operands: small values, values next to m and to m / 2, and values around c, each
    // reduced mod m so uint_of can load them.
    std::vector<mpz_class> out = {0,     1,         2,         3,     m - 1, m - 2, m / 2,
                                  m / 2 + 1, m / 2 - 1, c % m, (c - 1) % m, (c + 1) % m,
                                  m - c % m, (2 * c) % m};
    // Powers of two at each 32-bit step, and one below each, where a carry crosses a half-limb or
    // limb boundary; they are kept only when below m.
    for (std::size_t k = 32; k < T::kBits; k += 32) {
        const mpz_class power = mpz_class(1) << k;
        if (power < m) {
            out.push_back(power);
            out.push_back(power - 1);
        }
    }
    return out;
}

template <class T>
std::vector<mpz_class> operands(std::mt19937_64& gen) {
    auto out = boundary_operands<T>();
    const mpz_class m = modulus_mpz<T>();
    for (int i = 0; i < 100; ++i) {
        typename T::Uint u;
        for (auto& limb : u.limbs) limb = gen();
        // High words of all ones stress the carries of the final subtraction.
        if (i % 3 == 0) u.limbs[T::kLimbs - 1] = ~0ULL;
        // Every fifth value is shifted right by a random count to give short values; i = 0, 15,
        // 30, … get both treatments.
        if (i % 5 == 0) u = u >> (gen() % T::kBits);
        // Reducing mod m makes every operand a canonical residue.
        out.push_back(u.to_biguint() % m);
    }
    return out;
}

// The test that catches a wrong Montgomery constant or a lost carry.
TYPED_TEST(EveryPrime, ArithmeticAgreesWithGmp) {
    using T = TypeParam;
    using N = ModularNumber<T>;
    const mpz_class m = modulus_mpz<T>();
    // Each modulus seeds from its width and tag, so runs are repeatable.
    std::mt19937_64 gen(T::kBits + static_cast<unsigned>(T::kTag));
    const auto values = operands<T>(gen);
    for (const auto& x : values) {
        const N a = N::from_uint(uint_of<T>(x));
        // A failed load stops the test, since every pairwise check below would fail with it.
        ASSERT_EQ(a.to_unsigned_integer(), x);
        EXPECT_EQ((-a).to_unsigned_integer(), (m - x) % m);
        if (x != 0) {
            mpz_class expected_inverse;
            // Every nonzero residue modulo a prime is invertible, so mpz_invert succeeds here.
            mpz_invert(expected_inverse.get_mpz_t(), x.get_mpz_t(), m.get_mpz_t());
            EXPECT_EQ(a.inv()->to_unsigned_integer(), expected_inverse) << x.get_str(16);
        }
        // Every ordered pair is checked, which covers both argument orders of each operation.
        for (const auto& y : values) {
            const N b = N::from_uint(uint_of<T>(y));
            EXPECT_EQ((a + b).to_unsigned_integer(), (x + y) % m);
            // mpz_class % keeps the dividend's sign, so a negative remainder is moved into 0 … m −
            // 1.
            mpz_class diff = (x - y) % m;
            if (diff < 0) diff += m;
            EXPECT_EQ((a - b).to_unsigned_integer(), diff);
            EXPECT_EQ((a * b).to_unsigned_integer(), (x * y) % m)
                << x.get_str(16) << " * " << y.get_str(16);
            // Ordering and equality must follow the canonical integer values.
            EXPECT_EQ(a < b, x < y);
            EXPECT_EQ(a == b, x == y);
        }
    }
}

// The semiprime has no multiplication, so only negation, addition and subtraction are compared.
TEST(ModularNumber, SemiprimeAdditionAgreesWithGmp) {
    using N = ModularNumber<U128SemiPrime>;
    const mpz_class m = U128SemiPrime::kModulus.to_biguint();
    std::mt19937_64 gen(5);
    const auto values = operands<U128SemiPrime>(gen);
    for (const auto& x : values) {
        const N a = N::from_uint(uint_of<U128SemiPrime>(x));
        EXPECT_EQ((-a).to_unsigned_integer(), (m - x) % m);
        for (const auto& y : values) {
            const N b = N::from_uint(uint_of<U128SemiPrime>(y));
            EXPECT_EQ((a + b).to_unsigned_integer(), (x + y) % m);
            mpz_class diff = (x - y) % m;
            if (diff < 0) diff += m;
            EXPECT_EQ((a - b).to_unsigned_integer(), diff);
        }
    }
}

// Random values of the full width, most of them at or above m for the safe primes (high limbs all
// ones), then edge values.
template <class T>
std::vector<typename T::Uint> wide_values(std::mt19937_64& gen) {
    using U = typename T::Uint;
    const U m = T::kModulus;
    // m, m + 1 and the maximum check that inputs at or above m are reduced.
    std::vector<U> out = {U::zero(), U::one(), m - U::one(), m, m + U::one(), U::max(),
                          U::max() - U::one()};
    for (int i = 0; i < 200; ++i) {
        U u;
        for (auto& limb : u.limbs) limb = gen();
        if (i % 2 == 0) {
            // Every limb above the first becomes all ones, and the first limb gets its top 32 bits
            // set; for one-limb widths only that top half is forced.
            for (std::size_t k = 1; k < T::kLimbs; ++k) u.limbs[k] = ~0ULL;
            u.limbs[0] |= 0xffffffff00000000ULL;
        }
        out.push_back(u);
    }
    return out;
}

TYPED_TEST(EveryModulus, ReductionOfTheFullWidthAgreesWithGmp) {
    using T = TypeParam;
    using N = ModularNumber<T>;
    const mpz_class m = modulus_mpz<T>();
    std::mt19937_64 gen(17 + static_cast<unsigned>(T::kTag));
    for (const auto& u : wide_values<T>(gen)) {
        const mpz_class expected = u.to_biguint() % m;
        EXPECT_EQ(N::from_uint(u).to_unsigned_integer(), expected) << u.to_biguint().get_str(16);
        // The full-length little-endian bytes of u, read back through try_from, must reduce the
        // same way.
        const auto bytes = u.to_le_bytes();
        const N read = *N::try_from(std::span<const std::uint8_t>(bytes));
        EXPECT_EQ(read.to_unsigned_integer(), expected);
        // Bytes out are the canonical value, and reading them again gives the same number.
        const auto out = read.to_byte_vector();
        ASSERT_EQ(out.size(), T::kBytes);
        EXPECT_EQ(T::Uint::from_le_bytes(std::span<const std::uint8_t, T::kBytes>(out.data(),
                                                                                   T::kBytes))
                      .to_biguint(),
                  expected);
        EXPECT_EQ(*N::try_from(std::span<const std::uint8_t>(out)), read);
    }
}

// The folds of a wide value: y + top·R for tops around c and the whole word.
TYPED_TEST(EverySafePrime, FoldingAtTheWidthAgreesWithGmp) {
    using T = TypeParam;
    using U = typename T::Uint;
    // Each case checks (y + top·R) mod m, where R = 2^kBits.
    const auto& p = T::kPseudoMersenne;
    const mpz_class m = modulus_mpz<T>();
    const mpz_class r = mpz_class(1) << T::kBits;
    std::mt19937_64 gen(23 + T::kBits);
    std::vector<U> ys = {U::zero(), U::one(), T::kModulus - U::one(), T::kModulus, U::max(),
                         U::max() - U::from_u64(p.c)};
    for (int i = 0; i < 20; ++i) {
        U y;
        for (auto& limb : y.limbs) limb = gen();
        ys.push_back(y);
    }
    // small_top is checked only for tops up to c, with the random ones drawn from 0 … c;
    // reduce_top also gets larger tops, up to the full word.
    std::vector<std::uint64_t> small_tops = {0, 1, 2, p.c - 1, p.c};
    for (int i = 0; i < 10; ++i) small_tops.push_back(gen() % (p.c + 1));
    std::vector<std::uint64_t> tops = small_tops;
    for (const std::uint64_t top : {p.c + 1, std::uint64_t{1} << 32, ~std::uint64_t{0},
                                    ~std::uint64_t{0} - 1, gen(), gen()}) {
        tops.push_back(top);
    }
    for (const U& y : ys) {
        for (const std::uint64_t top : tops) {
            const mpz_class expected = (y.to_biguint() + mpz_of(top) * r) % m;
            EXPECT_EQ(pseudo_mersenne_reduce_top(y, top, p).to_biguint(), expected)
                << y.to_biguint().get_str(16) << " + " << top << "·R";
        }
        for (const std::uint64_t top : small_tops) {
            const mpz_class expected = (y.to_biguint() + mpz_of(top) * r) % m;
            EXPECT_EQ(pseudo_mersenne_reduce_small_top(y, top, p).to_biguint(), expected);
        }
    }
}

TYPED_TEST(EveryPrime, WordProductsAgreeWithGmp) {
    using T = TypeParam;
    using N = ModularNumber<T>;
    const mpz_class m = modulus_mpz<T>();
    std::mt19937_64 gen(31 + static_cast<unsigned>(T::kTag));
    // c = R − m. It is added as a multiplier only if it fits an unsigned long.
    const mpz_class c = (mpz_class(1) << T::kBits) - m;
    std::vector<std::uint64_t> words = {0, 1, 2, 10, 254, 255, std::uint64_t{1} << 32,
                                        ~std::uint64_t{0}, ~std::uint64_t{0} - 1};
    if (c.fits_ulong_p()) words.push_back(c.get_ui());
    for (int i = 0; i < 10; ++i) words.push_back(gen());
    for (const auto& x : operands<T>(gen)) {
        const N a = N::from_uint(uint_of<T>(x));
        for (const std::uint64_t k : words) {
            // mul_u64 must equal x·k mod m for each word k, including 0 and the largest word.
            EXPECT_EQ(a.mul_u64(k).to_unsigned_integer(), (x * mpz_of(k)) % m)
                << x.get_str(16) << " * " << k;
        }
    }
}

TYPED_TEST(EveryPrime, DotProductsAgreeWithGmp) {
    using T = TypeParam;
    using N = ModularNumber<T>;
    const mpz_class m = modulus_mpz<T>();
    std::mt19937_64 gen(37 + static_cast<unsigned>(T::kTag));
    const auto values = operands<T>(gen);
    // Moves GMP's signed remainder into 0 … m − 1; this is needed because dot_i64 weights can be
    // negative.
    auto modulo = [&](mpz_class v) {
        v %= m;
        if (v < 0) v += m;
        return v;
    };
    // Lengths 0 .. 12 of random operands, then long sums of the largest products and weights,
    // which carry out of the unreduced sum on nearly every term.
    std::vector<std::vector<std::size_t>> picks;
    // Lengths 0 to 12 with five random picks each, 65 cases in all; length 0 must give zero.
    for (std::size_t length = 0; length <= 12; ++length) {
        for (int round = 0; round < 5; ++round) {
            std::vector<std::size_t> pick(length);
            for (auto& index : pick) index = gen() % values.size();
            picks.push_back(pick);
        }
    }
    for (const auto& pick : picks) {
        std::vector<N> a, b;
        std::vector<std::int64_t> k;
        mpz_class expected_dot = 0, expected_weighted = 0;
        for (const std::size_t index : pick) {
            const mpz_class& x = values[index];
            const mpz_class& y = values[gen() % values.size()];
            // Shifting the signed word right by a random count gives weights of every magnitude
            // and both signs.
            const std::int64_t weight = static_cast<std::int64_t>(gen()) >> (gen() % 64);
            a.push_back(N::from_uint(uint_of<T>(x)));
            b.push_back(N::from_uint(uint_of<T>(y)));
            k.push_back(weight);
            expected_dot += x * y;
            expected_weighted += x * mpz_of(weight);
        }
        EXPECT_EQ(N::dot(a, b).to_unsigned_integer(), modulo(expected_dot)) << pick.size();
        typename N::DotSum gathered;
        // DotSum adds one pair at a time and must match dot over the same vectors.
        for (std::size_t i = 0; i < a.size(); ++i) gathered.add(a[i], b[i]);
        EXPECT_EQ(gathered.value().to_unsigned_integer(), modulo(expected_dot)) << pick.size();
        EXPECT_EQ(N::dot_i64(a, k).to_unsigned_integer(), modulo(expected_weighted))
            << pick.size();
    }
    const std::size_t terms = 1000;
    // (m − 1)² ≡ 1, so 1000 such products sum to 1000 mod m.
    const std::vector<N> largest(terms, -N::ONE);
    EXPECT_EQ(N::dot(largest, largest).to_unsigned_integer(), mpz_class(terms) % m);
    typename N::DotSum gathered;
    for (const N& term : largest) gathered.add(term, term);
    EXPECT_EQ(gathered.value().to_unsigned_integer(), mpz_class(terms) % m);
    // Zero, one and the largest residue meet extreme weights. expected uses the canonical m − 1
    // for −1, and both sides agree mod m.
    const std::vector<std::int64_t> extremes = {INT64_MIN, INT64_MAX, -1, 0, 1, INT64_MIN};
    const std::vector<N> zeros_and_largest = {N::ZERO, -N::ONE, N::ZERO, -N::ONE, N::ONE, -N::ONE};
    mpz_class expected = 0;
    for (std::size_t i = 0; i < extremes.size(); ++i) {
        expected += zeros_and_largest[i].to_unsigned_integer() * mpz_of(extremes[i]);
    }
    EXPECT_EQ(N::dot_i64(zeros_and_largest, extremes).to_unsigned_integer(), modulo(expected));
    const std::vector<std::int64_t> most_negative(terms, INT64_MIN);
    // A thousand products of m − 1 and INT64_MIN push the negative accumulation hard on every
    // term.
    EXPECT_EQ(N::dot_i64(largest, most_negative).to_unsigned_integer(),
              modulo((m - 1) * mpz_of(INT64_MIN) * static_cast<unsigned long>(terms)));
}

TYPED_TEST(EveryPrime, RandomNumbersStayBelowTheModulus) {
    using N = ModularNumber<TypeParam>;
    for (int i = 0; i < 100; ++i) {
        // gen_random_with_rng must yield canonical values strictly below the modulus.
        const N n = N::gen_random_with_rng(thread_rng());
        EXPECT_LT(n.into_value(), TypeParam::kModulus);
    }
    std::vector<N> many(100);
    N::fill_random_with_rng(thread_rng(), std::span(many));
    for (const N& n : many) EXPECT_LT(n.into_value(), TypeParam::kModulus);
    // A fill that wrote one value everywhere would fail here; equal ends by chance are vanishingly
    // unlikely for values this wide.
    EXPECT_NE(many.front(), many.back());
}

}  // namespace
}  // namespace math_lib
