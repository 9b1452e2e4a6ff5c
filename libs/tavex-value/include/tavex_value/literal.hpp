#pragma once

// The value kind of program literals: integers, unsigned integers and booleans only. It needs
// nothing but the value template and GMP, so the compiler libraries use it without pulling in
// the sharing side:
//
//     using LiteralValue = tavex_value::TavexValue<tavex_value::LiteralPrimitiveTypes>;

#include <gmpxx.h>

#include "tavex_value/value.hpp"

namespace tavex_value {

struct LiteralPrimitiveTypes {
    using Integer = mpz_class;
    using UnsignedInteger = mpz_class;  // never negative
    using Boolean = bool;
    using SecretInteger = NeverPrimitiveType;
    using SecretUnsignedInteger = NeverPrimitiveType;
    using SecretBoolean = NeverPrimitiveType;
    using SecretBlob = NeverPrimitiveType;
    using ShamirShareInteger = NeverPrimitiveType;
    using ShamirShareUnsignedInteger = NeverPrimitiveType;
    using ShamirShareBoolean = NeverPrimitiveType;
    using EcdsaPrivateKey = NeverPrimitiveType;
    using EcdsaDigestMessage = NeverPrimitiveType;
    using EcdsaSignature = NeverPrimitiveType;
    using EcdsaPublicKey = NeverPrimitiveType;
    using StoreId = NeverPrimitiveType;
};

// Defined in src/value.cpp.
extern template class TavexValue<LiteralPrimitiveTypes>;

}  // namespace tavex_value
