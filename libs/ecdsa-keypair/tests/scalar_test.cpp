/*
 * Tests Scalar, a value modulo the curve order N. It covers parsing from big- and little-endian
 * bytes, padding of short inputs, and wrap-around addition, subtraction and negation. It also
 * covers select and less_than, random non-zero draws and texts that hide the value. Results are
 * checked against fixed edge values near N and against GMP over two thousand seeded random operand
 * pairs.
 */
#include "ecdsa_keypair/scalar.hpp"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ecdsa_keypair/secret_scalar.hpp"
#include "test_support.hpp"

namespace ecdsa_keypair {
namespace {

using testing::bytes_from_hex;
using testing::scalar_from_hex;

TEST(ScalarTest, ReadsOnlyValuesBelowTheOrderFromAtMost32Bytes) {
    struct Case {
        std::string hex;
        bool valid;
    };
    // Validity depends on both value and length. Empty input is zero and valid, and N − 1 is the
    // largest value accepted. N and all-ff are not below N. 33 bytes fail even when the extra
    // leading byte is zero. Each case is also fed reversed to from_le_bytes, which must give the
    // same verdict.
    const std::vector<Case> cases = {
        {"", true},
        {"01", true},
        {std::string(testing::kOrderMinusOneHex), true},
        {std::string(testing::kOrderHex), false},
        {std::string(64, 'f'), false},
        {"00" + std::string(testing::kOrderMinusOneHex), false},  // 33 bytes, even with a zero
    };
    for (const auto& c : cases) {
        const auto bytes = bytes_from_hex(c.hex);
        EXPECT_EQ(Scalar::from_be_bytes(bytes).has_value(), c.valid) << c.hex;
        std::vector<std::uint8_t> reversed(bytes.rbegin(), bytes.rend());
        EXPECT_EQ(Scalar::from_le_bytes(reversed).has_value(), c.valid) << c.hex;
    }
    EXPECT_EQ(Scalar::from_be_bytes(bytes_from_hex(testing::kOrderHex)).error().to_string(),
              "invalid scalar");
}

TEST(ScalarTest, ShortInputsArePaddedAtTheMostSignificantEnd) {
    // 0102 big-endian and 0201 little-endian both read as 258, so missing bytes are taken as
    // leading zeros.
    EXPECT_EQ(Scalar::from_be_bytes(bytes_from_hex("0102")).value(),
              Scalar::from_le_bytes(bytes_from_hex("0201")).value());
    EXPECT_TRUE(Scalar::from_be_bytes({}).value().is_zero());
    const auto one = Scalar::from_be_bytes(bytes_from_hex("01")).value();
    EXPECT_EQ(one, Scalar::one());

    std::array<std::uint8_t, 32> expected_be{};
    expected_be[31] = 1;
    EXPECT_EQ(one.to_be_bytes(), expected_be);
    std::array<std::uint8_t, 32> expected_le{};
    expected_le[0] = 1;
    EXPECT_EQ(one.to_le_bytes(), expected_le);
}

TEST(ScalarTest, BytesRoundTrip) {
    const Scalar value = scalar_from_hex(testing::kOrderMinusOneHex);
    EXPECT_EQ(Scalar::from_be_bytes(value.to_be_bytes()).value(), value);
    EXPECT_EQ(Scalar::from_le_bytes(value.to_le_bytes()).value(), value);
}

TEST(ScalarTest, ArithmeticWrapsAroundTheOrder) {
    const Scalar zero;
    const Scalar one = Scalar::one();
    const Scalar max = scalar_from_hex(testing::kOrderMinusOneHex);
    const Scalar max_minus_one =
        scalar_from_hex("fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd036413f");
    // Worked: (N − 1) + 1 = N reduces to 0, and (N − 1) + (N − 1) = 2N − 2 reduces to N − 2. Also
    // 1 − (N − 1) = 2 − N, which is 2 mod N, and −(N − 1) = 1.
    EXPECT_EQ(max + one, zero);           // N exactly: no carry out of 256 bits
    EXPECT_EQ(max + max, max_minus_one);  // 2N − 2 carries out of 256 bits
    EXPECT_EQ(zero - one, max);
    EXPECT_EQ(one - max, one + one);
    EXPECT_EQ(-zero, zero);
    EXPECT_EQ(-one, max);
    EXPECT_EQ(-max, one);
}

// Against GMP over random operands, the high ones near N included.
TEST(ScalarTest, ArithmeticAgreesWithGmp) {
    const mpz_class order(std::string(testing::kOrderHex), 16);
    std::mt19937_64 engine(7);
    auto random_scalar = [&](bool near_order) {
        math_lib::Uint256 value;
        for (auto& limb : value.limbs) limb = engine();
        // Near-order operands are N − k for k in 1..256, so sums and differences land on the
        // reductions just past N. rem_euclid brings the fully random limbs below N, so from_uint
        // succeeds.
        if (near_order) value = kCurveOrder - math_lib::Uint256::from_u64(1 + (engine() & 0xff));
        return Scalar::from_uint(value.rem_euclid(kCurveOrder)).value();
    };
    for (int round = 0; round < 2000; ++round) {
        const Scalar a = random_scalar(round % 3 == 0);
        const Scalar b = random_scalar(round % 5 == 0);
        const mpz_class x = a.value().to_biguint(), y = b.value().to_biguint();
        const mpz_class sum = (x + y) % order;
        // GMP's % keeps the sign of the dividend, so a negative difference is lifted by N to match
        // Scalar's result in [0, N).
        mpz_class difference = (x - y) % order;
        if (difference < 0) difference += order;
        EXPECT_EQ((a + b).value().to_biguint(), sum);
        EXPECT_EQ((a - b).value().to_biguint(), difference);
        EXPECT_EQ(less_than(a, b), x < y);
        EXPECT_EQ(a == b, x == y);
    }
}

TEST(ScalarTest, SelectAndComparison) {
    const Scalar one = Scalar::one();
    const Scalar max = scalar_from_hex(testing::kOrderMinusOneHex);
    EXPECT_EQ(select(true, one, max), one);
    EXPECT_EQ(select(false, one, max), max);
    EXPECT_TRUE(less_than(one, max));
    EXPECT_FALSE(less_than(max, one));
    EXPECT_FALSE(less_than(one, one));
}

TEST(ScalarTest, RandomScalarsAreNonZeroAndDistinct) {
    const auto a = Scalar::random_non_zero();
    const auto b = Scalar::random_non_zero();
    EXPECT_FALSE(a->is_zero());
    EXPECT_FALSE(a == b);
}

TEST(ScalarTest, TextsNeverShowTheValue) {
    // Comparing the texts for one and for a random value shows that the value is masked as "..."
    // either way.
    const std::string text = R"(NonZero(Scalar { curve: "secp256k1", value: "..." }))";
    EXPECT_EQ(NonZero<Scalar>::from(Scalar::one())->to_string(), text);
    EXPECT_EQ(Scalar::random_non_zero().to_string(), text);
    EXPECT_EQ(SecretScalar::random_non_zero().to_string(), "NonZero(SecretScalar)");
}

TEST(ScalarTest, NonZeroRefusesZero) {
    EXPECT_FALSE(NonZero<Scalar>::from(Scalar()).has_value());
    EXPECT_FALSE(NonZero<SecretScalar>::from(SecretScalar(Scalar())).has_value());
}

}  // namespace
}  // namespace ecdsa_keypair
