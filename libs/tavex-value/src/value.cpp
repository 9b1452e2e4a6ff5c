/*
 * Implements the type-generic operations of TavexValue for each primitive set instantiated at the
 * end: deriving its type, checking against a type, deep copy, structural equality, child release
 * and debug text. Walks that build one result per node run through `encode_or_decode` with a state
 * type. That state's `try_from` combines a node with the results already built for its children.
 * Checks and equality instead pop pointer pairs from an explicit stack. `release_children` moves
 * descendants into a heap vector so that a deep tree is torn down without deep destructor
 * recursion, guided by `depth_`.
 */
#include "tavex_value/value.hpp"

#include <cassert>
#include <iterator>
#include <ranges>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "basic_types/debug_text.hpp"
#include "tavex_value/clear.hpp"
#include "tavex_value/encoders.hpp"
#include "tavex_value/encrypted.hpp"
#include "tavex_value/literal.hpp"

namespace tavex_value::value {

namespace {

// The debug form of a leaf payload. Key material shows as fixed texts (its own `to_string` or
// `debug_string`); a payload with neither shows as "..".
template <class T>
std::string payload_debug(const T& payload) {
    // The branch order decides which form is used: a payload with both `debug_string` and `bytes`
    // prints through `debug_string`, and bool is handled before the generic checks.
    if constexpr (std::is_same_v<T, bool>) {
        return payload ? "true" : "false";
    } else if constexpr (requires { payload.debug_string(); }) {
        return payload.debug_string();
    } else if constexpr (requires { payload.bytes(); }) {
        // The bytes are rendered through the range branch: bytes 1 and 2 give "[1, 2]".
        return payload_debug(payload.bytes());
    } else if constexpr (std::ranges::range<T>) {
        // Only byte ranges are accepted here. Any other range payload fails to compile.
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

// The state of to_type's walk. An Array's type comes from its inner type and length alone, so
// arrays are not entered.
template <ValuePrimitiveTypes K>
struct TypeState : EncodeVariableState<K, TavexType> {
    using EncodeVariableState<K, TavexType>::EncodeVariableState;

    // Returning null keeps the walk out of arrays, so no child results are built for them; the
    // Array case of `try_from` never reads contents.
    const TavexValue<K>* next() const noexcept {
        if (this->value().is_array()) return nullptr;
        return EncodeVariableState<K, TavexType>::next();
    }
};

// Combines a node with its children's types. `contents()` is indexed by child position, so it
// relies on the walk delivering children in child order. Every path returns a value, never an
// error.
template <ValuePrimitiveTypes K>
basic_types::Result<TavexType, EncodeVariableError> try_from(TypeState<K>&& state) {
    const TavexValue<K>& node = state.value();
    std::vector<TavexType>& children = state.contents();
    switch (node.to_type_kind()) {
        case TavexTypeKind::Array:
            return TavexType::make_array(node.as_array()->inner_type,
                                         node.as_array()->values.size());
        case TavexTypeKind::Tuple:
            // Index 0 is the left child and index 1 the right.
            return TavexType::make_tuple(std::move(children[0]), std::move(children[1]));
        case TavexTypeKind::NTuple:
            return TavexType::make_n_tuple(std::move(children));
        case TavexTypeKind::Object: {
            const auto& members = node.as_object()->values;
            tavex_type::IndexMap<std::string, TavexType> types;
            types.reserve(members.size());
            // Member names keep the value's order, and the i-th member is paired with the i-th
            // child result.
            for (std::size_t i = 0; i < members.size(); ++i) {
                types.insert_or_assign(members.entry(i).first, std::move(children[i]));
            }
            return TavexType::make_object(std::move(types));
        }
        default:
            // A leaf's type depends on its kind alone.
            return TavexType::new_primitive(node.to_type_kind());
    }
}

}  // namespace

template <ValuePrimitiveTypes K>
TavexType TavexValue<K>::to_type() const {
    // Leaves skip the walk. For compounds, `.value()` is taken directly because this `try_from`
    // never fails.
    if (!is_compound()) return TavexType::new_primitive(to_type_kind());
    return encode_or_decode<TypeState<K>, EncodeVariableError>(*this).value();
}

template <ValuePrimitiveTypes K>
bool TavexValue<K>::matches_type(const TavexType& type) const {
    // For a leaf only the kinds are compared. Compound values are checked node by node on the
    // stack.
    if (!is_compound()) return to_type_kind() == type.to_type_kind();
    std::vector<std::pair<const TavexValue*, const TavexType*>> pending{{this, &type}};
    while (!pending.empty()) {
        const auto [value, expected] = pending.back();
        pending.pop_back();
        if (value->to_type_kind() != expected->to_type_kind()) return false;
        switch (value->to_type_kind()) {
            case TavexTypeKind::Array: {
                const Array& array = *value->as_array();
                // An array is judged by its length and declared inner type. Its elements are never
                // visited.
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
                // Equal sizes plus a found value for each typed name mean the names match exactly.
                // Member order plays no part.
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

// Builds a compound of `shape`'s kind from `children` in child order, moving out of them, so the
// caller's vector is left holding moved-from values. A Tuple reads indexes 0 and 1 and an Object
// reads one child per name of `shape`.
template <ValuePrimitiveTypes K>
TavexValue<K> TavexValue<K>::assemble_like(const TavexValue& shape,
                                           std::vector<TavexValue>& children) {
    TavexValue built = [&] {
        switch (shape.to_type_kind()) {
            case TavexTypeKind::Array:
                return TavexValue(std::in_place_index<TavexTypeKind::Array>,
                                  Array{shape.as_array()->inner_type, std::move(children)});
            case TavexTypeKind::Tuple:
                return TavexValue(std::in_place_index<TavexTypeKind::Tuple>,
                                  Tuple(std::move(children[0]), std::move(children[1])));
            case TavexTypeKind::NTuple:
                return TavexValue(std::in_place_index<TavexTypeKind::NTuple>,
                                  NTuple{std::move(children)});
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
    // The result has the same shape as `shape`, so its depth is copied rather than recomputed.
    built.depth_ = shape.depth_;
    return built;
}

// A leaf is copied as it is; a compound is assembled like its source from its copied children.
template <ValuePrimitiveTypes K>
struct TavexValue<K>::CopyState : EncodeVariableState<K, TavexValue<K>> {
    using EncodeVariableState<K, TavexValue<K>>::EncodeVariableState;

    static basic_types::Result<TavexValue, EncodeVariableError> finish(CopyState&& state) {
        const TavexValue& node = state.value();
        // Leaves are copied whole. Compounds are rebuilt from their copied children with
        // `assemble_like`.
        if (!node.is_compound()) return TavexValue(LeafCopy{}, node);
        return assemble_like(node, state.contents());
    }
    friend basic_types::Result<TavexValue, EncodeVariableError> try_from(CopyState&& state) {
        return finish(std::move(state));
    }
};

template <ValuePrimitiveTypes K>
TavexValue<K> TavexValue<K>::deep_copy() const {
    // Leaves skip the walk. `finish` only fails if `assemble_like` throws, so `.value()` is taken
    // directly.
    if (!is_compound()) return TavexValue(LeafCopy{}, *this);
    return encode_or_decode<CopyState, EncodeVariableError>(*this).value();
}

template <ValuePrimitiveTypes K>
bool TavexValue<K>::equals(const TavexValue& other) const {
    std::vector<std::pair<const TavexValue*, const TavexValue*>> pending{{this, &other}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        // Requiring the same variant alternative first is what lets the casts on `b` below match
        // the ones on `a`.
        if (a->storage_.index() != b->storage_.index()) return false;
        switch (a->to_type_kind()) {
            case TavexTypeKind::Array: {
                const Array& left = *a->as_array();
                const Array& right = *b->as_array();
                // The inner types are compared too, so two empty arrays declared with different
                // inner types are unequal.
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
                // Members are matched by name, so two objects holding the same members in a
                // different order compare equal.
                for (const auto& [name, member] : left) {
                    const TavexValue* counterpart = right.find(name);
                    if (counterpart == nullptr) return false;
                    pending.emplace_back(&member, counterpart);
                }
                break;
            }
            default: {
                bool equal = false;
                // `with_index` turns the runtime index into a compile-time `I`, so that
                // `std::get_if<I>` can be used. Only leaf alternatives the variant holds compare
                // their payloads with `==`; any other index leaves `equal` false.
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
            // The map is replaced, not just left with moved-from values, so no entries remain.
            members = ObjectMap();
            break;
        }
        default:
            break;
    }
    // Depth 1 marks a node with no children left, which `release_children` relies on to stop.
    depth_ = 1;
}

template <ValuePrimitiveTypes K>
void TavexValue<K>::release_children() noexcept {
    // Holds the nodes still to be destroyed. Each node popped with a depth above 2 first hands its
    // children to this vector, so a destructor runs only on a node of depth 2 or less. A chain
    // 1000 levels deep is thus destroyed one level at a time.
    std::vector<TavexValue> pending;
    take_children(pending);
    while (!pending.empty()) {
        TavexValue node = std::move(pending.back());
        pending.pop_back();
        if (node.depth_ > 2) node.take_children(pending);
    }
}

namespace {

// The state of debug_string's walk.
template <ValuePrimitiveTypes K>
struct DebugTextState : EncodeVariableState<K, std::string> {
    using EncodeVariableState<K, std::string>::EncodeVariableState;
};

// Builds a Rust-like debug form from the children's texts, for example "Tuple { left: " + left
// text + ", right: " + right text + " }". It never fails.
template <ValuePrimitiveTypes K>
basic_types::Result<std::string, EncodeVariableError> try_from(DebugTextState<K>&& state) {
    const TavexValue<K>& node = state.value();
    std::vector<std::string>& children = state.contents();
    const auto join = [](std::span<std::string> parts) {
        std::string out;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i != 0) out += ", ";
            out += parts[i];
        }
        return out;
    };
    switch (node.to_type_kind()) {
        case TavexTypeKind::Array:
            return "Array { inner_type: " + node.as_array()->inner_type.debug_string() +
                   ", values: [" + join(children) + "] }";
        case TavexTypeKind::Tuple:
            return "Tuple { left: " + children[0] + ", right: " + children[1] + " }";
        case TavexTypeKind::NTuple:
            return "NTuple { values: [" + join(children) + "] }";
        case TavexTypeKind::Object: {
            const auto& members = node.as_object()->values;
            std::string out = "Object { values: {";
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (i != 0) out += ", ";
                // Each member name is quoted and paired with the child text at the same position.
                out += basic_types::quote_debug(members.entry(i).first) + ": " + children[i];
            }
            return out + "} }";
        }
        default: {
            // A leaf prints as its kind name, followed by its payload in parentheses when the
            // variant holds one for that kind, for example name + "(true)" for a bool.
            std::string out(node.to_type_kind().name());
            detail::with_index<TavexTypeKind::COUNT>(node.to_type_kind().index(), [&](auto index) {
                constexpr std::size_t I = decltype(index)::value;
                if constexpr (!TavexTypeKind(static_cast<TavexTypeKind::Value>(I)).is_compound() &&
                              TavexValue<K>::template holds_variant<I>) {
                    out += "(" + payload_debug(*node.template get_if<I>()) + ")";
                }
            });
            return out;
        }
    }
}

}  // namespace

template <ValuePrimitiveTypes K>
std::string TavexValue<K>::debug_string() const {
    // `.value()` is safe to take because this walk's `try_from` never returns an error.
    return encode_or_decode<DebugTextState<K>, EncodeVariableError>(*this).value();
}

// The member definitions exist only in this file, so every primitive set used elsewhere must be
// listed here.
template class TavexValue<Clear>;
template class TavexValue<Encrypted<math_lib::U64SafePrime>>;
template class TavexValue<Encrypted<math_lib::U128SafePrime>>;
template class TavexValue<Encrypted<math_lib::U256SafePrime>>;
template class TavexValue<Encrypted<Encoded>>;
template class TavexValue<LiteralPrimitiveTypes>;

}  // namespace tavex_value::value
