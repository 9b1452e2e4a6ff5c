#pragma once

// `TavexValue<K>`: a program value together with its payload.
//
// A value is one of nineteen variants, the kinds of `TavexType` in the same order and with the
// same indices (`TavexTypeKind`). Fifteen variants are leaves that hold one payload; four are
// compound:
//
//     Array   { inner_type, values }   every element has exactly the type `inner_type`
//     Tuple   { left, right }
//     NTuple  { values }               any length, elements of any types
//     Object  { values }               member name -> value, in insertion order
//
// The kind `K` (see `ValuePrimitiveTypes`) fixes the payload of every leaf variant: `Clear`
// (values in the clear), `Encrypted<P>` (one party's shares over the safe prime P),
// `Encrypted<Encoded>` (the same with field elements as bytes) and `LiteralPrimitiveTypes`
// (program literals). A kind that cannot hold a variant gives it the payload
// `tavex_type::NeverPrimitiveType`, so that variant cannot be built for that kind.
//
// Invariants, kept by the compound constructors (the only way to build a compound):
//   - every element of an Array has a type equal to `inner_type`;
//   - the depth of the tree (a leaf and an empty compound count 1, every compound level one
//     more) is at most MAX_RECURSION_DEPTH = 100.
// A value owns its whole tree, is never changed once built and is read through const access
// only; `into_*` takes a value apart by move. Copies are deep. A moved-from value may only be
// destroyed or assigned to.
//
// Inspecting a value: switch on `to_type_kind()`, read a leaf's payload with `as_integer()`,
// `get_if<TavexTypeKind::Integer>()` and the like, a compound's fields with `as_array()`,
// `as_tuple()`, `as_n_tuple()`, `as_object()`.
//
// Walking a value: never recurse. Every compound's children are reachable by position
// (`child_count()`, `child(i)`: array and n-tuple elements, the tuple's left then right side,
// the object's member values in insertion order), so an explicit stack suffices:
//
//     std::vector<const TavexValue<K>*> pending{&value};
//     while (!pending.empty()) {
//         const TavexValue<K>& node = *pending.back();
//         pending.pop_back();
//         if (!node.is_compound()) {
//             visit_leaf(node);
//             continue;
//         }
//         // Pushed last child first, so that children are visited in source order.
//         for (std::size_t i = node.child_count(); i-- > 0;) pending.push_back(&node.child(i));
//     }
//
// To rebuild a tree bottom-up (convert every leaf, then build each compound from its converted
// children), use `encode_or_decode` (encoders.hpp): copy, `to_type`, the texts and the share
// encoding are written with it. Every operation of this header (copy, equality, `to_type`,
// `matches_type`, destruction) is iterative too.
//
// The value lives in `tavex_value::value`; `tavex_value` names it too.

#include <algorithm>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "basic_types/keyed_hash.hpp"
#include "basic_types/result.hpp"
#include "tavex_type/index_map.hpp"
#include "tavex_type/never_primitive_type.hpp"
#include "tavex_type/lib.hpp"
#include "tavex_type/type_error.hpp"
#include "tavex_type/type_kind.hpp"

namespace tavex_value {

using tavex_type::MAX_RECURSION_DEPTH;
using tavex_type::NeverPrimitiveType;
using tavex_type::TavexType;
using tavex_type::TavexTypeKind;
using tavex_type::TypeError;

namespace detail {

// Calls `f(std::integral_constant<std::size_t, I>{})` for the one I in [0, N) equal to `index`.
template <std::size_t N, class F>
void with_index(std::size_t index, F&& f) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)((index == I && (f(std::integral_constant<std::size_t, I>{}), true)) || ...);
    }
    (std::make_index_sequence<N>{});
}

}  // namespace detail

namespace value {

// A value kind: a marker type that names one payload type per leaf variant.
template <class K>
concept ValuePrimitiveTypes = requires {
    typename K::Integer;
    typename K::UnsignedInteger;
    typename K::Boolean;
    typename K::SecretInteger;
    typename K::SecretUnsignedInteger;
    typename K::SecretBoolean;
    typename K::SecretBlob;
    typename K::ShamirShareInteger;
    typename K::ShamirShareUnsignedInteger;
    typename K::ShamirShareBoolean;
    typename K::EcdsaPrivateKey;
    typename K::EcdsaDigestMessage;
    typename K::EcdsaSignature;
    typename K::EcdsaPublicKey;
    typename K::StoreId;
};

template <ValuePrimitiveTypes K>
class TavexValue;

template <ValuePrimitiveTypes K>
class TavexValue {
  public:
    using Kind = K;
    using ObjectMap = tavex_type::IndexMap<std::string, TavexValue>;

    struct Array {
        TavexType inner_type;
        std::vector<TavexValue> values;
    };
    // Both sides are always present, except in a moved-from tuple.
    struct Tuple {
        Tuple(TavexValue left_side, TavexValue right_side)
            : left(std::make_unique<TavexValue>(std::move(left_side))),
              right(std::make_unique<TavexValue>(std::move(right_side))) {}
        Tuple(const Tuple& other)
            : left(other.left ? std::make_unique<TavexValue>(*other.left) : nullptr),
              right(other.right ? std::make_unique<TavexValue>(*other.right) : nullptr) {}
        Tuple(Tuple&&) noexcept = default;
        Tuple& operator=(const Tuple& other) { return *this = Tuple(other); }
        Tuple& operator=(Tuple&&) noexcept = default;

        std::unique_ptr<TavexValue> left;
        std::unique_ptr<TavexValue> right;
    };
    struct NTuple {
        std::vector<TavexValue> values;
    };
    struct Object {
        ObjectMap values;
    };

    // Alternative I is the payload of the variant of index I.
    using Storage =
        std::variant<typename K::Integer, typename K::UnsignedInteger, typename K::Boolean,
                     typename K::SecretInteger, typename K::SecretUnsignedInteger,
                     typename K::SecretBoolean, typename K::SecretBlob,
                     typename K::ShamirShareInteger, typename K::ShamirShareUnsignedInteger,
                     typename K::ShamirShareBoolean, Array, Tuple, typename K::EcdsaPrivateKey,
                     NTuple, typename K::EcdsaDigestMessage, Object, typename K::EcdsaSignature,
                     typename K::EcdsaPublicKey, typename K::StoreId>;
    static_assert(std::variant_size_v<Storage> == TavexTypeKind::COUNT);

    template <std::size_t I>
    using Payload = std::variant_alternative_t<I, Storage>;

    // Whether kind K can hold the leaf variant I.
    template <std::size_t I>
    static constexpr bool holds_variant = !std::is_same_v<Payload<I>, NeverPrimitiveType>;

    // ---- Leaf constructors: no check, never fail. Each takes anything that converts into
    // the kind's payload of its variant.

    template <std::size_t I, class U>
    requires(!TavexTypeKind(static_cast<TavexTypeKind::Value>(I)).is_compound() &&
             holds_variant<I> && std::constructible_from<Payload<I>, U&&>) static TavexValue
        new_leaf(U&& payload) {
        return TavexValue(std::in_place_index<I>, std::forward<U>(payload));
    }

#define TAVEX_VALUE_LEAF_CONSTRUCTOR(name, kind)                        \
    template <class U>                                                  \
    requires requires(U && u) {                                         \
        new_leaf<TavexTypeKind::kind>(std::forward<U>(u));              \
    }                                                                   \
    static TavexValue name(U&& payload) {                               \
        return new_leaf<TavexTypeKind::kind>(std::forward<U>(payload)); \
    }
    TAVEX_VALUE_LEAF_CONSTRUCTOR(new_integer, Integer)
    TAVEX_VALUE_LEAF_CONSTRUCTOR(new_unsigned_integer, UnsignedInteger)
    TAVEX_VALUE_LEAF_CONSTRUCTOR(new_boolean, Boolean)
    TAVEX_VALUE_LEAF_CONSTRUCTOR(new_secret_integer, SecretInteger)
    TAVEX_VALUE_LEAF_CONSTRUCTOR(new_secret_unsigned_integer, SecretUnsignedInteger)
    TAVEX_VALUE_LEAF_CONSTRUCTOR(new_secret_boolean, SecretBoolean)
    TAVEX_VALUE_LEAF_CONSTRUCTOR(new_secret_blob, SecretBlob)
    TAVEX_VALUE_LEAF_CONSTRUCTOR(new_shamir_share_integer, ShamirShareInteger)
    TAVEX_VALUE_LEAF_CONSTRUCTOR(new_shamir_share_unsigned_integer, ShamirShareUnsignedInteger)
    TAVEX_VALUE_LEAF_CONSTRUCTOR(new_shamir_share_boolean, ShamirShareBoolean)
    TAVEX_VALUE_LEAF_CONSTRUCTOR(new_ecdsa_private_key, EcdsaPrivateKey)
    TAVEX_VALUE_LEAF_CONSTRUCTOR(new_ecdsa_digest_message, EcdsaDigestMessage)
    TAVEX_VALUE_LEAF_CONSTRUCTOR(new_ecdsa_signature, EcdsaSignature)
    TAVEX_VALUE_LEAF_CONSTRUCTOR(new_ecdsa_public_key, EcdsaPublicKey)
    TAVEX_VALUE_LEAF_CONSTRUCTOR(new_store_id, StoreId)
#undef TAVEX_VALUE_LEAF_CONSTRUCTOR

    // ---- Compound constructors. They take their arguments over; on failure the arguments
    // are released. Checks in this order: element types, then depth.

    // `HomogeneousVecOnly` at the first element whose type differs from `inner_type`;
    // `MaxRecursionDepthExceeded` when deeper than 100. An empty list is accepted.
    static basic_types::Result<TavexValue, TypeError> new_array(TavexType inner_type,
                                                                std::vector<TavexValue> values) {
        for (const TavexValue& element : values) {
            if (!element.matches_type(inner_type)) {
                return basic_types::Err{TypeError::homogeneous_vec_only()};
            }
        }
        return checked_compound(std::in_place_index<TavexTypeKind::Array>,
                                Array{std::move(inner_type), std::move(values)});
    }

    // `NonEmptyVecOnly` for an empty list; the inner type is the first element's type; then
    // as `new_array`.
    static basic_types::Result<TavexValue, TypeError> new_array_non_empty(
        std::vector<TavexValue> values) {
        if (values.empty()) return basic_types::Err{TypeError::non_empty_vec_only()};
        TavexType inner_type = values.front().to_type();
        return new_array(std::move(inner_type), std::move(values));
    }

    // `MaxRecursionDepthExceeded` only.
    static basic_types::Result<TavexValue, TypeError> new_tuple(TavexValue left, TavexValue right) {
        return checked_compound(std::in_place_index<TavexTypeKind::Tuple>,
                                Tuple(std::move(left), std::move(right)));
    }

    // `MaxRecursionDepthExceeded` only; an empty list and mixed element types are accepted.
    static basic_types::Result<TavexValue, TypeError> new_n_tuple(std::vector<TavexValue> values) {
        return checked_compound(std::in_place_index<TavexTypeKind::NTuple>,
                                NTuple{std::move(values)});
    }

    // `MaxRecursionDepthExceeded` only; an empty map is accepted. Members keep the map's
    // insertion order.
    static basic_types::Result<TavexValue, TypeError> new_object(ObjectMap values) {
        return checked_compound(std::in_place_index<TavexTypeKind::Object>,
                                Object{std::move(values)});
    }

    // ---- Copy, move, destruction.

    TavexValue(const TavexValue& other) : TavexValue(other.deep_copy()) {}
    TavexValue(TavexValue&&) noexcept = default;
    TavexValue& operator=(const TavexValue& other) {
        if (this != &other) *this = other.deep_copy();
        return *this;
    }
    TavexValue& operator=(TavexValue&&) noexcept = default;
    ~TavexValue() {
        // Children that are leaves go with their parent; deeper trees are taken apart first,
        // so destruction never nests.
        if (depth_ > 2) release_children();
    }

    // ---- Queries.

    TavexTypeKind to_type_kind() const noexcept {
        return static_cast<TavexTypeKind::Value>(storage_.index());
    }
    bool is_compound() const noexcept {
        return to_type_kind().is_compound();
    }

    // Levels of the tree: 1 for a leaf and for an empty compound.
    std::uint64_t recursion_depth() const noexcept {
        return depth_;
    }

    // The value's type: a leaf gives the primitive type of its variant, an Array its inner type
    // with size = its number of elements (elements not visited), a Tuple, NTuple or Object the
    // types of its parts (Object members in insertion order). Never fails.
    TavexType to_type() const;

    // `to_type() == type`, decided without building the type.
    bool matches_type(const TavexType& type) const;

    // Children in source order: array and n-tuple elements, a tuple's left then right side, an
    // object's member values in insertion order. None for a leaf.
    std::size_t child_count() const noexcept;
    const TavexValue& child(std::size_t index) const noexcept;

    // The payload of leaf variant I, or null.
    template <std::size_t I>
    const Payload<I>* get_if() const noexcept {
        return std::get_if<I>(&storage_);
    }

    const Payload<TavexTypeKind::Integer>* as_integer() const noexcept {
        return get_if<TavexTypeKind::Integer>();
    }
    const Payload<TavexTypeKind::UnsignedInteger>* as_unsigned_integer() const noexcept {
        return get_if<TavexTypeKind::UnsignedInteger>();
    }
    const Payload<TavexTypeKind::Boolean>* as_boolean() const noexcept {
        return get_if<TavexTypeKind::Boolean>();
    }
    const Payload<TavexTypeKind::SecretInteger>* as_secret_integer() const noexcept {
        return get_if<TavexTypeKind::SecretInteger>();
    }
    const Payload<TavexTypeKind::SecretUnsignedInteger>* as_secret_unsigned_integer()
        const noexcept {
        return get_if<TavexTypeKind::SecretUnsignedInteger>();
    }
    const Payload<TavexTypeKind::SecretBoolean>* as_secret_boolean() const noexcept {
        return get_if<TavexTypeKind::SecretBoolean>();
    }
    const Payload<TavexTypeKind::SecretBlob>* as_secret_blob() const noexcept {
        return get_if<TavexTypeKind::SecretBlob>();
    }
    const Payload<TavexTypeKind::ShamirShareInteger>* as_shamir_share_integer() const noexcept {
        return get_if<TavexTypeKind::ShamirShareInteger>();
    }
    const Payload<TavexTypeKind::ShamirShareUnsignedInteger>* as_shamir_share_unsigned_integer()
        const noexcept {
        return get_if<TavexTypeKind::ShamirShareUnsignedInteger>();
    }
    const Payload<TavexTypeKind::ShamirShareBoolean>* as_shamir_share_boolean() const noexcept {
        return get_if<TavexTypeKind::ShamirShareBoolean>();
    }
    const Payload<TavexTypeKind::EcdsaPrivateKey>* as_ecdsa_private_key() const noexcept {
        return get_if<TavexTypeKind::EcdsaPrivateKey>();
    }
    const Payload<TavexTypeKind::EcdsaDigestMessage>* as_ecdsa_digest_message() const noexcept {
        return get_if<TavexTypeKind::EcdsaDigestMessage>();
    }
    const Payload<TavexTypeKind::EcdsaSignature>* as_ecdsa_signature() const noexcept {
        return get_if<TavexTypeKind::EcdsaSignature>();
    }
    const Payload<TavexTypeKind::EcdsaPublicKey>* as_ecdsa_public_key() const noexcept {
        return get_if<TavexTypeKind::EcdsaPublicKey>();
    }
    const Payload<TavexTypeKind::StoreId>* as_store_id() const noexcept {
        return get_if<TavexTypeKind::StoreId>();
    }
    const Array* as_array() const noexcept {
        return get_if<TavexTypeKind::Array>();
    }
    const Tuple* as_tuple() const noexcept {
        return get_if<TavexTypeKind::Tuple>();
    }
    const NTuple* as_n_tuple() const noexcept {
        return get_if<TavexTypeKind::NTuple>();
    }
    const Object* as_object() const noexcept {
        return get_if<TavexTypeKind::Object>();
    }

    bool is_integer() const noexcept {
        return is(TavexTypeKind::Integer);
    }
    bool is_unsigned_integer() const noexcept {
        return is(TavexTypeKind::UnsignedInteger);
    }
    bool is_boolean() const noexcept {
        return is(TavexTypeKind::Boolean);
    }
    bool is_secret_integer() const noexcept {
        return is(TavexTypeKind::SecretInteger);
    }
    bool is_secret_unsigned_integer() const noexcept {
        return is(TavexTypeKind::SecretUnsignedInteger);
    }
    bool is_secret_boolean() const noexcept {
        return is(TavexTypeKind::SecretBoolean);
    }
    bool is_secret_blob() const noexcept {
        return is(TavexTypeKind::SecretBlob);
    }
    bool is_shamir_share_integer() const noexcept {
        return is(TavexTypeKind::ShamirShareInteger);
    }
    bool is_shamir_share_unsigned_integer() const noexcept {
        return is(TavexTypeKind::ShamirShareUnsignedInteger);
    }
    bool is_shamir_share_boolean() const noexcept {
        return is(TavexTypeKind::ShamirShareBoolean);
    }
    bool is_ecdsa_private_key() const noexcept {
        return is(TavexTypeKind::EcdsaPrivateKey);
    }
    bool is_ecdsa_digest_message() const noexcept {
        return is(TavexTypeKind::EcdsaDigestMessage);
    }
    bool is_ecdsa_signature() const noexcept {
        return is(TavexTypeKind::EcdsaSignature);
    }
    bool is_ecdsa_public_key() const noexcept {
        return is(TavexTypeKind::EcdsaPublicKey);
    }
    bool is_store_id() const noexcept {
        return is(TavexTypeKind::StoreId);
    }
    bool is_array() const noexcept {
        return is(TavexTypeKind::Array);
    }
    bool is_tuple() const noexcept {
        return is(TavexTypeKind::Tuple);
    }
    bool is_n_tuple() const noexcept {
        return is(TavexTypeKind::NTuple);
    }
    bool is_object() const noexcept {
        return is(TavexTypeKind::Object);
    }

    // ---- Taking a value apart (the value is left moved-from when the variant matches).

    template <std::size_t I>
    std::optional<Payload<I>> into_if() && {
        if (auto* payload = std::get_if<I>(&storage_)) return std::move(*payload);
        return std::nullopt;
    }
    std::optional<Array> into_array() && {
        return std::move(*this).template into_if<TavexTypeKind::Array>();
    }
    std::optional<Tuple> into_tuple() && {
        return std::move(*this).template into_if<TavexTypeKind::Tuple>();
    }
    std::optional<NTuple> into_n_tuple() && {
        return std::move(*this).template into_if<TavexTypeKind::NTuple>();
    }
    std::optional<Object> into_object() && {
        return std::move(*this).template into_if<TavexTypeKind::Object>();
    }

    // Debug text: leaves as "Integer(5)", "SecretBlob([1, 2])"; key material by its fixed
    // texts and field elements (shares, public numbers) as "..", so a party's shares never
    // show. Compounds as records: "Array { inner_type: Integer, values: [Integer(1)] }",
    // "Tuple { left: .., right: .. }", "NTuple { values: [..] }",
    // "Object { values: {\"a\": Integer(1)} }".
    std::string debug_string() const;

    // Same variant and equal payloads; Arrays compare inner types then elements in order,
    // Objects compare as maps (member order ignored).
    friend bool operator==(const TavexValue& a, const TavexValue& b) {
        return a.equals(b);
    }

  private:
    template <std::size_t I, class... Args>
    explicit TavexValue(std::in_place_index_t<I> index, Args&&... args)
        : storage_(index, std::forward<Args>(args)...) {}

    struct LeafCopy {};
    TavexValue(LeafCopy, const TavexValue& leaf) : storage_(leaf.storage_) {}

    template <std::size_t I, class Fields>
    static basic_types::Result<TavexValue, TypeError> checked_compound(
        std::in_place_index_t<I> index, Fields fields) {
        TavexValue value(index, std::move(fields));
        std::uint64_t deepest = 0;
        for (std::size_t i = 0; i < value.child_count(); ++i) {
            deepest = std::max(deepest, value.child(i).recursion_depth());
        }
        if (deepest + 1 > MAX_RECURSION_DEPTH) {
            return basic_types::Err{TypeError::max_recursion_depth_exceeded()};
        }
        value.depth_ = static_cast<std::uint8_t>(deepest + 1);
        return value;
    }

    bool is(TavexTypeKind kind) const noexcept {
        return storage_.index() == kind.index();
    }

    TavexValue deep_copy() const;
    // The state of deep_copy's walk (encoders.hpp), defined in src/value.cpp.
    struct CopyState;
    // A compound like `shape` (same variant, inner type, member names, depth) whose children
    // are `children`, taken over. The caller guarantees that they keep the invariants.
    static TavexValue assemble_like(const TavexValue& shape, std::vector<TavexValue>& children);
    bool equals(const TavexValue& other) const;
    // Moves the children out into `out` and leaves the value childless.
    void take_children(std::vector<TavexValue>& out) noexcept;
    void release_children() noexcept;

    Storage storage_;
    std::uint8_t depth_ = 1;
};

// A named set of values, as masking takes and gives them; the order of names means nothing.
// Names come from peers on the way back: the keyed hash keeps crafted names from colliding.
template <ValuePrimitiveTypes K>
using NamedValues = std::unordered_map<std::string, TavexValue<K>, basic_types::KeyedHash>;

// ---- Walking the children: inline, since every walk over a tree calls them per node.

template <ValuePrimitiveTypes K>
inline std::size_t TavexValue<K>::child_count() const noexcept {
    switch (to_type_kind()) {
        case TavexTypeKind::Array:
            return std::get_if<TavexTypeKind::Array>(&storage_)->values.size();
        case TavexTypeKind::Tuple:
            return 2;
        case TavexTypeKind::NTuple:
            return std::get_if<TavexTypeKind::NTuple>(&storage_)->values.size();
        case TavexTypeKind::Object:
            return std::get_if<TavexTypeKind::Object>(&storage_)->values.size();
        default:
            return 0;
    }
}

template <ValuePrimitiveTypes K>
inline const TavexValue<K>& TavexValue<K>::child(std::size_t index) const noexcept {
    assert(index < child_count());
    switch (to_type_kind()) {
        case TavexTypeKind::Array:
            return std::get_if<TavexTypeKind::Array>(&storage_)->values[index];
        case TavexTypeKind::Tuple: {
            const Tuple& tuple = *std::get_if<TavexTypeKind::Tuple>(&storage_);
            return index == 0 ? *tuple.left : *tuple.right;
        }
        case TavexTypeKind::NTuple:
            return std::get_if<TavexTypeKind::NTuple>(&storage_)->values[index];
        default:
            return std::get_if<TavexTypeKind::Object>(&storage_)->values.entry(index).second;
    }
}

// The types of the compound variants from their parts, as `to_type` gives them; the parts'
// types come from `to_type`.
template <ValuePrimitiveTypes K>
TavexType array_to_type(const TavexType& inner_type, const std::vector<TavexValue<K>>& values) {
    return TavexType::make_array(inner_type, values.size());
}

template <ValuePrimitiveTypes K>
TavexType tuple_to_type(const TavexValue<K>& left, const TavexValue<K>& right) {
    return TavexType::make_tuple(left.to_type(), right.to_type());
}

template <ValuePrimitiveTypes K>
TavexType n_tuple_to_type(const std::vector<TavexValue<K>>& values) {
    std::vector<TavexType> types;
    types.reserve(values.size());
    for (const TavexValue<K>& value : values) types.push_back(value.to_type());
    return TavexType::make_n_tuple(std::move(types));
}

template <ValuePrimitiveTypes K>
TavexType object_to_type(const tavex_type::IndexMap<std::string, TavexValue<K>>& values) {
    tavex_type::IndexMap<std::string, TavexType> types;
    types.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& [name, value] = values.entry(i);
        types.insert_or_assign(name, value.to_type());
    }
    return TavexType::make_object(std::move(types));
}

// The other members are defined in src/value.cpp, for every kind of the library: `Clear`,
// `Encrypted<P>` of the three safe primes, `Encrypted<Encoded>` and `LiteralPrimitiveTypes`
// (each kind's header declares its instance).

}  // namespace value

using value::NamedValues;
using value::TavexValue;
using value::ValuePrimitiveTypes;

}  // namespace tavex_value
