#pragma once

// ModularNumber<T>: a number modulo the modulus type T, always held reduced. Numbers modulo
// the primes stay in Montgomery form through every operation and leave it only at the edges
// (canonical value, comparison, conversion, encoding). Numbers modulo the even semiprimes are
// held as plain values and offer no multiplication, exponentiation or inversion at all.

#include <gmpxx.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "basic_types/result.hpp"
#include "math_lib/encoded_modular_number.hpp"
#include "math_lib/errors.hpp"
#include "math_lib/fixed_uint.hpp"
#include "math_lib/modulus.hpp"
#include "math_lib/montgomery.hpp"
#include "math_lib/overflow.hpp"
#include "math_lib/random.hpp"

namespace math_lib {

template <ModulusType T>
class ModularNumber {
  public:
    using Modulus = T;
    using Uint = typename T::Uint;

    static const ModularNumber ZERO;
    static const ModularNumber ONE;

    constexpr ModularNumber() = default;

    // u mod m; every value of the width is accepted.
    static constexpr ModularNumber from_uint(const Uint& u) {
        const Uint reduced = u < T::kModulus ? u : u.rem_euclid(T::kModulus);
        if constexpr (T::kIsMontgomery) {
            return ModularNumber(to_montgomery(reduced, T::kMontgomery));
        } else {
            return ModularNumber(reduced);
        }
    }
    static constexpr ModularNumber from_u32(std::uint32_t n) {
        return from_uint(Uint::from_u64(n));
    }

    // The canonical value, 0 .. m − 1.
    constexpr Uint into_value() const {
        if constexpr (T::kIsMontgomery) {
            return from_montgomery(value_, T::kMontgomery);
        } else {
            return value_;
        }
    }

    // Zero is all bits zero in either form.
    constexpr bool is_zero() const { return value_.is_zero(); }

    // The canonical value is at most floor(m/2), so the number reads as non-negative.
    constexpr bool is_positive() const { return into_value() <= (T::kModulus >> 1); }

    friend constexpr ModularNumber operator+(const ModularNumber& a, const ModularNumber& b) {
        return ModularNumber(add_mod(a.value_, b.value_, T::kModulus));
    }
    friend constexpr ModularNumber operator-(const ModularNumber& a, const ModularNumber& b) {
        return ModularNumber(sub_mod(a.value_, b.value_, T::kModulus));
    }
    friend constexpr ModularNumber operator-(const ModularNumber& a) {
        return ModularNumber(neg_mod(a.value_, T::kModulus));
    }
    friend constexpr ModularNumber operator*(const ModularNumber& a,
                                             const ModularNumber& b) requires T::kIsMontgomery {
        return ModularNumber(montgomery_mul(a.value_, b.value_, T::kMontgomery));
    }
    constexpr ModularNumber& operator+=(const ModularNumber& b) { return *this = *this + b; }
    constexpr ModularNumber& operator-=(const ModularNumber& b) { return *this = *this - b; }
    constexpr ModularNumber& operator*=(const ModularNumber& b) requires T::kIsMontgomery {
        return *this = *this * b;
    }

    // The inverse without a test for zero (zero gives zero); for callers that tested already.
    constexpr ModularNumber inverse() const requires T::kIsMontgomery {
        return ModularNumber(montgomery_inv(value_, T::kMontgomery));
    }
    basic_types::Result<ModularNumber, DivByZero> inv() const requires T::kIsMontgomery {
        if (is_zero()) return basic_types::Err{DivByZero{}};
        return inverse();
    }
    friend basic_types::Result<ModularNumber, DivByZero> operator/(
        const ModularNumber& a, const ModularNumber& b) requires T::kIsMontgomery {
        if (b.is_zero()) return basic_types::Err{DivByZero{}};
        return a * b.inverse();
    }

    // Either form of a canonical value is unique, so the stored values compare directly.
    friend constexpr bool operator==(const ModularNumber&, const ModularNumber&) = default;
    friend constexpr std::strong_ordering operator<=>(const ModularNumber& a,
                                                      const ModularNumber& b) {
        return a.into_value() <=> b.into_value();
    }

    // Uniform over 0 .. m − 1, zero included.
    template <CryptoRng R>
    static ModularNumber gen_random_with_rng(R& rng) {
        return from_uint(uniform_below(rng, T::kModulus));
    }

    mpz_class to_unsigned_integer() const { return into_value().to_mpz(); }
    // v when the number is positive, otherwise −(m − v).
    mpz_class to_signed_integer() const {
        if (is_positive()) return into_value().to_mpz();
        return -(-*this).into_value().to_mpz();
    }

    // The canonical value, least significant byte first, always the full width.
    std::vector<std::uint8_t> to_byte_vector() const { return into_value().to_u8_vec(); }

    // A little-endian byte string of at most the width, reduced modulo m.
    static basic_types::Result<ModularNumber, Overflow> try_from(
        std::span<const std::uint8_t> bytes) {
        ZARNEL_TRY(const Uint value, Uint::try_from_u8_slice(bytes));
        return from_uint(value);
    }
    // An integer in 0 .. m − 1; anything else, negative values included, overflows.
    static basic_types::Result<ModularNumber, Overflow> try_from(const mpz_class& value) {
        ZARNEL_TRY(const Uint fixed, Uint::try_from_mpz(value));
        if (fixed >= T::kModulus) return basic_types::Err{Overflow{}};
        return from_uint(fixed);
    }

    EncodedModularNumber encode() const;
    static basic_types::Result<ModularNumber, DecodeError> try_from_encoded(
        const EncodedModularNumber& encoded);

  private:
    constexpr explicit ModularNumber(const Uint& arithmetic_form) : value_(arithmetic_form) {}

    Uint value_;  // Montgomery residue for the primes, the canonical value for the semiprimes
};

template <ModulusType T>
constexpr ModularNumber<T> ModularNumber<T>::ZERO{};
template <ModulusType T>
constexpr ModularNumber<T> ModularNumber<T>::ONE = ModularNumber<T>::from_u32(1);

// Encoding and decoding for the modulus type T.
template <ModulusType T>
struct Codec {
    static EncodedModularNumber encode(const ModularNumber<T>& number) {
        return EncodedModularNumber::new_unchecked(number.to_byte_vector(), T::kTag);
    }
    // The tag is checked before the length, the length before the value.
    static basic_types::Result<ModularNumber<T>, DecodeError> decode(
        const EncodedModularNumber& encoded) {
        if (encoded.modulo() != T::kTag) return basic_types::Err{DecodeError::ModuloMismatch};
        const auto& bytes = encoded.as_bytes();
        if (bytes.size() != T::kBytes) return basic_types::Err{DecodeError::ValueLength};
        return ModularNumber<T>::from_uint(T::Uint::from_le_bytes(
            std::span<const std::uint8_t, T::kBytes>(bytes.data(), T::kBytes)));
    }
};

template <ModulusType T>
EncodedModularNumber ModularNumber<T>::encode() const {
    return Codec<T>::encode(*this);
}

template <ModulusType T>
basic_types::Result<ModularNumber<T>, DecodeError> ModularNumber<T>::try_from_encoded(
    const EncodedModularNumber& encoded) {
    return Codec<T>::decode(encoded);
}

}  // namespace math_lib
