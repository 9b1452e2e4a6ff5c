#pragma once

// Modular arithmetic over fixed-width integers for a modulus known at compile time.
// Additions and subtractions work on any modulus; Montgomery multiplication needs an odd
// one. Every reduction is a subtraction chosen by a mask, never by a branch on the value.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "math_lib/modular/repr.hpp"

namespace math_lib {

// (a + b) mod m for a, b < m.
template <std::size_t L>
constexpr FixedUint<L> add_mod(const FixedUint<L>& a, const FixedUint<L>& b,
                               const FixedUint<L>& m) {
    const auto [sum, carry] = add_with_carry(a, b);
    const auto [reduced, borrow] = sub_with_borrow(sum, m);
    // Keep the plain sum only when it neither overflowed the width nor reached m.
    const std::uint64_t keep_sum = std::uint64_t{0} - ((carry ^ 1) & borrow);
    return FixedUint<L>::select(keep_sum, sum, reduced);
}

// (a − b) mod m for a, b < m.
template <std::size_t L>
constexpr FixedUint<L> sub_mod(const FixedUint<L>& a, const FixedUint<L>& b,
                               const FixedUint<L>& m) {
    const auto [diff, borrow] = sub_with_borrow(a, b);
    // Add m back exactly when the subtraction went below zero.
    const std::uint64_t mask = std::uint64_t{0} - borrow;
    FixedUint<L> correction;
    for (std::size_t i = 0; i < L; ++i) correction.limbs[i] = m.limbs[i] & mask;
    return diff + correction;
}

// (−a) mod m for a < m; zero stays zero.
template <std::size_t L>
constexpr FixedUint<L> neg_mod(const FixedUint<L>& a, const FixedUint<L>& m) {
    return sub_mod(FixedUint<L>::zero(), a, m);
}

// The constants of Montgomery arithmetic modulo an odd m below R = 2^(64·L).
template <std::size_t L>
struct MontgomeryParams {
    FixedUint<L> modulus;
    std::uint64_t m_inv;  // −m⁻¹ mod 2^64
    FixedUint<L> r;       // R mod m, the Montgomery form of one
    FixedUint<L> r2;      // R² mod m, which takes a value into Montgomery form
    // Whether m = R − c with c below 2^64 (every limb above the lowest all ones, as for any
    // one-limb modulus): then u·m = u·R − u·c, and each reduction step needs two products
    // instead of L + 1.
    bool below_power_of_two;
    std::uint64_t c;  // R − m when below_power_of_two

    static consteval MontgomeryParams for_modulus(const FixedUint<L>& m) {
        if ((m.limbs[0] & 1) == 0) throw "Montgomery arithmetic needs an odd modulus";
        // Newton's iteration doubles the correct low bits of the inverse each round: an odd m
        // is its own inverse modulo 8 (3 bits), so five rounds reach 96 ≥ 64 bits.
        std::uint64_t inv = m.limbs[0];
        for (int i = 0; i < 5; ++i) inv *= 2 - m.limbs[0] * inv;
        // R − m wraps to the same residue as R.
        const FixedUint<L> r = (FixedUint<L>::zero() - m).rem_euclid(m);
        FixedUint<L> r2 = r;
        for (std::size_t i = 0; i < FixedUint<L>::kBits; ++i) r2 = add_mod(r2, r2, m);
        bool below_power_of_two = true;
        for (std::size_t i = 1; i < L; ++i) below_power_of_two &= m.limbs[i] == ~std::uint64_t{0};
        return {m,  std::uint64_t{0} - inv, r,
                r2, below_power_of_two,     std::uint64_t{0} - m.limbs[0]};
    }
};

// a · b · R⁻¹ mod m for a, b < m: the full product, then L word-by-word reduction steps,
// each adding the multiple u·m of m that clears the lowest remaining limb.
template <std::size_t L>
constexpr FixedUint<L> montgomery_mul(const FixedUint<L>& a, const FixedUint<L>& b,
                                      const MontgomeryParams<L>& p) {
    // 2L limbs of product and one for the carry of the reduction.
    std::array<std::uint64_t, 2 * L + 1> t{};
    const std::array<std::uint64_t, 2 * L> product = wide_product(a, b);
    std::copy(product.begin(), product.end(), t.begin());
    if (p.below_power_of_two) {
        // u·m = u·R − u·c. Clearing limb i takes u_i from the limb as it stands after the
        // earlier steps; only −u_j·c (two limbs) reaches the limbs below L, and its low limb
        // cancels limb j exactly. So one borrow chain subtracts the high limbs of the u_j·c,
        // and the u_j·R, which lie at limb L and above, are added at the end. The buffer may
        // wrap below zero in between; the final value is exact modulo its width.
        std::array<std::uint64_t, L> u;
        std::uint8_t borrow = 0;
        std::uint64_t high = 0;
        for (std::size_t i = 0; i < L; ++i) {
            if (i > 0) t[i] = sub_borrow(t[i], high, borrow);
            u[i] = t[i] * p.m_inv;
            high = static_cast<std::uint64_t>((static_cast<DoubleLimb>(u[i]) * p.c) >> 64);
        }
        t[L] = sub_borrow(t[L], high, borrow);
        for (std::size_t j = L + 1; j <= 2 * L; ++j) t[j] = sub_borrow(t[j], 0, borrow);
        std::uint8_t carry = 0;
        for (std::size_t i = 0; i < L; ++i) t[L + i] = add_carry(t[L + i], u[i], carry);
        t[2 * L] = add_carry(t[2 * L], 0, carry);
    } else {
        for (std::size_t i = 0; i < L; ++i) {
            const std::uint64_t u = t[i] * p.m_inv;
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < L; ++j) {
                const DoubleLimb s =
                    static_cast<DoubleLimb>(u) * p.modulus.limbs[j] + t[i + j] + carry;
                t[i + j] = static_cast<std::uint64_t>(s);
                carry = static_cast<std::uint64_t>(s >> 64);
            }
            std::uint8_t flag = 0;
            t[i + L] = add_carry(t[i + L], carry, flag);
            for (std::size_t j = i + L + 1; j <= 2 * L; ++j) t[j] = add_carry(t[j], 0, flag);
        }
    }
    // The result t[L .. 2L] is below 2m: subtract m once unless that would go below zero.
    FixedUint<L> low;
    for (std::size_t i = 0; i < L; ++i) low.limbs[i] = t[L + i];
    const auto [reduced, borrow] = sub_with_borrow(low, p.modulus);
    const std::uint64_t keep_low = std::uint64_t{0} - ((t[2 * L] ^ 1) & borrow);
    return FixedUint<L>::select(keep_low, low, reduced);
}

template <std::size_t L>
constexpr FixedUint<L> to_montgomery(const FixedUint<L>& canonical, const MontgomeryParams<L>& p) {
    return montgomery_mul(canonical, p.r2, p);
}

template <std::size_t L>
constexpr FixedUint<L> from_montgomery(const FixedUint<L>& residue, const MontgomeryParams<L>& p) {
    return montgomery_mul(residue, FixedUint<L>::one(), p);
}

}  // namespace math_lib
