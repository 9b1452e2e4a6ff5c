/*
 * Shared helpers for the ecdsa_keypair tests: hex decoding that records a test failure on bad
 * input, scalar parsing from big-endian hex, the order N and its neighbours as hex, and a seeded
 * shuffle.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "basic_types/hex.hpp"
#include "ecdsa_keypair/scalar.hpp"

namespace ecdsa_keypair::testing {

inline std::vector<std::uint8_t> bytes_from_hex(std::string_view hex) {
    auto bytes = basic_types::hex_decode(hex);
    EXPECT_TRUE(bytes.has_value()) << hex;
    return std::move(bytes).value();
}

// The scalar of a big-endian hexadecimal text (which must be below N).
inline Scalar scalar_from_hex(std::string_view hex) {
    auto scalar = Scalar::from_be_bytes(bytes_from_hex(hex));
    EXPECT_TRUE(scalar.has_value()) << hex;
    return std::move(scalar).value();
}

// N, N − 1, (N − 1)/2 and (N + 1)/2 as 64 hex digits each. kOrderHex is not itself a valid Scalar,
// so it goes through bytes_from_hex, not scalar_from_hex.
inline constexpr std::string_view kOrderHex =
    "fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141";
inline constexpr std::string_view kOrderMinusOneHex =
    "fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364140";
// (N − 1)/2 and (N + 1)/2: the largest low s and the smallest high s.
inline constexpr std::string_view kHalfOrderDownHex =
    "7fffffffffffffffffffffffffffffff5d576e7357a4501ddfe92f46681b20a0";
inline constexpr std::string_view kHalfOrderUpHex =
    "7fffffffffffffffffffffffffffffff5d576e7357a4501ddfe92f46681b20a1";

template <std::size_t N>
std::vector<std::uint8_t> to_vector(const std::array<std::uint8_t, N>& bytes) {
    return {bytes.begin(), bytes.end()};
}

template <class T>
void shuffle(std::vector<T>& items, std::uint64_t seed) {
    // A fixed seed repeats the same permutation between runs, so a failing order can be
    // reproduced.
    std::mt19937_64 engine(seed);
    std::shuffle(items.begin(), items.end(), engine);
}

}  // namespace ecdsa_keypair::testing
