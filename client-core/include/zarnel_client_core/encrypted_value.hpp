#pragma once

// The Python form of one party's shares: EncryptedTavexValue and EncryptedTavexType, each a
// base class with fourteen variant classes reachable only as class attributes of the base
// (EncryptedTavexValue.PublicInteger is EncryptedTavexValue_PublicInteger, ...).
//
// The native values below are what the objects hold. They check nothing beyond the Python
// types of the constructor arguments; whether the bytes form valid shares is decided when a
// value is turned into the value library's share tree.
//
// Nesting: an object is refused at construction (and at wrap) when its nesting depth exceeds
// max_depth, with ValueError "maximum recursion depth of 100 exceeded". A leaf counts 1; an
// Array one more than its deepest element; a Tuple one more than its deeper member object.
// For types, an Array or Tuple counts one more than its deepest referenced EncryptedTavexType
// object (other objects count 0). So the implicit copies, destructors and deallocations of
// these trees never go deeper than max_depth frames.

#include <cstdint>
#include <variant>
#include <vector>

#include "zarnel_client_core/kit.hpp"

namespace zarnel_client_core::encrypted_value {

inline constexpr std::uint32_t max_depth = 100;

using Bytes = std::vector<std::uint8_t>;

// ---- EncryptedTavexType --------------------------------------------------------------------

namespace type_variants {
struct Integer {};
struct UnsignedInteger {};
struct Boolean {};
struct ShamirShareInteger {};
struct ShamirShareUnsignedInteger {};
struct ShamirShareBoolean {};
struct ShamirShareSecretBlob {};
// The referenced objects are any Python objects (expected: EncryptedTavexType objects),
// shared by every copy.
struct Array {
    kit::PyRef inner_type;
    std::uint64_t size = 0;
};
struct Tuple {
    kit::PyRef left;
    kit::PyRef right;
};
struct EcdsaMessageDigest {};
struct EcdsaSignature {};
struct EcdsaPrivateKey {};
struct EcdsaPublicKey {};
struct StoreId {};
}  // namespace type_variants

// In the order of the class attributes.
using EncryptedTavexType =
    std::variant<type_variants::Integer, type_variants::UnsignedInteger, type_variants::Boolean,
                 type_variants::ShamirShareInteger, type_variants::ShamirShareUnsignedInteger,
                 type_variants::ShamirShareBoolean, type_variants::ShamirShareSecretBlob,
                 type_variants::Array, type_variants::Tuple, type_variants::EcdsaMessageDigest,
                 type_variants::EcdsaSignature, type_variants::EcdsaPrivateKey,
                 type_variants::EcdsaPublicKey, type_variants::StoreId>;

// A new object of the value's variant class. Fails with ValueError when too deep.
kit::PyResult<kit::PyRef> wrap_type(EncryptedTavexType value);
// A copy of the value that an EncryptedTavexType object holds; any other object fails with
// TypeError "'<type>' object cannot be converted to 'EncryptedTavexType'".
kit::PyResult<EncryptedTavexType> extract_type(PyObject* object);
// The value that an EncryptedTavexType object holds, without a copy (null for any other
// object): valid while the object lives.
const EncryptedTavexType* borrow_type(PyObject* object);

// ---- EncryptedTavexValue -------------------------------------------------------------------

struct EncryptedTavexValue;

// A Python object of EncryptedTavexValue (or one of its variant classes), shared by every
// copy: the members of a Tuple.
struct SharedValueObject {
    kit::PyRef object;
};

namespace value_variants {
// Field elements as their encoded bytes (little-endian, the prime's width).
struct ShamirShareInteger {
    Bytes value;
};
struct ShamirShareUnsignedInteger {
    Bytes value;
};
struct ShamirShareBoolean {
    Bytes value;
};
struct ShamirSharesBlob {
    std::vector<Bytes> values;  // one share per chunk, in chunk order
    std::uint64_t original_size = 0;
};
struct PublicInteger {
    Bytes value;
};
struct PublicUnsignedInteger {
    Bytes value;
};
struct PublicBoolean {
    Bytes value;
};
struct Array {
    EncryptedTavexType inner_type;
    std::vector<EncryptedTavexValue> values;
};
struct Tuple {
    SharedValueObject left;
    SharedValueObject right;
};
struct EcdsaMessageDigest {
    Bytes value;
};
// Scalars as 32 bytes little-endian.
struct EcdsaSignature {
    Bytes r;
    Bytes sigma;
};
// `x` as 32 bytes little-endian; points compressed (33 bytes).
struct EcdsaPrivateKey {
    std::uint16_t i = 0;
    Bytes x;
    Bytes shared_public_key;
    std::vector<Bytes> public_shares;
};
struct EcdsaPublicKey {
    Bytes value;
};
struct StoreId {
    Bytes value;
};
}  // namespace value_variants

struct EncryptedTavexValue {
    // In the order of the class attributes.
    std::variant<value_variants::ShamirShareInteger, value_variants::ShamirShareUnsignedInteger,
                 value_variants::ShamirShareBoolean, value_variants::ShamirSharesBlob,
                 value_variants::PublicInteger, value_variants::PublicUnsignedInteger,
                 value_variants::PublicBoolean, value_variants::Array, value_variants::Tuple,
                 value_variants::EcdsaMessageDigest, value_variants::EcdsaSignature,
                 value_variants::EcdsaPrivateKey, value_variants::EcdsaPublicKey,
                 value_variants::StoreId>
        variant;
};

// A new object of the value's variant class. Fails with ValueError when too deep.
kit::PyResult<kit::PyRef> wrap_value(EncryptedTavexValue value);
// A copy of the value that an EncryptedTavexValue object holds; any other object fails with
// TypeError "'<type>' object cannot be converted to 'EncryptedTavexValue'".
kit::PyResult<EncryptedTavexValue> extract_value(PyObject* object);
// The value that an EncryptedTavexValue object holds, without a copy (null for any other
// object): valid while the object lives.
const EncryptedTavexValue* borrow_value(PyObject* object);

// Registers EncryptedTavexValue, then EncryptedTavexType (with their variant classes).
kit::PyResult<void> add_module(PyObject* module);

}  // namespace zarnel_client_core::encrypted_value
