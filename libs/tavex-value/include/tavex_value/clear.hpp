#pragma once

// The kind of values in the clear, and their text form: `tavex_value::clear`, whose names
// `tavex_value` has too.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ecdsa_keypair/privatekey.hpp"
#include "ecdsa_keypair/publickey.hpp"
#include "ecdsa_keypair/signature.hpp"
#include "tavex_value/integers.hpp"
#include "tavex_value/value.hpp"

namespace tavex_value {
namespace clear {

// A user's values: secrets in the clear, no shares.
struct Clear {
    using Integer = TavexInt;
    using UnsignedInteger = TavexUint;
    using Boolean = bool;
    using SecretInteger = TavexInt;
    using SecretUnsignedInteger = TavexUint;
    using SecretBoolean = bool;
    using SecretBlob = std::vector<std::uint8_t>;
    using ShamirShareInteger = NeverPrimitiveType;
    using ShamirShareUnsignedInteger = NeverPrimitiveType;
    using ShamirShareBoolean = NeverPrimitiveType;
    using EcdsaPrivateKey = ecdsa_keypair::EcdsaPrivateKey;
    using EcdsaDigestMessage = std::array<std::uint8_t, 32>;
    using EcdsaSignature = ecdsa_keypair::EcdsaSignature;
    using EcdsaPublicKey = ecdsa_keypair::EcdsaPublicKeyArray;
    using StoreId = std::array<std::uint8_t, 16>;
};

// The text form of a clear value, as the Python value classes show it:
//   Integer(-5), UnsignedInteger(42), SecretBoolean(true), Blob(1, 2, 255),
//   EcdsaDigestMessage(..32 bytes..), EcdsaPublicKey(..33 bytes..), StoreId(..16 bytes..),
//   Array(SecretInteger(1), SecretInteger(2)), Tuple(Integer(1), Boolean(false)),
//   NTuple(..), Object(b:Integer(2), a:Integer(1)).
// Bytes are decimal and joined by ", "; array inner types are not shown. Key material shows
// only fixed texts: every private key is "EcdsaPrivateKey(NonZero(SecretScalar))" and every
// signature the same "EcdsaSignature(EcdsaSignature { r: .., s: .. })".
std::string to_string(const TavexValue<Clear>& value);

}  // namespace clear

using clear::Clear;
using clear::to_string;

// Defined in src/value.cpp.
extern template class value::TavexValue<Clear>;

}  // namespace tavex_value
