/*
 * Tests conversions between the arbitrary-precision TavexInt and TavexUint wrappers and modular
 * field elements for three safe primes. Signed integers map into the field only within [−h, h],
 * where h = (p − 1) / 2, and negatives land in the upper half. Unsigned integers map only below p.
 * Reading an element back gives the signed or the unsigned value of the same residue. Other tests
 * check the wrappers' construction, text and assignment, and that copying them takes GMP memory
 * only from the module's reserved pool.
 */
#include "tavex_value/integers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "math_lib/gmp_memory.hpp"
#include "tavex_value/clear.hpp"

namespace tavex_value {
namespace {

template <class P>
class FieldConversions : public testing::Test {
  protected:
    using Element = math_lib::ModularNumber<P>;
    // p is the prime of the typed parameter as a GMP integer. h = (p − 1) / 2 is the largest
    // magnitude a signed integer may have.
    const mpz_class p = P::kModulus.to_biguint();
    const mpz_class h = (p - 1) / 2;

    // The element's representative in [0, p − 1], used to see where a signed integer landed.
    static mpz_class canonical(const Element& element) { return element.to_unsigned_integer(); }
};

using SafePrimes =
    testing::Types<math_lib::U64SafePrime, math_lib::U128SafePrime, math_lib::U256SafePrime>;
TYPED_TEST_SUITE(FieldConversions, SafePrimes);

TYPED_TEST(FieldConversions, SignedIntegersFromMinusHalfToHalf) {
    using P = TypeParam;
    const mpz_class& p = this->p;
    const mpz_class& h = this->h;
    struct Case {
        mpz_class integer;
        mpz_class element;
    };
    // Negatives wrap to p + n: −1 becomes p − 1, and −h becomes p − h = h + 1, since p = 2h + 1.
    // Each case must also read back to the original integer.
    for (const Case& accepted : {Case{h, h}, Case{-h, h + 1}, Case{0, 0}, Case{-1, p - 1},
                                 Case{h - 1, h - 1}, Case{-h + 1, h + 2}}) {
        const auto element = to_modular_number<P>(TavexInt(mpz_class(accepted.integer)));
        ASSERT_TRUE(element) << accepted.integer.get_str();
        EXPECT_EQ(this->canonical(*element), accepted.element);
        EXPECT_EQ(TavexInt(*element), TavexInt(mpz_class(accepted.integer)));
    }
    mpz_class huge;
    mpz_ui_pow_ui(huge.get_mpz_t(), 2, 300);
    // One past either end of [−h, h], ±p and ±2^300 are all refused, each with the text
    // "overflow".
    for (const mpz_class& refused : {mpz_class(h + 1), mpz_class(-h - 1), mpz_class(p),
                                     mpz_class(-p), huge, mpz_class(-huge)}) {
        const auto element = to_modular_number<P>(TavexInt(mpz_class(refused)));
        ASSERT_FALSE(element) << refused.get_str();
        EXPECT_EQ(element.error().to_string(), "overflow");
    }
}

TYPED_TEST(FieldConversions, UnsignedIntegersBelowThePrime) {
    using P = TypeParam;
    const mpz_class& p = this->p;
    // Unsigned integers are stored as they are, so every value in [0, p − 1] round-trips, and p
    // itself is already out of range.
    for (const mpz_class& accepted : {mpz_class(0), mpz_class(1), mpz_class(p - 1)}) {
        const auto element = to_modular_number<P>(TavexUint(mpz_class(accepted)));
        ASSERT_TRUE(element);
        EXPECT_EQ(this->canonical(*element), accepted);
        EXPECT_EQ(*TavexUint(*element), accepted);
    }
    mpz_class huge;
    mpz_ui_pow_ui(huge.get_mpz_t(), 2, 300);
    for (const mpz_class& refused : {mpz_class(p), mpz_class(p + 1), huge}) {
        EXPECT_FALSE(to_modular_number<P>(TavexUint(mpz_class(refused))));
    }
}

TYPED_TEST(FieldConversions, ReadingsOfTheUpperHalf) {
    using P = TypeParam;
    // h + 1 is the lowest upper-half element: signed it reads as −h, unsigned as h + 1.
    const auto element = math_lib::ModularNumber<P>::try_from(mpz_class(this->h + 1)).value();
    EXPECT_EQ(*TavexInt(element), -this->h);
    EXPECT_EQ(*TavexUint(element), this->h + 1);
    // Clear leaves built from a field element read it the same way.
    EXPECT_EQ(TavexValue<Clear>::new_secret_integer(element),
              TavexValue<Clear>::new_secret_integer(TavexInt(mpz_class(-this->h))));
    EXPECT_EQ(TavexValue<Clear>::new_unsigned_integer(element),
              TavexValue<Clear>::new_unsigned_integer(TavexUint(mpz_class(this->h + 1))));
}

TEST(FieldConversions64, KnownBounds) {
    using P = math_lib::U64SafePrime;
    // This magnitude is accepted in both signs and one more is refused, so it is the h of the
    // 64-bit prime. The largest int64 lies above it and is refused.
    EXPECT_TRUE(to_modular_number<P>(TavexInt(mpz_class("9223372036318953473"))));
    EXPECT_TRUE(to_modular_number<P>(TavexInt(mpz_class("-9223372036318953473"))));
    EXPECT_FALSE(to_modular_number<P>(TavexInt(mpz_class("9223372036318953474"))));
    EXPECT_FALSE(to_modular_number<P>(TavexInt(std::numeric_limits<std::int64_t>::max())));
    EXPECT_FALSE(to_modular_number<P>(TavexInt(mpz_class("-9223372036318953474"))));
}

TEST(IntegerWrappers, ConstructionAndText) {
    EXPECT_EQ(TavexInt(-5).to_string(), "-5");
    EXPECT_EQ(TavexInt(0).to_string(), "0");
    EXPECT_EQ(TavexUint(42u).to_string(), "42");
    EXPECT_EQ(TavexUint(true), TavexUint(1u));
    EXPECT_EQ(TavexUint(false), TavexUint(0u));
    EXPECT_EQ(TavexInt(std::numeric_limits<std::int64_t>::min()).to_string(),
              "-9223372036854775808");
    // A uint64 maximum passed to the signed wrapper keeps its full value instead of wrapping
    // negative.
    EXPECT_EQ(TavexInt(std::numeric_limits<std::uint64_t>::max()).to_string(),
              "18446744073709551615");
    // Negative GMP values are refused when building an unsigned wrapper.
    EXPECT_FALSE(TavexUint::from_integer(mpz_class(-1)));
    EXPECT_EQ(TavexUint::from_integer(mpz_class(7)), TavexUint(7u));
    EXPECT_EQ(std::move(TavexInt(mpz_class(9))).into_inner(), 9);
}

TEST(IntegerWrappers, UnsignedAssignmentRefusesNegatives) {
    TavexUint value(5u);
    // A value far wider than 64 bits is accepted. A failed assignment of −1 below leaves the
    // earlier 0 in place.
    EXPECT_TRUE(value.assign(mpz_class("340282366920938463463374607431768211456")));
    EXPECT_EQ(value.to_string(), "340282366920938463463374607431768211456");
    EXPECT_TRUE(value.assign(mpz_class(0)));
    EXPECT_EQ(value, TavexUint(0u));
    EXPECT_FALSE(value.assign(mpz_class(-1)));
    EXPECT_EQ(value, TavexUint(0u));
}

// Copies, texts and field readings of the integers take their memory before GMP runs: GMP
// itself asks for nothing, at the widest width the module admits and at a prime's.
TEST(IntegerWrappers, GmpAllocatesNothingOfItsOwn) {
    mpz_class widest;
    // 2^(2^20) − 1 has every bit set at that width, which makes it the largest value of that
    // width.
    mpz_ui_pow_ui(widest.get_mpz_t(), 2, 1 << 20);
    widest -= 1;
    const std::string widest_text = widest.get_str(10);
    const TavexInt signed_value{-widest};
    const TavexUint unsigned_value{std::move(widest)};
    const math_lib::ModularNumber<math_lib::U256SafePrime> element =
        -math_lib::ModularNumber<math_lib::U256SafePrime>::from_u32(12345);

    // The before and after snapshots bracket an inner scope, so the copies are created and
    // destroyed between them. Equal unreserved and fell_through counters show that GMP made no
    // allocations of its own.
    const math_lib::gmp_memory::Usage before = math_lib::gmp_memory::usage();
    {
        TavexInt signed_copy = signed_value;
        signed_copy = signed_value;
        EXPECT_EQ(signed_copy.to_string(), "-" + widest_text);
        TavexUint unsigned_copy = unsigned_value;
        unsigned_copy = unsigned_value;
        EXPECT_EQ(unsigned_copy.to_string(), widest_text);
        // The element was built as −12345 and lies in the upper half, so its signed text is
        // "-12345".
        EXPECT_EQ(TavexInt(element).to_string(), "-12345");
        EXPECT_EQ(TavexUint(element), TavexUint(element.to_unsigned_integer()));
        EXPECT_EQ(TavexInt(-5L).to_string(), "-5");
        EXPECT_EQ(TavexUint(7u).to_string(), "7");
    }
    const math_lib::gmp_memory::Usage after = math_lib::gmp_memory::usage();
    EXPECT_EQ(after.unreserved, before.unreserved);
    EXPECT_EQ(after.fell_through, before.fell_through);
}

}  // namespace
}  // namespace tavex_value
