/*
 * Tests the field types: the GF256 byte field and its log and exp tables, the element listings and
 * conversions of the binary extension and prime fields, random filling across several fields, and
 * boolean_from_bigint. GF256 products are checked on hand-picked pairs and also for every pair
 * against a bitwise product, so a single wrong table entry fails a test.
 */
#include "math_lib/fields/field.hpp"

#include <gtest/gtest.h>

#include <span>
#include <vector>

namespace math_lib {
namespace {

GF256 g(std::uint8_t byte) {
    return GF256(byte);
}

// Pins a few entries of each table and the table's layout. EXP at 510 equals EXP at 255, and every
// entry from 511 to the end is zero.
TEST(Gf256Tables, Rows) {
    using galois::EXP;
    using galois::LOG;
    EXPECT_EQ(LOG[0], 512u);
    EXPECT_EQ(LOG[1], 255u);
    EXPECT_EQ(LOG[2], 1u);
    EXPECT_EQ(LOG[3], 25u);
    EXPECT_EQ(LOG[4], 2u);
    EXPECT_EQ(LOG[5], 50u);
    EXPECT_EQ(EXP[8], 29);
    EXPECT_EQ(EXP[9], 58);
    EXPECT_EQ(EXP[10], 116);
    EXPECT_EQ(EXP[255], 1);
    EXPECT_EQ(EXP[510], EXP[255]);
    for (std::size_t i = 511; i < EXP.size(); ++i) EXPECT_EQ(EXP[i], 0) << i;
}

TEST(Gf256, Products) {
    struct Case {
        std::uint8_t a, b, product;
    };
    const std::vector<Case> cases = {
        {2, 0x80, 0x1d}, {3, 7, 0x09}, {0x53, 0xca, 0x8f}, {1, 1, 1}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g(c.a) * g(c.b), g(c.product));
        EXPECT_EQ(g(c.b) * g(c.a), g(c.product));
    }
    // Addition is the XOR of the bytes, and each element is its own negation.
    EXPECT_EQ(g(0x53) + g(0xca), g(0x99));
    EXPECT_EQ(-g(0x53), g(0x53));
}

// Every element against the schoolbook product, so a wrong table entry shows.
TEST(Gf256, EveryProductAgreesWithCarrylessMultiplication) {
    // Multiplies without carries by XORing shifted copies of a. It then clears bits 15 down to 8
    // by XORing the constant shifted under each set bit, which leaves an eight-bit remainder.
    const auto schoolbook = [](unsigned a, unsigned b) {
        unsigned product = 0;
        for (int i = 0; i < 8; ++i)
            if ((b >> i) & 1) product ^= a << i;
        for (int bit = 15; bit >= 8; --bit)
            if ((product >> bit) & 1) product ^= 0x11du << (bit - 8);
        return static_cast<std::uint8_t>(product);
    };
    for (unsigned a = 0; a < 256; ++a) {
        // Adding any element to itself gives zero.
        EXPECT_EQ(g(a) + g(a), GF256::ZERO);
        for (unsigned b = 0; b < 256; ++b)
            ASSERT_EQ((g(a) * g(b)).to_u8(), schoolbook(a, b)) << a << " * " << b;
    }
}

// inv fails with a division-by-zero error for zero. Division by any non-zero element succeeds for
// every dividend, including zero.
TEST(Gf256, InversesAndDivisions) {
    EXPECT_EQ(*g(1).inv(), g(1));
    EXPECT_EQ(*g(2).inv(), g(0x8e));
    EXPECT_EQ(*g(0x53).inv(), g(0x8c));
    EXPECT_EQ(*(g(1) / g(3)), g(0xf4));
    for (unsigned x = 1; x < 256; ++x) {
        EXPECT_EQ(g(x) * *g(x).inv(), GF256::ONE) << x;
        EXPECT_EQ(*(g(x) / g(x)), GF256::ONE) << x;
        EXPECT_EQ(*(GF256::ZERO / g(x)), GF256::ZERO) << x;
    }
    ASSERT_FALSE(g(0).inv().has_value());
    EXPECT_EQ(g(0).inv().error().to_string(), "division by zero");
    EXPECT_FALSE((g(7) / g(0)).has_value());
}

TEST(BinaryExtField, InnerElements) {
    // inner_elements(n) lists 0 to n-1. A count of 255 is accepted, 256 is refused with "too many
    // elements", and 0 gives an empty list.
    const auto all = BinaryExtField::inner_elements(255);
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 255u);
    EXPECT_EQ(all->front(), 0);
    EXPECT_EQ(all->back(), 254);
    const auto too_many = BinaryExtField::inner_elements(256);
    ASSERT_FALSE(too_many.has_value());
    EXPECT_EQ(too_many.error().to_string(), "too many elements");
    EXPECT_TRUE(BinaryExtField::inner_elements(0)->empty());
}

TEST(PrimeField, ElementsAndInnerValues) {
    using F = PrimeField<U128SafePrime>;
    const auto three = F::inner_elements(3);
    ASSERT_TRUE(three.has_value());
    EXPECT_EQ(*three, (std::vector<Uint128>{Uint128::from_u64(0), Uint128::from_u64(1),
                                            Uint128::from_u64(2)}));
    // as_element reduces its input, so the modulus itself maps to zero.
    EXPECT_EQ(F::as_element(U128SafePrime::kModulus), F::Element::ZERO);
    EXPECT_EQ(F::as_inner(F::Element::ONE), Uint128::one());
}

template <class F>
class FieldTest : public ::testing::Test {};
using Fields = ::testing::Types<PrimeField<U64SafePrime>, PrimeField<U256SafePrime>,
                                PrimeField<U128SophiePrime>, BinaryExtField>;
TYPED_TEST_SUITE(FieldTest, Fields);

// Runs of many elements are filled completely, and not with one repeated value.
TYPED_TEST(FieldTest, FillsEveryEntryWithRandomElements) {
    using F = TypeParam;
    // A count of zero must be accepted. From 33 elements on, more than half must differ from the
    // first, which fails if the fill leaves entries at their default or repeats one value.
    for (const std::size_t count : {0, 1, 2, 33, 300}) {
        std::vector<typename F::Element> elements(count);
        F::fill_random_elements(thread_rng(), std::span(elements));
        if (count < 33) continue;
        std::size_t distinct = 0;
        for (std::size_t i = 1; i < count; ++i) distinct += !(elements[i] == elements[0]);
        EXPECT_GT(distinct, count / 2) << count;
    }
}

TEST(BooleanFromBigint, OnlyZeroAndOne) {
    // Only 0 and 1 map to a boolean. Negative or larger integers give no value.
    EXPECT_EQ(boolean_from_bigint(1), true);
    EXPECT_EQ(boolean_from_bigint(0), false);
    EXPECT_EQ(boolean_from_bigint(-1), std::nullopt);
    EXPECT_EQ(boolean_from_bigint(2), std::nullopt);
}

}  // namespace
}  // namespace math_lib
