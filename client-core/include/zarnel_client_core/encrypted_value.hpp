#pragma once

// The Python form of one party's shares: EncryptedTavexValue and EncryptedTavexType, each a
// base class with fourteen variant classes reachable only as class attributes of the base
// (EncryptedTavexValue.PublicInteger is EncryptedTavexValue_PublicInteger, ...).
//
// The native values below are what the objects hold. They check nothing beyond the Python
// types of the constructor arguments; whether the bytes form valid shares is decided when a
// value is turned into the value library's share tree.
//
// The conversion between these values and the value library's encoded share trees is
// EncryptedTavexValue::create / into_tavex_value and EncryptedTavexType::create /
// into_tavex_type (see encrypted_value/conversion.hpp for the road and its checks).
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
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "math_lib/modular/modulos.hpp"
#include "tavex_type/lib.hpp"
#include "tavex_type/type_kind.hpp"
#include "tavex_value/encrypted.hpp"
#include "zarnel_client_core/kit.hpp"

namespace zarnel_client_core::encrypted_value {

inline constexpr std::uint32_t max_depth = 100;

using Bytes = std::vector<std::uint8_t>;

// The value library's form of one party's shares: every field element as its encoded bytes
// with its modulus tag.
using ShareTree = tavex_value::TavexValue<tavex_value::Encrypted<tavex_value::Encoded>>;

// The encoded bytes of one field element: up to `inline_capacity` (the widest prime's width)
// held inside the value, so that a share object is one allocation; longer ones, which only a
// caller's malformed input has, on the heap. Byte-aligned, so that it packs tightly into the
// variant of an object.
class ElementBytes {
  public:
    static constexpr std::size_t inline_capacity = 32;

    ElementBytes() noexcept : storage_{} {}
    explicit ElementBytes(std::span<const std::uint8_t> bytes);
    // Copies the vector's bytes (its buffer is not kept). Implicit, so that a leaf is made
    // from an encoded number's byte vector directly.
    ElementBytes(std::vector<std::uint8_t>&& bytes)
        : ElementBytes(std::span<const std::uint8_t>(bytes)) {}
    ElementBytes(const ElementBytes& other);
    // Inline bytes are copied, heap bytes change owner.
    ElementBytes(ElementBytes&& other) noexcept : length_(other.length_) {
        std::memcpy(storage_, other.storage_, inline_capacity);
        other.length_ = 0;
    }
    ElementBytes& operator=(const ElementBytes& other);
    ElementBytes& operator=(ElementBytes&& other) noexcept;
    ~ElementBytes() {
        if (on_heap()) release();
    }

    const std::uint8_t* data() const noexcept { return on_heap() ? heap_part().data : storage_; }
    std::size_t size() const noexcept { return on_heap() ? heap_part().size : length_; }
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

    // Every constructor writes it whole, so that copies and moves take it at a fixed size.
    std::uint8_t storage_[inline_capacity];
    std::uint8_t length_ = 0;
};
static_assert(alignof(ElementBytes) == 1 &&
              sizeof(ElementBytes) == ElementBytes::inline_capacity + 1);

// A variant's payload kept on the heap, so that the rare, wide variants do not widen every
// object. Copies are deep; a moved-from box holds nothing and is only destroyed or assigned.
template <class T>
class Boxed {
  public:
    // Implicit, so that a value is made from its variant's payload as from an unboxed one.
    Boxed(T value) : value_(std::make_unique<T>(std::move(value))) {}
    Boxed(const Boxed& other)
        : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& other) {
        if (this != &other) *this = Boxed(other);
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    ~Boxed() = default;

    T& operator*() noexcept { return *value_; }
    const T& operator*() const noexcept { return *value_; }
    T* operator->() noexcept { return value_.get(); }
    const T* operator->() const noexcept { return value_.get(); }

  private:
    std::unique_ptr<T> value_;
};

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

struct EncryptedTavexType {
    // In the order of the class attributes.
    std::variant<type_variants::Integer, type_variants::UnsignedInteger, type_variants::Boolean,
                 type_variants::ShamirShareInteger, type_variants::ShamirShareUnsignedInteger,
                 type_variants::ShamirShareBoolean, type_variants::ShamirShareSecretBlob,
                 type_variants::Array, type_variants::Tuple, type_variants::EcdsaMessageDigest,
                 type_variants::EcdsaSignature, type_variants::EcdsaPrivateKey,
                 type_variants::EcdsaPublicKey, type_variants::StoreId>
        variant;

    // A type as the native value of its variant class (nested types as new objects). A secret
    // leaf, an NTuple or an Object fails with ValueError "unsupported type: " and the text of
    // the innermost type that has no encrypted form.
    static kit::PyResult<EncryptedTavexType> create(const tavex_type::TavexType& type);

    // The type this value stands for. A nested object that is no EncryptedTavexType fails
    // with TypeError "'<type>' object cannot be converted to 'EncryptedTavexType'". Every type
    // reached through a nested object is charged to `budget`, the allowance of the whole
    // conversion (see kit/budget.hpp); `shared` says whether this value itself was reached
    // through a shared object.
    kit::PyResult<tavex_type::TavexType> into_tavex_type(kit::ExpansionBudget& budget,
                                                         bool shared) &&;
};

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
    // In the order of the class attributes. Array, EcdsaSignature and EcdsaPrivateKey are
    // boxed, so the variant is as wide as one field element; its tail padding stays free for
    // whoever holds the value (an object keeps its depth there and fits 64 bytes).
    [[no_unique_address]] std::variant<
        value_variants::ShamirShareInteger, value_variants::ShamirShareUnsignedInteger,
        value_variants::ShamirShareBoolean, value_variants::ShamirSharesBlob,
        value_variants::PublicInteger, value_variants::PublicUnsignedInteger,
        value_variants::PublicBoolean, Boxed<value_variants::Array>, value_variants::Tuple,
        value_variants::EcdsaMessageDigest, Boxed<value_variants::EcdsaSignature>,
        Boxed<value_variants::EcdsaPrivateKey>, value_variants::EcdsaPublicKey,
        value_variants::StoreId>
        variant;

    // A share tree as the native value of its variant class. Fails with ValueError
    // "Unsupported TavexValue variant for conversion to PyObject" (a secret leaf, an NTuple or
    // an Object anywhere) or, for an array's element type, "unsupported type: <type>". Takes
    // the tree over: its byte strings move into the value, field elements into the inline
    // bytes of their leaves.
    static kit::PyResult<EncryptedTavexValue> create(ShareTree tree);

    // The share tree of this value, every field element tagged `modulo`. Takes the value over
    // so that its byte strings move into the tree (a field element's bytes are copied into
    // the number that the tree holds).
    kit::PyResult<ShareTree> into_tavex_value(math_lib::EncodedModulo modulo) &&;
};

template <class V, class Variant>
inline constexpr bool is_alternative_of = false;
template <class V, class... Alternatives>
inline constexpr bool is_alternative_of<V, std::variant<Alternatives...>> =
    (std::is_same_v<V, Alternatives> || ...);

// The payload of variant V that a value holds, seen through its box if it has one; null when
// the value holds another variant.
template <class V>
const V* held(const EncryptedTavexValue& value) noexcept {
    using Variants = decltype(EncryptedTavexValue::variant);
    if constexpr (is_alternative_of<Boxed<V>, Variants>) {
        const auto* boxed = std::get_if<Boxed<V>>(&value.variant);
        return boxed != nullptr ? &**boxed : nullptr;
    } else {
        return std::get_if<V>(&value.variant);
    }
}
template <class V>
V* held(EncryptedTavexValue& value) noexcept {
    return const_cast<V*>(held<V>(std::as_const(value)));
}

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

// The value kind that a field-element leaf stands for, and the leaf of such a kind (one of
// ShamirShareInteger, ShamirShareUnsignedInteger, ShamirShareBoolean, Integer,
// UnsignedInteger, Boolean).
tavex_type::TavexTypeKind element_leaf_kind(ElementLeaf leaf);
ElementLeaf element_leaf_of(tavex_type::TavexTypeKind kind);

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
