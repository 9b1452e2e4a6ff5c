#pragma once

// secp256k1 public keys: a decoded, checked point, and the 33 raw bytes that the value model
// carries without decoding.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "basic_types/error_ref.hpp"
#include "basic_types/result.hpp"
#include "ecdsa_keypair/non_zero.hpp"
#include "ecdsa_keypair/point.hpp"

namespace ecdsa_keypair {

class EcdsaPrivateKey;

class EcdsaPublicKeyError {
  public:
    enum class Kind { InvalidPointError, ZeroPoint };

    EcdsaPublicKeyError(InvalidPoint cause) : kind_(Kind::InvalidPointError), cause_(cause) {}
    static EcdsaPublicKeyError zero_point() { return EcdsaPublicKeyError(Kind::ZeroPoint); }

    Kind kind() const { return kind_; }
    // The invalid point of InvalidPointError; none for ZeroPoint.
    std::optional<basic_types::ErrorRef> cause() const {
        if (cause_) return basic_types::ErrorRef(*cause_);
        return std::nullopt;
    }
    std::string to_string() const;
    std::string debug_string() const;
    friend bool operator==(const EcdsaPublicKeyError&, const EcdsaPublicKeyError&) = default;

  private:
    explicit EcdsaPublicKeyError(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::optional<InvalidPoint> cause_;
};

// A secp256k1 point other than the identity.
class EcdsaPublicKey {
  public:
    explicit EcdsaPublicKey(NonZero<Point> point) : point_(std::move(point)) {}

    // d·G.
    static EcdsaPublicKey from_private_key(const EcdsaPrivateKey& key);
    static basic_types::Result<EcdsaPublicKey, EcdsaPublicKeyError> from_point(const Point& point);
    // SEC 1 bytes (see Point::from_sec1); the identity, all-zero or empty bytes included,
    // fails with ZeroPoint.
    static basic_types::Result<EcdsaPublicKey, EcdsaPublicKeyError> from_bytes(
        std::span<const std::uint8_t> bytes);

    // 33 bytes compressed or 65 uncompressed.
    std::vector<std::uint8_t> to_bytes(bool compressed) const {
        return point_->to_sec1(compressed);
    }
    const NonZero<Point>& as_point() const { return point_; }

    friend bool operator==(const EcdsaPublicKey&, const EcdsaPublicKey&) = default;

  private:
    NonZero<Point> point_;
};

// Exactly 33 bytes, meant to be a compressed SEC 1 point and never decoded.
class EcdsaPublicKeyArray {
  public:
    static constexpr std::size_t kBytes = 33;

    explicit EcdsaPublicKeyArray(const std::array<std::uint8_t, kBytes>& bytes) : bytes_(bytes) {}
    // None unless there are exactly 33 bytes.
    static std::optional<EcdsaPublicKeyArray> from_bytes(std::span<const std::uint8_t> bytes);

    const std::array<std::uint8_t, kBytes>& bytes() const { return bytes_; }

    friend bool operator==(const EcdsaPublicKeyArray&, const EcdsaPublicKeyArray&) = default;

  private:
    std::array<std::uint8_t, kBytes> bytes_;
};

}  // namespace ecdsa_keypair
