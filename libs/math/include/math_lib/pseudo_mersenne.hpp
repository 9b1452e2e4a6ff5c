#pragma once

// Arithmetic modulo m = R − c, R = 2^(64·L), for a small c (0 < c < 2^32), as the safe primes
// are. Numbers stay canonical (0 .. m − 1): entering from bytes costs one masked subtraction and
// leaving costs nothing. A wide value h·R + l is worth h·c + l, so the high half of a product is
// folded down with one multiplication per limb instead of being divided out. Every reduction
// chooses by masks, never by a branch on the value.

#include <array>
#include <cstddef>
#include <cstdint>

#include "math_lib/modular/repr.hpp"

namespace math_lib {

template <std::size_t L>
struct PseudoMersenneParams {
    FixedUint<L> modulus;
    std::uint64_t c;  // R − modulus

    static consteval PseudoMersenneParams for_modulus(const FixedUint<L>& m) {
        for (std::size_t i = 1; i < L; ++i) {
            if (m.limbs[i] != ~std::uint64_t{0}) throw "the modulus is not R − c with a small c";
        }
        const std::uint64_t c = std::uint64_t{0} - m.limbs[0];
        // Below 2^32 − 1, so that c² + c and every top word times c fit a word.
        if (c == 0 || c >= (std::uint64_t{1} << 32) - 1) throw "c must lie in 1 .. 2^32 − 2";
        return {m, c};
    }
};

// Results travel through out-parameters and single words rather than pairs of numbers: a
// returned pair stays in memory, and compilers then copy its limbs with vector loads of words
// just stored one by one, which stalls (a 256-bit product then costs twice as much).

// out = x·w + addend (L limbs); returns the word above them, which is at most w.
template <std::size_t L>
constexpr std::uint64_t mul_word_add(FixedUint<L>& out, const FixedUint<L>& x, std::uint64_t w,
                                     const FixedUint<L>& addend) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < L; ++i) {
        const DoubleLimb s = static_cast<DoubleLimb>(x.limbs[i]) * w + addend.limbs[i] + carry;
        out.limbs[i] = static_cast<std::uint64_t>(s);
        carry = static_cast<std::uint64_t>(s >> 64);
    }
    return carry;
}

// y += w (a word at the lowest limb); returns the carry out of the width.
template <std::size_t L>
constexpr std::uint64_t add_word(FixedUint<L>& y, std::uint64_t w) {
    std::uint8_t carry = 0;
    y.limbs[0] = add_carry(y.limbs[0], w, carry);
    for (std::size_t i = 1; i < L; ++i) y.limbs[i] = add_carry(y.limbs[i], 0, carry);
    return carry;
}

// Whether y + w carries out of the width.
template <std::size_t L>
constexpr std::uint64_t carries_with_word(const FixedUint<L>& y, std::uint64_t w) {
    std::uint8_t carry = 0;
    (void)add_carry(y.limbs[0], w, carry);
    for (std::size_t i = 1; i < L; ++i) (void)add_carry(y.limbs[i], 0, carry);
    return carry;
}

// (y + top·R) mod m for top ≤ c. top·c fits a word; adding it to y carries at most once, and
// then y is below top·c, so adding c for the carry cannot carry again. What is left is below
// R + c; whether adding c to it carries tells whether it reached m.
template <std::size_t L>
constexpr FixedUint<L> pseudo_mersenne_reduce_small_top(FixedUint<L> y, std::uint64_t top,
                                                        const PseudoMersenneParams<L>& p) {
    const std::uint64_t carry = add_word(y, top * p.c);
    const std::uint64_t reached = carries_with_word(y, p.c);
    // With a carry, the value is y + R ≡ y + c; having reached m, it is y − m, which is y + c
    // modulo R. Either way c is added, under a mask.
    add_word(y, p.c & (std::uint64_t{0} - (carry | reached)));
    return y;
}

// (y + top·R) mod m for any top word: top·c spans two words; folding them leaves a top of at
// most c (one word for L = 1, where the high word of top·c stays above the limbs, else a carry).
template <std::size_t L>
constexpr FixedUint<L> pseudo_mersenne_reduce_top(FixedUint<L> y, std::uint64_t top,
                                                  const PseudoMersenneParams<L>& p) {
    const DoubleLimb product = static_cast<DoubleLimb>(top) * p.c;
    const auto low = static_cast<std::uint64_t>(product);
    const auto high = static_cast<std::uint64_t>(product >> 64);
    std::uint8_t carry = 0;
    y.limbs[0] = add_carry(y.limbs[0], low, carry);
    if constexpr (L > 1) {
        y.limbs[1] = add_carry(y.limbs[1], high, carry);
        for (std::size_t i = 2; i < L; ++i) y.limbs[i] = add_carry(y.limbs[i], 0, carry);
        return pseudo_mersenne_reduce_small_top(y, carry, p);
    } else {
        return pseudo_mersenne_reduce_small_top(y, carry + high, p);
    }
}

// u mod m for any value of the width: u < R < 2m, so at most one subtraction of m.
template <std::size_t L>
constexpr FixedUint<L> pseudo_mersenne_reduce(const FixedUint<L>& u,
                                              const PseudoMersenneParams<L>& p) {
    return pseudo_mersenne_reduce_small_top(u, 0, p);
}

// (low + high·R) mod m for a value of 2L limbs.
template <std::size_t L>
constexpr FixedUint<L> pseudo_mersenne_reduce_wide(const std::array<std::uint64_t, 2 * L>& t,
                                                   const PseudoMersenneParams<L>& p) {
    FixedUint<L> low, high;
    for (std::size_t i = 0; i < L; ++i) {
        low.limbs[i] = t[i];
        high.limbs[i] = t[L + i];
    }
    // high·c + low < c·R + R, so the word above is at most c.
    FixedUint<L> folded;
    const std::uint64_t top = mul_word_add(folded, high, p.c, low);
    return pseudo_mersenne_reduce_small_top(folded, top, p);
}

// a·b mod m for any a, b of the width.
template <std::size_t L>
constexpr FixedUint<L> pseudo_mersenne_mul(const FixedUint<L>& a, const FixedUint<L>& b,
                                           const PseudoMersenneParams<L>& p) {
    return pseudo_mersenne_reduce_wide(wide_product(a, b), p);
}

// a·w mod m for a < m and any word w. With one limb that is the full product, whose folds are
// shorter than those of a top word.
template <std::size_t L>
constexpr FixedUint<L> pseudo_mersenne_mul_word(const FixedUint<L>& a, std::uint64_t w,
                                                const PseudoMersenneParams<L>& p) {
    if constexpr (L == 1) {
        return pseudo_mersenne_mul(a, FixedUint<L>::from_u64(w), p);
    } else {
        FixedUint<L> low;
        const std::uint64_t top = mul_word_add(low, a, w, FixedUint<L>::zero());
        return pseudo_mersenne_reduce_top(low, top, p);
    }
}

// A sum of products a·b (or a·w for words w) left unreduced: 2L limbs and a count of the carries
// out of them, reduced once at the end. Each term adds less than R², so it carries at most once;
// up to kMaxTerms terms keep the count times c within a word.
template <std::size_t L>
class PseudoMersenneProductSum {
  public:
    static constexpr std::size_t kMaxTerms = std::size_t{1} << 31;

    constexpr void add_product(const FixedUint<L>& a, const FixedUint<L>& b) {
        add_wide(wide_product(a, b));
    }
    constexpr void add_word_product(const FixedUint<L>& a, std::uint64_t w) {
        FixedUint<L> low;
        const std::uint64_t top = mul_word_add(low, a, w, FixedUint<L>::zero());
        std::array<std::uint64_t, 2 * L> t{};
        for (std::size_t i = 0; i < L; ++i) t[i] = low.limbs[i];
        t[L] = top;
        add_wide(t);
    }

    constexpr FixedUint<L> reduce(const PseudoMersenneParams<L>& p) const {
        FixedUint<L> low, high;
        for (std::size_t i = 0; i < L; ++i) {
            low.limbs[i] = sum_[i];
            high.limbs[i] = sum_[L + i];
        }
        // The value is low + high·R + carries·R², and R² ≡ c·R: the carries join the word above
        // high·c + low (at most c), c each.
        FixedUint<L> folded;
        const std::uint64_t top = mul_word_add(folded, high, p.c, low);
        return pseudo_mersenne_reduce_top(folded, top + carries_ * p.c, p);
    }

  private:
    constexpr void add_wide(const std::array<std::uint64_t, 2 * L>& t) {
        std::uint8_t carry = 0;
        for (std::size_t i = 0; i < 2 * L; ++i) sum_[i] = add_carry(sum_[i], t[i], carry);
        carries_ += carry;
    }

    std::array<std::uint64_t, 2 * L> sum_{};
    std::uint64_t carries_ = 0;
};

}  // namespace math_lib
