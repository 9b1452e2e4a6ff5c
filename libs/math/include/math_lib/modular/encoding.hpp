#pragma once

// A modular number in the form that does not depend on its modulus type: the canonical value
// as little-endian bytes with the tag of the modulus. Shares leave the system in this form.
// Each modulus type encodes and decodes through its Codec; converters read an encoded number
// as an integer when its modulus is known only by the tag.

#include <gmpxx.h>

#include <algorithm>
#include <memory>
#include <span>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "basic_types/error_ref.hpp"
#include "basic_types/result.hpp"
#include "basic_types/unimplemented_error.hpp"
#include "math_lib/modular/modulos.hpp"

namespace math_lib {

template <ModulusType T>
class ModularNumber;

class DecodeError {
  public:
    enum Kind : std::uint8_t { ModuloMismatch, ValueLength, Unimplemented };

    DecodeError(Kind kind) : kind_(kind) { assert(kind != Unimplemented); }
    DecodeError(basic_types::UnimplementedError error)
        : kind_(Unimplemented), unimplemented_(std::move(error)) {}

    Kind kind() const { return kind_; }
    // The held error of Unimplemented, null otherwise.
    const basic_types::UnimplementedError* unimplemented() const {
        return unimplemented_ ? &*unimplemented_ : nullptr;
    }
    std::optional<basic_types::ErrorRef> cause() const {
        if (unimplemented_) return basic_types::ErrorRef(*unimplemented_);
        return std::nullopt;
    }
    std::string to_string() const {
        switch (kind_) {
            case ModuloMismatch:
                return "modulo mismatch";
            case ValueLength:
                return "invalid value length";
            case Unimplemented:
                return "not implemented: " + unimplemented_->to_string();
        }
        return {};
    }
    std::string debug_string() const {
        switch (kind_) {
            case ModuloMismatch:
                return "ModuloMismatch";
            case ValueLength:
                return "ValueLength";
            case Unimplemented:
                return "Unimplemented(" + unimplemented_->debug_string() + ")";
        }
        return {};
    }
    friend bool operator==(const DecodeError&, const DecodeError&) = default;

  private:
    Kind kind_;
    std::optional<basic_types::UnimplementedError> unimplemented_;
};

class EncodedModularNumber {
  public:
    // Holds the bytes and the tag as given; a wrong length or tag shows only when decoding.
    static EncodedModularNumber new_unchecked(std::vector<std::uint8_t> bytes,
                                              EncodedModulo modulo) {
        return EncodedModularNumber(std::move(bytes), modulo);
    }

    const std::vector<std::uint8_t>& as_bytes() const { return bytes_; }
    std::vector<std::uint8_t> into_bytes() && { return std::move(bytes_); }
    EncodedModulo modulo() const { return modulo_; }

    // Every byte zero; no bytes at all count as zero too.
    bool is_zero() const {
        return std::all_of(bytes_.begin(), bytes_.end(), [](std::uint8_t b) { return b == 0; });
    }

    // The number modulo T: the tag must be T's, then the length T's width; a value at or
    // above the modulus is reduced.
    template <ModulusType T>
    basic_types::Result<ModularNumber<T>, DecodeError> try_decode() const {
        return ModularNumber<T>::try_from_encoded(*this);
    }

    // Decoded with the modulus of the number's own tag, so only the length can be wrong.
    basic_types::Result<mpz_class, DecodeError> to_unsigned_integer() const;
    // The signed reading: v when v ≤ floor(m/2), otherwise −(m − v).
    basic_types::Result<mpz_class, DecodeError> to_signed_integer() const;

    // Bytes and tags compared as they are; no reduction takes place.
    friend bool operator==(const EncodedModularNumber&, const EncodedModularNumber&) = default;

  private:
    EncodedModularNumber(std::vector<std::uint8_t> bytes, EncodedModulo modulo)
        : bytes_(std::move(bytes)), modulo_(modulo) {}

    std::vector<std::uint8_t> bytes_;
    EncodedModulo modulo_;
};

// Encoding and decoding for the modulus type T.
template <ModulusType T>
struct Codec {
    static EncodedModularNumber encode(const ModularNumber<T>& number) {
        return EncodedModularNumber::new_unchecked(number.to_byte_vector(), T::kTag);
    }
    // The tag is checked before the length, the length before the value.
    static basic_types::Result<ModularNumber<T>, DecodeError> decode(
        std::span<const std::uint8_t> bytes, EncodedModulo modulo) {
        if (modulo != T::kTag) return basic_types::Err{DecodeError::ModuloMismatch};
        if (bytes.size() != T::kBytes) return basic_types::Err{DecodeError::ValueLength};
        return ModularNumber<T>::from_uint(T::Uint::from_le_bytes(
            std::span<const std::uint8_t, T::kBytes>(bytes.data(), T::kBytes)));
    }
};

// Reading encoded numbers as arbitrary-precision integers when the modulus is known only by
// its tag.
class AsInteger {
  public:
    virtual ~AsInteger() = default;
    // The canonical value.
    virtual basic_types::Result<mpz_class, DecodeError> as_unsigned_integer(
        const EncodedModularNumber& encoded) const = 0;
    // The signed reading: v when v ≤ floor(m/2), otherwise −(m − v).
    virtual basic_types::Result<mpz_class, DecodeError> as_integer(
        const EncodedModularNumber& encoded) const = 0;
};

template <ModulusType T>
class BigUintConverter final : public AsInteger {
  public:
    basic_types::Result<mpz_class, DecodeError> as_unsigned_integer(
        const EncodedModularNumber& encoded) const override {
        ZARNEL_TRY(const auto number, Codec<T>::decode(encoded.as_bytes(), encoded.modulo()));
        return number.to_unsigned_integer();
    }
    basic_types::Result<mpz_class, DecodeError> as_integer(
        const EncodedModularNumber& encoded) const override {
        ZARNEL_TRY(const auto number, Codec<T>::decode(encoded.as_bytes(), encoded.modulo()));
        return number.to_signed_integer();
    }
};

// The converter of the modulus type that the tag names.
std::unique_ptr<AsInteger> integer_converter_for(EncodedModulo tag);

}  // namespace math_lib
