#pragma once

// Whether the type of a value held in shared form fits a declared type, such as the type a
// program gives an input.

#include "basic_types/result.hpp"
#include "tavex_type/lib.hpp"
#include "tavex_value/errors.hpp"

namespace tavex_value {

// Pair by pair, from the two roots down:
//   a public leaf, SecretBlob, EcdsaPrivateKey, EcdsaSignature   held as the same kind
//   SecretInteger, SecretUnsignedInteger, SecretBoolean          held as ShamirShareInteger,
//                                                               ShamirShareUnsignedInteger,
//                                                               ShamirShareBoolean
//   Array                                  an Array (sizes not compared); inner types paired
//   Tuple                                  a Tuple; left and right sides paired
//   NTuple                                 an NTuple of as many elements; elements paired
//   Object                                 an Object with the same member names (in any
//                                          order); members paired by name
//   a ShamirShare kind                     never: shares are not declared
// The first pair that does not fit fails with TypesDontMatch, holding the texts of that pair:
// "types don't match: {declared} != {encrypted}". Later siblings are compared first (a tuple's
// right side before its left side).
basic_types::Result<void, EncryptedValueValidationError> check_encrypted_type(
    const tavex_type::TavexType& declared, const tavex_type::TavexType& encrypted);

}  // namespace tavex_value
