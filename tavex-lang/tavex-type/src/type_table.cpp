/*
 * A TypeTable keeps one node for each distinct compound content. find_or_insert keys a payload by
 * its kind, its fields and its children's node addresses, so children have to be interned first,
 * as adopt_children does. Nodes that hold an Object also get a class, in which members compare by
 * name rather than by order, and the class is recorded in `class_of_` for same_class. intern
 * rebuilds a foreign type while a Scope makes this table the thread's active one, and `foreign_`
 * keeps each source and its image. derived and remember cache per-form results keyed by node, and
 * the destructor drops the caches before the table's own references.
 */
#include "tavex_type/type_table.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "basic_types/keyed_hash.hpp"
#include "rebuild.hpp"

namespace tavex_type {
namespace {

// Static thread-local storage, which the loader never allocates lazily (see math_lib's
// generator).
[[gnu::tls_model("initial-exec")]] constinit thread_local TypeTable* active_table = nullptr;

// The key of a node's content or class, fed to a keyed hasher: the table's own lookups must
// not be steerable by whoever writes the program.
class KeyHasher {
  public:
    KeyHasher() : hasher_(basic_types::keyed_hasher()) {}
    void word(std::uint64_t value) { hasher_.write_u64(value); }
    // The length comes first, so that ("ab", "c") and ("a", "bc") feed different streams.
    void text(std::string_view name) {
        word(name.size());
        hasher_.write(std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    }
    std::uint64_t finish() const { return hasher_.finish(); }

  private:
    basic_types::SipHasher13 hasher_;
};

}  // namespace

// Linear probing over a power-of-two slot array. The loop ends only because insert keeps at least
// a quarter of the slots empty.
template <class Same>
TypeTable::Node* TypeTable::NodeSet::find(std::uint64_t hash, Same&& same) const {
    if (slots.empty()) return nullptr;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        Node* stored = slots[slot];
        if (stored == nullptr) return nullptr;
        if (same(*stored)) return stored;
    }
}

template <class HashOf>
void TypeTable::NodeSet::insert(std::uint64_t hash, Node* node, HashOf&& hash_of) {
    // Grows once the set would pass three-quarters full. An empty set goes to 16 slots; with 16
    // slots the 13th insert (4 * 13 = 52 > 48) doubles it to 32. Hashes are not stored, so each
    // node is rehashed through `hash_of`.
    if (4 * (used + 1) > 3 * slots.size()) {
        std::vector<Node*> old = std::move(slots);
        slots.assign(std::max<std::size_t>(16, 2 * old.size()), nullptr);
        used = 0;
        for (Node* moved : old) {
            if (moved != nullptr) insert(hash_of(*moved), moved, hash_of);
        }
    }
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = hash & mask;
    while (slots[slot] != nullptr) slot = (slot + 1) & mask;
    slots[slot] = node;
    ++used;
}

// Scopes nest: each saves the thread's active table and restores it when destroyed.
TypeTable::Scope::Scope(TypeTable& table) noexcept : previous_(active_table) {
    active_table = &table;
}

TypeTable::Scope::~Scope() {
    active_table = previous_;
}

TypeTable* TypeTable::active() noexcept {
    return active_table;
}

// Ids come from one process-wide counter, and 0 is skipped if the counter wraps.
TypeTable::TypeTable() {
    static std::atomic<std::uint32_t> next_id{1};
    // 0 marks nodes of no table.
    do {
        id_ = next_id.fetch_add(1, std::memory_order_relaxed);
    } while (id_ == 0);
}

TypeTable::~TypeTable() {
    assert(active_table != this);
    // The caches hold handles that reference nodes, so they are dropped before the table's own
    // references.
    for (auto& forms : forms_) forms.clear();
    foreign_.clear();
    // Every node leaves the table before any reference goes, so that a node freed below is
    // never one the table still counts.
    for (Node* node : nodes_.slots) {
        if (node != nullptr) node->table = 0;
    }
    for (Node* node : nodes_.slots) {
        if (node != nullptr) TavexType::release(node);
    }
}

// Returns a type that is primitive or already in this table unchanged. Otherwise the type is
// rebuilt while this table is active. `foreign_` maps each foreign node to its source and image.
// Holding the source keeps that node alive, so its address cannot be reused for another node while
// the entry exists.
TavexType TypeTable::intern(const TavexType& type) {
    if (type.is_primitive() || type.node_ptr()->table == id_) return type;
    const Scope scope(*this);
    return rebuild_bottom_up(
        type,
        [this](const TavexType& source) -> std::optional<TavexType> {
            ++visits_;
            if (source.is_primitive() || source.node_ptr()->table == id_) return source;
            if (const auto known = foreign_.find(source.node_ptr()); known != foreign_.end()) {
                return known->second.second;
            }
            return std::nullopt;
        },
        [this](const TavexType& source, const TavexType& image) {
            foreign_.emplace(source.node_ptr(), std::pair<TavexType, TavexType>{source, image});
        });
}

// Swaps each child that is not from this table for its interned copy, so that children can be
// keyed by their node addresses.
void TypeTable::adopt_children(TavexTypeKind kind, Payload& payload) {
    const auto adopt = [&](TavexType& child) {
        if (!child.is_primitive() && child.node_ptr()->table != id_) child = intern(child);
    };
    switch (kind) {
        case TavexTypeKind::Array:
            adopt(std::get<TavexType::Array>(payload).inner_type);
            break;
        case TavexTypeKind::Tuple:
            adopt(std::get<TavexType::Tuple>(payload).left_type);
            adopt(std::get<TavexType::Tuple>(payload).right_type);
            break;
        case TavexTypeKind::NTuple:
            for (TavexType& element : std::get<TavexType::NTuple>(payload).types) adopt(element);
            break;
        default: {
            auto& members = std::get<TavexType::Object>(payload).types;
            for (std::size_t i = 0; i < members.size(); ++i) adopt(members.value_at(i));
            break;
        }
    }
}

namespace {

// A child by its handle: its kind, and its node (or class) for a compound kind.
void feed_handle(KeyHasher& key, const TavexType& child, const void* node) {
    // A primitive child is told apart by its kind, since it has no node.
    key.word(child.to_type_kind().index());
    key.word(reinterpret_cast<std::uintptr_t>(node));
}

// The key of a node's content or class: its kind and fields, each child by `handle(child)`, an
// Object's members in the order `order` gives (all of them, each once).
template <class Fields, class Handle, class Order>
std::uint64_t key_of(TavexTypeKind kind, const Fields& fields, Handle&& handle, Order&& order) {
    // The child handles and the member order are supplied by the caller: find_or_insert keys by
    // node and insertion order, place_in_class by class and name order.
    KeyHasher key;
    key.word(kind.index());
    if constexpr (std::is_same_v<Fields, TavexType::Array>) {
        key.word(fields.size);
        feed_handle(key, fields.inner_type, handle(fields.inner_type));
    } else if constexpr (std::is_same_v<Fields, TavexType::Tuple>) {
        feed_handle(key, fields.left_type, handle(fields.left_type));
        feed_handle(key, fields.right_type, handle(fields.right_type));
    } else if constexpr (std::is_same_v<Fields, TavexType::NTuple>) {
        key.word(fields.types.size());
        for (const TavexType& element : fields.types) feed_handle(key, element, handle(element));
    } else {
        key.word(fields.types.size());
        order(fields.types, [&](const std::string& name, const TavexType& member) {
            key.text(name);
            feed_handle(key, member, handle(member));
        });
    }
    return key.finish();
}

// Both fields alike, each pair of children by `same(a, b)`; an Object's members by name when
// `by_name`, else in order.
template <class Fields, class Same>
bool alike(const Fields& a, const Fields& b, Same&& same, bool by_name) {
    if constexpr (std::is_same_v<Fields, TavexType::Array>) {
        return a.size == b.size && same(a.inner_type, b.inner_type);
    } else if constexpr (std::is_same_v<Fields, TavexType::Tuple>) {
        return same(a.left_type, b.left_type) && same(a.right_type, b.right_type);
    } else if constexpr (std::is_same_v<Fields, TavexType::NTuple>) {
        return std::equal(a.types.begin(), a.types.end(), b.types.begin(), b.types.end(), same);
    } else {
        if (a.types.size() != b.types.size()) return false;
        for (std::size_t i = 0; i < a.types.size(); ++i) {
            const auto& [name, member] = a.types.entry(i);
            const TavexType* counterpart = nullptr;
            // Matching by name ignores member order; otherwise the names and values at each
            // position must match.
            if (by_name) {
                counterpart = b.types.find(name);
            } else if (b.types.entry(i).first == name) {
                counterpart = &b.types.entry(i).second;
            }
            if (counterpart == nullptr || !same(member, *counterpart)) return false;
        }
        return true;
    }
}

const auto in_insertion_order = [](const TavexType::MemberMap& members, auto&& feed) {
    for (const auto& [name, member] : members) feed(name, member);
};

// Sorting the indices by name lets two maps with the same members in any insertion order feed the
// same stream.
const auto in_name_order = [](const TavexType::MemberMap& members, auto&& feed) {
    std::vector<std::size_t> order(members.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return members.entry(a).first < members.entry(b).first;
    });
    for (const std::size_t i : order) feed(members.entry(i).first, members.entry(i).second);
};

}  // namespace

template <class Visit>
decltype(auto) TypeTable::visit_fields(const Node& node, Visit&& visit) {
    // Any kind other than Array, Tuple or NTuple is read as an Object, so only compound nodes may
    // be passed.
    switch (node.measures.kind) {
        case TavexTypeKind::Array:
            return visit(TavexType::fields_of<TavexType::Array>(node));
        case TavexTypeKind::Tuple:
            return visit(TavexType::fields_of<TavexType::Tuple>(node));
        case TavexTypeKind::NTuple:
            return visit(TavexType::fields_of<TavexType::NTuple>(node));
        default:
            return visit(TavexType::fields_of<TavexType::Object>(node));
    }
}

// Finds or creates the node for this content and returns it with one reference added for the
// caller. Candidates are screened by kind and measures hash before a field-by-field compare, in
// which children match only by identical handles. Objects are compared in insertion order, so the
// same members in another order get separate nodes and meet only in a class.
TypeTable::Node* TypeTable::find_or_insert(Payload&& payload, const TavexType::Measures& measures) {
    // Children are interned here already, so equal content means equal handles.
    const auto node_of = [](const TavexType& child) -> const void* { return child.node_ptr(); };
    const auto same_handle = [](const TavexType& a, const TavexType& b) {
        return a.word_ == b.word_;
    };
    const auto content_hash = [&](const Node& node) {
        return visit_fields(node, [&](const auto& fields) {
            return key_of(node.measures.kind, fields, node_of, in_insertion_order);
        });
    };
    const std::uint64_t hash = std::visit(
        [&](const auto& fields) {
            // Counts the node itself plus each of its direct children.
            visits_ += 1 + TavexType::children_count(fields);
            return key_of(measures.kind, fields, node_of, in_insertion_order);
        },
        payload);
    Node* found = nodes_.find(hash, [&](const Node& node) {
        if (node.measures.kind != measures.kind || node.measures.hash != measures.hash) {
            return false;
        }
        return std::visit(
            [&](const auto& fields) {
                using Fields = std::remove_cvref_t<decltype(fields)>;
                return alike(fields, TavexType::fields_of<Fields>(node), same_handle, false);
            },
            payload);
    });
    if (found != nullptr) {
        TavexType::retain(found);
        return found;
    }
    Node* node = TavexType::make_node(std::move(payload), measures);
    TavexType::retain(node);  // the table's own reference
    node->table = id_;
    nodes_.insert(hash, node, content_hash);
    ++count_;
    // Only nodes that hold an Object get a class.
    if (measures.has_object) place_in_class(node);
    return node;
}

// The first node of each class becomes its representative, and every member maps to it in
// `class_of_`. Object-holding children are keyed by their class, which `at` requires to be
// recorded already; other children are keyed by their node, or by null for a primitive.
void TypeTable::place_in_class(Node* node) {
    // The class of a node: its kind and fields with each child by its class, an Object's
    // members in name order, since members compare as maps.
    const auto class_of = [this](const TavexType& child) -> const void* {
        const Node* held = child.node_ptr();
        if (held == nullptr || !held->measures.has_object) return held;
        return class_of_.at(held);
    };
    const auto same_class = [&](const TavexType& a, const TavexType& b) {
        return a.to_type_kind() == b.to_type_kind() && class_of(a) == class_of(b);
    };
    const auto class_hash = [&](const Node& member) {
        return visit_fields(member, [&](const auto& fields) {
            return key_of(member.measures.kind, fields, class_of, in_name_order);
        });
    };
    const std::uint64_t hash = class_hash(*node);
    visits_ +=
        visit_fields(*node, [](const auto& fields) { return TavexType::children_count(fields); });
    const Node* found = classes_.find(hash, [&](const Node& other) {
        if (other.measures.kind != node->measures.kind ||
            other.measures.hash != node->measures.hash) {
            return false;
        }
        return visit_fields(*node, [&](const auto& fields) {
            using Fields = std::remove_cvref_t<decltype(fields)>;
            return alike(fields, TavexType::fields_of<Fields>(other), same_class, true);
        });
    });
    if (found == nullptr) {
        classes_.insert(hash, node, class_hash);
        found = node;
    }
    class_of_.emplace(node, found);
}

// Is false when either node holds no Object, even for one node compared with itself.
bool TypeTable::same_class(const Node* a, const Node* b) const {
    if (!a->measures.has_object || !b->measures.has_object) return false;
    return class_of_.at(a) == class_of_.at(b);
}

// Gives null when no image of `node` is cached for `form`.
const TavexType* TypeTable::derived(Form form, const Node* node) const {
    const auto& forms = forms_[static_cast<std::size_t>(form)];
    const auto found = forms.find(node);
    return found == forms.end() ? nullptr : &found->second;
}

void TypeTable::remember(Form form, const Node* node, TavexType derived) {
    // `emplace` keeps an image already cached for this node and discards the new one.
    forms_[static_cast<std::size_t>(form)].emplace(node, std::move(derived));
}

}  // namespace tavex_type
