#pragma once

// The arithmetic of GF(2^8), by logarithm tables. The table layout absorbs zero factors and
// zero dividends: LOG[0] is 512 and EXP is zero from index 511 up, so only a zero divisor needs
// a test. The lookups depend on the operands, so this field serves public values such as
// abscissas.

#include <array>
#include <cstddef>
#include <cstdint>

#include "basic_types/result.hpp"
#include "math_lib/errors.hpp"
#include "math_lib/galois/galois.hpp"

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

// Addition and subtraction are both the exclusive or; negation is the identity.
constexpr GF256 operator+(const GF256& a, const GF256& b) {
    return GF256(static_cast<std::uint8_t>(a.to_u8() ^ b.to_u8()));
}
constexpr GF256 operator-(const GF256& a, const GF256& b) { return a + b; }
constexpr GF256 operator-(const GF256& a) { return a; }
constexpr GF256 operator*(const GF256& a, const GF256& b) {
    return GF256(galois::EXP[galois::LOG[a.to_u8()] + galois::LOG[b.to_u8()]]);
}
constexpr GF256& GF256::operator+=(const GF256& b) { return *this = *this + b; }
constexpr GF256& GF256::operator-=(const GF256& b) { return *this = *this - b; }
constexpr GF256& GF256::operator*=(const GF256& b) { return *this = *this * b; }

inline basic_types::Result<GF256, DivByZero> operator/(const GF256& a, const GF256& b) {
    if (b.is_zero()) return basic_types::Err{DivByZero{}};
    return GF256(galois::EXP[galois::LOG[a.to_u8()] + 255 - galois::LOG[b.to_u8()]]);
}
inline basic_types::Result<GF256, DivByZero> GF256::inv() const {
    if (byte_ == 0) return basic_types::Err{DivByZero{}};
    return GF256(galois::EXP[255 - galois::LOG[byte_] % 255]);
}

}  // namespace math_lib
