#include "math_lib/modular_number.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace math_lib {
namespace {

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
static_assert(Multipliable<ModularNumber<U64SafePrime>> &&
              Divisible<ModularNumber<U256SophiePrime>>);

// Montgomery form of one for the 64-bit safe prime is R mod p = 2^64 − p.
static_assert(U64SafePrime::kMontgomery.r == Uint64::from_u64(0x3fdffffd));

template <class T>
mpz_class modulus_mpz() {
    return T::kModulus.to_mpz();
}

template <class T>
typename T::Uint uint_of(const mpz_class& value) {
    return *T::Uint::try_from_mpz(value);
}

template <class T>
class EveryModulus : public ::testing::Test {};
using AllModuli =
    ::testing::Types<U64SafePrime, U64SophiePrime, U64SemiPrime, U128SafePrime, U128SophiePrime,
                     U128SemiPrime, U256SafePrime, U256SophiePrime, U256SemiPrime>;
TYPED_TEST_SUITE(EveryModulus, AllModuli);

template <class T>
class EveryPrime : public ::testing::Test {};
using PrimeModuli = ::testing::Types<U64SafePrime, U64SophiePrime, U128SafePrime, U128SophiePrime,
                                     U256SafePrime, U256SophiePrime>;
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
    const std::vector<Case> cases = {
        {0, 0}, {1, 1}, {m - 1, m - 1}, {m, 0}, {m + 5, 5}, {all_ones, all_ones % m},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(N::from_uint(uint_of<T>(c.input)).into_value().to_mpz(), c.canonical)
            << c.input.get_str(16);
    }
    EXPECT_EQ(N::from_u32(0), N::ZERO);
    EXPECT_EQ(-N::ZERO, N::ZERO);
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
    EXPECT_EQ(*N::try_from(std::span<const std::uint8_t>(one_byte)), N::ONE);
    EXPECT_EQ(*N::try_from(std::span<const std::uint8_t>()), N::ZERO);
    const std::vector<std::uint8_t> too_long(T::kBytes + 1, 0);
    const auto overflowed = N::try_from(std::span<const std::uint8_t>(too_long));
    ASSERT_FALSE(overflowed.has_value());
    EXPECT_EQ(overflowed.error().to_string(), "overflow");
    const std::vector<std::uint8_t> all_ff(T::kBytes, 0xff);
    EXPECT_EQ(N::try_from(std::span<const std::uint8_t>(all_ff))->to_unsigned_integer(),
              ((mpz_class(1) << T::kBits) - 1) % m);

    EXPECT_EQ(N::try_from(m - 1)->to_unsigned_integer(), m - 1);
    EXPECT_FALSE(N::try_from(m).has_value());
    EXPECT_FALSE(N::try_from(mpz_class(1) << T::kBits).has_value());
    EXPECT_FALSE(N::try_from(mpz_class(-1)).has_value());
    EXPECT_EQ(*N::try_from(mpz_class(0)), N::ZERO);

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
    EXPECT_EQ(U128SafePrime::kModulus.bits(), 128u);
    EXPECT_EQ(Uint128::zero().bits(), 0u);
}

TYPED_TEST(EveryPrime, DivisionAndInverse) {
    using N = ModularNumber<TypeParam>;
    const N a = N::from_u32(123456789);
    const auto by_zero = a / N::ZERO;
    ASSERT_FALSE(by_zero.has_value());
    EXPECT_EQ(by_zero.error().to_string(), "division by zero");
    EXPECT_FALSE(N::ZERO.inv().has_value());
    EXPECT_EQ(*(a / a), N::ONE);
    EXPECT_EQ(*N::ONE.inv(), N::ONE);
    EXPECT_EQ(*(N::ZERO / a), N::ZERO);
}

TYPED_TEST(EveryPrime, MontgomeryConstants) {
    using T = TypeParam;
    const mpz_class m = modulus_mpz<T>();
    const mpz_class r = mpz_class(1) << T::kBits;
    EXPECT_EQ(T::kMontgomery.r.to_mpz(), r % m);
    EXPECT_EQ(T::kMontgomery.r2.to_mpz(), (r * r) % m);
    const mpz_class word = mpz_class(1) << 64;
    EXPECT_EQ((mpz_class(T::kMontgomery.m_inv) * m + 1) % word, 0);
}

template <class T>
std::vector<mpz_class> boundary_operands() {
    const mpz_class m = modulus_mpz<T>();
    std::vector<mpz_class> out = {0, 1, 2, 3, m - 1, m - 2, m / 2, m / 2 + 1, m / 2 - 1};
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
        if (i % 5 == 0) u = u >> (gen() % T::kBits);
        out.push_back(u.to_mpz() % m);
    }
    return out;
}

// The test that catches a wrong Montgomery constant or a lost carry.
TYPED_TEST(EveryPrime, ArithmeticAgreesWithGmp) {
    using T = TypeParam;
    using N = ModularNumber<T>;
    const mpz_class m = modulus_mpz<T>();
    std::mt19937_64 gen(T::kBits + static_cast<unsigned>(T::kTag));
    const auto values = operands<T>(gen);
    for (const auto& x : values) {
        const N a = N::from_uint(uint_of<T>(x));
        ASSERT_EQ(a.to_unsigned_integer(), x);
        EXPECT_EQ((-a).to_unsigned_integer(), (m - x) % m);
        if (x != 0) {
            mpz_class expected_inverse;
            mpz_invert(expected_inverse.get_mpz_t(), x.get_mpz_t(), m.get_mpz_t());
            EXPECT_EQ(a.inv()->to_unsigned_integer(), expected_inverse) << x.get_str(16);
        }
        for (const auto& y : values) {
            const N b = N::from_uint(uint_of<T>(y));
            EXPECT_EQ((a + b).to_unsigned_integer(), (x + y) % m);
            mpz_class diff = (x - y) % m;
            if (diff < 0) diff += m;
            EXPECT_EQ((a - b).to_unsigned_integer(), diff);
            EXPECT_EQ((a * b).to_unsigned_integer(), (x * y) % m)
                << x.get_str(16) << " * " << y.get_str(16);
            EXPECT_EQ(a < b, x < y);
            EXPECT_EQ(a == b, x == y);
        }
    }
}

TEST(ModularNumber, SemiprimeAdditionAgreesWithGmp) {
    using N = ModularNumber<U128SemiPrime>;
    const mpz_class m = U128SemiPrime::kModulus.to_mpz();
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

TYPED_TEST(EveryPrime, RandomNumbersStayBelowTheModulus) {
    using N = ModularNumber<TypeParam>;
    for (int i = 0; i < 100; ++i) {
        const N n = N::gen_random_with_rng(thread_rng());
        EXPECT_LT(n.into_value(), TypeParam::kModulus);
    }
}

}  // namespace
}  // namespace math_lib
