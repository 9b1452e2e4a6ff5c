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

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "zarnel_client_core/kit.hpp"

namespace zarnel_client_core::encrypted_value {

inline constexpr std::uint32_t max_depth = 100;

using Bytes = std::vector<std::uint8_t>;

// The encoded bytes of one field element: up to `inline_capacity` (the widest prime's width)
// held inside the value, so that a share object is one allocation; longer ones, which only a
// caller's malformed input has, on the heap. Byte-aligned, so that it packs tightly into the
// variant of an object.
class ElementBytes {
  public:
    static constexpr std::size_t inline_capacity = 32;

    ElementBytes() noexcept = default;
    explicit ElementBytes(std::span<const std::uint8_t> bytes);
    // Copies the vector's bytes (its buffer is not kept). Implicit, so that a leaf is made
    // from an encoded number's byte vector directly.
    ElementBytes(std::vector<std::uint8_t>&& bytes)
        : ElementBytes(std::span<const std::uint8_t>(bytes)) {}
    ElementBytes(const ElementBytes& other);
    ElementBytes(ElementBytes&& other) noexcept;
    ElementBytes& operator=(const ElementBytes& other);
    ElementBytes& operator=(ElementBytes&& other) noexcept;
    ~ElementBytes() { release(); }

    const std::uint8_t* data() const noexcept { return on_heap() ? heap_part().data : storage_; }
    std::size_t size() const noexcept { return on_heap() ? heap_part().size : length_; }
    bool empty() const noexcept { return size() == 0; }
    const std::uint8_t* begin() const noexcept { return data(); }
    const std::uint8_t* end() const noexcept { return data() + size(); }
    std::span<const std::uint8_t> view() const noexcept { return {data(), size()}; }
    std::vector<std::uint8_t> to_vector() const { return {begin(), end()}; }

    friend bool operator==(const ElementBytes& a, const ElementBytes& b) noexcept;

  private:
    // Stored bytewise in `storage_` while `length_` is `heap_marker`.
    struct HeapPart {
        std::uint8_t* data;
        std::size_t size;
    };
    static_assert(sizeof(HeapPart) <= inline_capacity);
    static constexpr std::uint8_t heap_marker = 0xFF;

    bool on_heap() const noexcept { return length_ == heap_marker; }
    HeapPart heap_part() const noexcept {
        HeapPart part;
        std::memcpy(&part, storage_, sizeof part);
        return part;
    }
    void release() noexcept;

    // Always fully written, so that copies and moves take it whole, at a fixed size.
    std::uint8_t storage_[inline_capacity] = {};
    std::uint8_t length_ = 0;
};
static_assert(alignof(ElementBytes) == 1 && sizeof(ElementBytes) == ElementBytes::inline_capacity + 1);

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
    ElementBytes value;
};
struct ShamirShareUnsignedInteger {
    ElementBytes value;
};
struct ShamirShareBoolean {
    ElementBytes value;
};
struct ShamirSharesBlob {
    std::vector<ElementBytes> values;  // one share per chunk, in chunk order
    std::uint64_t original_size = 0;
};
struct PublicInteger {
    ElementBytes value;
};
struct PublicUnsignedInteger {
    ElementBytes value;
};
struct PublicBoolean {
    ElementBytes value;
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

// ---- Field-element leaves without the general walk ------------------------------------------

// The six variants that hold one field element, named as their classes.
enum class ElementLeaf : std::uint8_t {
    ShamirShareInteger,
    ShamirShareUnsignedInteger,
    ShamirShareBoolean,
    PublicInteger,
    PublicUnsignedInteger,
    PublicBoolean,
};

// A new object of the leaf's variant class holding a copy of `bytes`: the object that
// wrap_value makes of the same leaf, with nothing to measure (a leaf is never too deep).
kit::PyResult<kit::PyRef> wrap_element_leaf(ElementLeaf kind, std::span<const std::uint8_t> bytes);

struct ElementLeafView {
    ElementLeaf kind;
    std::span<const std::uint8_t> bytes;  // the object's own bytes
};
// The kind and bytes of a field-element leaf object without a copy, valid while the object
// lives; none for any other object (which borrow_value reads).
std::optional<ElementLeafView> borrow_element_leaf(PyObject* object);

// Registers EncryptedTavexValue, then EncryptedTavexType (with their variant classes).
kit::PyResult<void> add_module(PyObject* module);

}  // namespace zarnel_client_core::encrypted_value
