#pragma once

// Points of the secp256k1 group, the identity included; NonZero<Point> excludes it. The
// curve arithmetic and the SEC 1 codec are libsecp256k1's.

#include <secp256k1.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "basic_types/result.hpp"
#include "ecdsa_keypair/non_zero.hpp"
#include "ecdsa_keypair/scalar.hpp"

namespace ecdsa_keypair {

// Bytes that are no SEC 1 encoding of a secp256k1 point.
struct InvalidPoint {
    std::string to_string() const { return "invalid point"; }
    std::string debug_string() const { return "InvalidPoint"; }
    friend bool operator==(const InvalidPoint&, const InvalidPoint&) = default;
};

class Point {
  public:
    static constexpr std::size_t kCompressedBytes = 33;
    static constexpr std::size_t kUncompressedBytes = 65;

    static Point identity() { return Point(); }

    // SEC 1: 33 bytes starting with 2 or 3, or 65 bytes starting with 4. Bytes that are all
    // zero, none at all included, read as the identity (this covers its one-byte encoding).
    static basic_types::Result<Point, InvalidPoint> from_sec1(std::span<const std::uint8_t> bytes);

    // k·G, on libsecp256k1's constant-time, blinded path (k may be secret).
    static Point mul_generator(const Scalar& k);

    // The sum of the points.
    static Point sum(std::span<const NonZero<Point>> points);

    bool is_zero() const { return !key_.has_value(); }

    // SEC 1 encoding: 33 bytes compressed or 65 uncompressed; the identity is the single
    // byte 0.
    std::vector<std::uint8_t> to_sec1(bool compressed) const;

    friend bool operator==(const Point& a, const Point& b);

  private:
    Point() = default;
    explicit Point(const secp256k1_pubkey& key) : key_(key) {}

    std::optional<secp256k1_pubkey> key_;
};

}  // namespace ecdsa_keypair
