/*
 * Wraps libsecp256k1 public keys as secp256k1 points. The identity is kept apart from the library,
 * which cannot represent the point at infinity. Parsing, generator multiplication, summation,
 * encoding and equality each handle the identity first, and they pass only other points to the
 * library through the shared curve context.
 */
#include "ecdsa_keypair/point.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cassert>

#include "curve_context.hpp"

namespace ecdsa_keypair {

basic_types::Result<Point, InvalidPoint> Point::from_sec1(std::span<const std::uint8_t> bytes) {
    // All-zero input of any length, empty included, reads as the identity. This matches to_sec1,
    // which writes the identity as the single byte 0.
    if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }))
        return identity();
    // libsecp256k1 also reads the hybrid forms 6 and 7, which are no SEC 1 encoding.
    const bool compressed = bytes.size() == kCompressedBytes && (bytes[0] == 2 || bytes[0] == 3);
    const bool uncompressed = bytes.size() == kUncompressedBytes && bytes[0] == 4;
    if (!compressed && !uncompressed) return basic_types::Err{InvalidPoint{}};
    secp256k1_pubkey key;
    // The parse also checks that the point lies on the curve, so a well-formed prefix alone is not
    // enough.
    if (secp256k1_ec_pubkey_parse(curve_context(), &key, bytes.data(), bytes.size()) != 1)
        return basic_types::Err{InvalidPoint{}};
    return Point(key);
}

Point Point::mul_generator(const Scalar& k) {
    if (k.is_zero()) return identity();
    std::array<std::uint8_t, Scalar::kBytes> big_endian = k.to_be_bytes();
    secp256k1_pubkey key;
    [[maybe_unused]] const int created =
        secp256k1_ec_pubkey_create(curve_context(), &key, big_endian.data());
    // The big-endian copy of the secret is wiped before the assertion, so it is already cleared if
    // the assertion aborts.
    sodium_memzero(big_endian.data(), big_endian.size());
    assert(created == 1);  // k is a non-zero scalar below N
    return Point(key);
}

Point Point::sum(std::span<const NonZero<Point>> points) {
    if (points.empty()) return identity();
    std::vector<const secp256k1_pubkey*> keys;
    keys.reserve(points.size());
    // Each element is a NonZero point, so its key is present and dereferencing key_ is defined.
    for (const auto& point : points) keys.push_back(&*point->key_);
    secp256k1_pubkey key;
    // libsecp256k1 refuses a sum at infinity.
    if (secp256k1_ec_pubkey_combine(curve_context(), &key, keys.data(), keys.size()) != 1)
        return identity();
    return Point(key);
}

std::vector<std::uint8_t> Point::to_sec1(bool compressed) const {
    if (is_zero()) return {0};
    std::vector<std::uint8_t> out(compressed ? kCompressedBytes : kUncompressedBytes);
    std::size_t length = out.size();
    secp256k1_ec_pubkey_serialize(curve_context(), out.data(), &length, &*key_,
                                  compressed ? SECP256K1_EC_COMPRESSED : SECP256K1_EC_UNCOMPRESSED);
    assert(length == out.size());
    return out;
}

bool operator==(const Point& a, const Point& b) {
    // The identity equals only the identity; it cannot be handed to the library because it has no
    // key.
    if (a.is_zero() || b.is_zero()) return a.is_zero() == b.is_zero();
    return secp256k1_ec_pubkey_cmp(curve_context(), &*a.key_, &*b.key_) == 0;
}

}  // namespace ecdsa_keypair
