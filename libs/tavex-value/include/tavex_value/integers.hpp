#pragma once

// `TavexInt` and `TavexUint`: the arbitrary-precision integers of clear values, and their
// placing in the fields of the three safe primes.
//
// Signed integers sit in the field symmetrically: with h = (p − 1) / 2, the integers 0 .. h are
// the elements 0 .. h and −h .. −1 the elements h + 1 .. p − 1. Unsigned integers are the
// elements 0 .. p − 1 themselves; nothing is reduced modulo p.

#include <gmpxx.h>

#include <cassert>
#include <concepts>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "basic_types/result.hpp"
#include "math_lib/gmp_memory.hpp"
#include "math_lib/modular/modular.hpp"
#include "math_lib/modular/modulos.hpp"
#include "math_lib/overflow.hpp"

namespace tavex_value {

namespace detail {

inline void copy_into(mpz_class& number, const mpz_class& value) {
    math_lib::gmp_memory::or_bad_alloc(math_lib::gmp_memory::assign_copy(number, value));
}
inline void set_long(mpz_class& number, long value) {
    math_lib::gmp_memory::or_bad_alloc(math_lib::gmp_memory::assign_long(number, value));
}
inline void set_unsigned_long(mpz_class& number, unsigned long value) {
    math_lib::gmp_memory::or_bad_alloc(
        math_lib::gmp_memory::assign_limbs(number, std::span(&value, 1)));
}
inline std::string decimal(const mpz_class& value) {
    return math_lib::gmp_memory::or_bad_alloc(math_lib::gmp_memory::to_text(value, 10));
}

}  // namespace detail

// Payload of clear `Integer` and `SecretInteger`: any signed integer. Its copies and texts take
// their memory through gmp_memory, so a shortage is std::bad_alloc, never an abort inside GMP;
// an mpz_class is only ever taken over (a copy of it would be GMP's own).
class TavexInt {
  public:
    TavexInt(mpz_class&& value) : value_(std::move(value)) {}
    template <std::signed_integral T>
    requires(sizeof(T) <= sizeof(long)) TavexInt(T value) {
        detail::set_long(value_, static_cast<long>(value));
    }
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool> && sizeof(T) <= sizeof(unsigned long)) TavexInt(T value) {
        detail::set_unsigned_long(value_, value);
    }
    // The signed reading of a field element: v when v ≤ h, else v − p.
    template <math_lib::SafePrimeModulus P>
    explicit TavexInt(const math_lib::ModularNumber<P>& element)
        : value_(element.to_signed_integer()) {}

    TavexInt(const TavexInt& other) { detail::copy_into(value_, other.value_); }
    TavexInt(TavexInt&&) noexcept = default;
    TavexInt& operator=(const TavexInt& other) {
        if (this != &other) detail::copy_into(value_, other.value_);
        return *this;
    }
    TavexInt& operator=(TavexInt&&) noexcept = default;

    const mpz_class& operator*() const noexcept { return value_; }
    mpz_class& operator*() noexcept { return value_; }
    const mpz_class* operator->() const noexcept { return &value_; }
    mpz_class* operator->() noexcept { return &value_; }
    mpz_class into_inner() && noexcept { return std::move(value_); }

    // Decimal, "-" before negative values.
    std::string to_string() const { return detail::decimal(value_); }
    std::string debug_string() const { return to_string(); }

    friend bool operator==(const TavexInt& a, const TavexInt& b) { return a.value_ == b.value_; }

  private:
    mpz_class value_;
};

// Payload of clear `UnsignedInteger` and `SecretUnsignedInteger`: an integer that is never
// negative. Read-only, so that the invariant holds.
class TavexUint {
  public:
    // `value` must not be negative; `from_integer` checks.
    explicit TavexUint(mpz_class&& value) : value_(std::move(value)) { assert(sgn(value_) >= 0); }
    template <std::unsigned_integral T>
    requires(sizeof(T) <= sizeof(unsigned long)) TavexUint(T value) {
        detail::set_unsigned_long(value_, value);
    }
    // The canonical value of a field element, 0 .. p − 1.
    template <math_lib::SafePrimeModulus P>
    explicit TavexUint(const math_lib::ModularNumber<P>& element)
        : value_(element.to_unsigned_integer()) {}

    // None for a negative integer.
    static std::optional<TavexUint> from_integer(mpz_class&& value) {
        if (sgn(value) < 0) return std::nullopt;
        return TavexUint(std::move(value));
    }

    TavexUint(const TavexUint& other) { detail::copy_into(value_, other.value_); }
    TavexUint(TavexUint&&) noexcept = default;
    TavexUint& operator=(const TavexUint& other) {
        if (this != &other) detail::copy_into(value_, other.value_);
        return *this;
    }
    TavexUint& operator=(TavexUint&&) noexcept = default;

    const mpz_class& operator*() const noexcept { return value_; }
    const mpz_class* operator->() const noexcept { return &value_; }
    mpz_class into_inner() && noexcept { return std::move(value_); }

    // Write access: replaces the wrapped integer, unless `value` is negative, which is refused
    // (false) and leaves the wrapper as it was, so it never holds a negative integer.
    bool assign(mpz_class&& value) noexcept {
        if (sgn(value) < 0) return false;
        value_.swap(value);
        return true;
    }

    std::string to_string() const { return detail::decimal(value_); }
    std::string debug_string() const { return to_string(); }

    friend bool operator==(const TavexUint& a, const TavexUint& b) { return a.value_ == b.value_; }

  private:
    mpz_class value_;
};

// The field element of x: exactly −h .. h are accepted, anything else is `Overflow`.
template <math_lib::SafePrimeModulus P>
basic_types::Result<math_lib::ModularNumber<P>, math_lib::Overflow> to_modular_number(
    const TavexInt& x) {
    using Element = math_lib::ModularNumber<P>;
    if (sgn(*x) >= 0) {
        ZARNEL_TRY(const Element element, Element::try_from(*x));
        if (!element.is_positive()) return basic_types::Err{math_lib::Overflow{}};
        return element;
    }
    ZARNEL_TRY(const auto digits, P::Uint::try_from_mpz_magnitude(*x));
    if (digits >= P::kModulus) return basic_types::Err{math_lib::Overflow{}};
    const Element magnitude = Element::from_uint(digits);
    if (!magnitude.is_positive()) return basic_types::Err{math_lib::Overflow{}};
    return -magnitude;
}

// The field element of x: exactly 0 .. p − 1 are accepted, anything else is `Overflow`.
template <math_lib::SafePrimeModulus P>
basic_types::Result<math_lib::ModularNumber<P>, math_lib::Overflow> to_modular_number(
    const TavexUint& x) {
    return math_lib::ModularNumber<P>::try_from(*x);
}

}  // namespace tavex_value
