/*
 * Implements integers modulo the curve order N on 256-bit limbs using branch-free arithmetic. Each
 * operation computes both candidate results and picks one with an all-ones or all-zero mask. The
 * byte readers pad short input, refuse values not below N, and wipe their temporary buffers; the
 * destructor wipes the value itself. Random non-zero scalars come from the operating system's
 * entropy source, and SecretScalar draws its random values through the same path.
 */
#include "ecdsa_keypair/scalar.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "ecdsa_keypair/secret_scalar.hpp"
#include "math_lib/random.hpp"

namespace ecdsa_keypair {
namespace {

using math_lib::Uint256;

// All ones when bit is 1, zero when it is 0.
constexpr std::uint64_t mask_from_bit(std::uint64_t bit) {
    // Two's-complement negation turns 1 into all ones and leaves 0 as zero.
    return std::uint64_t{0} - bit;
}

// The operating system's entropy source as a generator for math_lib::uniform_below.
struct OsRng {
    void fill_bytes(std::span<std::uint8_t> out) { math_lib::fill_os_random(out); }
};

// Wipes a byte buffer that held a scalar when it goes out of scope.
template <std::size_t N>
struct WipedBytes {
    std::array<std::uint8_t, N> bytes{};
    WipedBytes() = default;
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ~WipedBytes() { sodium_memzero(bytes.data(), bytes.size()); }
};

}  // namespace

Scalar::~Scalar() {
    sodium_memzero(value_.limbs.data(), sizeof(value_.limbs));
}

basic_types::Result<Scalar, InvalidScalar> Scalar::from_uint(const Uint256& value) {
    // The subtraction value minus N borrows exactly when value is below N. No borrow means value
    // is at least N, as with N itself or the all-ones value.
    const std::uint64_t below_order = sub_with_borrow(value, kCurveOrder).second;
    if (below_order == 0) return basic_types::Err{InvalidScalar{}};
    return Scalar(value);
}

basic_types::Result<Scalar, InvalidScalar> Scalar::from_le_bytes(
    std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kBytes) return basic_types::Err{InvalidScalar{}};
    WipedBytes<kBytes> padded;
    // Short input fills the low-order bytes and the rest stay zero, so the single byte 0x05 reads
    // as 5.
    std::copy(bytes.begin(), bytes.end(), padded.bytes.begin());
    return from_uint(Uint256::from_le_bytes(padded.bytes));
}

basic_types::Result<Scalar, InvalidScalar> Scalar::from_be_bytes(
    std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kBytes) return basic_types::Err{InvalidScalar{}};
    WipedBytes<kBytes> little_endian;
    // Reversing puts the last big-endian byte first, so short big-endian input is right-aligned:
    // bytes 01 02 read as 0x0102.
    std::reverse_copy(bytes.begin(), bytes.end(), little_endian.bytes.begin());
    return from_uint(Uint256::from_le_bytes(little_endian.bytes));
}

NonZero<Scalar> Scalar::random_non_zero() {
    OsRng rng;
    // uniform_below yields 0 to N−2, and adding one shifts the range to 1 to N−1. The sum stays
    // below N, so it is never reduced and zero cannot occur.
    const Scalar below_order_minus_one(math_lib::uniform_below(rng, kCurveOrder - Uint256::one()));
    return NonZero<Scalar>::from_non_zero(below_order_minus_one + one());
}

std::array<std::uint8_t, Scalar::kBytes> Scalar::to_be_bytes() const {
    std::array<std::uint8_t, kBytes> out = value_.to_le_bytes();
    std::reverse(out.begin(), out.end());
    return out;
}

Scalar operator+(const Scalar& a, const Scalar& b) {
    // a + b < 2N: subtract N when the sum carried out of 256 bits or is not below N.
    const auto [sum, carry] = add_with_carry(a.value_, b.value_);
    const auto [reduced, borrow] = sub_with_borrow(sum, kCurveOrder);
    // The sum is reduced when it carried past 2^256 or when subtracting N did not borrow, meaning
    // the sum is at least N. For example, (N−1)+2 = N+1 has no carry and no borrow, so N+1−N = 1
    // is chosen.
    const std::uint64_t use_reduced = mask_from_bit(carry | (borrow ^ 1));
    return Scalar(Uint256::select(use_reduced, reduced, sum));
}

Scalar operator-(const Scalar& a, const Scalar& b) {
    const auto [difference, borrow] = sub_with_borrow(a.value_, b.value_);
    // Add N back when the subtraction wrapped.
    return Scalar(difference +
                  Uint256::select(mask_from_bit(borrow), kCurveOrder, Uint256::zero()));
}

Scalar operator-(const Scalar& a) {
    // Scalar() is zero, so negating 0 gives 0 and negating any other a gives N−a.
    return Scalar() - a;
}

bool operator==(const Scalar& a, const Scalar& b) {
    // Compares every limb in time that does not depend on where they differ.
    return sodium_memcmp(a.value_.limbs.data(), b.value_.limbs.data(), sizeof(a.value_.limbs)) == 0;
}

bool less_than(const Scalar& a, const Scalar& b) {
    // a is less than b exactly when a − b borrows.
    return sub_with_borrow(a.value_, b.value_).second == 1;
}

Scalar select(bool choose_a, const Scalar& a, const Scalar& b) {
    return Scalar(Uint256::select(mask_from_bit(choose_a), a.value_, b.value_));
}

NonZero<SecretScalar> SecretScalar::random_non_zero() {
    return NonZero<SecretScalar>::from_non_zero(SecretScalar(Scalar::random_non_zero().get()));
}

}  // namespace ecdsa_keypair
