#pragma once

// GF(2^8) with the reduction polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x11d) and generator 2,
// by logarithm tables. The table layout absorbs zero factors and zero dividends: LOG[0] is
// 512 and EXP is zero from index 511 up, so only a zero divisor needs a test. The lookups
// depend on the operands, so this field serves public values such as abscissas.

#include <array>
#include <cstdint>

#include "basic_types/result.hpp"
#include "math_lib/errors.hpp"
#include "math_lib/random.hpp"

namespace math_lib {

struct Gf256Tables {
    std::array<std::uint64_t, 256> log;
    std::array<std::uint8_t, 1025> exp;
};

consteval Gf256Tables gen_tables(std::uint32_t polynomial) {
    Gf256Tables t{};
    t.log[0] = 512;
    t.exp[0] = 1;
    for (std::uint32_t i = 1; i <= 255; ++i) {
        std::uint32_t v = 2u * t.exp[i - 1];
        if (v >= 256) v ^= polynomial;
        t.exp[i] = static_cast<std::uint8_t>(v);
        t.log[v] = i;
    }
    for (std::size_t i = 256; i <= 510; ++i) t.exp[i] = t.exp[i - 255];
    return t;
}

namespace galois {
inline constexpr Gf256Tables kTables = gen_tables(0x11d);
inline constexpr const std::array<std::uint64_t, 256>& LOG = kTables.log;
inline constexpr const std::array<std::uint8_t, 1025>& EXP = kTables.exp;
}  // namespace galois

class GF256 {
  public:
    static const GF256 ZERO;
    static const GF256 ONE;

    constexpr GF256() = default;
    constexpr explicit GF256(std::uint8_t byte) : byte_(byte) {}

    constexpr std::uint8_t to_u8() const { return byte_; }

    // Addition and subtraction are both the exclusive or; negation is the identity.
    friend constexpr GF256 operator+(const GF256& a, const GF256& b) {
        return GF256(static_cast<std::uint8_t>(a.byte_ ^ b.byte_));
    }
    friend constexpr GF256 operator-(const GF256& a, const GF256& b) { return a + b; }
    friend constexpr GF256 operator-(const GF256& a) { return a; }
    friend constexpr GF256 operator*(const GF256& a, const GF256& b) {
        return GF256(galois::EXP[galois::LOG[a.byte_] + galois::LOG[b.byte_]]);
    }
    constexpr GF256& operator+=(const GF256& b) { return *this = *this + b; }
    constexpr GF256& operator-=(const GF256& b) { return *this = *this - b; }
    constexpr GF256& operator*=(const GF256& b) { return *this = *this * b; }

    friend basic_types::Result<GF256, DivByZero> operator/(const GF256& a, const GF256& b) {
        if (b.byte_ == 0) return basic_types::Err{DivByZero{}};
        return GF256(galois::EXP[galois::LOG[a.byte_] + 255 - galois::LOG[b.byte_]]);
    }
    basic_types::Result<GF256, DivByZero> inv() const {
        if (byte_ == 0) return basic_types::Err{DivByZero{}};
        return GF256(galois::EXP[255 - galois::LOG[byte_] % 255]);
    }

    constexpr bool is_zero() const { return byte_ == 0; }
    friend constexpr bool operator==(const GF256&, const GF256&) = default;

    // One uniform byte, zero included.
    template <CryptoRng R>
    static GF256 gen_random_with_rng(R& rng) {
        std::array<std::uint8_t, 1> byte;
        rng.fill_bytes(byte);
        return GF256(byte[0]);
    }
    static GF256 gen_random() { return gen_random_with_rng(thread_rng()); }

  private:
    std::uint8_t byte_ = 0;
};

inline constexpr GF256 GF256::ZERO{};
inline constexpr GF256 GF256::ONE{1};

}  // namespace math_lib
