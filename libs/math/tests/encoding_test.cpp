/*
 * Tests encoding modular numbers into tagged little-endian byte strings and decoding them back. An
 * encoding carries the bytes and an EncodedModulo tag. try_decode checks the tag against the
 * requested modulus type, then the byte length, and then reduces the value, returning a
 * DecodeError when a check fails. Typed round-trip tests cover every supported modulus, and
 * further tests cover equality, zero detection, integer conversion by the stored tag, bit widths
 * and the error type's cause chain.
 */
#include <gtest/gtest.h>

#include <vector>

#include "math_lib/modular/encoding.hpp"
#include "math_lib/modular/modular.hpp"
#include "math_lib/modular/encoding.hpp"
#include "math_lib/modular/modular.hpp"

namespace math_lib {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ONE comes out as 1 in the lowest byte followed by zeros, so encodings are little-endian and
// always the modulus's full width. ZERO of a 256-bit modulus is thirty-two zero bytes, not an
// empty string. The last check pins U256SemiPrime to the underlying value 8.
TEST(Encoding, EncodesTheFullWidthWithTheTag) {
    const auto one = ModularNumber<U64SafePrime>::ONE.encode();
    EXPECT_EQ(one.as_bytes(), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(one.modulo(), EncodedModulo::U64SafePrime);
    const auto zero = ModularNumber<U256SemiPrime>::ZERO.encode();
    EXPECT_EQ(zero.as_bytes(), Bytes(32, 0));
    EXPECT_EQ(zero.modulo(), EncodedModulo::U256SemiPrime);
    EXPECT_EQ(static_cast<int>(zero.modulo()), 8);
}

// Every case is decoded as U64SafePrime. An error case must yield exactly its DecodeError. A
// success case must give the expected reduced value and agree with N::try_from_encoded.
TEST(Encoding, DecodeChecksTagThenLengthThenReduces) {
    using N = ModularNumber<U64SafePrime>;
    struct Case {
        Bytes bytes;
        EncodedModulo tag;
        std::optional<DecodeError> error;
        std::uint64_t value;
    };
    // Lengths 7, 9 and 0 under the right tag all give ValueLength, so the length must be exactly
    // eight. The successful cases show that decoding reduces out-of-range bytes rather than
    // rejecting them: all-0xff bytes come back as a smaller value, and another eight-byte value
    // comes back as zero.
    const std::vector<Case> cases = {
        {Bytes(8, 0), EncodedModulo::U128SafePrime, DecodeError::ModuloMismatch, 0},
        // The tag is checked first, so a wrong length with a wrong tag is a mismatch.
        {Bytes(3, 0), EncodedModulo::U64SophiePrime, DecodeError::ModuloMismatch, 0},
        {Bytes(7, 0), EncodedModulo::U64SafePrime, DecodeError::ValueLength, 0},
        {Bytes(9, 0), EncodedModulo::U64SafePrime, DecodeError::ValueLength, 0},
        {Bytes{}, EncodedModulo::U64SafePrime, DecodeError::ValueLength, 0},
        {Bytes{0x03, 0x00, 0x20, 0xc0, 0xff, 0xff, 0xff, 0xff}, EncodedModulo::U64SafePrime,
         std::nullopt, 0},
        {Bytes(8, 0xff), EncodedModulo::U64SafePrime, std::nullopt, 0x3fdffffc},
        {Bytes{0x2a, 0, 0, 0, 0, 0, 0, 0}, EncodedModulo::U64SafePrime, std::nullopt, 42},
    };
    for (const auto& c : cases) {
        // new_unchecked accepts any bytes with any tag here, even wrong lengths, which is what
        // lets malformed inputs reach try_decode.
        const auto encoded = EncodedModularNumber::new_unchecked(c.bytes, c.tag);
        const auto decoded = encoded.try_decode<U64SafePrime>();
        if (c.error) {
            ASSERT_FALSE(decoded.has_value());
            EXPECT_EQ(decoded.error(), *c.error);
        } else {
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(decoded->into_value(), Uint64::from_u64(c.value));
            // Decoding through the number type's own entry point must give the same result as the
            // encoding's try_decode.
            EXPECT_EQ(*N::try_from_encoded(encoded), *decoded);
        }
    }
    // The error kinds' display texts are fixed strings.
    EXPECT_EQ(DecodeError(DecodeError::ModuloMismatch).to_string(), "modulo mismatch");
    EXPECT_EQ(DecodeError(DecodeError::ValueLength).to_string(), "invalid value length");
}

// The suite is typed over all nine moduli, so each of the 64, 128 and 256-bit widths is tried with
// each of the three prime kinds.
template <class T>
class RoundTrip : public ::testing::Test {};
using AllModuli =
    ::testing::Types<U64SafePrime, U64SophiePrime, U64SemiPrime, U128SafePrime, U128SophiePrime,
                     U128SemiPrime, U256SafePrime, U256SophiePrime, U256SemiPrime>;
TYPED_TEST_SUITE(RoundTrip, AllModuli);

TYPED_TEST(RoundTrip, DecodeGivesBackTheEncodedNumber) {
    using N = ModularNumber<TypeParam>;
    // The values cover both ends and the middle of the range: zero, one, minus one (the modulus
    // less one), half the modulus, and a random element from the thread's generator.
    const std::vector<N> numbers = {N::ZERO, N::ONE, -N::ONE,
                                    N::from_uint(TypeParam::kModulus >> 1),
                                    N::gen_random_with_rng(thread_rng())};
    for (const auto& n : numbers) {
        const auto encoded = n.encode();
        // Every encoding uses the modulus's full byte width whatever the value, so zero is as long
        // as minus one.
        EXPECT_EQ(encoded.as_bytes().size(), TypeParam::kBytes);
        EXPECT_EQ(*encoded.template try_decode<TypeParam>(), n);
        // Integer conversion read from the encoding alone must match the number's own, in both
        // unsigned and signed forms.
        EXPECT_EQ(*encoded.to_unsigned_integer(), n.to_unsigned_integer());
        EXPECT_EQ(*encoded.to_signed_integer(), n.to_signed_integer());
    }
}

// Equality compares the tag as well as the bytes and their length. Two zero bytes and no bytes are
// both zero, yet they are unequal.
TEST(EncodedModularNumber, EqualityAndZero) {
    const auto safe = EncodedModularNumber::new_unchecked(Bytes(8, 1), EncodedModulo::U64SafePrime);
    const auto semi = EncodedModularNumber::new_unchecked(Bytes(8, 1), EncodedModulo::U64SemiPrime);
    EXPECT_NE(safe, semi);
    const auto two_zeros =
        EncodedModularNumber::new_unchecked(Bytes{0, 0}, EncodedModulo::U64SafePrime);
    const auto empty = EncodedModularNumber::new_unchecked(Bytes{}, EncodedModulo::U64SafePrime);
    EXPECT_TRUE(two_zeros.is_zero());
    EXPECT_TRUE(empty.is_zero());
    EXPECT_NE(two_zeros, empty);
    EXPECT_FALSE(safe.is_zero());
    EXPECT_EQ(EncodedModularNumber(safe).into_bytes(), Bytes(8, 1));
}

// The bytes are read under the tag they carry, so the same eight bytes give -1 under one modulus
// and 0 under another.
TEST(EncodedModularNumber, IntegersByOwnTag) {
    const Bytes p_minus_one = {0x02, 0x00, 0x20, 0xc0, 0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(*EncodedModularNumber::new_unchecked(p_minus_one, EncodedModulo::U64SafePrime)
                   .to_signed_integer(),
              -1);
    // The semiprime's modulus is that very value, so it reduces to zero.
    EXPECT_EQ(*EncodedModularNumber::new_unchecked(p_minus_one, EncodedModulo::U64SemiPrime)
                   .to_signed_integer(),
              0);
    const auto short_bytes =
        EncodedModularNumber::new_unchecked(Bytes(4, 0), EncodedModulo::U128SafePrime);
    // Four bytes under a 128-bit tag fail the length check, just as they do in decoding.
    EXPECT_EQ(short_bytes.to_unsigned_integer().error(), DecodeError::ValueLength);
    // A converter is bound to one tag. Given an encoding with another tag, it reports
    // ModuloMismatch rather than reading the bytes.
    const auto converter = integer_converter_for(EncodedModulo::U256SophiePrime);
    EXPECT_EQ(converter->as_integer(ModularNumber<U256SafePrime>::ONE.encode()).error(),
              DecodeError::ModuloMismatch);
    EXPECT_EQ(*converter->as_integer((-ModularNumber<U256SophiePrime>::ONE).encode()), -1);
}

// bits takes the width from the tag whatever the prime kind. try_safe_prime_from_bits maps 64, 128
// and 256 to tags, and for 192 returns an error naming the supported sizes.
TEST(EncodedModulo, BitsAndSafePrimes) {
    EXPECT_EQ(bits(EncodedModulo::U128SemiPrime), 128u);
    EXPECT_EQ(bits(EncodedModulo::U64SophiePrime), 64u);
    EXPECT_EQ(bits(EncodedModulo::U256SafePrime), 256u);
    EXPECT_EQ(*try_safe_prime_from_bits(64), EncodedModulo::U64SafePrime);
    EXPECT_EQ(*try_safe_prime_from_bits(128), EncodedModulo::U128SafePrime);
    EXPECT_EQ(*try_safe_prime_from_bits(256), EncodedModulo::U256SafePrime);
    EXPECT_EQ(try_safe_prime_from_bits(192).error().to_string(),
              "Supported prime sizes are 64, 128, and 256");
}

// The converted DecodeError keeps the UnimplementedError reachable through unimplemented(), and
// its cause chain has exactly one level below it.
TEST(DecodeError, WrapsUnimplemented) {
    const DecodeError error = basic_types::UnimplementedError("tag 9");
    EXPECT_EQ(error.to_string(), "not implemented: tag 9 is unimplemented");
    ASSERT_NE(error.unimplemented(), nullptr);
    EXPECT_EQ(error.unimplemented()->text(), "tag 9");
    ASSERT_TRUE(error.cause());
    EXPECT_EQ(error.cause()->to_string(), "tag 9 is unimplemented");
    EXPECT_FALSE(error.cause()->cause());
}

}  // namespace
}  // namespace math_lib
