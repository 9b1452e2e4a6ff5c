#pragma once

// Integers modulo the order N of the secp256k1 group. Zero is a scalar (signature shares
// may be zero); NonZero<Scalar> excludes it. Every operation that touches the value runs in
// constant time, and a scalar wipes its bytes when it goes away: scalars carry key shares
// and signature shares.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "basic_types/result.hpp"
#include "ecdsa_keypair/non_zero.hpp"
#include "math_lib/modular/repr.hpp"

namespace ecdsa_keypair {

// The order N of the secp256k1 group (SEC 2).
inline constexpr math_lib::Uint256 kCurveOrder = math_lib::Uint256::from_hex(
    "0xfffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141");

// Bytes that do not read as a scalar: more than 32 of them, or a value not below N.
struct InvalidScalar {
    std::string to_string() const { return "invalid scalar"; }
    std::string debug_string() const { return "InvalidScalar"; }
    friend bool operator==(const InvalidScalar&, const InvalidScalar&) = default;
};

class Scalar {
  public:
    static constexpr std::size_t kBytes = 32;

    Scalar() = default;  // zero
    Scalar(const Scalar&) = default;
    Scalar& operator=(const Scalar&) = default;
    ~Scalar();

    static Scalar one() { return Scalar(math_lib::Uint256::one()); }

    // At most 32 bytes; a shorter string reads as if padded with zero bytes at its
    // most significant end. The value must be below N: nothing is reduced.
    static basic_types::Result<Scalar, InvalidScalar> from_be_bytes(
        std::span<const std::uint8_t> bytes);
    static basic_types::Result<Scalar, InvalidScalar> from_le_bytes(
        std::span<const std::uint8_t> bytes);
    static basic_types::Result<Scalar, InvalidScalar> from_uint(const math_lib::Uint256& value);

    // Uniform over 1 … N − 1, drawn from the operating system's entropy source.
    static NonZero<Scalar> random_non_zero();

    std::array<std::uint8_t, kBytes> to_be_bytes() const;
    std::array<std::uint8_t, kBytes> to_le_bytes() const { return value_.to_le_bytes(); }
    const math_lib::Uint256& value() const { return value_; }

    bool is_zero() const { return value_.is_zero(); }

    friend Scalar operator+(const Scalar& a, const Scalar& b);
    friend Scalar operator-(const Scalar& a, const Scalar& b);
    friend Scalar operator-(const Scalar& a);
    Scalar& operator+=(const Scalar& b) { return *this = *this + b; }
    Scalar& operator-=(const Scalar& b) { return *this = *this - b; }

    // Constant time.
    friend bool operator==(const Scalar& a, const Scalar& b);
    // a < b as integers, without a branch on either value.
    friend bool less_than(const Scalar& a, const Scalar& b);
    // a when choose_a, else b, without a branch.
    friend Scalar select(bool choose_a, const Scalar& a, const Scalar& b);

    // The same text for every scalar: the value is never shown.
    std::string to_string() const { return R"(Scalar { curve: "secp256k1", value: "..." })"; }

  private:
    explicit Scalar(const math_lib::Uint256& value) : value_(value) {}

    math_lib::Uint256 value_;
};

}  // namespace ecdsa_keypair
