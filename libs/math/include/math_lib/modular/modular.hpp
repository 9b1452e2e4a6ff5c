#pragma once

// ModularNumber<T>: a number modulo the modulus type T, always held reduced. Numbers modulo the
// safe primes are held as canonical values and multiplied by folding at 2^k (pseudo_mersenne.hpp),
// so the edges (bytes, integers, encoding) cost no conversion; numbers modulo the Sophie Germain
// primes stay in Montgomery form through every operation and leave it only at the edges.
// Numbers modulo the even semiprimes are held as plain values and offer no multiplication,
// exponentiation or inversion at all.

#include <gmpxx.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "basic_types/error_ref.hpp"
#include "basic_types/result.hpp"
#include "math_lib/modular/encoding.hpp"
#include "math_lib/errors.hpp"
#include "math_lib/modular/repr.hpp"
#include "math_lib/modular/modulos.hpp"
#include "math_lib/montgomery.hpp"
#include "math_lib/overflow.hpp"
#include "math_lib/pseudo_mersenne.hpp"
#include "math_lib/random.hpp"

namespace math_lib {

template <ModulusType T>
class ModularNumber {
  private:
    static constexpr bool kPseudoMersenne =
        T::kArithmetic == ModulusArithmetic::PseudoMersenne;
    struct Empty {};

  public:
    using Modulus = T;
    using Uint = typename T::Uint;

    static const ModularNumber ZERO;
    static const ModularNumber ONE;

    constexpr ModularNumber() = default;

    // u mod m; every value of the width is accepted.
    static constexpr ModularNumber from_uint(const Uint& u) {
        if constexpr (kPseudoMersenne) {
            return ModularNumber(pseudo_mersenne_reduce(u, T::kPseudoMersenne));
        } else {
            const Uint reduced = u < T::kModulus ? u : u.rem_euclid(T::kModulus);
            return ModularNumber(T::to_arithmetic(reduced));
        }
    }
    static constexpr ModularNumber from_u32(std::uint32_t n) {
        return from_uint(Uint::from_u64(n));
    }

    // The canonical value, 0 .. m − 1.
    constexpr Uint into_value() const { return T::to_normal(value_); }

    // Zero is all bits zero in either form.
    constexpr bool is_zero() const { return value_.is_zero(); }

    // The canonical value is at most floor(m/2), so the number reads as non-negative.
    constexpr bool is_positive() const { return into_value() <= (T::kModulus >> 1); }

    friend constexpr ModularNumber operator+(const ModularNumber& a, const ModularNumber& b) {
        return ModularNumber(T::add_mod(a.value_, b.value_));
    }
    friend constexpr ModularNumber operator-(const ModularNumber& a, const ModularNumber& b) {
        return ModularNumber(T::sub_mod(a.value_, b.value_));
    }
    friend constexpr ModularNumber operator-(const ModularNumber& a) {
        return ModularNumber(T::neg_mod(a.value_));
    }
    friend constexpr ModularNumber operator*(const ModularNumber& a,
                                             const ModularNumber& b) requires ModOps<T> {
        return ModularNumber(T::mul_mod(a.value_, b.value_));
    }
    constexpr ModularNumber& operator+=(const ModularNumber& b) { return *this = *this + b; }
    constexpr ModularNumber& operator-=(const ModularNumber& b) { return *this = *this - b; }
    constexpr ModularNumber& operator*=(const ModularNumber& b) requires ModOps<T> {
        return *this = *this * b;
    }

    // The product with a machine word k, for small factors such as abscissas and the Lagrange
    // weights of a full party set: for the safe primes one multiplication per limb instead of a
    // full product.
    constexpr ModularNumber mul_u64(std::uint64_t k) const requires ModOps<T> {
        if constexpr (kPseudoMersenne) {
            return ModularNumber(pseudo_mersenne_mul_word(value_, k, T::kPseudoMersenne));
        } else {
            return *this * from_uint(Uint::from_u64(k));
        }
    }

    // A sum of products a · b gathered one term at a time, for sums whose terms are not at hand
    // as two spans. For the safe primes the products are summed unreduced and reduced once, by
    // `value`.
    class DotSum {
      public:
        constexpr void add(const ModularNumber& a, const ModularNumber& b) requires ModOps<T> {
            if constexpr (kPseudoMersenne) {
                // An unreduced sum takes a bounded number of terms: a full one is reduced and
                // starts the next as its first term.
                if (terms_ == Sum::kMaxTerms) {
                    const Uint reduced = sum_.reduce(T::kPseudoMersenne);
                    sum_ = Sum();
                    sum_.add_word_product(reduced, 1);
                    terms_ = 1;
                }
                ++terms_;
                sum_.add_product(a.value_, b.value_);
            } else {
                sum_ += a * b;
            }
        }
        constexpr ModularNumber value() const requires ModOps<T> {
            if constexpr (kPseudoMersenne) {
                return ModularNumber(sum_.reduce(T::kPseudoMersenne));
            } else {
                return sum_;
            }
        }

      private:
        using Sum = PseudoMersenneProductSum<T::kLimbs>;

        std::conditional_t<kPseudoMersenne, Sum, ModularNumber> sum_{};
        [[no_unique_address]] std::conditional_t<kPseudoMersenne, std::size_t, Empty> terms_{};
    };

    // Σ a_i · b_i over spans of equal length (a release build ignores the longer one's excess).
    // For the safe primes the products are summed unreduced and reduced once.
    static constexpr ModularNumber dot(std::span<const ModularNumber> a,
                                       std::span<const ModularNumber> b) requires ModOps<T> {
        assert(a.size() == b.size());
        const std::size_t n = std::min(a.size(), b.size());
        if constexpr (kPseudoMersenne) {
            return sum_in_runs(n, [&](auto& sum, std::size_t i) {
                sum.add_product(a[i].value_, b[i].value_);
            });
        } else {
            ModularNumber acc = ZERO;
            for (std::size_t i = 0; i < n; ++i) acc += a[i] * b[i];
            return acc;
        }
    }

    // Σ a_i · k_i for signed word weights k_i (spans of equal length, as for dot), such as the
    // Lagrange coefficients of a full party set. For the safe primes the terms are summed
    // unreduced and reduced once.
    static constexpr ModularNumber dot_i64(std::span<const ModularNumber> a,
                                           std::span<const std::int64_t> k) requires ModOps<T> {
        assert(a.size() == k.size());
        const std::size_t n = std::min(a.size(), k.size());
        if constexpr (kPseudoMersenne) {
            return sum_in_runs(n, [&](auto& sum, std::size_t i) {
                // A negative weight adds m − a_i times |k_i|; m − 0 = m is not reduced, which
                // the sum does not need.
                const std::uint64_t negative =
                    std::uint64_t{0} - static_cast<std::uint64_t>(k[i] < 0);
                const std::uint64_t magnitude =
                    (static_cast<std::uint64_t>(k[i]) ^ negative) - negative;
                sum.add_word_product(
                    Uint::select(negative, T::kModulus - a[i].value_, a[i].value_), magnitude);
            });
        } else {
            ModularNumber acc = ZERO;
            for (std::size_t i = 0; i < n; ++i) {
                const ModularNumber term = a[i].mul_u64(magnitude_of(k[i]));
                acc += k[i] < 0 ? -term : term;
            }
            return acc;
        }
    }

    // The inverse without a test for zero (zero gives zero); for callers that tested already.
    constexpr ModularNumber inverse() const requires ModOps<T> {
        return pow_public(T::kModulus - Uint::from_u64(2));
    }
    basic_types::Result<ModularNumber, DivByZero> inv() const requires ModOps<T> {
        if (is_zero()) return basic_types::Err{DivByZero{}};
        return inverse();
    }
    friend basic_types::Result<ModularNumber, DivByZero> operator/(
        const ModularNumber& a, const ModularNumber& b) requires ModOps<T> {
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

    // Uniform numbers for every entry of `out`, from one call of the generator per run of them:
    // cheaper per number than gen_random_with_rng from two numbers on.
    template <CryptoRng R>
    static void fill_random_with_rng(R& rng, std::span<ModularNumber> out) {
        draw_uniform_below(rng, T::kModulus, out.size(),
                           [&](std::size_t i, const Uint& value) { out[i] = from_uint(value); });
    }

    mpz_class to_unsigned_integer() const { return into_value().to_biguint(); }
    // v when the number is positive, otherwise −(m − v).
    mpz_class to_signed_integer() const {
        if (is_positive()) return into_value().to_biguint();
        mpz_class out;
        gmp_memory::or_bad_alloc(
            gmp_memory::assign_limbs(out, (-*this).into_value().limbs, /*negative=*/true));
        return out;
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
    // The same from an encoding's bytes and tag, held elsewhere.
    static basic_types::Result<ModularNumber, DecodeError> try_from_encoded(
        std::span<const std::uint8_t> bytes, EncodedModulo modulo);

  private:

    constexpr explicit ModularNumber(const typename T::Arithmetic& arithmetic_form)
        : value_(arithmetic_form) {}

    static constexpr std::uint64_t magnitude_of(std::int64_t k) {
        return k < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(k)
                     : static_cast<std::uint64_t>(k);
    }

    // The sum of n terms, each added unreduced by add_term(sum, i), in runs short enough for
    // one unreduced sum each.
    template <class AddTerm>
    static constexpr ModularNumber sum_in_runs(std::size_t n, AddTerm add_term) {
        using Sum = PseudoMersenneProductSum<T::kLimbs>;
        ModularNumber acc = ZERO;
        for (std::size_t start = 0; start < n; start += Sum::kMaxTerms) {
            Sum sum;
            const std::size_t end = start + std::min(Sum::kMaxTerms, n - start);
            for (std::size_t i = start; i < end; ++i) add_term(sum, i);
            acc += ModularNumber(sum.reduce(T::kPseudoMersenne));
        }
        return acc;
    }

    // *this^exponent by fixed windows of four bits. The exponent steers the sequence of
    // operations, so it must be public (inversion uses m − 2).
    constexpr ModularNumber pow_public(const Uint& exponent) const requires ModOps<T> {
        std::array<ModularNumber, 16> powers;
        powers[0] = ONE;
        for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * *this;
        ModularNumber acc = ONE;
        const std::size_t windows = (exponent.bits() + 3) / 4;
        for (std::size_t w = windows; w-- > 0;) {
            for (int k = 0; k < 4; ++k) acc = acc * acc;
            const std::size_t digit = (exponent.limbs[w / 16] >> (4 * (w % 16))) & 0xf;
            if (digit != 0) acc = acc * powers[digit];
        }
        return acc;
    }

    // The canonical value for the safe primes and the semiprimes, the Montgomery residue for
    // the Sophie Germain primes.
    typename T::Arithmetic value_;
};

// Errors of operations on modular numbers that the system does not perform (square roots,
// safe-prime checks, reading from text); they exist with their texts only.

// The error of a modular square root.
class SqrtError {
  public:
    enum Kind : std::uint8_t { DivByZero, NotQuadraticResidue, Arithmetic };

    SqrtError(Kind kind) : kind_(kind) {}
    SqrtError(math_lib::DivByZero) : kind_(DivByZero) {}

    Kind kind() const { return kind_; }
    std::optional<basic_types::ErrorRef> cause() const {
        if (kind_ == DivByZero) return basic_types::ErrorRef(kDivByZero);
        return std::nullopt;
    }
    std::string to_string() const;
    std::string debug_string() const;

  private:
    Kind kind_;
};

struct NotSafePrime {
    std::string to_string() const { return "not a safe prime"; }
    std::string debug_string() const { return "NotSafePrime"; }
};

// The error of reading a modular number from text.
class ParseError {
  public:
    enum Kind : std::uint8_t { InvalidDigits, TooLarge };

    ParseError(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    std::string to_string() const;
    std::string debug_string() const;

  private:
    Kind kind_;
};

// Inversion without a test for zero, for callers that tested already.
template <class N>
concept ModularInverse = requires(const N& number) {
    { number.inverse() } -> std::same_as<N>;
};

// Inversion that fails with DivByZero on zero.
template <class N>
concept Inv = requires(const N& number) {
    { number.inv() } -> std::same_as<basic_types::Result<N, DivByZero>>;
};

template <ModulusType T>
constexpr ModularNumber<T> ModularNumber<T>::ZERO{};
template <ModulusType T>
constexpr ModularNumber<T> ModularNumber<T>::ONE = ModularNumber<T>::from_u32(1);

template <ModulusType T>
EncodedModularNumber ModularNumber<T>::encode() const {
    return Codec<T>::encode(*this);
}

template <ModulusType T>
basic_types::Result<ModularNumber<T>, DecodeError> ModularNumber<T>::try_from_encoded(
    const EncodedModularNumber& encoded) {
    return Codec<T>::decode(encoded.as_bytes(), encoded.modulo());
}

template <ModulusType T>
basic_types::Result<ModularNumber<T>, DecodeError> ModularNumber<T>::try_from_encoded(
    std::span<const std::uint8_t> bytes, EncodedModulo modulo) {
    return Codec<T>::decode(bytes, modulo);
}

}  // namespace math_lib
