#pragma once

// The kinds of one party's view of a masked value: `Encrypted<P>` holds field elements of the
// safe prime P (shares of secrets, public numbers), `Encrypted<Encoded>` the same elements as
// bytes with their modulus tag, the form that crosses to Python. Both hold no clear secret
// integers or booleans. They live in `tavex_value::encrypted`, with the masking, unmasking and
// recovery of encrypted/; `tavex_value` has the names of the kinds too.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ecdsa_keypair/privatekey.hpp"
#include "ecdsa_keypair/publickey.hpp"
#include "ecdsa_keypair/signature.hpp"
#include "math_lib/modular/encoding.hpp"
#include "math_lib/modular/modular.hpp"
#include "math_lib/modular/modulos.hpp"
#include "tavex_value/value.hpp"

namespace tavex_value {
namespace encrypted {

// One party's share of a secret blob: its share of every chunk, in chunk order, and the blob's
// length in bytes, so that unmasking can drop what the last chunk does not cover.
template <class T>
class BlobPrimitiveType {
  public:
    BlobPrimitiveType(std::vector<T> values, std::uint64_t original_size)
        : values_(std::move(values)), original_size_(original_size) {}

    const std::vector<T>& values() const noexcept { return values_; }
    std::vector<T> into_values() && noexcept { return std::move(values_); }
    std::uint64_t original_size() const noexcept { return original_size_; }

    std::string debug_string() const {
        return "BlobPrimitiveType { values: " + std::to_string(values_.size()) +
               " chunk shares, original_size: " + std::to_string(original_size_) + " }";
    }

    friend bool operator==(const BlobPrimitiveType&, const BlobPrimitiveType&) = default;

  private:
    std::vector<T> values_;
    std::uint64_t original_size_;
};

}  // namespace encrypted

namespace detail {

// The payloads of a party's view, over one representation of field elements.
template <class Number>
struct SharedPayloads {
    using Integer = Number;
    using UnsignedInteger = Number;
    using Boolean = Number;  // 1 for true, 0 for false
    using SecretInteger = NeverPrimitiveType;
    using SecretUnsignedInteger = NeverPrimitiveType;
    using SecretBoolean = NeverPrimitiveType;
    using SecretBlob = encrypted::BlobPrimitiveType<Number>;
    using ShamirShareInteger = Number;
    using ShamirShareUnsignedInteger = Number;
    using ShamirShareBoolean = Number;
    using EcdsaPrivateKey = ecdsa_keypair::EcdsaPrivateKeyShare;
    using EcdsaDigestMessage = std::array<std::uint8_t, 32>;
    using EcdsaSignature = ecdsa_keypair::EcdsaSignatureShare;
    using EcdsaPublicKey = ecdsa_keypair::EcdsaPublicKeyArray;
    using StoreId = std::array<std::uint8_t, 16>;
};

}  // namespace detail

namespace encrypted {

// Marker: field elements in their encoded byte form.
struct Encoded {};

template <class P>
struct Encrypted : detail::SharedPayloads<math_lib::ModularNumber<P>> {
    static_assert(math_lib::SafePrimeModulus<P>, "shares live in the fields of the safe primes");
    using Prime = P;
};

template <>
struct Encrypted<Encoded> : detail::SharedPayloads<math_lib::EncodedModularNumber> {};

}  // namespace encrypted

using encrypted::BlobPrimitiveType;
using encrypted::Encoded;
using encrypted::Encrypted;

// Defined in src/value.cpp.
extern template class value::TavexValue<Encrypted<math_lib::U64SafePrime>>;
extern template class value::TavexValue<Encrypted<math_lib::U128SafePrime>>;
extern template class value::TavexValue<Encrypted<math_lib::U256SafePrime>>;
extern template class value::TavexValue<Encrypted<Encoded>>;

}  // namespace tavex_value
