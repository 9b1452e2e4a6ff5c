/*
 * Builds public keys as points other than the identity, in three ways. From a private key it
 * multiplies the generator by the secret scalar. From a point it refuses the identity. From SEC 1
 * bytes it parses first and then applies the same identity check. It also supplies the error texts
 * and a fixed-length raw byte wrapper.
 */
#include "ecdsa_keypair/publickey.hpp"

#include <algorithm>

#include "ecdsa_keypair/privatekey.hpp"

namespace ecdsa_keypair {

using basic_types::Err;
using basic_types::Result;

std::string EcdsaPublicKeyError::to_string() const {
    switch (kind_) {
        case Kind::InvalidPointError:
            return "Invalid point for public key";
        case Kind::ZeroPoint:
            return "Identity point used to create ecdsa public key";
    }
    return {};
}

std::string EcdsaPublicKeyError::debug_string() const {
    switch (kind_) {
        case Kind::InvalidPointError:
            return "InvalidPointError(" + cause_->debug_string() + ")";
        case Kind::ZeroPoint:
            return "ZeroPoint";
    }
    return {};
}

EcdsaPublicKey EcdsaPublicKey::from_private_key(const EcdsaPrivateKey& key) {
    // The private scalar is non-zero and below the order, so the product is never the identity and
    // from_non_zero can skip the check.
    return EcdsaPublicKey(
        NonZero<Point>::from_non_zero(Point::mul_generator(key.as_non_zero_scalar()->expose())));
}

Result<EcdsaPublicKey, EcdsaPublicKeyError> EcdsaPublicKey::from_point(const Point& point) {
    auto non_zero = NonZero<Point>::from(point);
    if (!non_zero) return Err{EcdsaPublicKeyError::zero_point()};
    return EcdsaPublicKey(std::move(*non_zero));
}

Result<EcdsaPublicKey, EcdsaPublicKeyError> EcdsaPublicKey::from_bytes(
    std::span<const std::uint8_t> bytes) {
    ZARNEL_TRY(const Point point, Point::from_sec1(bytes));
    return from_point(point);
}

std::optional<EcdsaPublicKeyArray> EcdsaPublicKeyArray::from_bytes(
    std::span<const std::uint8_t> bytes) {
    // Any other length, empty included, yields nullopt. The bytes are copied as they are, with no
    // check that they lie on the curve.
    if (bytes.size() != kBytes) return std::nullopt;
    std::array<std::uint8_t, kBytes> array;
    std::copy(bytes.begin(), bytes.end(), array.begin());
    return EcdsaPublicKeyArray(array);
}

}  // namespace ecdsa_keypair
