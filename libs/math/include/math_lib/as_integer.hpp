#pragma once

// Reading encoded numbers as arbitrary-precision integers when the modulus is known only by
// its tag.

#include <gmpxx.h>

#include <memory>

#include "basic_types/result.hpp"
#include "math_lib/modular/encoding.hpp"
#include "math_lib/modular/modular.hpp"
#include "math_lib/modular/modulos.hpp"

namespace math_lib {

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
