/*
 * Converts between TavexType trees and TavexTypeMetadata trees, in which every leaf is split into
 * a shape and a primitive type. leaf_metadata splits a leaf kind into that pair. leaf_kind joins
 * the pair back through kPairs, and fails with an Unimplemented error for pairs that have no kind.
 * TavexTypeMetadata::from walks a type top down and TavexType::try_from walks metadata bottom up;
 * both keep their own stacks instead of recursing, and release_children takes a metadata tree
 * apart the same way. The make_* factories move a compound node's parts into a newly allocated
 * Payload.
 */
#include "tavex_type/metadata.hpp"

#include <array>
#include <string_view>

#include "leaf_table.hpp"

namespace tavex_type {
namespace detail {
namespace {

// Row and column counts of kPairs. leaf_kind indexes the table by casting Shape and
// TavexPrimitiveType to integers, so row i must be the shape whose value is i, and column j the
// primitive type whose value is j.
constexpr std::size_t kShapeCount = 3;
constexpr std::size_t kPrimitiveTypeCount = 9;

// A pair's kind, or the text of the Unimplemented error when no kind has it.
struct PairEntry {
    // Holds a real kind only when missing is empty; rows with a message put Integer here as
    // filler, and leaf_kind never returns it.
    TavexTypeKind::Value kind;
    std::string_view missing;  // empty when `kind` holds
};

using K = TavexTypeKind;
// Columns run Integer, UnsignedInteger, Boolean, Blob, EcdsaPrivateKey, EcdsaDigestMessage,
// EcdsaSignature, EcdsaPublicKey, StoreId. For example, (SecretVariable, Blob) is row 1, column 3
// and gives SecretBlob, while (PublicVariable, Blob) gives the error text "public variable blob".
constexpr std::array<std::array<PairEntry, kPrimitiveTypeCount>, kShapeCount> kPairs = {{
    // PublicVariable
    {{{K::Integer, {}},
      {K::UnsignedInteger, {}},
      {K::Boolean, {}},
      {K::Integer, "public variable blob"},
      {K::Integer, "public variable ecdsa private key"},
      {K::EcdsaDigestMessage, {}},
      {K::Integer, "public variable ecdsa signature"},
      {K::EcdsaPublicKey, {}},
      {K::StoreId, {}}}},
    // SecretVariable
    {{{K::SecretInteger, {}},
      {K::SecretUnsignedInteger, {}},
      {K::SecretBoolean, {}},
      {K::SecretBlob, {}},
      {K::EcdsaPrivateKey, {}},
      {K::Integer, "secret variable ecdsa digest message"},
      {K::EcdsaSignature, {}},
      {K::Integer, "secret variable ecdsa public key"},
      {K::Integer, "secret variable store id"}}},
    // ShamirShare ("signautre" is how the message has always read)
    {{{K::ShamirShareInteger, {}},
      {K::ShamirShareUnsignedInteger, {}},
      {K::ShamirShareBoolean, {}},
      {K::Integer, "shamir share blob"},
      {K::Integer, "shamir share ecdsa private key"},
      {K::Integer, "shamir share ecdsa digest message"},
      {K::Integer, "shamir share ecdsa signautre"},
      {K::Integer, "shamir share ecdsa public key"},
      {K::Integer, "shamir share store id"}}},
}};

}  // namespace

// Every leaf kind maps to the cell of kPairs that holds that same kind. For example,
// EcdsaSignature gives (SecretVariable, EcdsaSignature), which is row 1, column 6, and leaf_kind
// turns that cell back into EcdsaSignature.
LeafMetadata leaf_metadata(TavexTypeKind kind) noexcept {
    using P = TavexPrimitiveType;
    switch (kind) {
        case K::Integer:
            return {Shape::PublicVariable, P::Integer};
        case K::UnsignedInteger:
            return {Shape::PublicVariable, P::UnsignedInteger};
        case K::Boolean:
            return {Shape::PublicVariable, P::Boolean};
        case K::SecretInteger:
            return {Shape::SecretVariable, P::Integer};
        case K::SecretUnsignedInteger:
            return {Shape::SecretVariable, P::UnsignedInteger};
        case K::SecretBoolean:
            return {Shape::SecretVariable, P::Boolean};
        case K::SecretBlob:
            return {Shape::SecretVariable, P::Blob};
        case K::ShamirShareInteger:
            return {Shape::ShamirShare, P::Integer};
        case K::ShamirShareUnsignedInteger:
            return {Shape::ShamirShare, P::UnsignedInteger};
        case K::ShamirShareBoolean:
            return {Shape::ShamirShare, P::Boolean};
        case K::EcdsaPrivateKey:
            return {Shape::SecretVariable, P::EcdsaPrivateKey};
        case K::EcdsaDigestMessage:
            return {Shape::PublicVariable, P::EcdsaDigestMessage};
        case K::EcdsaSignature:
            return {Shape::SecretVariable, P::EcdsaSignature};
        case K::EcdsaPublicKey:
            return {Shape::PublicVariable, P::EcdsaPublicKey};
        case K::StoreId:
            return {Shape::PublicVariable, P::StoreId};
        case K::Array:
        case K::Tuple:
        case K::NTuple:
        case K::Object:
            break;
    }
    // Callers must pass only leaf kinds; from handles the four compound kinds in their own cases
    // before it reaches this call.
    assert(false && "compound kinds have no leaf metadata");
    return {Shape::PublicVariable, P::Integer};
}

// The inverse of leaf_metadata: a plain table lookup, with no switch, on the two enum values.
basic_types::Result<TavexTypeKind, TypeError> leaf_kind(Shape shape,
                                                        TavexPrimitiveType primitive_type) {
    const auto shape_index = static_cast<std::size_t>(shape);
    const auto type_index = static_cast<std::size_t>(primitive_type);
    assert(shape_index < kShapeCount && type_index < kPrimitiveTypeCount);
    const PairEntry& entry = kPairs[shape_index][type_index];
    // A non-empty text marks a pair with no kind; for example, (ShamirShare, Blob) fails with
    // "shamir share blob".
    if (!entry.missing.empty()) {
        return basic_types::Err{TypeError::unimplemented(std::string(entry.missing))};
    }
    return TavexTypeKind(entry.kind);
}

}  // namespace detail

// Each factory moves its arguments into the Payload, so the new node owns its children and the
// caller's values are left moved-from.
TavexTypeMetadata TavexTypeMetadata::make_array(TavexTypeMetadata inner_type, std::uint64_t size) {
    return TavexTypeMetadata(Kind::Array,
                             std::make_unique<Payload>(Array{std::move(inner_type), size}));
}

TavexTypeMetadata TavexTypeMetadata::make_tuple(TavexTypeMetadata left_type,
                                                TavexTypeMetadata right_type) {
    return TavexTypeMetadata(
        Kind::Tuple, std::make_unique<Payload>(Tuple{std::move(left_type), std::move(right_type)}));
}

TavexTypeMetadata TavexTypeMetadata::make_n_tuple(std::vector<TavexTypeMetadata> types) {
    return TavexTypeMetadata(Kind::NTuple, std::make_unique<Payload>(NTuple{std::move(types)}));
}

TavexTypeMetadata TavexTypeMetadata::make_object(MemberMap types) {
    return TavexTypeMetadata(Kind::Object, std::make_unique<Payload>(Object{std::move(types)}));
}

// Dismantles the tree without recursion. Every child that has a payload is moved onto pending.
// Each popped node then has its own such children moved out before it is destroyed at the end of
// its loop iteration. So no node is destroyed while it still holds a child with a payload, however
// deep the tree is.
void TavexTypeMetadata::release_children() noexcept {
    // As for types: compound descendants leave their parents before the parents go.
    std::vector<TavexTypeMetadata> pending;
    const auto take_compound_children = [&](TavexTypeMetadata& node) {
        const auto take = [&](TavexTypeMetadata& child) {
            // Children without a payload are left in place and go with their parent.
            if (child.payload_) pending.push_back(std::move(child));
        };
        switch (node.kind_) {
            case Kind::Primitive:
                break;
            case Kind::Array:
                take(node.array().inner_type);
                break;
            case Kind::Tuple:
                take(node.tuple().left_type);
                take(node.tuple().right_type);
                break;
            case Kind::NTuple:
                for (auto& element : node.n_tuple().types) take(element);
                break;
            case Kind::Object: {
                auto& members = node.object().types;
                // Object members are reached by index through value_at, because the moves need
                // mutable access to each value.
                for (std::size_t i = 0; i < members.size(); ++i) take(members.value_at(i));
                break;
            }
        }
    };
    take_compound_children(*this);
    while (!pending.empty()) {
        // Moving the node into a local makes it die at the end of this iteration, after
        // take_compound_children has emptied it.
        TavexTypeMetadata node = std::move(pending.back());
        pending.pop_back();
        take_compound_children(node);
    }
}

// Each compound node is first assigned with default-constructed children. Its children are then
// pushed as pointers to those slots, and each slot is overwritten when its pair is popped. The
// stack order does not matter, because each target is written exactly once.
TavexTypeMetadata TavexTypeMetadata::from(const TavexType& type) {
    TavexTypeMetadata root;
    // Each target is a placeholder in its parent's place until its source node is reached.
    std::vector<std::pair<const TavexType*, TavexTypeMetadata*>> pending{{&type, &root}};
    while (!pending.empty()) {
        const auto [source, target] = pending.back();
        pending.pop_back();
        switch (source->to_type_kind()) {
            case TavexTypeKind::Array:
                *target = make_array({}, source->array().size);
                // The slot lives inside the payload just assigned to target, and target is not
                // assigned again, so this pointer stays valid until the slot is filled.
                pending.emplace_back(&source->array().inner_type, &target->array().inner_type);
                break;
            case TavexTypeKind::Tuple:
                *target = make_tuple({}, {});
                pending.emplace_back(&source->tuple().left_type, &target->tuple().left_type);
                pending.emplace_back(&source->tuple().right_type, &target->tuple().right_type);
                break;
            case TavexTypeKind::NTuple: {
                const auto& elements = source->n_tuple().types;
                *target = make_n_tuple(std::vector<TavexTypeMetadata>(elements.size()));
                auto& converted = target->n_tuple().types;
                for (std::size_t i = 0; i < elements.size(); ++i) {
                    pending.emplace_back(&elements[i], &converted[i]);
                }
                break;
            }
            case TavexTypeKind::Object: {
                const auto& members = source->object().types;
                MemberMap converted;
                converted.reserve(members.size());
                // Names go in first with empty values. Pairing value_at(i) with entry(i) below
                // then relies on MemberMap keeping the same order for both maps.
                for (const auto& [name, member] : members) converted.insert_or_assign(name, {});
                *target = make_object(std::move(converted));
                auto& placed = target->object().types;
                for (std::size_t i = 0; i < members.size(); ++i) {
                    pending.emplace_back(&members.entry(i).second, &placed.value_at(i));
                }
                break;
            }
            default: {
                // Every kind that reaches here is a leaf, so leaf_metadata's assert holds.
                const detail::LeafMetadata leaf = detail::leaf_metadata(source->to_type_kind());
                *target = primitive(leaf.shape, leaf.primitive_type);
                break;
            }
        }
    }
    return root;
}

basic_types::Result<TavexType, TypeError> TavexType::try_from(const TavexTypeMetadata& metadata) {
    using Kind = TavexTypeMetadata::Kind;
    // Bottom up, since a type is made from its parts: a compound node is taken up twice, first
    // to push its children, then to make its type from theirs, which lie on `converted` in
    // declaration order. Children are pushed last first, so leaves are converted first to last
    // and the first failing leaf in that order decides the error.
    struct Frame {
        const TavexTypeMetadata* source;
        bool children_done;
    };
    // frames drives the walk, converted is a stack of finished subtrees, and children is scratch
    // space that is cleared for each compound node.
    std::vector<Frame> frames{{&metadata, false}};
    std::vector<TavexType> converted;
    std::vector<const TavexTypeMetadata*> children;
    while (!frames.empty()) {
        const Frame frame = frames.back();
        frames.pop_back();
        const TavexTypeMetadata& source = *frame.source;
        if (source.kind() == Kind::Primitive) {
            // A failing leaf returns its Unimplemented error at once, and the partly built results
            // are discarded.
            ZARNEL_TRY(const TavexTypeKind kind,
                       detail::leaf_kind(*source.shape(), *source.tavex_primitive_type()));
            converted.push_back(new_primitive(kind));
            continue;
        }
        if (!frame.children_done) {
            // The node is pushed back beneath its children, so it is popped again only after all
            // of them have left their results on converted.
            frames.push_back({&source, true});
            children.clear();
            switch (source.kind()) {
                case Kind::Array:
                    children.push_back(&source.array().inner_type);
                    break;
                case Kind::Tuple:
                    children.push_back(&source.tuple().left_type);
                    children.push_back(&source.tuple().right_type);
                    break;
                case Kind::NTuple:
                    for (const auto& element : source.n_tuple().types) children.push_back(&element);
                    break;
                default:
                    for (const auto& [name, member] : source.object().types) {
                        children.push_back(&member);
                    }
                    break;
            }
            // Pushing in reverse puts the first child on top. For Tuple(Integer, Array(Boolean,
            // 3)), converted becomes [Integer], then [Integer, Boolean], then [Integer, Array].
            // Finally the Tuple frame pops both and pushes the tuple.
            for (std::size_t i = children.size(); i-- > 0;) frames.push_back({children[i], false});
            continue;
        }
        switch (source.kind()) {
            case Kind::Array: {
                TavexType inner = std::move(converted.back());
                // An array has one child, so its result is replaced in place instead of being
                // popped and pushed back.
                converted.back() = make_array(std::move(inner), source.array().size);
                break;
            }
            case Kind::Tuple: {
                // The right child was converted last, so its result is on top.
                TavexType right = std::move(converted.back());
                converted.pop_back();
                TavexType left = std::move(converted.back());
                converted.back() = make_tuple(std::move(left), std::move(right));
                break;
            }
            case Kind::NTuple: {
                // The last n results are this tuple's elements. With n = 0, nothing is taken and
                // an empty NTuple is pushed.
                const std::size_t first = converted.size() - source.n_tuple().types.size();
                std::vector<TavexType> elements(std::make_move_iterator(converted.begin() + first),
                                                std::make_move_iterator(converted.end()));
                converted.resize(first);
                converted.push_back(make_n_tuple(std::move(elements)));
                break;
            }
            default: {
                const auto& members = source.object().types;
                const std::size_t first = converted.size() - members.size();
                MemberMap placed;
                placed.reserve(members.size());
                for (std::size_t i = 0; i < members.size(); ++i) {
                    // converted[first + i] holds member i's result, because the children were
                    // pushed in the map's iteration order, which entry(i) must match.
                    placed.insert_or_assign(members.entry(i).first,
                                            std::move(converted[first + i]));
                }
                converted.resize(first);
                converted.push_back(make_object(std::move(placed)));
                break;
            }
        }
    }
    // After a successful walk, exactly one result is left: the root's.
    return std::move(converted.back());
}

}  // namespace tavex_type
