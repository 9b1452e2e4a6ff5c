/*
 * Derives the public, share, internal and user forms of a type by rewriting each primitive leaf
 * and rebuilding the compound nodes above it bottom-up. Each node's image is cached, in the active
 * TypeTable under the form's slot or in a map local to the call. as_public and as_shamir_share
 * first read a precomputed fault from the type's measures, so the rewrite never meets a leaf that
 * has no form. The rest are walks with explicit stacks: one counts leaves by category with array
 * sizes as multipliers, and one lists every node with array elements repeated.
 */
#include <limits>
#include <optional>
#include <unordered_map>

#include "leaf_table.hpp"
#include "rebuild.hpp"
#include "tavex_type/metadata.hpp"
#include "tavex_type/lib.hpp"
#include "tavex_type/type_table.hpp"

namespace tavex_type {
namespace {

// Unsigned addition wraps, so the sum is below `a` exactly when the true sum passed 2^64 - 1. For
// example, a = max and b = 1 give 0, which is below `a`, so max is returned.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;
    return sum < a ? std::numeric_limits<std::uint64_t>::max() : sum;
}

}  // namespace
// Gives one message per Kind; a value outside the listed kinds falls through to an empty string.
std::string CantCountError::to_string() const {
    switch (kind_) {
        case Kind::SecretBlob:
            return "Can't count secret blob shares from TavexType";
        case Kind::EcdsaPrivateKey:
            return "Can't count Ecdsa private key shares from TavexType";
    }
    return {};
}

// `rewrite` maps a leaf kind to its new kind, and `form` picks the table's cache slot, so each
// form keeps its own node-to-image entries. Compound nodes are rebuilt with their fields kept and
// only their leaves changed.
template <class Rewrite>
TavexType TavexType::with_leaves_rewritten(std::uint8_t form, Rewrite&& rewrite) const {
    if (is_primitive()) return new_primitive(rewrite(to_type_kind()));
    TypeTable* table = TypeTable::active();
    // A node from another table, or from none, is first made again under the active table so that
    // the cache is keyed by that table's nodes, and the rewrite restarts on that copy.
    if (table != nullptr && node_ptr()->table != table->id_) {
        return table->intern(*this).with_leaves_rewritten(form, rewrite);
    }
    const auto table_form = static_cast<TypeTable::Form>(form);
    // Without a table, a node held in several places is still derived once per call.
    std::unordered_map<const Node*, TavexType> local;
    const auto known = [&](const Node* node) -> const TavexType* {
        if (table != nullptr) return table->derived(table_form, node);
        const auto found = local.find(node);
        return found == local.end() ? nullptr : &found->second;
    };
    const auto remember = [&](const Node* node, const TavexType& derived) {
        if (table != nullptr) {
            table->remember(table_form, node, derived);
        } else {
            local.emplace(node, derived);
        }
    };
    // Counts every call of `settled`, so a shared node counts once for each place it stands.
    std::uint64_t visited = 0;
    TavexType result = rebuild_bottom_up(
        *this,
        [&](const TavexType& source) -> std::optional<TavexType> {
            ++visited;
            // Leaves are rewritten directly and never cached.
            if (source.is_primitive()) return new_primitive(rewrite(source.to_type_kind()));
            // A cached image stops the walk there, so that node's children are not visited again.
            if (const TavexType* done = known(source.node_ptr())) return *done;
            return std::nullopt;
        },
        [&](const TavexType& source, const TavexType& image) {
            remember(source.node_ptr(), image);
        });
    TypeTable::count_active_visits(visited);
    return result;
}

namespace {

// The form of every leaf under `shape`; the type's measures say beforehand which leaf, if any,
// has none, so that the first such leaf decides the error without a walk.
basic_types::Result<TavexType, TypeError> in_shape(const TavexType& type, Shape shape,
                                                   std::uint8_t fault) {
    // `fault` is the index of the first leaf kind that has no form under `shape`. Looking that
    // leaf up under `shape` gives the error, which is returned without walking the tree; the
    // dereference assumes `fault` is a valid kind index.
    if (fault != TavexType::Measures::kNoFault) {
        const TavexTypeKind leaf = *TavexTypeKind::from_index(fault);
        return basic_types::Err{
            detail::leaf_kind(shape, detail::leaf_metadata(leaf).primitive_type).error()};
    }
    return type;
}

// The form of a leaf that has one under `shape`.
TavexTypeKind in_form(TavexTypeKind kind, Shape shape) {
    // `value()` requires `kind` to have a form under `shape`. Callers meet this by passing
    // in_shape first.
    return detail::leaf_kind(shape, detail::leaf_metadata(kind).primitive_type).value();
}

}  // namespace

// The shape check comes first, so the rewrite below can rely on in_form succeeding for every leaf.
basic_types::Result<TavexType, TypeError> TavexType::as_public() const {
    ZARNEL_TRY_VOID(in_shape(*this, Shape::PublicVariable, measures().public_form_fault));
    // Every leaf of a public type is its own public form.
    if (is_public()) return *this;
    return with_leaves_rewritten(
        static_cast<std::uint8_t>(TypeTable::Form::Public),
        [](TavexTypeKind kind) { return in_form(kind, Shape::PublicVariable); });
}

// Has no shortcut like the public one, so a compound type is always rebuilt, with its nodes served
// from the cache when they were derived before.
basic_types::Result<TavexType, TypeError> TavexType::as_shamir_share() const {
    ZARNEL_TRY_VOID(in_shape(*this, Shape::ShamirShare, measures().share_form_fault));
    return with_leaves_rewritten(
        static_cast<std::uint8_t>(TypeTable::Form::Share),
        [](TavexTypeKind kind) { return in_form(kind, Shape::ShamirShare); });
}

TavexType TavexType::to_internal_type() const {
    return with_leaves_rewritten(static_cast<std::uint8_t>(TypeTable::Form::Internal),
                                 [](TavexTypeKind kind) { return kind.internal_form(); });
}

TavexType TavexType::to_user_type() const {
    return with_leaves_rewritten(static_cast<std::uint8_t>(TypeTable::Form::User),
                                 [](TavexTypeKind kind) { return kind.user_form(); });
}

// Two compound types always count as the same, whatever their structure, and a primitive never
// matches a compound type. Two primitives match when their leaf metadata gives the same
// primitive_type.
bool TavexType::has_same_underlying_type(const TavexType& other) const {
    if (is_primitive() != other.is_primitive()) return false;
    if (!is_primitive()) return true;
    return detail::leaf_metadata(to_type_kind()).primitive_type ==
           detail::leaf_metadata(other.to_type_kind()).primitive_type;
}

// Lists nodes in pre-order as pointers into this type, valid only while it lives. For example, an
// Array of size 3 over a Tuple yields the Array, then the Tuple's subtree three times. Because
// children are pushed in order and popped last-first, a Tuple's right side comes out before its
// left.
std::vector<const TavexType*> TavexType::flatten_inner_types() const& {
    std::vector<const TavexType*> flattened;
    // An Array's `size` copies of its element wait as one entry with a repeat count, so the
    // stack stays as small as the tree whatever the sizes.
    struct Pending {
        const TavexType* type;
        std::uint64_t copies;
    };
    std::vector<Pending> pending{{this, 1}};
    while (!pending.empty()) {
        Pending& top = pending.back();
        const TavexType& node = *top.type;
        // `node` is bound to the pointee before the pop, so it stays valid after `top` goes.
        if (--top.copies == 0) pending.pop_back();
        flattened.push_back(&node);
        switch (node.to_type_kind()) {
            case TavexTypeKind::Array:
                // A size-0 Array contributes only itself.
                if (node.array().size > 0) {
                    pending.push_back({&node.array().inner_type, node.array().size});
                }
                break;
            default:
                node.visit_children([&](const TavexType& child) {
                    pending.push_back({&child, 1});
                });
                break;
        }
    }
    return flattened;
}

// Is false when counting fails or finds no share leaves; ECDSA key and signature shares are not
// considered here.
bool TavexType::is_secret_share() const {
    const auto count = elements_count();
    return count && count->shares > 0;
}

// The value side counts the leaves of the values it holds, whose types it builds; the counts
// are not among the measures.
basic_types::Result<ElementsCount, CantCountError> TavexType::elements_count() const {
    // Each pending entry carries the product of the sizes of its enclosing Arrays. For example,
    // Array[Array[SecretInteger:2]:3] adds 6 to `shares`.
    ElementsCount count;
    std::vector<std::pair<const TavexType*, std::uint64_t>> pending{{this, 1}};
    while (!pending.empty()) {
        const auto [node, multiplier] = pending.back();
        pending.pop_back();
        std::uint64_t* counter = nullptr;
        switch (node->to_type_kind()) {
            case TavexTypeKind::Integer:
            case TavexTypeKind::UnsignedInteger:
            case TavexTypeKind::Boolean:
            case TavexTypeKind::EcdsaDigestMessage:
            case TavexTypeKind::EcdsaPublicKey:
            case TavexTypeKind::StoreId:
                counter = &count.public_values;
                break;
            case TavexTypeKind::SecretInteger:
            case TavexTypeKind::SecretUnsignedInteger:
            case TavexTypeKind::SecretBoolean:
            case TavexTypeKind::ShamirShareInteger:
            case TavexTypeKind::ShamirShareUnsignedInteger:
            case TavexTypeKind::ShamirShareBoolean:
                counter = &count.shares;
                break;
            case TavexTypeKind::EcdsaPrivateKey:
                counter = &count.ecdsa_private_key_shares;
                break;
            case TavexTypeKind::EcdsaSignature:
                counter = &count.ecdsa_signature_shares;
                break;
            case TavexTypeKind::SecretBlob:
                // The first SecretBlob reached aborts the whole count; this function returns no
                // other error.
                return basic_types::Err{CantCountError(CantCountError::Kind::SecretBlob)};
            case TavexTypeKind::Array:
                // The product wraps modulo 2^64.
                pending.emplace_back(&node->array().inner_type, multiplier * node->array().size);
                break;
            case TavexTypeKind::Tuple:
            case TavexTypeKind::NTuple:
            case TavexTypeKind::Object:
                node->visit_children(
                    [&](const TavexType& child) { pending.emplace_back(&child, multiplier); });
                break;
        }
        // Counters saturate at 2^64 - 1 instead of wrapping.
        if (counter != nullptr) *counter = saturating_add(*counter, multiplier);
    }
    return count;
}

// Counts every leaf, whatever its kind, weighted by enclosing array sizes; a size-0 Array
// contributes nothing.
std::uint64_t TavexType::primitive_elements_count() const {
    std::uint64_t count = 0;
    std::vector<std::pair<const TavexType*, std::uint64_t>> pending{{this, 1}};
    while (!pending.empty()) {
        const auto [node, multiplier] = pending.back();
        pending.pop_back();
        if (node->is_primitive()) {
            count += multiplier;  // wraps modulo 2^64
        } else if (node->to_type_kind() == TavexTypeKind::Array) {
            pending.emplace_back(&node->array().inner_type, multiplier * node->array().size);
        } else {
            node->visit_children(
                [&](const TavexType& child) { pending.emplace_back(&child, multiplier); });
        }
    }
    return count;
}

// Only Array and Tuple report children here; NTuple, Object and primitive types give an empty
// list.
std::vector<const TavexType*> TavexType::compound_inner_types() const& {
    switch (to_type_kind()) {
        case TavexTypeKind::Array:
            return {&array().inner_type};
        case TavexTypeKind::Tuple:
            return {&tuple().left_type, &tuple().right_type};
        default:
            return {};
    }
}

}  // namespace tavex_type
