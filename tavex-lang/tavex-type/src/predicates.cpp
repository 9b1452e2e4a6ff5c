#include <limits>

#include "leaf_table.hpp"
#include "tavex_type/metadata.hpp"
#include "tavex_type/tavex_type.hpp"

namespace tavex_type {
namespace {

// Pushes the direct children of `node` in declaration order.
template <class Push>
void push_children(const TavexType& node, Push&& push) {
    switch (node.to_type_kind()) {
        case TavexTypeKind::Array:
            push(node.array().inner_type);
            break;
        case TavexTypeKind::Tuple:
            push(node.tuple().left_type);
            push(node.tuple().right_type);
            break;
        case TavexTypeKind::NTuple:
            for (const TavexType& element : node.n_tuple().types) push(element);
            break;
        case TavexTypeKind::Object:
            for (const auto& [name, member] : node.object().types) push(member);
            break;
        default:
            break;
    }
}

bool is_public_leaf(TavexTypeKind kind) {
    return kind == TavexTypeKind::Integer || kind == TavexTypeKind::UnsignedInteger ||
           kind == TavexTypeKind::Boolean || kind == TavexTypeKind::EcdsaDigestMessage;
}

// A copy of `type` whose primitive leaves pass through `rewrite` (kind -> kind).
template <class Rewrite>
TavexType with_leaves_rewritten(const TavexType& type, Rewrite&& rewrite) {
    TavexType copy = type;
    std::vector<TavexType*> pending{&copy};
    while (!pending.empty()) {
        TavexType& node = *pending.back();
        pending.pop_back();
        switch (node.to_type_kind()) {
            case TavexTypeKind::Array:
                pending.push_back(&node.array().inner_type);
                break;
            case TavexTypeKind::Tuple:
                pending.push_back(&node.tuple().left_type);
                pending.push_back(&node.tuple().right_type);
                break;
            case TavexTypeKind::NTuple:
                for (TavexType& element : node.n_tuple().types) pending.push_back(&element);
                break;
            case TavexTypeKind::Object: {
                auto& members = node.object().types;
                for (std::size_t i = 0; i < members.size(); ++i) {
                    pending.push_back(&members.value_at(i));
                }
                break;
            }
            default:
                node = TavexType::new_primitive(rewrite(node.to_type_kind()));
                break;
        }
    }
    return copy;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;
    return sum < a ? std::numeric_limits<std::uint64_t>::max() : sum;
}

}  // namespace

std::string CantCountError::to_string() const {
    switch (kind_) {
        case Kind::SecretBlob:
            return "Can't count secret blob shares from TavexType";
        case Kind::EcdsaPrivateKey:
            return "Can't count Ecdsa private key shares from TavexType";
    }
    return {};
}

bool TavexType::is_public() const {
    std::vector<const TavexType*> pending{this};
    while (!pending.empty()) {
        const TavexType& node = *pending.back();
        pending.pop_back();
        if (node.is_primitive()) {
            if (!is_public_leaf(node.to_type_kind())) return false;
        } else {
            push_children(node, [&](const TavexType& child) { pending.push_back(&child); });
        }
    }
    return true;
}

bool TavexType::is_secret_share() const {
    const auto count = elements_count();
    return count && count->shares > 0;
}

basic_types::Result<TavexType, TypeError> TavexType::as_public() const {
    return try_from(TavexTypeMetadata::from(*this).with_shape(Shape::PublicVariable));
}

basic_types::Result<TavexType, TypeError> TavexType::as_shamir_share() const {
    return try_from(TavexTypeMetadata::from(*this).with_shape(Shape::ShamirShare));
}

TavexType TavexType::to_internal_type() const {
    return with_leaves_rewritten(*this, [](TavexTypeKind kind) -> TavexTypeKind {
        switch (kind) {
            case TavexTypeKind::SecretInteger:
                return TavexTypeKind::ShamirShareInteger;
            case TavexTypeKind::SecretUnsignedInteger:
                return TavexTypeKind::ShamirShareUnsignedInteger;
            case TavexTypeKind::SecretBoolean:
                return TavexTypeKind::ShamirShareBoolean;
            default:
                return kind;
        }
    });
}

TavexType TavexType::to_user_type() const {
    return with_leaves_rewritten(*this, [](TavexTypeKind kind) -> TavexTypeKind {
        switch (kind) {
            case TavexTypeKind::ShamirShareInteger:
                return TavexTypeKind::SecretInteger;
            case TavexTypeKind::ShamirShareUnsignedInteger:
                return TavexTypeKind::SecretUnsignedInteger;
            case TavexTypeKind::ShamirShareBoolean:
                return TavexTypeKind::SecretBoolean;
            default:
                return kind;
        }
    });
}

bool TavexType::has_same_underlying_type(const TavexType& other) const {
    if (is_primitive() != other.is_primitive()) return false;
    if (!is_primitive()) return true;
    return detail::leaf_metadata(to_type_kind()).primitive_type ==
           detail::leaf_metadata(other.to_type_kind()).primitive_type;
}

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
        if (--top.copies == 0) pending.pop_back();
        flattened.push_back(&node);
        switch (node.to_type_kind()) {
            case TavexTypeKind::Array:
                if (node.array().size > 0) {
                    pending.push_back({&node.array().inner_type, node.array().size});
                }
                break;
            default:
                push_children(node, [&](const TavexType& child) {
                    pending.push_back({&child, 1});
                });
                break;
        }
    }
    return flattened;
}

basic_types::Result<ElementsCount, CantCountError> TavexType::elements_count() const {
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
                return basic_types::Err{CantCountError(CantCountError::Kind::SecretBlob)};
            case TavexTypeKind::Array:
                // The product wraps modulo 2^64.
                pending.emplace_back(&node->array().inner_type, multiplier * node->array().size);
                break;
            case TavexTypeKind::Tuple:
            case TavexTypeKind::NTuple:
            case TavexTypeKind::Object:
                push_children(*node, [&](const TavexType& child) {
                    pending.emplace_back(&child, multiplier);
                });
                break;
        }
        if (counter != nullptr) *counter = saturating_add(*counter, multiplier);
    }
    return count;
}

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
            push_children(
                *node, [&](const TavexType& child) { pending.emplace_back(&child, multiplier); });
        }
    }
    return count;
}

std::vector<const TavexType*> TavexType::compound_inner_types() const& {
    switch (kind_) {
        case TavexTypeKind::Array:
            return {&array().inner_type};
        case TavexTypeKind::Tuple:
            return {&tuple().left_type, &tuple().right_type};
        default:
            return {};
    }
}

}  // namespace tavex_type
