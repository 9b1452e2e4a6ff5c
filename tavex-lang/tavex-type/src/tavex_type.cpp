/*
 * A TavexType is a handle: primitive kinds carry no node, while compound kinds point at a
 * reference-counted Node that copies share. own_payload copies a node before editing it if the
 * node is shared. The new_* constructors refuse trees deeper than MAX_RECURSION_DEPTH, while the
 * make_* ones build without checking. Depth, hashing, equality, rendering and release all walk the
 * tree with explicit stacks rather than recursion, so deep types do not deepen the call stack.
 * Hashing treats Object members without regard to order, which matches equality, since equality
 * matches members by name.
 */
#include "tavex_type/tavex_type.hpp"

#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

#include "basic_types/debug_text.hpp"
#include "basic_types/keyed_hash.hpp"

namespace tavex_type {
namespace {

// Calls `visit` with every direct child in declaration order: an Array's element type once,
// a Tuple's left then right side, an NTuple's elements, an Object's members in insertion order.
template <class Visit>
void for_each_child(const TavexType& node, Visit&& visit) {
    // Primitive kinds have no children and call `visit` nothing.
    switch (node.to_type_kind()) {
        case TavexTypeKind::Array:
            visit(node.array().inner_type);
            break;
        case TavexTypeKind::Tuple:
            visit(node.tuple().left_type);
            visit(node.tuple().right_type);
            break;
        case TavexTypeKind::NTuple:
            for (const auto& element : node.n_tuple().types) visit(element);
            break;
        case TavexTypeKind::Object:
            for (const auto& [name, member] : node.object().types) visit(member);
            break;
        default:
            break;
    }
}

// The depth of `type`, or any value above `limit` as soon as the walk finds a level above it.
std::uint64_t depth_up_to(const TavexType& type, std::uint64_t limit) {
    // A primitive counts as depth 1, and each child level adds one. For example, Tuple(Integer,
    // Array[Integer:4]) has depth 3: the Tuple at 1, the Array at 2, the inner Integer at 3.
    if (type.is_primitive()) return 1;
    std::vector<std::pair<const TavexType*, std::uint64_t>> pending{{&type, 1}};
    std::uint64_t deepest = 0;
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        if (level > deepest) {
            deepest = level;
            // Stopping here returns a value above `limit` without visiting the rest.
            if (deepest > limit) break;
        }
        for_each_child(*node, [&](const TavexType& child) {
            // A primitive child has no children, so it is pushed only if it would raise the
            // deepest level.
            if (!child.is_primitive() || level + 1 > deepest) {
                pending.emplace_back(&child, level + 1);
            }
        });
    }
    return deepest;
}

basic_types::Result<TavexType, TypeError> within_depth_limit(TavexType type) {
    // Rejects a type with more levels than MAX_RECURSION_DEPTH; exactly that many levels is
    // allowed.
    if (depth_up_to(type, MAX_RECURSION_DEPTH) > MAX_RECURSION_DEPTH) {
        return basic_types::Err{TypeError::max_recursion_depth_exceeded()};
    }
    return type;
}

// One item of pending text output.
struct TextItem {
    // Which of the fields below is read depends on `tag`.
    enum class Tag : std::uint8_t { Type, Literal, Number, Name };
    Tag tag;
    bool debug = false;                 // Type: debug text rather than display text
    const TavexType* type = nullptr;    // Type
    std::string_view literal;           // Literal
    std::uint64_t number = 0;           // Number
    const std::string* name = nullptr;  // Name, shown quoted

    static TextItem of_type(const TavexType& type, bool debug) {
        return {Tag::Type, debug, &type, {}, 0, nullptr};
    }
    static TextItem of_literal(std::string_view text) {
        return {Tag::Literal, false, nullptr, text, 0, nullptr};
    }
    static TextItem of_number(std::uint64_t number) {
        return {Tag::Number, false, nullptr, {}, number, nullptr};
    }
    static TextItem of_name(const std::string& name) {
        return {Tag::Name, false, nullptr, {}, 0, &name};
    }
};

// For example, Array[X:4] renders as "Array [" + X + ":4]" for display, and as "Array {
// inner_type: " + X + ", size: 4 }" for debug. Tuple(L, R) renders as "Tuple (L, R)" for display.
std::string render(const TavexType& type, bool debug) {
    std::string out;
    // Items are pushed in reverse, so that the first one pushed is written last.
    std::vector<TextItem> pending{TextItem::of_type(type, debug)};
    while (!pending.empty()) {
        const TextItem item = pending.back();
        pending.pop_back();
        switch (item.tag) {
            case TextItem::Tag::Literal:
                out += item.literal;
                continue;
            case TextItem::Tag::Number:
                out += std::to_string(item.number);
                continue;
            case TextItem::Tag::Name:
                out += basic_types::quote_debug(*item.name);
                continue;
            case TextItem::Tag::Type:
                break;
        }
        const TavexType& node = *item.type;
        switch (node.to_type_kind()) {
            case TavexTypeKind::Array:
                if (item.debug) {
                    out += "Array { inner_type: ";
                    pending.push_back(TextItem::of_literal(" }"));
                    pending.push_back(TextItem::of_number(node.array().size));
                    pending.push_back(TextItem::of_literal(", size: "));
                } else {
                    out += "Array [";
                    pending.push_back(TextItem::of_literal("]"));
                    pending.push_back(TextItem::of_number(node.array().size));
                    pending.push_back(TextItem::of_literal(":"));
                }
                pending.push_back(TextItem::of_type(node.array().inner_type, item.debug));
                break;
            case TavexTypeKind::Tuple:
                if (item.debug) {
                    out += "Tuple { left_type: ";
                    pending.push_back(TextItem::of_literal(" }"));
                    pending.push_back(TextItem::of_type(node.tuple().right_type, true));
                    pending.push_back(TextItem::of_literal(", right_type: "));
                } else {
                    out += "Tuple (";
                    pending.push_back(TextItem::of_literal(")"));
                    pending.push_back(TextItem::of_type(node.tuple().right_type, false));
                    pending.push_back(TextItem::of_literal(", "));
                }
                pending.push_back(TextItem::of_type(node.tuple().left_type, item.debug));
                break;
            case TavexTypeKind::NTuple: {
                // Shown by its debug text in both forms, its elements too.
                out += "NTuple { types: [";
                pending.push_back(TextItem::of_literal("] }"));
                const auto& elements = node.n_tuple().types;
                // Walking from the last element down, with the separator after each element but
                // the first, puts the elements and commas in order once popped.
                for (std::size_t i = elements.size(); i-- > 0;) {
                    pending.push_back(TextItem::of_type(elements[i], true));
                    if (i > 0) pending.push_back(TextItem::of_literal(", "));
                }
                break;
            }
            case TavexTypeKind::Object: {
                // Member names are written through quote_debug, and members appear in the map's
                // stored order.
                out += "Object { types: HashableIndexMap({";
                pending.push_back(TextItem::of_literal("}) }"));
                const auto& members = node.object().types;
                for (std::size_t i = members.size(); i-- > 0;) {
                    const auto& [name, member] = members.entry(i);
                    pending.push_back(TextItem::of_type(member, true));
                    pending.push_back(TextItem::of_literal(": "));
                    pending.push_back(TextItem::of_name(name));
                    if (i > 0) pending.push_back(TextItem::of_literal(", "));
                }
                break;
            }
            default:
                // Primitive kinds print their kind name.
                out += node.to_type_kind().name();
                break;
        }
    }
    return out;
}

}  // namespace

TavexType::TavexType(TavexTypeKind kind, Payload payload)
    : kind_(kind), node_(new Node(std::move(payload))) {}

// If this handle is the only holder, the node is edited in place; otherwise it gets a fresh node
// and drops its reference to the old one. A node a table holds carries the table's reference as
// well, so it is never edited in place here.
TavexType::Payload& TavexType::own_payload() {
    if (node_->references.load(std::memory_order_acquire) != 1) {
        // The children are copied as types: each takes a reference, nothing below is copied.
        Node* own = new Node(node_->payload);
        release(std::exchange(node_, own));
    }
    return node_->payload;
}

void TavexType::release(Node* node) noexcept {
    // Only the call that drops the last reference frees the node; acq_rel makes the other holders'
    // earlier writes visible before the delete.
    if (node->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    std::vector<Node*> freed{node};
    while (!freed.empty()) {
        Node* last = freed.back();
        freed.pop_back();
        // Children give up their nodes here, so that their destructors have nothing to do.
        const auto give_up = [&](TavexType& child) {
            Node* held = std::exchange(child.node_, nullptr);
            if (held != nullptr && held->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                freed.push_back(held);
            }
        };
        std::visit(
            [&](auto& fields) {
                using Fields = std::remove_cvref_t<decltype(fields)>;
                if constexpr (std::is_same_v<Fields, Array>) {
                    give_up(fields.inner_type);
                } else if constexpr (std::is_same_v<Fields, Tuple>) {
                    give_up(fields.left_type);
                    give_up(fields.right_type);
                } else if constexpr (std::is_same_v<Fields, NTuple>) {
                    for (TavexType& element : fields.types) give_up(element);
                } else {
                    // The last alternative is an Object; its member values are reached by index.
                    for (std::size_t i = 0; i < fields.types.size(); ++i) {
                        give_up(fields.types.value_at(i));
                    }
                }
            },
            last->payload);
        delete last;
    }
}

TavexType& TavexType::operator=(const TavexType& other) {
    // Copy first: `other` may live inside this type.
    TavexType copy(other);
    // Swapping leaves the old contents in `copy`, which releases them when it goes, and
    // self-assignment works too.
    swap(*this, copy);
    return *this;
}

TavexType& TavexType::operator=(TavexType&& other) noexcept {
    // Take `other` first: it may live inside this type, whose old tree `taken` then destroys.
    TavexType taken(std::move(other));
    swap(*this, taken);
    return *this;
}

// Returns the max_recursion_depth_exceeded error when the new Array's depth passes the limit; the
// make_* constructors below skip this check.
basic_types::Result<TavexType, TypeError> TavexType::new_array(TavexType inner_type,
                                                               std::uint64_t size) {
    return within_depth_limit(make_array(std::move(inner_type), size));
}

basic_types::Result<TavexType, TypeError> TavexType::new_tuple(TavexType left_type,
                                                               TavexType right_type) {
    return within_depth_limit(make_tuple(std::move(left_type), std::move(right_type)));
}

basic_types::Result<TavexType, TypeError> TavexType::new_n_tuple(std::vector<TavexType> types) {
    return within_depth_limit(make_n_tuple(std::move(types)));
}

basic_types::Result<TavexType, TypeError> TavexType::new_object(MemberMap types) {
    return within_depth_limit(make_object(std::move(types)));
}

TavexType TavexType::make_array(TavexType inner_type, std::uint64_t size) {
    return TavexType(TavexTypeKind::Array, Array{std::move(inner_type), size});
}

TavexType TavexType::make_tuple(TavexType left_type, TavexType right_type) {
    return TavexType(TavexTypeKind::Tuple, Tuple{std::move(left_type), std::move(right_type)});
}

TavexType TavexType::make_n_tuple(std::vector<TavexType> types) {
    return TavexType(TavexTypeKind::NTuple, NTuple{std::move(types)});
}

TavexType TavexType::make_object(MemberMap types) {
    return TavexType(TavexTypeKind::Object, Object{std::move(types)});
}

std::uint64_t TavexType::recursion_depth() const {
    // With no real limit the walk never stops early, so the exact depth is returned.
    return depth_up_to(*this, std::numeric_limits<std::uint64_t>::max());
}

// The hash is structural: each node starts from mix64(kind + 1). An Array then folds in its
// element hash and its size, a Tuple its left then right hash, and an NTuple its count then each
// element. An Object folds in an order-free sum of its member entries, so two Objects that
// operator== accepts, with the same members in another order, hash alike.
std::size_t TavexType::hash() const {
    const auto kind_seed = [](const TavexType& node) {
        return detail::mix64(static_cast<std::uint64_t>(node.kind_) + 1);
    };
    if (is_primitive()) return kind_seed(*this);

    // Post-order: a node is taken up twice, first to push its children, then to fold their
    // hashes (which lie on `hashes` in declaration order) into its own.
    struct Frame {
        const TavexType* node;
        bool children_done;
    };
    std::vector<Frame> frames{{this, false}};
    std::vector<std::uint64_t> hashes;
    std::vector<const TavexType*> children;
    while (!frames.empty()) {
        const Frame frame = frames.back();
        frames.pop_back();
        const TavexType& node = *frame.node;
        // Primitives skip the first visit and are hashed straight away from their kind.
        if (!frame.children_done && !node.is_primitive()) {
            frames.push_back({&node, true});
            children.clear();
            for_each_child(node, [&](const TavexType& child) { children.push_back(&child); });
            for (std::size_t i = children.size(); i-- > 0;) frames.push_back({children[i], false});
            continue;
        }
        std::uint64_t hash = kind_seed(node);
        switch (node.kind_) {
            case TavexTypeKind::Array:
                hash = detail::hash_combine(detail::hash_combine(hash, hashes.back()),
                                            node.array().size);
                hashes.pop_back();
                break;
            case TavexTypeKind::Tuple: {
                // The two children were pushed in declaration order, so `first` is the left side
                // and `first + 1` the right.
                const std::size_t first = hashes.size() - 2;
                hash = detail::hash_combine(detail::hash_combine(hash, hashes[first]),
                                            hashes[first + 1]);
                hashes.resize(first);
                break;
            }
            case TavexTypeKind::NTuple: {
                const std::size_t count = node.n_tuple().types.size();
                const std::size_t first = hashes.size() - count;
                hash = detail::hash_combine(hash, count);
                for (std::size_t i = 0; i < count; ++i) {
                    hash = detail::hash_combine(hash, hashes[first + i]);
                }
                hashes.resize(first);
                break;
            }
            case TavexTypeKind::Object: {
                // The same order-free form as `HashableIndexMap::hash`.
                const auto& members = node.object().types;
                const std::size_t first = hashes.size() - members.size();
                std::uint64_t sum = 0;
                for (std::size_t i = 0; i < members.size(); ++i) {
                    sum += detail::map_entry_hash(basic_types::KeyedHash{}(members.entry(i).first),
                                                  hashes[first + i]);
                }
                hash = detail::hash_combine(hash, detail::map_hash(members.size(), sum));
                hashes.resize(first);
                break;
            }
            default:
                break;
        }
        // The node's own hash takes the place of its children's on `hashes`, so only the root's
        // remains at the end.
        hashes.push_back(hash);
    }
    return hashes.back();
}

// Compares structure pairwise with a stack, returning false at the first difference in kind, size
// or member set. Tuple and NTuple sides are matched by position, Object members by name.
bool operator==(const TavexType& a, const TavexType& b) {
    std::vector<std::pair<const TavexType*, const TavexType*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x->kind_ != y->kind_) return false;
        // One node (or none, for a primitive kind) is one type.
        if (x->node_ == y->node_) continue;
        switch (x->kind_) {
            case TavexTypeKind::Array:
                if (x->array().size != y->array().size) return false;
                pending.emplace_back(&x->array().inner_type, &y->array().inner_type);
                break;
            case TavexTypeKind::Tuple:
                pending.emplace_back(&x->tuple().left_type, &y->tuple().left_type);
                pending.emplace_back(&x->tuple().right_type, &y->tuple().right_type);
                break;
            case TavexTypeKind::NTuple: {
                const auto& xs = x->n_tuple().types;
                const auto& ys = y->n_tuple().types;
                if (xs.size() != ys.size()) return false;
                for (std::size_t i = 0; i < xs.size(); ++i) pending.emplace_back(&xs[i], &ys[i]);
                break;
            }
            case TavexTypeKind::Object: {
                const auto& xs = x->object().types;
                const auto& ys = y->object().types;
                // Equal sizes, with every name of `xs` found in `ys`, mean both hold the same
                // names.
                if (xs.size() != ys.size()) return false;
                for (const auto& [name, member] : xs) {
                    const TavexType* other = ys.find(name);
                    if (other == nullptr) return false;
                    pending.emplace_back(&member, other);
                }
                break;
            }
            default:
                break;
        }
    }
    return true;
}

// Display text: Arrays and Tuples in short form; NTuples and Objects always with their debug text.
std::string TavexType::to_string() const {
    return render(*this, false);
}

std::string TavexType::debug_string() const {
    return render(*this, true);
}

}  // namespace tavex_type
