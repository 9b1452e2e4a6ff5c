/*
 * Tests how EcdsaPublicKey reads and writes SEC1 bytes, which inputs it rejects and with which
 * texts, and how it is built from a Point, and that EcdsaPublicKeyArray checks only length. The
 * generator point, whose y is even, is the known-good input. Its compressed and uncompressed forms
 * must decode to the same key and re-encode to the same bytes. Rejected inputs split into two
 * groups: the identity, which reports ZeroPoint, and anything else that is not a curve point,
 * which reports InvalidPoint.
 */
#include "ecdsa_keypair/publickey.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace ecdsa_keypair {
namespace {

using testing::bytes_from_hex;

// Affine coordinates of the generator point, 32 bytes each. ReadsTheGeneratorInBothForms checks
// the decoded key against Point::mul_generator(Scalar::one()).
constexpr std::string_view kGeneratorX =
    "79be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798";
constexpr std::string_view kGeneratorY =
    "483ada7726a3c4655da4fbfc0e1108a8fd17b448a68554199c47d08ffb10d4b8";  // even

TEST(EcdsaPublicKeyTest, ReadsTheGeneratorInBothForms) {
    // Prefix 02 marks an even y, matching kGeneratorY. Prefix 04 carries both coordinates, 65
    // bytes in all.
    const auto compressed = bytes_from_hex("02" + std::string(kGeneratorX));
    const auto uncompressed =
        bytes_from_hex("04" + std::string(kGeneratorX) + std::string(kGeneratorY));
    const auto from_compressed = EcdsaPublicKey::from_bytes(compressed);
    const auto from_uncompressed = EcdsaPublicKey::from_bytes(uncompressed);
    ASSERT_TRUE(from_compressed.has_value());
    ASSERT_TRUE(from_uncompressed.has_value());
    EXPECT_EQ(*from_compressed, *from_uncompressed);
    EXPECT_EQ(from_compressed->to_bytes(true), compressed);
    EXPECT_EQ(from_compressed->to_bytes(false), uncompressed);
    EXPECT_EQ(from_compressed->as_point().get(), Point::mul_generator(Scalar::one()));
}

TEST(EcdsaPublicKeyTest, IdentityAndNonPointsFailWithTheirTexts) {
    const std::string identity = "Identity point used to create ecdsa public key";
    const std::string invalid = "Invalid point for public key";
    struct Case {
        std::string name;
        std::string hex;
        std::string text;
        std::string debug;
    };
    // Every encoding of the identity reports ZeroPoint: empty, a single 00, or all zeros at either
    // SEC1 length. The rest report InvalidPoint: x = 5, which has no y on the curve; an x of all
    // ff bytes, which is not below p; prefixes 05 and 06; a 02 prefix on 65 bytes; y = 1 under the
    // generator's x; and a bare 32-byte x.
    const std::vector<Case> cases = {
        {"empty", "", identity, "ZeroPoint"},
        {"one zero byte", "00", identity, "ZeroPoint"},
        {"33 zero bytes", std::string(66, '0'), identity, "ZeroPoint"},
        {"65 zero bytes", std::string(130, '0'), identity, "ZeroPoint"},
        {"x without a curve point", "02" + std::string(62, '0') + "05", invalid,
         "InvalidPointError(InvalidPoint)"},
        {"x not below p", "03" + std::string(64, 'f'), invalid, "InvalidPointError(InvalidPoint)"},
        {"unknown prefix", "05" + std::string(kGeneratorX), invalid,
         "InvalidPointError(InvalidPoint)"},
        {"compressed prefix, uncompressed length",
         "02" + std::string(kGeneratorX) + std::string(kGeneratorY), invalid,
         "InvalidPointError(InvalidPoint)"},
        {"hybrid form", "06" + std::string(kGeneratorX) + std::string(kGeneratorY), invalid,
         "InvalidPointError(InvalidPoint)"},
        {"y off the curve", "04" + std::string(kGeneratorX) + std::string(63, '0') + "1", invalid,
         "InvalidPointError(InvalidPoint)"},
        {"32 bytes", std::string(kGeneratorX), invalid, "InvalidPointError(InvalidPoint)"},
    };
    for (const auto& c : cases) {
        const auto key = EcdsaPublicKey::from_bytes(bytes_from_hex(c.hex));
        ASSERT_FALSE(key.has_value()) << c.name;
        EXPECT_EQ(key.error().to_string(), c.text) << c.name;
        EXPECT_EQ(key.error().debug_string(), c.debug) << c.name;
    }
}

TEST(EcdsaPublicKeyTest, FromPointRefusesTheIdentity) {
    const auto g = NonZero<Point>::from(Point::mul_generator(Scalar::one())).value();
    const auto minus_g = NonZero<Point>::from(Point::mul_generator(-Scalar::one())).value();
    // G + (−G) is the identity, whose compressed SEC1 form is the one byte 00. from_point must
    // reject it with the ZeroPoint kind.
    const Point sum = Point::sum(std::vector{g, minus_g});
    EXPECT_TRUE(sum.is_zero());
    EXPECT_EQ(sum.to_sec1(true), std::vector<std::uint8_t>{0});
    EXPECT_EQ(EcdsaPublicKey::from_point(sum).error().kind(), EcdsaPublicKeyError::Kind::ZeroPoint);
    EXPECT_EQ(EcdsaPublicKey::from_point(g.get())->as_point(), g);
}

TEST(EcdsaPublicKeyTest, PointSums) {
    const auto g = NonZero<Point>::from(Point::mul_generator(Scalar::one())).value();
    const Scalar three = Scalar::one() + Scalar::one() + Scalar::one();
    EXPECT_EQ(Point::sum(std::vector{g, g, g}), Point::mul_generator(three));
    EXPECT_TRUE(Point::sum({}).is_zero());
    EXPECT_TRUE(Point::mul_generator(Scalar()).is_zero());
}

TEST(EcdsaPublicKeyArrayTest, TakesExactly33Bytes) {
    // A first byte of 7 is not a prefix EcdsaPublicKey reads, yet 33 such bytes are accepted, so
    // the array checks only the length. Changing the last byte is enough to make two arrays
    // unequal.
    const std::vector<std::uint8_t> bytes(33, 7);
    const auto array = EcdsaPublicKeyArray::from_bytes(bytes);
    ASSERT_TRUE(array.has_value());
    EXPECT_EQ(std::vector<std::uint8_t>(array->bytes().begin(), array->bytes().end()), bytes);
    EXPECT_FALSE(EcdsaPublicKeyArray::from_bytes(std::vector<std::uint8_t>(32, 7)).has_value());
    EXPECT_FALSE(EcdsaPublicKeyArray::from_bytes(std::vector<std::uint8_t>(34, 7)).has_value());
    auto other = bytes;
    other[32] = 8;
    EXPECT_NE(*array, *EcdsaPublicKeyArray::from_bytes(other));
}

}  // namespace
}  // namespace ecdsa_keypair
