/*
 * Decodes an encoded modular number to an integer through a converter chosen by its modulus tag.
 */
#include "math_lib/modular/encoding.hpp"
#include "math_lib/modular/modular.hpp"

namespace math_lib {

// Builds a new converter for the tag's modulus type on each call; both conversions below make one
// and discard it.
std::unique_ptr<AsInteger> integer_converter_for(EncodedModulo tag) {
    return visit_modulus(tag, []<ModulusType T>() -> std::unique_ptr<AsInteger> {
        return std::make_unique<BigUintConverter<T>>();
    });
}

basic_types::Result<mpz_class, DecodeError> EncodedModularNumber::to_unsigned_integer() const {
    return integer_converter_for(modulo_)->as_unsigned_integer(*this);
}

basic_types::Result<mpz_class, DecodeError> EncodedModularNumber::to_signed_integer() const {
    return integer_converter_for(modulo_)->as_integer(*this);
}

}  // namespace math_lib
