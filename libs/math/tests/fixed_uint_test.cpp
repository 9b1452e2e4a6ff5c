/*
 * Tests the fixed-width unsigned integers Uint64, Uint128 and Uint256, which hold their value as
 * 64-bit limbs with the lowest limb first. Compile-time checks cover hex parsing, bit length and
 * shifts. Run-time tests cover carries across limbs, ordering, byte and GMP conversions, and a
 * randomized cross-check of the arithmetic against GMP's mpz_class at each width.
 */
#include "math_lib/modular/repr.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace math_lib {
namespace {

// These are evaluated at compile time, so from_hex, bits and the shift must all be usable there.
// The last sixteen hex digits of a string fill limb 0.
static_assert(Uint128::from_hex("0x1") == Uint128::one());
static_assert(Uint128::from_hex("ffffffffffffffffffffffff61400003").limbs[0] ==
              0xffffffff61400003ULL);
static_assert(Uint256::max().bits() == 256 && Uint256::zero().bits() == 0);
static_assert((Uint128::one() << 64).limbs[1] == 1);

TEST(FixedUint, CarryAndBorrowCrossLimbs) {
    // Adding one to the maximum wraps to zero with a carry of 1 out of the top limb. Subtracting
    // one from zero borrows back to the maximum. A carry out of the low limb lands in the high
    // limb with no carry out.
    const auto [sum, carry] = add_with_carry(Uint128::max(), Uint128::one());
    EXPECT_TRUE(sum.is_zero());
    EXPECT_EQ(carry, 1u);
    const auto [diff, borrow] = sub_with_borrow(Uint128::zero(), Uint128::one());
    EXPECT_EQ(diff, Uint128::max());
    EXPECT_EQ(borrow, 1u);
    const auto [low_carry, no_carry] = add_with_carry(Uint128({~0ULL, 0}), Uint128::one());
    EXPECT_EQ(low_carry, Uint128({0, 1}));
    EXPECT_EQ(no_carry, 0u);
}

// Comparison starts at the highest limb, so a value with only limb 1 set exceeds one whose limb 0
// is all ones.
TEST(FixedUint, OrderingStartsAtTheTopLimb) {
    EXPECT_LT(Uint128({~0ULL, 0}), Uint128({0, 1}));
    EXPECT_GT(Uint256({0, 0, 0, 1}), Uint256({~0ULL, ~0ULL, ~0ULL, 0}));
    EXPECT_EQ(Uint64::from_u64(7) <=> Uint64::from_u64(7), std::strong_ordering::equal);
}

TEST(FixedUint, Bits) {
    EXPECT_EQ(Uint64::zero().bits(), 0u);
    EXPECT_EQ(Uint64::one().bits(), 1u);
    // bits is the position of the highest set bit plus one, so a value with only the lowest bit of
    // limb 1 set gives 65.
    EXPECT_EQ(Uint128({0, 1}).bits(), 65u);
    EXPECT_EQ(Uint128::from_hex("ffffffffffffffffffffffff61400003").bits(), 128u);
    EXPECT_EQ(Uint256::from_hex("7fffffffffffffffffffffffffffffffffffffffffffffffffffffffcc600001")
                  .bits(),
              255u);
}

TEST(FixedUint, ByteSlices) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool overflows;
        Uint128 value;
    };
    // try_from_u8_slice reads bytes lowest first and accepts any length up to the width, including
    // none. It fails with "overflow" when there are more bytes than fit, even if every byte is
    // zero.
    const std::vector<Case> cases = {
        {{}, false, Uint128::zero()},
        {{0x01}, false, Uint128::one()},
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09},
         false,
         Uint128({0x0807060504030201ULL, 0x09})},
        {std::vector<std::uint8_t>(16, 0xff), false, Uint128::max()},
        {std::vector<std::uint8_t>(17, 0x00), true, {}},
    };
    for (const auto& c : cases) {
        const auto read = Uint128::try_from_u8_slice(c.bytes);
        ASSERT_EQ(read.has_value(), !c.overflows) << c.bytes.size();
        if (!c.overflows)
            EXPECT_EQ(*read, c.value);
        else
            EXPECT_EQ(read.error().to_string(), "overflow");
    }
    const auto value =
        Uint256::from_hex("0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20");
    // to_le_bytes puts the lowest byte first, and from_le_bytes reverses it.
    const auto bytes = value.to_le_bytes();
    EXPECT_EQ(bytes[0], 0x20);
    EXPECT_EQ(bytes[31], 0x01);
    EXPECT_EQ(Uint256::from_le_bytes(bytes), value);
    EXPECT_EQ(value.to_u8_vec().size(), 32u);
}

TEST(FixedUint, MpzConversions) {
    EXPECT_EQ(Uint256::max().to_biguint(), (mpz_class(1) << 256) - 1);
    EXPECT_EQ(Uint128::zero().to_biguint(), 0);
    // try_from_mpz refuses negative values and anything at or above 2^128. try_from_mpz_magnitude
    // takes the absolute value, so a negative input is accepted when its magnitude fits.
    EXPECT_EQ(*Uint128::try_from_mpz((mpz_class(1) << 128) - 1), Uint128::max());
    EXPECT_EQ(*Uint128::try_from_mpz(mpz_class(0)), Uint128::zero());
    EXPECT_FALSE(Uint128::try_from_mpz(mpz_class(1) << 128).has_value());
    EXPECT_FALSE(Uint128::try_from_mpz(mpz_class(-1)).has_value());
    EXPECT_EQ(Uint128::from_hex("1000000000000000f").to_biguint(), (mpz_class(1) << 64) + 15);
    EXPECT_EQ(*Uint128::try_from_mpz_magnitude(-((mpz_class(1) << 128) - 1)), Uint128::max());
    EXPECT_EQ(*Uint256::try_from_mpz_magnitude(-((mpz_class(1) << 64) + 3)),
              Uint256::from_hex("10000000000000003"));
    EXPECT_FALSE(Uint128::try_from_mpz_magnitude(-(mpz_class(1) << 128)).has_value());
}

// Fills every limb from the generator. In a quarter of draws it then shifts right by a random
// amount, and in another quarter it sets one random limb to all ones.
template <class U>
U random_uint(std::mt19937_64& gen) {
    U out;
    for (auto& limb : out.limbs) limb = gen();
    // Sparse and short values reach the carry and shift edges.
    switch (gen() % 4) {
        case 0:
            out = out >> (gen() % U::kBits);
            break;
        case 1:
            out.limbs[gen() % U::kLimbs] = ~0ULL;
            break;
        default:
            break;
    }
    return out;
}

template <class U>
void cross_check_with_mpz() {
    // A fixed seed makes a failure repeat with the same operands.
    std::mt19937_64 gen(12345);
    const mpz_class wrap = mpz_class(1) << U::kBits;
    for (int i = 0; i < 2000; ++i) {
        const U a = random_uint<U>(gen), b = random_uint<U>(gen);
        const mpz_class ma = a.to_biguint(), mb = b.to_biguint();
        const auto [sum, carry] = add_with_carry(a, b);
        // The carry times 2^width restores the exact sum, and the borrow likewise restores the
        // exact difference, which may be negative.
        EXPECT_EQ(sum.to_biguint() + mpz_class(carry) * wrap, ma + mb);
        const auto [diff, borrow] = sub_with_borrow(a, b);
        EXPECT_EQ(diff.to_biguint() - mpz_class(borrow) * wrap, ma - mb);
        // Shift counts reach eight past the width, so shifting by the full width or more must give
        // zero, as the GMP reference does.
        const std::size_t shift = gen() % (U::kBits + 8);
        EXPECT_EQ((a << shift).to_biguint(), (ma << shift) % wrap);
        EXPECT_EQ((a >> shift).to_biguint(), ma >> shift);
        EXPECT_EQ(a < b, ma < mb);
        // The remainder is checked only for a non-zero divisor.
        if (!b.is_zero()) {
            EXPECT_EQ(a.rem_euclid(b).to_biguint(), ma % mb);
        }
        // bits must match GMP's count of binary digits, with zero taken as 0 bits, since
        // mpz_sizeinbase reports 1 for zero.
        EXPECT_EQ(a.bits(), a.is_zero() ? 0 : mpz_sizeinbase(ma.get_mpz_t(), 2));
    }
}

TEST(FixedUint, CrossCheckWithMpz) {
    cross_check_with_mpz<Uint64>();
    cross_check_with_mpz<Uint128>();
    cross_check_with_mpz<Uint256>();
}

}  // namespace
}  // namespace math_lib
