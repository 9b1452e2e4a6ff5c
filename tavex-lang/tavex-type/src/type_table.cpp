#include "tavex_type/type_table.hpp"

#include <algorithm>
#include <cassert>
#include <span>
#include <utility>

#include "basic_types/keyed_hash.hpp"

namespace tavex_type {
namespace {

thread_local TypeTable* active_table = nullptr;

// The key of a node's content or class, fed to a keyed hasher: the table's own lookups must
// not be steerable by whoever writes the program.
class KeyHasher {
  public:
    KeyHasher() : hasher_(basic_types::keyed_hasher()) {}
    void word(std::uint64_t value) { hasher_.write_u64(value); }
    void text(std::string_view name) {
        word(name.size());
        hasher_.write(std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    }
    std::uint64_t finish() const { return hasher_.finish(); }

  private:
    basic_types::SipHasher13 hasher_;
};

}  // namespace

template <class Same>
TypeTable::Node* TypeTable::NodeSet::find(std::uint64_t hash, Same&& same) const {
    if (slots.empty()) return nullptr;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& stored = slots[slot];
        if (stored.node == nullptr) return nullptr;
        if (stored.hash == hash && same(*stored.node)) return stored.node;
    }
}

void TypeTable::NodeSet::insert(std::uint64_t hash, Node* node) {
    if (2 * (used + 1) > slots.size()) {
        std::vector<Slot> old = std::move(slots);
        slots.assign(std::max<std::size_t>(16, 2 * old.size()), Slot{});
        used = 0;
        for (const Slot& moved : old) {
            if (moved.node != nullptr) insert(moved.hash, moved.node);
        }
    }
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = hash & mask;
    while (slots[slot].node != nullptr) slot = (slot + 1) & mask;
    slots[slot] = {hash, node};
    ++used;
}

TypeTable::Scope::Scope(TypeTable& table) noexcept : previous_(active_table) {
    active_table = &table;
}

TypeTable::Scope::~Scope() {
    active_table = previous_;
}

TypeTable* TypeTable::active() noexcept {
    return active_table;
}

TypeTable::~TypeTable() {
    assert(active_table != this);
    for (auto& forms : forms_) forms.clear();
    foreign_.clear();
    // Every node leaves the table before any reference goes, so that a node freed below is
    // never one the table still counts.
    for (const NodeSet::Slot& slot : nodes_.slots) {
        if (slot.node == nullptr) continue;
        slot.node->table = nullptr;
        slot.node->equivalence = slot.node;
    }
    for (const NodeSet::Slot& slot : nodes_.slots) {
        if (slot.node != nullptr) TavexType::release(slot.node);
    }
}

TavexType TypeTable::intern(const TavexType& type) {
    if (type.node_ == nullptr || type.node_->table == this) return type;
    const Scope scope(*this);
    // Bottom up: a foreign node is taken up twice, first to push its children, then to make its
    // image from theirs, which lie on `images` in declaration order.
    struct Frame {
        const TavexType* source;
        bool children_done;
    };
    std::vector<Frame> frames{{&type, false}};
    std::vector<TavexType> images;
    std::vector<const TavexType*> children;
    while (!frames.empty()) {
        const Frame frame = frames.back();
        frames.pop_back();
        const TavexType& source = *frame.source;
        ++visits_;
        if (source.node_ == nullptr || source.node_->table == this) {
            images.push_back(source);
            continue;
        }
        if (const auto known = foreign_.find(source.node_); known != foreign_.end()) {
            images.push_back(known->second.second);
            continue;
        }
        if (!frame.children_done) {
            frames.push_back({&source, true});
            children.clear();
            for_each_child_of(source, [&](const TavexType& child) { children.push_back(&child); });
            for (std::size_t i = children.size(); i-- > 0;) frames.push_back({children[i], false});
            continue;
        }
        TavexType image;
        switch (source.to_type_kind()) {
            case TavexTypeKind::Array: {
                TavexType inner = std::move(images.back());
                images.pop_back();
                image = TavexType::make_array(std::move(inner), source.array().size);
                break;
            }
            case TavexTypeKind::Tuple: {
                TavexType right = std::move(images.back());
                images.pop_back();
                TavexType left = std::move(images.back());
                images.pop_back();
                image = TavexType::make_tuple(std::move(left), std::move(right));
                break;
            }
            case TavexTypeKind::NTuple: {
                const std::size_t first = images.size() - source.n_tuple().types.size();
                std::vector<TavexType> elements(std::make_move_iterator(images.begin() + first),
                                                std::make_move_iterator(images.end()));
                images.resize(first);
                image = TavexType::make_n_tuple(std::move(elements));
                break;
            }
            default: {
                const auto& members = source.object().types;
                const std::size_t first = images.size() - members.size();
                TavexType::MemberMap interned;
                interned.reserve(members.size());
                for (std::size_t i = 0; i < members.size(); ++i) {
                    interned.insert_or_assign(members.entry(i).first, std::move(images[first + i]));
                }
                images.resize(first);
                image = TavexType::make_object(std::move(interned));
                break;
            }
        }
        foreign_.emplace(source.node_, std::pair<TavexType, TavexType>{source, image});
        images.push_back(std::move(image));
    }
    return std::move(images.back());
}

template <class Visit>
void TypeTable::for_each_child_of(const TavexType& node, Visit&& visit) {
    switch (node.to_type_kind()) {
        case TavexTypeKind::Array:
            visit(node.array().inner_type);
            break;
        case TavexTypeKind::Tuple:
            visit(node.tuple().left_type);
            visit(node.tuple().right_type);
            break;
        case TavexTypeKind::NTuple:
            for (const TavexType& element : node.n_tuple().types) visit(element);
            break;
        case TavexTypeKind::Object:
            for (const auto& [name, member] : node.object().types) visit(member);
            break;
        default:
            break;
    }
}

void TypeTable::adopt_children(TavexTypeKind kind, Payload& payload) {
    const auto adopt = [&](TavexType& child) {
        if (child.node_ != nullptr && child.node_->table != this) child = intern(child);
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

// A child by its handle: its kind, and its node for a compound kind.
void feed_handle(KeyHasher& key, const TavexType& child, const void* node) {
    key.word(child.to_type_kind().index());
    key.word(reinterpret_cast<std::uintptr_t>(node));
}

}  // namespace

TypeTable::Node* TypeTable::find_or_insert(TavexTypeKind kind, Payload&& payload,
                                           const TavexType::Measures& measures) {
    // Children are interned here already, so equal content means equal handles.
    KeyHasher key;
    key.word(kind.index());
    std::uint64_t children = 0;
    const auto feed = [&](const TavexType& child) {
        feed_handle(key, child, child.node_);
        ++children;
    };
    std::visit(
        [&](const auto& fields) {
            using Fields = std::remove_cvref_t<decltype(fields)>;
            if constexpr (std::is_same_v<Fields, TavexType::Array>) {
                key.word(fields.size);
                feed(fields.inner_type);
            } else if constexpr (std::is_same_v<Fields, TavexType::Tuple>) {
                feed(fields.left_type);
                feed(fields.right_type);
            } else if constexpr (std::is_same_v<Fields, TavexType::NTuple>) {
                key.word(fields.types.size());
                for (const TavexType& element : fields.types) feed(element);
            } else {
                key.word(fields.types.size());
                for (const auto& [name, member] : fields.types) {
                    key.text(name);
                    feed(member);
                }
            }
        },
        payload);
    visits_ += 1 + children;
    const std::uint64_t hash = key.finish();
    const auto same_handle = [](const TavexType& a, const TavexType& b) {
        return a.kind_ == b.kind_ && a.node_ == b.node_;
    };
    Node* found = nodes_.find(hash, [&](const Node& node) {
        if (node.payload.index() != payload.index()) return false;
        return std::visit(
            [&](const auto& fields) {
                using Fields = std::remove_cvref_t<decltype(fields)>;
                const auto& other = std::get<Fields>(node.payload);
                if constexpr (std::is_same_v<Fields, TavexType::Array>) {
                    return fields.size == other.size &&
                           same_handle(fields.inner_type, other.inner_type);
                } else if constexpr (std::is_same_v<Fields, TavexType::Tuple>) {
                    return same_handle(fields.left_type, other.left_type) &&
                           same_handle(fields.right_type, other.right_type);
                } else if constexpr (std::is_same_v<Fields, TavexType::NTuple>) {
                    return std::equal(fields.types.begin(), fields.types.end(),
                                      other.types.begin(), other.types.end(), same_handle);
                } else {
                    if (fields.types.size() != other.types.size()) return false;
                    for (std::size_t i = 0; i < fields.types.size(); ++i) {
                        const auto& [name, member] = fields.types.entry(i);
                        const auto& [other_name, other_member] = other.types.entry(i);
                        if (name != other_name || !same_handle(member, other_member)) return false;
                    }
                    return true;
                }
            },
            payload);
    });
    if (found != nullptr) {
        found->references.fetch_add(1, std::memory_order_relaxed);
        return found;
    }
    Node* node = new Node(measures, std::move(payload));
    node->references.store(2, std::memory_order_relaxed);  // the new type's and the table's
    node->table = this;
    nodes_.insert(hash, node);
    ++count_;
    if (measures.has_object) place_in_class(kind, node);
    return node;
}

void TypeTable::place_in_class(TavexTypeKind kind, Node* node) {
    // The class of a node: its kind and fields with each child by its class, an Object's
    // members in name order, since members compare as maps.
    const auto class_of = [](const TavexType& child) -> const void* {
        return child.node_ == nullptr ? nullptr : child.node_->equivalence;
    };
    std::vector<std::size_t> order;
    if (kind == TavexTypeKind::Object) {
        const auto& members = std::get<TavexType::Object>(node->payload).types;
        order.resize(members.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return members.entry(a).first < members.entry(b).first;
        });
        visits_ += members.size();
    }
    KeyHasher key;
    key.word(kind.index());
    std::visit(
        [&](const auto& fields) {
            using Fields = std::remove_cvref_t<decltype(fields)>;
            if constexpr (std::is_same_v<Fields, TavexType::Array>) {
                key.word(fields.size);
                feed_handle(key, fields.inner_type, class_of(fields.inner_type));
            } else if constexpr (std::is_same_v<Fields, TavexType::Tuple>) {
                feed_handle(key, fields.left_type, class_of(fields.left_type));
                feed_handle(key, fields.right_type, class_of(fields.right_type));
            } else if constexpr (std::is_same_v<Fields, TavexType::NTuple>) {
                key.word(fields.types.size());
                for (const TavexType& element : fields.types) {
                    feed_handle(key, element, class_of(element));
                }
            } else {
                key.word(fields.types.size());
                for (const std::size_t i : order) {
                    const auto& [name, member] = fields.types.entry(i);
                    key.text(name);
                    feed_handle(key, member, class_of(member));
                }
            }
        },
        node->payload);
    const std::uint64_t hash = key.finish();
    const auto same_class = [&](const TavexType& a, const TavexType& b) {
        return a.kind_ == b.kind_ && class_of(a) == class_of(b);
    };
    Node* found = classes_.find(hash, [&](const Node& other_node) {
        if (other_node.payload.index() != node->payload.index()) return false;
        return std::visit(
            [&](const auto& fields) {
                using Fields = std::remove_cvref_t<decltype(fields)>;
                const auto& other = std::get<Fields>(other_node.payload);
                if constexpr (std::is_same_v<Fields, TavexType::Array>) {
                    return fields.size == other.size &&
                           same_class(fields.inner_type, other.inner_type);
                } else if constexpr (std::is_same_v<Fields, TavexType::Tuple>) {
                    return same_class(fields.left_type, other.left_type) &&
                           same_class(fields.right_type, other.right_type);
                } else if constexpr (std::is_same_v<Fields, TavexType::NTuple>) {
                    return std::equal(fields.types.begin(), fields.types.end(),
                                      other.types.begin(), other.types.end(), same_class);
                } else {
                    if (fields.types.size() != other.types.size()) return false;
                    for (const auto& [name, member] : fields.types) {
                        const TavexType* counterpart = other.types.find(name);
                        if (counterpart == nullptr || !same_class(member, *counterpart)) {
                            return false;
                        }
                    }
                    return true;
                }
            },
            node->payload);
    });
    if (found != nullptr) {
        node->equivalence = found;
    } else {
        classes_.insert(hash, node);
    }
}

const TavexType* TypeTable::derived(Form form, const Node* node) const {
    const auto& forms = forms_[static_cast<std::size_t>(form)];
    const auto found = forms.find(node);
    return found == forms.end() ? nullptr : &found->second;
}

void TypeTable::remember(Form form, const Node* node, TavexType derived) {
    forms_[static_cast<std::size_t>(form)].emplace(node, std::move(derived));
}

}  // namespace tavex_type
