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
// A type is a value whose compound nodes are shared and immutable: a copy takes one more
// reference to the same node (O(1), whatever the tree), so a type that many operations or
// cells hold is stored once. A node is never changed after it is made; a different type is
// made from parts. No cycles; moves are cheap. A default-made or moved-from type is `Integer`.
//
// Measured once. Every node carries its measures, computed from its children's when it is
// made (see `TavexType::Measures`): hash, cells, nodes, depth, visibility, element counts,
// the lengths of both texts, and which leaf stops its public and share forms. Questions about
// a type read them in O(1), however large the type: N references to a type of K nodes cost
// N + K, never N x K.
//
// Interned in a table. While a `TypeTable` is active on the thread (`TypeTable::Scope`), every
// compound node made is interned in it: equal trees are one node, two of its types compare by
// their handles, and the public, share, internal and user forms of a node are made once (see
// type_table.hpp).

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "basic_types/capped_text.hpp"
#include "basic_types/result.hpp"
#include "tavex_type/index_map.hpp"
#include "tavex_type/type_error.hpp"
#include "tavex_type/type_kind.hpp"

namespace tavex_type {

class TavexTypeMetadata;
class TypeTable;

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
    TavexType(TavexType&& other) noexcept : word_(other.word_) {
        other.word_ = TavexTypeKind::Integer;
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

    TavexTypeKind to_type_kind() const noexcept;
    // The kind of a type that is given up: `std::move(type).into_type_kind()`.
    TavexTypeKind into_type_kind() && noexcept {
        const TavexType taken(std::move(*this));
        return taken.to_type_kind();
    }
    // True for the fifteen kinds without fields; false for Array, Tuple, NTuple and Object.
    bool is_primitive() const noexcept { return node_ptr() == nullptr; }

    // The fields of a compound kind; each asserts that the type is of that kind.
    const Array& array() const noexcept;
    const Tuple& tuple() const noexcept;
    const NTuple& n_tuple() const noexcept;
    const Object& object() const noexcept;
    // The two sides of a Tuple; null for every other kind.
    const Tuple* as_tuple() const noexcept;

    bool is_boolean() const noexcept { return word_ == TavexTypeKind::Boolean; }
    bool is_secret_boolean() const noexcept { return word_ == TavexTypeKind::SecretBoolean; }
    bool is_unsigned_integer() const noexcept { return word_ == TavexTypeKind::UnsignedInteger; }
    bool is_ecdsa_digest_message() const noexcept {
        return word_ == TavexTypeKind::EcdsaDigestMessage;
    }

    // What a type amounts to, computed once per node from its children's measures (a
    // primitive kind's come from a table). Counts and lengths saturate at their largest value
    // unless said otherwise.
    struct Measures {
        // `hash()`.
        std::uint64_t hash = 0;
        // The nodes of the tree with every Array's element counted `size` times: the cells a
        // value of the type occupies, one per node. Exact unless `cells_overflow`.
        std::uint64_t cells = 1;
        // The lengths in bytes of `to_string()` and `debug_string()`.
        std::uint64_t text_length = 0;
        std::uint64_t debug_text_length = 0;
        // The nodes of the tree, an Array's element counted once.
        std::uint32_t nodes = 1;
        // `recursion_depth()`.
        std::uint16_t depth = 1;
        // The first leaf (in declaration order) without a public form, and without a share
        // form, as a kind index; `kNoFault` when every leaf has one.
        std::uint8_t public_form_fault = kNoFault;
        std::uint8_t share_form_fault = kNoFault;
        TavexTypeKind::Value kind = TavexTypeKind::Integer;
        bool cells_overflow : 1 = false;
        bool has_blob : 1 = false;  // a SecretBlob leaf anywhere, under an empty Array too
        bool is_public : 1 = true;
        // An Object anywhere: equal types may then differ in member order.
        bool has_object : 1 = false;

        static constexpr std::uint8_t kNoFault = 0xff;
    };
    // This type's measures.
    const Measures& measures() const noexcept;

    // True when every primitive leaf is Integer, UnsignedInteger, Boolean or
    // EcdsaDigestMessage (a type without leaves is public). EcdsaPublicKey and StoreId leaves
    // make a type not public, though their metadata shape is PublicVariable.
    bool is_public() const noexcept { return measures().is_public; }
    bool is_secret() const noexcept { return !is_public(); }
    // True when `elements_count` succeeds with a shares count above zero.
    bool is_secret_share() const;

    // The same tree with every leaf in its public form (the three number and boolean kinds of
    // each family become Integer, UnsignedInteger or Boolean; EcdsaDigestMessage,
    // EcdsaPublicKey and StoreId stay). SecretBlob, EcdsaPrivateKey and EcdsaSignature have no
    // public form: Unimplemented, "public variable blob is unimplemented" and so on, the first
    // such leaf deciding.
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
    // The cells of `Measures::cells`, or nothing when they pass 2^64 - 1.
    std::optional<std::uint64_t> cell_count() const noexcept {
        if (measures().cells_overflow) return std::nullopt;
        return measures().cells;
    }
    // The nodes of `Measures::nodes`.
    std::uint64_t node_count() const noexcept { return measures().nodes; }
    // The direct children of an Array (its element) or a Tuple (left, right); empty for every
    // other kind, NTuple and Object included.
    std::vector<const TavexType*> compound_inner_types() const&;
    std::vector<const TavexType*> compound_inner_types() const&& = delete;
    // Calls `visit(const TavexType&)` with each direct child in declaration order: an Array's
    // element type once, a Tuple's left then right side, an NTuple's elements, an Object's
    // members in insertion order; never for a primitive type.
    template <class Visit>
    void visit_children(Visit&& visit) const;

    // The number of levels: a primitive type, an empty NTuple and an empty Object count 1, and
    // an Array counts its element type once whatever its size.
    std::uint64_t recursion_depth() const noexcept { return measures().depth; }

    // Equal types hash equally; Object members are hashed without regard to their order. The
    // hash is keyed by the process's random key (`basic_types::keyed_hasher`), so types from a
    // program cannot be chosen to collide; it differs from run to run.
    std::size_t hash() const noexcept { return measures().hash; }

    // A word that stands for this type among the types of its table, for keys of maps: two
    // types of one table are equal exactly when their words are (a primitive type's word is
    // its kind's index, below any node's address). A type made outside the table stands for
    // its own node only; `TypeTable::intern` gives its equal of the table.
    std::uintptr_t identity() const noexcept;

    // Display text, the form in which types appear in messages: "Array [Integer:3]",
    // "Tuple (Integer, Boolean)", and the debug text for every other kind.
    std::string to_string() const;
    // Debug text: "Integer", "Array { inner_type: Integer, size: 3 }",
    // "Tuple { left_type: Integer, right_type: Boolean }", "NTuple { types: [Integer] }",
    // "Object { types: HashableIndexMap({\"a\": Integer}) }" (names quoted by
    // `basic_types::quote_debug`).
    std::string debug_string() const;
    // The same texts written into a capped text: once it is full, the rest is counted from the
    // measured length and not made, so writing costs at most the text's room.
    void write_text(basic_types::CappedText& out) const;
    void write_debug_text(basic_types::CappedText& out) const;

    // Same kind and equal fields all the way down; Object members compare as maps, whatever
    // their order. Two types interned in one table compare in O(1).
    friend bool operator==(const TavexType& a, const TavexType& b);

    friend void swap(TavexType& a, TavexType& b) noexcept {
        std::swap(a.word_, b.word_);
    }

  private:
    friend class TypeTable;
    using Payload = std::variant<Array, Tuple, NTuple, Object>;
    // A compound node: its measures, the number of types that hold it, and the table it is
    // interned in; the fields of its kind follow it (`PayloadNode`).
    struct Node;
    template <class Fields>
    struct PayloadNode;

    // Words below this are primitive kinds; a node's address is never that small.
    static constexpr std::uintptr_t kFirstNodeWord = 32;

    explicit TavexType(TavexTypeKind kind) noexcept : word_(kind) {}
    TavexType(TavexTypeKind kind, Payload payload);
    // A node of the payload's kind with these measures, held once.
    static Node* make_node(Payload payload, const Measures& measures);

    Node* node_ptr() const noexcept {
        return word_ >= kFirstNodeWord ? reinterpret_cast<Node*>(word_) : nullptr;
    }
    template <class Fields>
    const Fields& fields() const noexcept;
    template <class Fields>
    static const Fields& fields_of(const Node& node) noexcept {
        return static_cast<const PayloadNode<Fields>&>(node).payload;
    }
    template <class Fields>
    static std::size_t children_count(const Fields& fields) noexcept {
        if constexpr (std::is_same_v<Fields, Array>) {
            return 1;
        } else if constexpr (std::is_same_v<Fields, Tuple>) {
            return 2;
        } else {
            return fields.types.size();
        }
    }
    // The same tree with each leaf kind passed through `rewrite`; in the active table each
    // distinct node is derived once into `form` (a `TypeTable::Form`) and looked up after.
    template <class Rewrite>
    TavexType with_leaves_rewritten(std::uint8_t form, Rewrite&& rewrite) const;
    // One more holder of `node`; dropping one, the last of which frees the node, and every
    // child node that it held last, from an explicit list, so that freeing a deep type never
    // nests.
    static void retain(Node* node) noexcept;
    static void release(Node* node) noexcept;
    // Drops one holder; true when it was the last.
    static bool let_go(Node* node) noexcept;

    // A primitive kind's index, or the address of a compound node.
    std::uintptr_t word_ = TavexTypeKind::Integer;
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
    // Past `kImmortal` holders a node is never freed: counting on would wrap.
    static constexpr std::uint32_t kImmortal = std::uint32_t{1} << 31;

    std::atomic<std::uint32_t> references{1};
    // The table that interns this node while that table lives (its `id`), else 0.
    std::uint32_t table = 0;
    Measures measures;

    explicit Node(const Measures& measured) noexcept : measures(measured) {}
};

template <class Fields>
struct TavexType::PayloadNode : Node {
    Fields payload;

    PayloadNode(const Measures& measured, Fields value)
        : Node(measured), payload(std::move(value)) {}
};

namespace detail {
// The measures of each primitive kind, by kind index.
const TavexType::Measures& primitive_measures(TavexTypeKind kind) noexcept;
}  // namespace detail

inline TavexTypeKind TavexType::to_type_kind() const noexcept {
    const Node* node = node_ptr();
    return node != nullptr ? node->measures.kind : static_cast<TavexTypeKind::Value>(word_);
}

inline const TavexType::Measures& TavexType::measures() const noexcept {
    const Node* node = node_ptr();
    return node != nullptr ? node->measures
                           : detail::primitive_measures(static_cast<TavexTypeKind::Value>(word_));
}

template <class Fields>
inline const Fields& TavexType::fields() const noexcept {
    return static_cast<const PayloadNode<Fields>*>(node_ptr())->payload;
}

inline const TavexType::Array& TavexType::array() const noexcept {
    assert(to_type_kind() == TavexTypeKind::Array);
    return fields<Array>();
}
inline const TavexType::Tuple& TavexType::tuple() const noexcept {
    assert(to_type_kind() == TavexTypeKind::Tuple);
    return fields<Tuple>();
}
inline const TavexType::NTuple& TavexType::n_tuple() const noexcept {
    assert(to_type_kind() == TavexTypeKind::NTuple);
    return fields<NTuple>();
}
inline const TavexType::Object& TavexType::object() const noexcept {
    assert(to_type_kind() == TavexTypeKind::Object);
    return fields<Object>();
}
inline const TavexType::Tuple* TavexType::as_tuple() const noexcept {
    return to_type_kind() == TavexTypeKind::Tuple ? &fields<Tuple>() : nullptr;
}

template <class Visit>
void TavexType::visit_children(Visit&& visit) const {
    switch (to_type_kind()) {
        case TavexTypeKind::Array:
            visit(array().inner_type);
            break;
        case TavexTypeKind::Tuple:
            visit(tuple().left_type);
            visit(tuple().right_type);
            break;
        case TavexTypeKind::NTuple:
            for (const TavexType& element : n_tuple().types) visit(element);
            break;
        case TavexTypeKind::Object:
            for (const auto& [name, member] : object().types) visit(member);
            break;
        default:
            break;
    }
}

inline void TavexType::retain(Node* node) noexcept {
    if (node->references.fetch_add(1, std::memory_order_relaxed) >= Node::kImmortal) {
        node->references.store(Node::kImmortal + (Node::kImmortal >> 1), std::memory_order_relaxed);
    }
}

inline TavexType::TavexType(const TavexType& other) noexcept : word_(other.word_) {
    if (Node* node = node_ptr()) retain(node);
}

inline TavexType::~TavexType() {
    if (Node* node = node_ptr()) release(node);
}

}  // namespace tavex_type

template <>
struct std::hash<tavex_type::TavexType> {
    std::size_t operator()(const tavex_type::TavexType& type) const noexcept { return type.hash(); }
};
