#pragma once

// The value kind of program literals: integers, unsigned integers and booleans only. It needs
// nothing but the value template and the integers of clear values, so the compiler libraries
// use it without pulling in the sharing side:
//
//     using LiteralValue = tavex_value::TavexValue<tavex_value::LiteralPrimitiveTypes>;

#include "tavex_value/integers.hpp"
#include "tavex_value/value.hpp"

namespace tavex_value {

// A literal's integer is as wide as the program makes it, so it is held as clear values hold
// theirs: copies and texts take their memory before GMP runs.
struct LiteralPrimitiveTypes {
    using Integer = TavexInt;
    using UnsignedInteger = TavexUint;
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
extern template class value::TavexValue<LiteralPrimitiveTypes>;

}  // namespace tavex_value
