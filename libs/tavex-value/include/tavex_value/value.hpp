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
// children), use `fold_post_order` below; copy, texts, the share encoding and masking are
// written with it. Every operation of this header (copy, equality, `to_type`,
// `matches_type`, destruction) is iterative too.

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

#include "basic_types/debug_text.hpp"
#include "basic_types/keyed_hash.hpp"
#include "basic_types/result.hpp"
#include "tavex_type/index_map.hpp"
#include "tavex_type/never_primitive_type.hpp"
#include "tavex_type/tavex_type.hpp"
#include "tavex_type/type_error.hpp"
#include "tavex_type/type_kind.hpp"

namespace tavex_value {

using tavex_type::MAX_RECURSION_DEPTH;
using tavex_type::NeverPrimitiveType;
using tavex_type::TavexType;
using tavex_type::TavexTypeKind;
using tavex_type::TypeError;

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

namespace detail {

// Calls `f(std::integral_constant<std::size_t, I>{})` for the one I in [0, N) equal to `index`.
template <std::size_t N, class F>
void with_index(std::size_t index, F&& f) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)((index == I && (f(std::integral_constant<std::size_t, I>{}), true)) || ...);
    }
    (std::make_index_sequence<N>{});
}

// The debug form of a leaf payload. Key material shows as fixed texts (its own `to_string` or
// `debug_string`); a payload with neither shows as "..".
template <class T>
std::string payload_debug(const T& payload) {
    if constexpr (std::is_same_v<T, bool>) {
        return payload ? "true" : "false";
    } else if constexpr (requires { payload.debug_string(); }) {
        return payload.debug_string();
    } else if constexpr (requires { payload.bytes(); }) {
        return payload_debug(payload.bytes());
    } else if constexpr (std::ranges::range<T>) {
        static_assert(std::is_same_v<std::ranges::range_value_t<T>, std::uint8_t>);
        std::string out = "[";
        bool first = true;
        for (const std::uint8_t byte : payload) {
            if (!first) out += ", ";
            first = false;
            out += std::to_string(byte);
        }
        out += "]";
        return out;
    } else if constexpr (requires { payload.to_string(); }) {
        return payload.to_string();
    } else {
        return "..";
    }
}

// Never constructed: the error type of the folds that cannot fail.
struct Infallible {
    Infallible() = delete;
};

}  // namespace detail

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
    // A compound like `shape` (same variant, inner type, member names, depth) whose children
    // are `children`, moved in. The caller guarantees that they keep the invariants.
    static TavexValue assemble_like(const TavexValue& shape, std::span<TavexValue> children);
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

// Rebuilds a value tree bottom-up with an explicit stack, never recursing.
//
// Every node for which `descend(node)` is false (always the leaves; also compounds that the
// caller converts whole) goes to `leaf(node)`; every other node, once all its children are
// done, goes to `compound(node, children)`, where `children` is a `std::span<Out>` of its
// children's results in source order, which `compound` may move from. Both return
// `basic_types::Result<Out, Error>`; the first failure ends the walk and is returned.
// The result is `basic_types::Result<Out, Error>`, the root's result.
template <class Out, class Error, ValuePrimitiveTypes K, class Descend, class Leaf, class Compound>
auto fold_post_order(const TavexValue<K>& root, Descend&& descend, Leaf&& leaf,
                     Compound&& compound) {
    using Result = basic_types::Result<Out, Error>;
    if (!descend(root)) return Result(leaf(root));
    struct Frame {
        const TavexValue<K>* node;
        std::size_t next_child;
        std::size_t first_result;
    };
    std::vector<Frame> frames{{&root, 0, 0}};
    std::vector<Out> results;
    for (;;) {
        Frame& top = frames.back();
        if (top.next_child < top.node->child_count()) {
            const TavexValue<K>& child = top.node->child(top.next_child++);
            if (descend(child)) {
                frames.push_back({&child, 0, results.size()});
            } else {
                Result converted = leaf(child);
                if (!converted) return Result(basic_types::Err{std::move(converted).error()});
                results.push_back(std::move(converted).value());
            }
            continue;
        }
        const std::size_t first = top.first_result;
        Result built =
            compound(*top.node, std::span<Out>(results.data() + first, results.size() - first));
        if (!built) return built;
        results.erase(results.begin() + static_cast<std::ptrdiff_t>(first), results.end());
        frames.pop_back();
        if (frames.empty()) return built;
        results.push_back(std::move(built).value());
    }
}

// ---- Implementation.

template <ValuePrimitiveTypes K>
std::size_t TavexValue<K>::child_count() const noexcept {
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
const TavexValue<K>& TavexValue<K>::child(std::size_t index) const noexcept {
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

template <ValuePrimitiveTypes K>
TavexType TavexValue<K>::to_type() const {
    if (!is_compound()) return TavexType::new_primitive(to_type_kind());
    // An Array's type comes from its inner type and length alone, so arrays are not entered.
    const auto descend = [](const TavexValue& node) {
        return node.is_compound() && !node.is_array();
    };
    const auto leaf =
        [](const TavexValue& node) -> basic_types::Result<TavexType, detail::Infallible> {
        if (const Array* array = node.as_array()) {
            return TavexType::make_array(array->inner_type, array->values.size());
        }
        return TavexType::new_primitive(node.to_type_kind());
    };
    const auto compound =
        [](const TavexValue& node,
           std::span<TavexType> children) -> basic_types::Result<TavexType, detail::Infallible> {
        switch (node.to_type_kind()) {
            case TavexTypeKind::Tuple:
                return TavexType::make_tuple(std::move(children[0]), std::move(children[1]));
            case TavexTypeKind::NTuple:
                return TavexType::make_n_tuple(
                    std::vector<TavexType>(std::make_move_iterator(children.begin()),
                                           std::make_move_iterator(children.end())));
            default: {
                const ObjectMap& members = node.as_object()->values;
                tavex_type::IndexMap<std::string, TavexType> types;
                types.reserve(members.size());
                for (std::size_t i = 0; i < members.size(); ++i) {
                    types.insert_or_assign(members.entry(i).first, std::move(children[i]));
                }
                return TavexType::make_object(std::move(types));
            }
        }
    };
    return fold_post_order<TavexType, detail::Infallible>(*this, descend, leaf, compound).value();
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

template <ValuePrimitiveTypes K>
bool TavexValue<K>::matches_type(const TavexType& type) const {
    if (!is_compound()) return to_type_kind() == type.to_type_kind();
    std::vector<std::pair<const TavexValue*, const TavexType*>> pending{{this, &type}};
    while (!pending.empty()) {
        const auto [value, expected] = pending.back();
        pending.pop_back();
        if (value->to_type_kind() != expected->to_type_kind()) return false;
        switch (value->to_type_kind()) {
            case TavexTypeKind::Array: {
                const Array& array = *value->as_array();
                if (array.values.size() != expected->array().size ||
                    !(array.inner_type == expected->array().inner_type)) {
                    return false;
                }
                break;
            }
            case TavexTypeKind::Tuple:
                pending.emplace_back(value->as_tuple()->left.get(), &expected->tuple().left_type);
                pending.emplace_back(value->as_tuple()->right.get(), &expected->tuple().right_type);
                break;
            case TavexTypeKind::NTuple: {
                const auto& elements = value->as_n_tuple()->values;
                const auto& types = expected->n_tuple().types;
                if (elements.size() != types.size()) return false;
                for (std::size_t i = 0; i < elements.size(); ++i) {
                    pending.emplace_back(&elements[i], &types[i]);
                }
                break;
            }
            case TavexTypeKind::Object: {
                const ObjectMap& members = value->as_object()->values;
                const auto& types = expected->object().types;
                if (members.size() != types.size()) return false;
                for (const auto& [name, member_type] : types) {
                    const TavexValue* member = members.find(name);
                    if (member == nullptr) return false;
                    pending.emplace_back(member, &member_type);
                }
                break;
            }
            default:
                break;
        }
    }
    return true;
}

template <ValuePrimitiveTypes K>
TavexValue<K> TavexValue<K>::assemble_like(const TavexValue& shape,
                                           std::span<TavexValue> children) {
    const auto moved = [&] {
        return std::vector<TavexValue>(std::make_move_iterator(children.begin()),
                                       std::make_move_iterator(children.end()));
    };
    TavexValue built = [&] {
        switch (shape.to_type_kind()) {
            case TavexTypeKind::Array:
                return TavexValue(std::in_place_index<TavexTypeKind::Array>,
                                  Array{shape.as_array()->inner_type, moved()});
            case TavexTypeKind::Tuple:
                return TavexValue(std::in_place_index<TavexTypeKind::Tuple>,
                                  Tuple(std::move(children[0]), std::move(children[1])));
            case TavexTypeKind::NTuple:
                return TavexValue(std::in_place_index<TavexTypeKind::NTuple>, NTuple{moved()});
            default: {
                const ObjectMap& names = shape.as_object()->values;
                ObjectMap members;
                members.reserve(names.size());
                for (std::size_t i = 0; i < names.size(); ++i) {
                    members.insert_or_assign(names.entry(i).first, std::move(children[i]));
                }
                return TavexValue(std::in_place_index<TavexTypeKind::Object>,
                                  Object{std::move(members)});
            }
        }
    }();
    built.depth_ = shape.depth_;
    return built;
}

template <ValuePrimitiveTypes K>
TavexValue<K> TavexValue<K>::deep_copy() const {
    return fold_post_order<TavexValue, detail::Infallible>(
               *this, [](const TavexValue& node) { return node.is_compound(); },
               [](const TavexValue& node) -> basic_types::Result<TavexValue, detail::Infallible> {
                   return TavexValue(LeafCopy{}, node);
               },
               [](const TavexValue& node, std::span<TavexValue> children)
                   -> basic_types::Result<TavexValue, detail::Infallible> {
                   return assemble_like(node, children);
               })
        .value();
}

template <ValuePrimitiveTypes K>
bool TavexValue<K>::equals(const TavexValue& other) const {
    std::vector<std::pair<const TavexValue*, const TavexValue*>> pending{{this, &other}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        if (a->storage_.index() != b->storage_.index()) return false;
        switch (a->to_type_kind()) {
            case TavexTypeKind::Array: {
                const Array& left = *a->as_array();
                const Array& right = *b->as_array();
                if (!(left.inner_type == right.inner_type) ||
                    left.values.size() != right.values.size()) {
                    return false;
                }
                for (std::size_t i = 0; i < left.values.size(); ++i) {
                    pending.emplace_back(&left.values[i], &right.values[i]);
                }
                break;
            }
            case TavexTypeKind::Tuple:
            case TavexTypeKind::NTuple: {
                if (a->child_count() != b->child_count()) return false;
                for (std::size_t i = 0; i < a->child_count(); ++i) {
                    pending.emplace_back(&a->child(i), &b->child(i));
                }
                break;
            }
            case TavexTypeKind::Object: {
                const ObjectMap& left = a->as_object()->values;
                const ObjectMap& right = b->as_object()->values;
                if (left.size() != right.size()) return false;
                for (const auto& [name, member] : left) {
                    const TavexValue* counterpart = right.find(name);
                    if (counterpart == nullptr) return false;
                    pending.emplace_back(&member, counterpart);
                }
                break;
            }
            default: {
                bool equal = false;
                detail::with_index<TavexTypeKind::COUNT>(a->storage_.index(), [&](auto index) {
                    constexpr std::size_t I = decltype(index)::value;
                    if constexpr (!TavexTypeKind(static_cast<TavexTypeKind::Value>(I))
                                       .is_compound() &&
                                  holds_variant<I>) {
                        equal = *std::get_if<I>(&a->storage_) == *std::get_if<I>(&b->storage_);
                    }
                });
                if (!equal) return false;
            }
        }
    }
    return true;
}

template <ValuePrimitiveTypes K>
void TavexValue<K>::take_children(std::vector<TavexValue>& out) noexcept {
    switch (to_type_kind()) {
        case TavexTypeKind::Array:
        case TavexTypeKind::NTuple: {
            auto& values = is_array() ? std::get_if<TavexTypeKind::Array>(&storage_)->values
                                      : std::get_if<TavexTypeKind::NTuple>(&storage_)->values;
            for (TavexValue& value : values) out.push_back(std::move(value));
            values.clear();
            break;
        }
        case TavexTypeKind::Tuple: {
            Tuple& tuple = *std::get_if<TavexTypeKind::Tuple>(&storage_);
            if (tuple.left) out.push_back(std::move(*tuple.left));
            if (tuple.right) out.push_back(std::move(*tuple.right));
            tuple.left.reset();
            tuple.right.reset();
            break;
        }
        case TavexTypeKind::Object: {
            ObjectMap& members = std::get_if<TavexTypeKind::Object>(&storage_)->values;
            for (std::size_t i = 0; i < members.size(); ++i) {
                out.push_back(std::move(members.value_at(i)));
            }
            members = ObjectMap();
            break;
        }
        default:
            break;
    }
    depth_ = 1;
}

template <ValuePrimitiveTypes K>
void TavexValue<K>::release_children() noexcept {
    std::vector<TavexValue> pending;
    take_children(pending);
    while (!pending.empty()) {
        TavexValue node = std::move(pending.back());
        pending.pop_back();
        if (node.depth_ > 2) node.take_children(pending);
    }
}

template <ValuePrimitiveTypes K>
std::string TavexValue<K>::debug_string() const {
    const auto leaf =
        [](const TavexValue& node) -> basic_types::Result<std::string, detail::Infallible> {
        std::string out(node.to_type_kind().name());
        detail::with_index<TavexTypeKind::COUNT>(node.storage_.index(), [&](auto index) {
            constexpr std::size_t I = decltype(index)::value;
            if constexpr (!TavexTypeKind(static_cast<TavexTypeKind::Value>(I)).is_compound() &&
                          holds_variant<I>) {
                out += "(" + detail::payload_debug(*std::get_if<I>(&node.storage_)) + ")";
            }
        });
        return out;
    };
    const auto join = [](std::span<std::string> parts) {
        std::string out;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i != 0) out += ", ";
            out += parts[i];
        }
        return out;
    };
    const auto compound = [&](const TavexValue& node, std::span<std::string> children)
        -> basic_types::Result<std::string, detail::Infallible> {
        switch (node.to_type_kind()) {
            case TavexTypeKind::Array:
                return "Array { inner_type: " + node.as_array()->inner_type.debug_string() +
                       ", values: [" + join(children) + "] }";
            case TavexTypeKind::Tuple:
                return "Tuple { left: " + children[0] + ", right: " + children[1] + " }";
            case TavexTypeKind::NTuple:
                return "NTuple { values: [" + join(children) + "] }";
            default: {
                const ObjectMap& members = node.as_object()->values;
                std::string out = "Object { values: {";
                for (std::size_t i = 0; i < members.size(); ++i) {
                    if (i != 0) out += ", ";
                    out += basic_types::quote_debug(members.entry(i).first) + ": " + children[i];
                }
                return out + "} }";
            }
        }
    };
    return fold_post_order<std::string, detail::Infallible>(
               *this, [](const TavexValue& node) { return node.is_compound(); }, leaf, compound)
        .value();
}

}  // namespace tavex_value
