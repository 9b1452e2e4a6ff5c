#pragma once

// GF(2^8) with the reduction polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x11d) and generator 2: the
// element type. Its arithmetic is in galois/ops.hpp, included at the end so that the element
// never comes without its operators.

#include <array>
#include <cstdint>

#include "basic_types/result.hpp"
#include "math_lib/errors.hpp"
#include "math_lib/random.hpp"

namespace math_lib {

class GF256 {
  public:
    static const GF256 ZERO;
    static const GF256 ONE;

    constexpr GF256() = default;
    constexpr explicit GF256(std::uint8_t byte) : byte_(byte) {}

    constexpr std::uint8_t to_u8() const { return byte_; }

    constexpr GF256& operator+=(const GF256& b);
    constexpr GF256& operator-=(const GF256& b);
    constexpr GF256& operator*=(const GF256& b);

    basic_types::Result<GF256, DivByZero> inv() const;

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

#include "math_lib/galois/ops.hpp"
