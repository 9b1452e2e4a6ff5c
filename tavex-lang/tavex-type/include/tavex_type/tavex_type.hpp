#pragma once

// `TavexType`: the type of every program value.
//
// A type is a tree of nineteen kinds (see `TavexTypeKind` for the fixed order). Fifteen kinds
// are primitive and hold nothing; four are compound:
//
//     Array   { inner_type, size }      the element type is stored once, whatever the size
//     Tuple   { left_type, right_type }
//     NTuple  { types }                 a list, any length
//     Object  { types }                 member name -> type, in insertion order
//
// Inspecting a type: switch on `to_type_kind()` and read a compound kind's fields through
// `array()`, `tuple()`, `n_tuple()` or `object()` (each asserts the kind; all are cheap):
//
//     switch (type.to_type_kind()) {
//         case TavexTypeKind::Array: use(type.array().inner_type, type.array().size); break;
//         case TavexTypeKind::Object:
//             for (const auto& [name, member] : type.object().types) ...
//             break;
//         ...
//     }
//
// Walking a type: types may be deep (types read from program bytes or derived from values are
// not held to the depth limit), so never recurse; keep an explicit stack of pending nodes:
//
//     std::vector<const TavexType*> pending{&type};
//     while (!pending.empty()) {
//         const TavexType& node = *pending.back();
//         pending.pop_back();
//         switch (node.to_type_kind()) {
//             case TavexTypeKind::Array: pending.push_back(&node.array().inner_type); break;
//             case TavexTypeKind::Tuple:
//                 pending.push_back(&node.tuple().left_type);
//                 pending.push_back(&node.tuple().right_type);
//                 break;
//             case TavexTypeKind::NTuple:
//                 for (const TavexType& element : node.n_tuple().types)
//                 pending.push_back(&element); break;
//             case TavexTypeKind::Object:
//                 for (const auto& [name, member] : node.object().types)
//                 pending.push_back(&member); break;
//             default: visit_leaf(node);
//         }
//     }
//
// Every operation of this library (copy, equality, hash, texts, destruction and the rest) works
// that way, so none of them overflows the stack on any type, however deep.
//
// A type is a value, but its compound nodes are shared and immutable: a copy takes one more
// reference to the same node (O(1), whatever the tree), and a node is copied, one level
// deep, only when a holder of a shared node changes it through a mutable accessor. So a type
// that many operations or cells hold (the element type of a wide array, a member of an
// input) is stored once. No cycles; moves are cheap. A default-made or moved-from type is
// `Integer`.

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "basic_types/result.hpp"
#include "tavex_type/index_map.hpp"
#include "tavex_type/type_error.hpp"
#include "tavex_type/type_kind.hpp"

namespace tavex_type {

class TavexTypeMetadata;

// What a value of a type amounts to, by leaf (an Array counting its element `size` times):
//   public_values             Integer, UnsignedInteger, Boolean, EcdsaDigestMessage,
//                             EcdsaPublicKey, StoreId
//   shares                    the three Secret and the three ShamirShare number and boolean kinds
//   ecdsa_private_key_shares  EcdsaPrivateKey
//   ecdsa_signature_shares    EcdsaSignature
struct ElementsCount {
    std::uint64_t public_values = 0;
    std::uint64_t shares = 0;
    std::uint64_t ecdsa_private_key_shares = 0;
    std::uint64_t ecdsa_signature_shares = 0;

    friend bool operator==(const ElementsCount&, const ElementsCount&) = default;
};

// The failure of `TavexType::elements_count`. Only `SecretBlob` is produced.
class CantCountError {
  public:
    enum class Kind : std::uint8_t { SecretBlob, EcdsaPrivateKey };

    explicit CantCountError(Kind kind) noexcept : kind_(kind) {}
    Kind kind() const noexcept { return kind_; }
    // "Can't count secret blob shares from TavexType" or
    // "Can't count Ecdsa private key shares from TavexType".
    std::string to_string() const;

    friend bool operator==(const CantCountError&, const CantCountError&) = default;

  private:
    Kind kind_;
};

class TavexType {
  public:
    struct Array;
    struct Tuple;
    struct NTuple;
    struct Object;
    using MemberMap = HashableIndexMap<std::string, TavexType>;

    TavexType() noexcept = default;
    TavexType(const TavexType& other) noexcept;
    TavexType(TavexType&& other) noexcept : kind_(other.kind_), node_(other.node_) {
        other.kind_ = TavexTypeKind::Integer;
        other.node_ = nullptr;
    }
    TavexType& operator=(const TavexType& other);
    TavexType& operator=(TavexType&& other) noexcept;
    ~TavexType();

    // The primitive kinds.
    static TavexType new_integer() noexcept { return TavexType(TavexTypeKind::Integer); }
    static TavexType new_unsigned_integer() noexcept {
        return TavexType(TavexTypeKind::UnsignedInteger);
    }
    static TavexType new_boolean() noexcept { return TavexType(TavexTypeKind::Boolean); }
    static TavexType new_secret_integer() noexcept {
        return TavexType(TavexTypeKind::SecretInteger);
    }
    static TavexType new_secret_unsigned_integer() noexcept {
        return TavexType(TavexTypeKind::SecretUnsignedInteger);
    }
    static TavexType new_secret_boolean() noexcept {
        return TavexType(TavexTypeKind::SecretBoolean);
    }
    static TavexType new_secret_blob() noexcept { return TavexType(TavexTypeKind::SecretBlob); }
    static TavexType new_shamir_share_integer() noexcept {
        return TavexType(TavexTypeKind::ShamirShareInteger);
    }
    static TavexType new_shamir_share_unsigned_integer() noexcept {
        return TavexType(TavexTypeKind::ShamirShareUnsignedInteger);
    }
    static TavexType new_shamir_share_boolean() noexcept {
        return TavexType(TavexTypeKind::ShamirShareBoolean);
    }
    static TavexType new_ecdsa_private_key() noexcept {
        return TavexType(TavexTypeKind::EcdsaPrivateKey);
    }
    static TavexType new_ecdsa_digest_message() noexcept {
        return TavexType(TavexTypeKind::EcdsaDigestMessage);
    }
    static TavexType new_ecdsa_signature() noexcept {
        return TavexType(TavexTypeKind::EcdsaSignature);
    }
    static TavexType new_ecdsa_public_key() noexcept {
        return TavexType(TavexTypeKind::EcdsaPublicKey);
    }
    static TavexType new_store_id() noexcept { return TavexType(TavexTypeKind::StoreId); }
    // The primitive type of `kind` (which must not be compound).
    static TavexType new_primitive(TavexTypeKind kind) noexcept {
        assert(!kind.is_compound());
        return TavexType(kind);
    }

    // The type that `metadata` describes. A leaf whose (shape, primitive type) pair no kind
    // has fails with `TypeError` Unimplemented; the first such leaf (an Array's element, a
    // Tuple's left side before its right, NTuple elements and Object members first to last)
    // decides the message.
    static basic_types::Result<TavexType, TypeError> try_from(const TavexTypeMetadata& metadata);

    // Depth-limited constructors: fail with `MaxRecursionDepthExceeded` when the new type is
    // deeper than MAX_RECURSION_DEPTH; nothing else is checked (size 0, empty lists and maps
    // are fine).
    static basic_types::Result<TavexType, TypeError> new_array(TavexType inner_type,
                                                               std::uint64_t size);
    static basic_types::Result<TavexType, TypeError> new_tuple(TavexType left_type,
                                                               TavexType right_type);
    static basic_types::Result<TavexType, TypeError> new_n_tuple(std::vector<TavexType> types);
    static basic_types::Result<TavexType, TypeError> new_object(MemberMap types);

    // Unchecked constructors, for types built variant by variant (derived from values, read
    // from program bytes): no depth limit.
    static TavexType make_array(TavexType inner_type, std::uint64_t size);
    static TavexType make_tuple(TavexType left_type, TavexType right_type);
    static TavexType make_n_tuple(std::vector<TavexType> types);
    static TavexType make_object(MemberMap types);

    TavexTypeKind to_type_kind() const noexcept { return kind_; }
    // The kind of a type that is given up: `std::move(type).into_type_kind()`.
    TavexTypeKind into_type_kind() && noexcept {
        const TavexType taken(std::move(*this));
        return taken.kind_;
    }
    // True for the fifteen kinds without fields; false for Array, Tuple, NTuple and Object.
    bool is_primitive() const noexcept { return !TavexTypeKind(kind_).is_compound(); }

    // The fields of a compound kind; each asserts that the type is of that kind. The mutable
    // ones first give this type a node of its own when the node is shared.
    const Array& array() const noexcept;
    Array& array();
    const Tuple& tuple() const noexcept;
    Tuple& tuple();
    const NTuple& n_tuple() const noexcept;
    NTuple& n_tuple();
    const Object& object() const noexcept;
    Object& object();
    // The two sides of a Tuple; null for every other kind.
    const Tuple* as_tuple() const noexcept;

    bool is_boolean() const noexcept { return kind_ == TavexTypeKind::Boolean; }
    bool is_secret_boolean() const noexcept { return kind_ == TavexTypeKind::SecretBoolean; }
    bool is_unsigned_integer() const noexcept { return kind_ == TavexTypeKind::UnsignedInteger; }
    bool is_ecdsa_digest_message() const noexcept {
        return kind_ == TavexTypeKind::EcdsaDigestMessage;
    }

    // True when every primitive leaf is Integer, UnsignedInteger, Boolean or
    // EcdsaDigestMessage (a type without leaves is public). EcdsaPublicKey and StoreId leaves
    // make a type not public, though their metadata shape is PublicVariable.
    bool is_public() const;
    bool is_secret() const { return !is_public(); }
    // True when `elements_count` succeeds with a shares count above zero.
    bool is_secret_share() const;

    // The same tree with every leaf in its public form (the three number and boolean kinds of
    // each family become Integer, UnsignedInteger or Boolean; EcdsaDigestMessage,
    // EcdsaPublicKey and StoreId stay). SecretBlob, EcdsaPrivateKey and EcdsaSignature have no
    // public form: Unimplemented, "public variable blob is unimplemented" and so on.
    basic_types::Result<TavexType, TypeError> as_public() const;
    // The same tree with every leaf in its share form (ShamirShareInteger,
    // ShamirShareUnsignedInteger, ShamirShareBoolean); every other leaf fails with Unimplemented,
    // for example "shamir share ecdsa signautre is unimplemented".
    basic_types::Result<TavexType, TypeError> as_shamir_share() const;
    // The same two under the names the value side uses.
    basic_types::Result<TavexType, TypeError> to_public() const { return as_public(); }
    basic_types::Result<TavexType, TypeError> to_secret_shamir() const { return as_shamir_share(); }
    // A copy with SecretInteger, SecretUnsignedInteger and SecretBoolean leaves replaced by
    // their ShamirShare kinds; `to_user_type` does the reverse.
    TavexType to_internal_type() const;
    TavexType to_user_type() const;
    // True when both are primitive with the same primitive type whatever their shapes
    // (SecretInteger and ShamirShareInteger agree), or both are compound whatever they hold.
    bool has_same_underlying_type(const TavexType& other) const;

    // This type and every subtree, each node followed by its children's subtrees, the last
    // child's first; an Array contributes its element subtree `size` times. Masking and
    // unmasking rebuild value trees in exactly this order. The pointers refer into this type.
    //     Tuple (a, b)                 -> the Tuple, b, a
    //     Tuple (Tuple (a, b), c)      -> outer Tuple, c, inner Tuple, b, a
    //     Array of Tuple (a, b), size 2 -> the Array, the Tuple, b, a, the Tuple, b, a
    std::vector<const TavexType*> flatten_inner_types() const&;
    std::vector<const TavexType*> flatten_inner_types() const&& = delete;

    // Counts the leaves by `ElementsCount` (each counter saturating at 2^64 - 1; an Array
    // multiplies its element's count by its size modulo 2^64). Any SecretBlob leaf, even under
    // an Array of size 0, fails with `CantCountError` SecretBlob.
    basic_types::Result<ElementsCount, CantCountError> elements_count() const;
    // The number of primitive leaves of any kind, Arrays counted with their size; wraps
    // modulo 2^64.
    std::uint64_t primitive_elements_count() const;
    // The direct children of an Array (its element) or a Tuple (left, right); empty for every
    // other kind, NTuple and Object included.
    std::vector<const TavexType*> compound_inner_types() const&;
    std::vector<const TavexType*> compound_inner_types() const&& = delete;

    // The number of levels: a primitive type, an empty NTuple and an empty Object count 1, and
    // an Array counts its element type once whatever its size.
    std::uint64_t recursion_depth() const;

    // Equal types hash equally; Object members are hashed without regard to their order.
    std::size_t hash() const;

    // Display text, the form in which types appear in messages: "Array [Integer:3]",
    // "Tuple (Integer, Boolean)", and the debug text for every other kind.
    std::string to_string() const;
    // Debug text: "Integer", "Array { inner_type: Integer, size: 3 }",
    // "Tuple { left_type: Integer, right_type: Boolean }", "NTuple { types: [Integer] }",
    // "Object { types: HashableIndexMap({\"a\": Integer}) }" (names quoted by
    // `basic_types::quote_debug`).
    std::string debug_string() const;

    // Same kind and equal fields all the way down; Object members compare as maps, whatever
    // their order.
    friend bool operator==(const TavexType& a, const TavexType& b);

    friend void swap(TavexType& a, TavexType& b) noexcept {
        std::swap(a.kind_, b.kind_);
        std::swap(a.node_, b.node_);
    }

  private:
    using Payload = std::variant<Array, Tuple, NTuple, Object>;
    // A compound node with the number of types that hold it.
    struct Node;

    explicit TavexType(TavexTypeKind kind) noexcept : kind_(kind) {}
    TavexType(TavexTypeKind kind, Payload payload);

    const Payload& payload() const noexcept;
    // The payload of a node this type holds alone, copied one level deep first if shared.
    Payload& own_payload();
    // Drops one reference; the last one frees the node, and every child node that it held
    // last, from an explicit list, so that freeing a deep type never nests.
    static void release(Node* node) noexcept;

    TavexTypeKind::Value kind_ = TavexTypeKind::Integer;
    Node* node_ = nullptr;  // set exactly for the compound kinds
};

struct TavexType::Array {
    TavexType inner_type;
    std::uint64_t size = 0;
};

struct TavexType::Tuple {
    TavexType left_type;
    TavexType right_type;
};

struct TavexType::NTuple {
    std::vector<TavexType> types;
};

struct TavexType::Object {
    MemberMap types;
};

struct TavexType::Node {
    std::atomic<std::size_t> references{1};
    Payload payload;

    explicit Node(Payload value) : payload(std::move(value)) {}
};

inline const TavexType::Payload& TavexType::payload() const noexcept {
    return node_->payload;
}

inline const TavexType::Array& TavexType::array() const noexcept {
    assert(kind_ == TavexTypeKind::Array);
    return *std::get_if<Array>(&payload());
}
inline TavexType::Array& TavexType::array() {
    assert(kind_ == TavexTypeKind::Array);
    return *std::get_if<Array>(&own_payload());
}
inline const TavexType::Tuple& TavexType::tuple() const noexcept {
    assert(kind_ == TavexTypeKind::Tuple);
    return *std::get_if<Tuple>(&payload());
}
inline TavexType::Tuple& TavexType::tuple() {
    assert(kind_ == TavexTypeKind::Tuple);
    return *std::get_if<Tuple>(&own_payload());
}
inline const TavexType::NTuple& TavexType::n_tuple() const noexcept {
    assert(kind_ == TavexTypeKind::NTuple);
    return *std::get_if<NTuple>(&payload());
}
inline TavexType::NTuple& TavexType::n_tuple() {
    assert(kind_ == TavexTypeKind::NTuple);
    return *std::get_if<NTuple>(&own_payload());
}
inline const TavexType::Object& TavexType::object() const noexcept {
    assert(kind_ == TavexTypeKind::Object);
    return *std::get_if<Object>(&payload());
}
inline TavexType::Object& TavexType::object() {
    assert(kind_ == TavexTypeKind::Object);
    return *std::get_if<Object>(&own_payload());
}
inline const TavexType::Tuple* TavexType::as_tuple() const noexcept {
    return kind_ == TavexTypeKind::Tuple ? std::get_if<Tuple>(&payload()) : nullptr;
}

inline TavexType::TavexType(const TavexType& other) noexcept
    : kind_(other.kind_), node_(other.node_) {
    if (node_ != nullptr) node_->references.fetch_add(1, std::memory_order_relaxed);
}

inline TavexType::~TavexType() {
    if (node_ != nullptr) release(node_);
}

}  // namespace tavex_type

template <>
struct std::hash<tavex_type::TavexType> {
    std::size_t operator()(const tavex_type::TavexType& type) const { return type.hash(); }
};
