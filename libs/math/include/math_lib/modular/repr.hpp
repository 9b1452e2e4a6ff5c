#pragma once

// Fixed-width unsigned integers of 64·Limbs bits: little-endian 64-bit limbs, constexpr,
// never allocating. They are the normal form of modular numbers and the ground that the
// modular arithmetic works on.

#include <gmpxx.h>
#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include <array>
#include <bit>
#include <cassert>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "basic_types/result.hpp"
#include "math_lib/gmp_memory.hpp"
#include "math_lib/overflow.hpp"

namespace math_lib {

// Limbs of GMP integers are read and written directly.
static_assert(GMP_NUMB_BITS == 64, "GMP limbs must be 64-bit words without nails");

// Holds a 64×64-bit product or a sum with carry.
__extension__ typedef unsigned __int128 DoubleLimb;

// a + b + carry; carry (0 or 1) becomes the carry out. On x86-64 the run-time form is the
// add-with-carry instruction, which the compiler chains without spilling the flag.
constexpr std::uint64_t add_carry(std::uint64_t a, std::uint64_t b, std::uint8_t& carry) {
#if defined(__x86_64__)
    if (!std::is_constant_evaluated()) {
        unsigned long long out;
        carry = _addcarry_u64(carry, a, b, &out);
        return out;
    }
#endif
    const DoubleLimb t = static_cast<DoubleLimb>(a) + b + carry;
    carry = static_cast<std::uint8_t>(t >> 64);
    return static_cast<std::uint64_t>(t);
}

// a − b − borrow; borrow (0 or 1) becomes the borrow out.
constexpr std::uint64_t sub_borrow(std::uint64_t a, std::uint64_t b, std::uint8_t& borrow) {
#if defined(__x86_64__)
    if (!std::is_constant_evaluated()) {
        unsigned long long out;
        borrow = _subborrow_u64(borrow, a, b, &out);
        return out;
    }
#endif
    const DoubleLimb t = static_cast<DoubleLimb>(a) - b - borrow;
    borrow = static_cast<std::uint8_t>((t >> 64) & 1);
    return static_cast<std::uint64_t>(t);
}

template <std::size_t Limbs>
struct FixedUint {
    static_assert(Limbs >= 1);
    static constexpr std::size_t kLimbs = Limbs;
    static constexpr std::size_t kBits = 64 * Limbs;
    static constexpr std::size_t kBytes = 8 * Limbs;

    // limbs[0] is the least significant word.
    std::array<std::uint64_t, Limbs> limbs{};

    constexpr FixedUint() = default;
    constexpr explicit FixedUint(const std::array<std::uint64_t, Limbs>& words) : limbs(words) {}

    static constexpr FixedUint from_u64(std::uint64_t value) {
        FixedUint out;
        out.limbs[0] = value;
        return out;
    }
    static constexpr FixedUint zero() { return FixedUint{}; }
    static constexpr FixedUint one() { return from_u64(1); }
    static constexpr FixedUint max() {
        FixedUint out;
        for (auto& limb : out.limbs) limb = ~std::uint64_t{0};
        return out;
    }

    // A literal such as "0xffffffffc0200003"; digits past the width are a compile error.
    static consteval FixedUint from_hex(std::string_view text) {
        if (text.starts_with("0x")) text.remove_prefix(2);
        if (text.empty() || text.size() > kBytes * 2) throw "hex literal does not fit";
        FixedUint out;
        std::size_t bit = 0;
        for (std::size_t i = text.size(); i-- > 0; bit += 4) {
            const char c = text[i];
            std::uint64_t digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<std::uint64_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<std::uint64_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<std::uint64_t>(c - 'A' + 10);
            } else {
                throw "not a hex digit";
            }
            out.limbs[bit / 64] |= digit << (bit % 64);
        }
        return out;
    }

    constexpr std::uint64_t low_u64() const { return limbs[0]; }

    constexpr bool is_zero() const {
        std::uint64_t any = 0;
        for (auto limb : limbs) any |= limb;
        return any == 0;
    }

    constexpr bool bit(std::size_t index) const {
        assert(index < kBits);
        return (limbs[index / 64] >> (index % 64)) & 1;
    }

    // Number of significant bits: the position of the highest set bit plus one, 0 for 0.
    constexpr std::size_t bits() const {
        for (std::size_t i = Limbs; i-- > 0;) {
            if (limbs[i] != 0) return 64 * i + 64 - std::countl_zero(limbs[i]);
        }
        return 0;
    }

    friend constexpr bool operator==(const FixedUint&, const FixedUint&) = default;
    friend constexpr std::strong_ordering operator<=>(const FixedUint& a, const FixedUint& b) {
        for (std::size_t i = Limbs; i-- > 0;) {
            if (a.limbs[i] != b.limbs[i]) return a.limbs[i] <=> b.limbs[i];
        }
        return std::strong_ordering::equal;
    }

    // (a + b + carry in mod 2^w, carry out).
    friend constexpr std::pair<FixedUint, std::uint64_t> add_with_carry(const FixedUint& a,
                                                                        const FixedUint& b,
                                                                        std::uint64_t carry = 0) {
        FixedUint sum;
        std::uint8_t flag = static_cast<std::uint8_t>(carry);
        for (std::size_t i = 0; i < Limbs; ++i)
            sum.limbs[i] = add_carry(a.limbs[i], b.limbs[i], flag);
        return {sum, flag};
    }

    // (a − b − borrow in mod 2^w, borrow out: 1 when b + borrow in exceeded a).
    friend constexpr std::pair<FixedUint, std::uint64_t> sub_with_borrow(const FixedUint& a,
                                                                         const FixedUint& b,
                                                                         std::uint64_t borrow = 0) {
        FixedUint diff;
        std::uint8_t flag = static_cast<std::uint8_t>(borrow);
        for (std::size_t i = 0; i < Limbs; ++i)
            diff.limbs[i] = sub_borrow(a.limbs[i], b.limbs[i], flag);
        return {diff, flag};
    }

    // Wrapping arithmetic modulo 2^w.
    friend constexpr FixedUint operator+(const FixedUint& a, const FixedUint& b) {
        return add_with_carry(a, b).first;
    }
    friend constexpr FixedUint operator-(const FixedUint& a, const FixedUint& b) {
        return sub_with_borrow(a, b).first;
    }

    friend constexpr FixedUint operator&(const FixedUint& a, const FixedUint& b) {
        FixedUint out;
        for (std::size_t i = 0; i < Limbs; ++i) out.limbs[i] = a.limbs[i] & b.limbs[i];
        return out;
    }
    friend constexpr FixedUint operator|(const FixedUint& a, const FixedUint& b) {
        FixedUint out;
        for (std::size_t i = 0; i < Limbs; ++i) out.limbs[i] = a.limbs[i] | b.limbs[i];
        return out;
    }
    friend constexpr FixedUint operator^(const FixedUint& a, const FixedUint& b) {
        FixedUint out;
        for (std::size_t i = 0; i < Limbs; ++i) out.limbs[i] = a.limbs[i] ^ b.limbs[i];
        return out;
    }

    // Shifts by any count; bits shifted past the width are lost (a count ≥ w gives 0).
    friend constexpr FixedUint operator<<(const FixedUint& a, std::size_t count) {
        FixedUint out;
        if (count >= kBits) return out;
        const std::size_t words = count / 64, shift = count % 64;
        for (std::size_t i = Limbs; i-- > words;) {
            out.limbs[i] = a.limbs[i - words] << shift;
            if (shift != 0 && i > words) out.limbs[i] |= a.limbs[i - words - 1] >> (64 - shift);
        }
        return out;
    }
    friend constexpr FixedUint operator>>(const FixedUint& a, std::size_t count) {
        FixedUint out;
        if (count >= kBits) return out;
        const std::size_t words = count / 64, shift = count % 64;
        for (std::size_t i = 0; i + words < Limbs; ++i) {
            out.limbs[i] = a.limbs[i + words] >> shift;
            if (shift != 0 && i + words + 1 < Limbs)
                out.limbs[i] |= a.limbs[i + words + 1] << (64 - shift);
        }
        return out;
    }

    // a when mask is all ones, b when mask is zero, without a branch on the mask.
    static constexpr FixedUint select(std::uint64_t mask, const FixedUint& a, const FixedUint& b) {
        FixedUint out;
        for (std::size_t i = 0; i < Limbs; ++i)
            out.limbs[i] = (a.limbs[i] & mask) | (b.limbs[i] & ~mask);
        return out;
    }

    // Remainder of the division by a non-zero divisor (shift-and-subtract; used for
    // constants and for the rare reduction of an out-of-range input).
    constexpr FixedUint rem_euclid(const FixedUint& divisor) const {
        assert(!divisor.is_zero());
        FixedUint rem;
        for (std::size_t i = bits(); i-- > 0;) {
            const std::uint64_t top = rem.limbs[Limbs - 1] >> 63;
            rem = rem << 1;
            rem.limbs[0] |= static_cast<std::uint64_t>(bit(i));
            if (top != 0 || rem >= divisor) rem = rem - divisor;
        }
        return rem;
    }

    // The kBytes bytes of the value, least significant first. On a little-endian machine the
    // limbs are those bytes already.
    constexpr std::array<std::uint8_t, kBytes> to_le_bytes() const {
        std::array<std::uint8_t, kBytes> out{};
        if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
            std::memcpy(out.data(), limbs.data(), kBytes);
            return out;
        }
        for (std::size_t i = 0; i < kBytes; ++i)
            out[i] = static_cast<std::uint8_t>(limbs[i / 8] >> (8 * (i % 8)));
        return out;
    }
    std::vector<std::uint8_t> to_u8_vec() const {
        const auto bytes = to_le_bytes();
        return {bytes.begin(), bytes.end()};
    }

    static constexpr FixedUint from_le_bytes(std::span<const std::uint8_t, kBytes> bytes) {
        FixedUint out;
        if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
            std::memcpy(out.limbs.data(), bytes.data(), kBytes);
            return out;
        }
        for (std::size_t i = 0; i < kBytes; ++i)
            out.limbs[i / 8] |= static_cast<std::uint64_t>(bytes[i]) << (8 * (i % 8));
        return out;
    }

    // A little-endian byte string of any length up to kBytes (an empty one gives 0). Longer
    // strings overflow even when their extra bytes are zero.
    static basic_types::Result<FixedUint, Overflow> try_from_u8_slice(
        std::span<const std::uint8_t> bytes) {
        if (bytes.size() > kBytes) return basic_types::Err{Overflow{}};
        FixedUint out;
        if constexpr (std::endian::native == std::endian::little) {
            if (!bytes.empty()) std::memcpy(out.limbs.data(), bytes.data(), bytes.size());
            return out;
        }
        for (std::size_t i = 0; i < bytes.size(); ++i)
            out.limbs[i / 8] |= static_cast<std::uint64_t>(bytes[i]) << (8 * (i % 8));
        return out;
    }

    // The value as an arbitrary-precision integer; a shortage of memory is std::bad_alloc
    // (gmp_memory.hpp).
    mpz_class to_biguint() const {
        static_assert(std::is_same_v<mp_limb_t, std::uint64_t>);
        mpz_class out;
        gmp_memory::or_bad_alloc(gmp_memory::assign_limbs(out, limbs));
        return out;
    }

    // Negative values and values of more than kBits bits overflow.
    static basic_types::Result<FixedUint, Overflow> try_from_mpz(const mpz_class& value) {
        if (sgn(value) < 0) return basic_types::Err{Overflow{}};
        return try_from_mpz_magnitude(value);
    }

    // |value|; more than kBits bits overflow.
    static basic_types::Result<FixedUint, Overflow> try_from_mpz_magnitude(const mpz_class& value) {
        const std::size_t size = mpz_size(value.get_mpz_t());
        if (size > Limbs) return basic_types::Err{Overflow{}};
        FixedUint out;
        for (std::size_t i = 0; i < size; ++i) out.limbs[i] = mpz_getlimbn(value.get_mpz_t(), i);
        return out;
    }
};

using Uint64 = FixedUint<1>;
using Uint128 = FixedUint<2>;
using Uint256 = FixedUint<4>;

// The byte-level conversions that modular numbers ask of their normal type.

// The number of significant bits: the position of the highest set bit plus one, 0 for 0.
template <class U>
concept AsBits = requires(const U& u) {
    { u.bits() } -> std::convertible_to<std::size_t>;
};

// The little-endian reading of a byte slice, or Overflow when it is wider than the type.
template <class U>
concept TryFromU8Slice = requires(std::span<const std::uint8_t> bytes) {
    { U::try_from_u8_slice(bytes) } -> std::same_as<basic_types::Result<U, Overflow>>;
};

// All the bytes of the value, least significant first.
template <class U>
concept ToU8Vec = requires(const U& u) {
    { u.to_u8_vec() } -> std::same_as<std::vector<std::uint8_t>>;
};

template <class U>
concept ToBigUint = requires(const U& u) {
    { u.to_biguint() } -> std::same_as<mpz_class>;
};

// The remainder of a division by a non-zero divisor of the same width.
template <class U>
concept RemEuclid = requires(const U& u, const U& divisor) {
    { u.rem_euclid(divisor) } -> std::same_as<U>;
};

// The full product of a and b, 2L limbs, least significant first.
template <std::size_t L>
constexpr std::array<std::uint64_t, 2 * L> wide_product(const FixedUint<L>& a,
                                                        const FixedUint<L>& b) {
    std::array<std::uint64_t, 2 * L> t{};
    for (std::size_t i = 0; i < L; ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < L; ++j) {
            const DoubleLimb s =
                static_cast<DoubleLimb>(a.limbs[i]) * b.limbs[j] + t[i + j] + carry;
            t[i + j] = static_cast<std::uint64_t>(s);
            carry = static_cast<std::uint64_t>(s >> 64);
        }
        t[i + L] = carry;
    }
    return t;
}

}  // namespace math_lib

// Fixed-width integers serve as keys of hash maps (abscissas, for one).
template <std::size_t Limbs>
struct std::hash<math_lib::FixedUint<Limbs>> {
    std::size_t operator()(const math_lib::FixedUint<Limbs>& value) const noexcept {
        std::uint64_t h = 0;
        for (const auto limb : value.limbs) h = (h ^ limb) * 0x9e3779b97f4a7c15ULL + (h >> 29);
        return static_cast<std::size_t>(h);
    }
};
