/*
 * Builds, measures, compares, prints and frees the compound nodes behind `TavexType`. A compound
 * constructor first interns the children in the thread's active `TypeTable`, then computes the
 * node's measures from the children's measures: keyed hash, node and cell counts, depth, both text
 * lengths, form faults and flags. It then either finds or inserts the node in that table, or
 * allocates a private node when no table is active. Equality, rendering and release each walk a
 * type with an explicit stack, so their memory grows with depth or pending nodes rather than
 * through native recursion. Rendering and equality report the nodes they touch to the active
 * table's visit count.
 */
#include "tavex_type/lib.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

#include "basic_types/debug_text.hpp"
#include "basic_types/keyed_hash.hpp"
#include "leaf_table.hpp"
#include "tavex_type/type_table.hpp"

namespace tavex_type {
namespace {

// Saturation caps: cell counts clamp at the 64-bit maximum, node counts at 32 bits and depth at 16
// bits, so a huge or very deep type keeps a bounded measure instead of wrapping.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint16_t kMax16 = std::numeric_limits<std::uint16_t>::max();

// Clamps instead of wrapping; for example saturating_add(kMax - 1, 5) is kMax because kMax - 1 >
// kMax - 5.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept {
    return a > kMax - b ? kMax : a + b;
}

// Counts the base-10 digits that std::to_string writes for an array size: 0 and 9 give 1, 10 gives
// 2, kMax gives 20.
std::uint64_t decimal_digits(std::uint64_t number) noexcept {
    std::uint64_t digits = 1;
    while (number >= 10) {
        number /= 10;
        ++digits;
    }
    return digits;
}

// The fixed pieces of both texts, written and measured from the same strings.
namespace text {
// Display text of an Array is "Array [" inner ":" size "]", for example "Array [Integer:3]"; the
// lengths and the rendering use the same pieces, so editing one string keeps both in step.
constexpr std::string_view array_open = "Array [";
constexpr std::string_view array_size = ":";
constexpr std::string_view array_close = "]";
// Debug text of an Array, for example "Array { inner_type: Integer, size: 3 }".
constexpr std::string_view array_debug_open = "Array { inner_type: ";
constexpr std::string_view array_debug_size = ", size: ";
constexpr std::string_view debug_close = " }";
// Tuple display text is "Tuple (Integer, Boolean)"; its debug text is "Tuple { left_type: Integer,
// right_type: Boolean }".
constexpr std::string_view tuple_open = "Tuple (";
constexpr std::string_view tuple_separator = ", ";
constexpr std::string_view tuple_close = ")";
constexpr std::string_view tuple_debug_open = "Tuple { left_type: ";
constexpr std::string_view tuple_debug_right = ", right_type: ";
// An n-tuple prints as "NTuple { types: [Integer, Boolean] }"; empty it is 17 + 3 = 20 characters.
constexpr std::string_view n_tuple_open = "NTuple { types: [";
constexpr std::string_view n_tuple_close = "] }";
// An object prints as "Object { types: HashableIndexMap({" then quoted names with ": " and member
// debug texts, then "}) }".
constexpr std::string_view object_open = "Object { types: HashableIndexMap({";
constexpr std::string_view object_close = "}) }";
constexpr std::string_view separator = ", ";
constexpr std::string_view member_separator = ": ";
}  // namespace text

// The leaves measured as public; a compound's is_public can only be cleared by a child, never set.
bool is_public_leaf(TavexTypeKind kind) noexcept {
    return kind == TavexTypeKind::Integer || kind == TavexTypeKind::UnsignedInteger ||
           kind == TavexTypeKind::Boolean || kind == TavexTypeKind::EcdsaDigestMessage;
}

// Type hashes are keyed: types come from program bytes, and maps keyed by type must not be
// made to collide by whoever writes them.
std::uint64_t keyed(std::initializer_list<std::uint64_t> words) noexcept {
    // Words are fed in order as u64 values, so the same words in another order generally hash
    // differently.
    basic_types::SipHasher13 hasher = basic_types::keyed_hasher();
    for (const std::uint64_t word : words) hasher.write_u64(word);
    return hasher.finish();
}

// Fault code of a leaf when cast to `shape`: kNoFault if leaf_kind finds a kind for the pair
// (shape, the leaf's primitive type), else the leaf's own kind index.
std::uint8_t form_fault(TavexTypeKind kind, Shape shape) {
    const auto formed = detail::leaf_kind(shape, detail::leaf_metadata(kind).primitive_type);
    return formed ? TavexType::Measures::kNoFault : static_cast<std::uint8_t>(kind.index());
}

// A leaf's hash is the keyed hash of its index alone, and both text lengths are its name's length,
// for example 7 for "Integer".
TavexType::Measures measure_primitive(TavexTypeKind kind) {
    TavexType::Measures measures;
    measures.kind = kind;
    measures.hash = keyed({kind.index()});
    measures.text_length = measures.debug_text_length = kind.name().size();
    measures.has_blob = kind == TavexTypeKind::SecretBlob;
    measures.public_form_fault = form_fault(kind, Shape::PublicVariable);
    measures.share_form_fault = form_fault(kind, Shape::ShamirShare);
    measures.is_public = is_public_leaf(kind);
    return measures;
}

// The measures of a node of `kind` over `payload`, from its children's: O(children).
template <class Payload>
TavexType::Measures measure_compound(TavexTypeKind kind, const Payload& payload) {
    // A node counts itself: one node, one cell, depth one; each child taken below raises these.
    TavexType::Measures measures;
    measures.kind = kind;
    measures.nodes = 1;
    measures.cells = 1;
    measures.depth = 1;
    measures.has_object = kind == TavexTypeKind::Object;
    // Sums and flags over the children in declaration order.
    const auto take = [&](const TavexType& child) {
        const TavexType::Measures& own = child.measures();
        // Node counts saturate at kMax32 rather than wrapping.
        measures.nodes = own.nodes > kMax32 - measures.nodes ? kMax32 : measures.nodes + own.nodes;
        // Once any child or sum overflows, the flag stays set and cells stop growing; settle_cells
        // turns the count into kMax at the end.
        if (own.cells_overflow || measures.cells > kMax - own.cells) {
            measures.cells_overflow = true;
        } else {
            measures.cells += own.cells;
        }
        // Depth is one more than the deepest child, capped at kMax16; children of depth 1 and 3
        // give 4.
        if (own.depth >= measures.depth) {
            measures.depth =
                own.depth == kMax16 ? kMax16 : static_cast<std::uint16_t>(own.depth + 1);
        }
        // The first faulting child in declaration order decides each fault code; later children do
        // not overwrite it.
        if (measures.public_form_fault == TavexType::Measures::kNoFault) {
            measures.public_form_fault = own.public_form_fault;
        }
        if (measures.share_form_fault == TavexType::Measures::kNoFault) {
            measures.share_form_fault = own.share_form_fault;
        }
        measures.has_blob = measures.has_blob || own.has_blob;
        measures.is_public = measures.is_public && own.is_public;
        measures.has_object = measures.has_object || own.has_object;
    };
    // Whichever branch set the overflow flag, the reported cell count then reads kMax.
    const auto settle_cells = [&] {
        if (measures.cells_overflow) measures.cells = kMax;
    };
    switch (kind) {
        case TavexTypeKind::Array: {
            const auto& array = std::get<TavexType::Array>(payload);
            const TavexType::Measures& inner = array.inner_type.measures();
            // take adds the inner cells once; the lines below replace the cell count so the
            // element is counted `size` times.
            take(array.inner_type);
            // An Array holds its element `size` times.
            measures.cells_overflow =
                array.size != 0 &&
                (inner.cells_overflow || inner.cells > (kMax - 1) / array.size);
            measures.cells = measures.cells_overflow ? kMax : 1 + array.size * inner.cells;
            measures.hash = keyed({kind.index(), inner.hash, array.size});
            // The digit count is measured once and used for both text lengths.
            const std::uint64_t digits = decimal_digits(array.size);
            measures.text_length =
                saturating_add(inner.text_length, text::array_open.size() +
                                                      text::array_size.size() + digits +
                                                      text::array_close.size());
            measures.debug_text_length = saturating_add(
                inner.debug_text_length, text::array_debug_open.size() +
                                             text::array_debug_size.size() + digits +
                                             text::debug_close.size());
            break;
        }
        case TavexTypeKind::Tuple: {
            const auto& tuple = std::get<TavexType::Tuple>(payload);
            const TavexType::Measures& left = tuple.left_type.measures();
            const TavexType::Measures& right = tuple.right_type.measures();
            take(tuple.left_type);
            take(tuple.right_type);
            // Left and right are hashed in that order, so (A, B) and (B, A) differ.
            measures.hash = keyed({kind.index(), left.hash, right.hash});
            measures.text_length = saturating_add(
                saturating_add(left.text_length, right.text_length),
                text::tuple_open.size() + text::tuple_separator.size() + text::tuple_close.size());
            measures.debug_text_length = saturating_add(
                saturating_add(left.debug_text_length, right.debug_text_length),
                text::tuple_debug_open.size() + text::tuple_debug_right.size() +
                    text::debug_close.size());
            break;
        }
        case TavexTypeKind::NTuple: {
            const auto& elements = std::get<TavexType::NTuple>(payload).types;
            // The element count is hashed before the elements, then each element's hash in order.
            basic_types::SipHasher13 hasher = basic_types::keyed_hasher();
            hasher.write_u64(kind.index());
            hasher.write_u64(elements.size());
            std::uint64_t length = text::n_tuple_open.size() + text::n_tuple_close.size();
            for (const TavexType& element : elements) {
                take(element);
                hasher.write_u64(element.hash());
                // Elements add their debug length because an n-tuple prints its elements in debug
                // form in both texts.
                length = saturating_add(length, element.measures().debug_text_length);
            }
            // n elements need n - 1 separators; the empty case adds none.
            if (!elements.empty()) {
                length = saturating_add(length, (elements.size() - 1) * text::separator.size());
            }
            measures.hash = hasher.finish();
            // Shown by its debug text in both forms.
            measures.text_length = measures.debug_text_length = length;
            break;
        }
        // The Object case.
        default: {
            const auto& members = std::get<TavexType::Object>(payload).types;
            std::uint64_t sum = 0;
            std::uint64_t length = text::object_open.size() + text::object_close.size();
            // Entry hashes are added with wrapping unsigned arithmetic, so the same members in any
            // insertion order give the same hash, in line with equality matching members by name.
            for (const auto& [name, member] : members) {
                take(member);
                // The same order-free form as `HashableIndexMap::hash`.
                sum += detail::map_entry_hash(basic_types::KeyedHash{}(name), member.hash());
                // quote_debug yields the quoted, escaped name, the same text write_name produces.
                length = saturating_add(length, basic_types::quote_debug(name).size() +
                                                    text::member_separator.size());
                length = saturating_add(length, member.measures().debug_text_length);
            }
            if (!members.empty()) {
                length = saturating_add(length, (members.size() - 1) * text::separator.size());
            }
            measures.hash = keyed({kind.index(), detail::map_hash(members.size(), sum)});
            measures.text_length = measures.debug_text_length = length;
            break;
        }
    }
    settle_cells();
    return measures;
}

// The node is built before the check: a type of depth 101 is made and then dropped with the error,
// while depth 100 passes.
basic_types::Result<TavexType, TypeError> within_depth_limit(TavexType type) {
    if (type.recursion_depth() > MAX_RECURSION_DEPTH) {
        return basic_types::Err{TypeError::max_recursion_depth_exceeded()};
    }
    return type;
}

// One item of pending text output.
struct TextItem {
    // Type writes one node's opening and pushes its parts; Members writes one element or member
    // per pop; Literal and Number write fixed text and a decimal.
    enum class Tag : std::uint8_t { Type, Members, Literal, Number };
    Tag tag;
    bool debug = false;               // Type: debug text rather than display text
    const TavexType* type = nullptr;  // Type; Members: the n-tuple or object
    std::size_t next = 0;             // Members: the element or member to write next
    std::string_view literal;         // Literal
    std::uint64_t number = 0;         // Number

    static TextItem of_type(const TavexType& type, bool debug) {
        return {Tag::Type, debug, &type, 0, {}, 0};
    }
    static TextItem of_members(const TavexType& type, std::size_t next) {
        return {Tag::Members, true, &type, next, {}, 0};
    }
    static TextItem of_literal(std::string_view text) {
        return {Tag::Literal, false, nullptr, 0, text, 0};
    }
    static TextItem of_number(std::uint64_t number) {
        return {Tag::Number, false, nullptr, 0, {}, number};
    }
};

// Both overloads write the same quoted, escaped name; this one builds the whole quoted string at
// once.
void write_name(std::string& out, const std::string& name) {
    out += basic_types::quote_debug(name);
}

// Writes the quotes and the escaped name straight into the capped text instead of building an
// intermediate string.
void write_name(basic_types::CappedText& out, const std::string& name) {
    out += '"';
    basic_types::write_debug_escaped(out, name);
    out += '"';
}

// Writes the text of `type` into `out` (a std::string or a CappedText) until `stop()` says
// so. An n-tuple's elements and an object's members are taken one at a time, so the pending
// items are as many as the type is deep, whatever its width.
template <class Out, class Stop>
void render_into(const TavexType& type, bool debug, Out& out, Stop&& stop) {
    // Items are pushed in reverse, so that the first one pushed is written last.
    std::vector<TextItem> pending{TextItem::of_type(type, debug)};
    // Only Type items count, so this is the number of nodes touched by this rendering.
    std::uint64_t visited = 0;
    // `stop` is checked before each item, so capped output stops between items rather than in the
    // middle of one.
    while (!pending.empty() && !stop()) {
        const TextItem item = pending.back();
        pending.pop_back();
        switch (item.tag) {
            case TextItem::Tag::Literal:
                out += item.literal;
                continue;
            case TextItem::Tag::Number:
                out += std::to_string(item.number);
                continue;
            case TextItem::Tag::Members: {
                const TavexType& node = *item.type;
                const bool n_tuple = node.to_type_kind() == TavexTypeKind::NTuple;
                const std::size_t count =
                    n_tuple ? node.n_tuple().types.size() : node.object().types.size();
                // A Members item with next == count writes the closing; a two-element n-tuple pops
                // Members 0, 1 and 2 and closes at 2.
                if (item.next == count) {
                    out += n_tuple ? text::n_tuple_close : text::object_close;
                    continue;
                }
                // The continuation is pushed first, so the element pushed after it is popped and
                // written before the next separator.
                pending.push_back(TextItem::of_members(node, item.next + 1));
                // A separator goes before every element except the first.
                if (item.next > 0) out += text::separator;
                if (n_tuple) {
                    pending.push_back(TextItem::of_type(node.n_tuple().types[item.next], true));
                } else {
                    const auto& [name, member] = node.object().types.entry(item.next);
                    write_name(out, name);
                    out += text::member_separator;
                    pending.push_back(TextItem::of_type(member, true));
                }
                continue;
            }
            // Type items fall through to write the node below.
            case TextItem::Tag::Type:
                break;
        }
        ++visited;
        const TavexType& node = *item.type;
        switch (node.to_type_kind()) {
            case TavexTypeKind::Array:
                // Parts are pushed in reverse: the inner type is pushed last, so the text reads
                // opening, inner, size separator, number, closing.
                if (item.debug) {
                    out += text::array_debug_open;
                    pending.push_back(TextItem::of_literal(text::debug_close));
                    pending.push_back(TextItem::of_number(node.array().size));
                    pending.push_back(TextItem::of_literal(text::array_debug_size));
                } else {
                    out += text::array_open;
                    pending.push_back(TextItem::of_literal(text::array_close));
                    pending.push_back(TextItem::of_number(node.array().size));
                    pending.push_back(TextItem::of_literal(text::array_size));
                }
                pending.push_back(TextItem::of_type(node.array().inner_type, item.debug));
                break;
            case TavexTypeKind::Tuple:
                if (item.debug) {
                    out += text::tuple_debug_open;
                    pending.push_back(TextItem::of_literal(text::debug_close));
                    pending.push_back(TextItem::of_type(node.tuple().right_type, true));
                    pending.push_back(TextItem::of_literal(text::tuple_debug_right));
                } else {
                    out += text::tuple_open;
                    pending.push_back(TextItem::of_literal(text::tuple_close));
                    pending.push_back(TextItem::of_type(node.tuple().right_type, false));
                    pending.push_back(TextItem::of_literal(text::tuple_separator));
                }
                // The left type is pushed last, so it is written first.
                pending.push_back(TextItem::of_type(node.tuple().left_type, item.debug));
                break;
            case TavexTypeKind::NTuple:
                // Shown by its debug text in both forms, its elements too.
                out += text::n_tuple_open;
                pending.push_back(TextItem::of_members(node, 0));
                break;
            case TavexTypeKind::Object:
                out += text::object_open;
                pending.push_back(TextItem::of_members(node, 0));
                break;
            default:
                // Primitive kinds write their variant name.
                out += node.to_type_kind().name();
                break;
        }
    }
    // Visits are reported once per rendering, not per node.
    TypeTable::count_active_visits(visited);
}

std::string render(const TavexType& type, bool debug) {
    std::string out;
    const auto& measures = type.measures();
    // Reserves the measured length so the string is filled without repeated regrowth.
    out.reserve(debug ? measures.debug_text_length : measures.text_length);
    render_into(type, debug, out, [] { return false; });
    return out;
}

void write_capped(const TavexType& type, bool debug, basic_types::CappedText& out) {
    const std::uint64_t length =
        debug ? type.measures().debug_text_length : type.measures().text_length;
    // When nothing more fits, the whole measured length is counted as left out without walking the
    // type.
    if (out.full()) {
        out.count_left_out(length);
        return;
    }
    const std::size_t before = out.length();
    render_into(type, debug, out, [&] { return out.full(); });
    // What was not written is counted from the measure.
    const std::size_t written = out.length() - before;
    // For example, a measured length of 50 with 30 characters written counts 20 as left out.
    if (length > written) out.count_left_out(length - written);
}

}  // namespace

namespace detail {

// The table is built once on first use, as C++ static initialisation guarantees; compound slots
// stay value-initialised.
const TavexType::Measures& primitive_measures(TavexTypeKind kind) noexcept {
    static const std::array<TavexType::Measures, TavexTypeKind::COUNT> table = [] {
        std::array<TavexType::Measures, TavexTypeKind::COUNT> measures{};
        for (const TavexTypeKind each : TavexTypeKind::iter()) {
            if (!each.is_compound()) measures[each.index()] = measure_primitive(each);
        }
        return measures;
    }();
    return table[kind.index()];
}

}  // namespace detail

// Children are interned first because find_or_insert matches nodes by their children's handles,
// and the measures must come from those interned children.
TavexType::TavexType(TavexTypeKind kind, Payload payload) {
    TypeTable* table = TypeTable::active();
    if (table != nullptr) table->adopt_children(kind, payload);
    const Measures measures = measure_compound(kind, payload);
    if (table != nullptr) {
        Node* node = table->find_or_insert(std::move(payload), measures);
        word_ = reinterpret_cast<std::uintptr_t>(node);
    } else {
        word_ = reinterpret_cast<std::uintptr_t>(make_node(std::move(payload), measures));
    }
}

// Allocates a node of whichever payload alternative `payload` holds, moving the fields in.
TavexType::Node* TavexType::make_node(Payload payload, const Measures& measures) {
    return std::visit(
        [&](auto& fields) -> Node* {
            using Fields = std::remove_cvref_t<decltype(fields)>;
            return new PayloadNode<Fields>(measures, std::move(fields));
        },
        payload);
}

// Frees a tree with a work list instead of recursion, so a very deep type cannot exhaust the call
// stack.
void TavexType::release(Node* node) noexcept {
    if (!let_go(node)) return;
    // A table holds a reference to each node it interns, so the last one is never a table's.
    assert(node->table == 0);
    std::vector<Node*> freed{node};
    while (!freed.empty()) {
        Node* last = freed.back();
        freed.pop_back();
        // Children give up their nodes here, so that their destructors have nothing to do.
        const auto give_up = [&](TavexType& child) {
            Node* held = child.node_ptr();
            // Resetting the word to a primitive leaves the child holding no node, so deleting the
            // parent does not release it a second time.
            child.word_ = TavexTypeKind::Integer;
            if (held != nullptr && let_go(held)) freed.push_back(held);
        };
        // The kinds handled are Array, Tuple and NTuple; every other node is treated as an Object.
        switch (last->measures.kind) {
            case TavexTypeKind::Array: {
                auto* array = static_cast<PayloadNode<Array>*>(last);
                give_up(array->payload.inner_type);
                delete array;
                break;
            }
            case TavexTypeKind::Tuple: {
                auto* tuple = static_cast<PayloadNode<Tuple>*>(last);
                give_up(tuple->payload.left_type);
                give_up(tuple->payload.right_type);
                delete tuple;
                break;
            }
            case TavexTypeKind::NTuple: {
                auto* n_tuple = static_cast<PayloadNode<NTuple>*>(last);
                for (TavexType& element : n_tuple->payload.types) give_up(element);
                delete n_tuple;
                break;
            }
            default: {
                auto* object = static_cast<PayloadNode<Object>*>(last);
                auto& members = object->payload.types;
                for (std::size_t i = 0; i < members.size(); ++i) give_up(members.value_at(i));
                delete object;
                break;
            }
        }
    }
}

// Returns true only when this drop removes the last reference; a count at or above kImmortal is
// put back to one and a half times kImmortal, so it never reaches zero.
bool TavexType::let_go(Node* node) noexcept {
    const std::uint32_t before = node->references.fetch_sub(1, std::memory_order_acq_rel);
    if (before >= Node::kImmortal) {
        node->references.store(Node::kImmortal + (Node::kImmortal >> 1), std::memory_order_relaxed);
        return false;
    }
    return before == 1;
}

// Copy, then swap: the old value is released by `copy`'s destructor after `other` is safely held.
TavexType& TavexType::operator=(const TavexType& other) {
    // Copy first: `other` may live inside this type.
    TavexType copy(other);
    swap(*this, copy);
    return *this;
}

TavexType& TavexType::operator=(TavexType&& other) noexcept {
    // Take `other` first: it may live inside this type, whose old tree `taken` then destroys.
    TavexType taken(std::move(other));
    swap(*this, taken);
    return *this;
}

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

// Compares two types pair by pair from a stack and stops at the first difference; equal hashes
// alone never prove equality.
bool operator==(const TavexType& a, const TavexType& b) {
    std::vector<std::pair<const TavexType*, const TavexType*>> pending{{&a, &b}};
    std::uint64_t visited = 0;
    bool equal = true;
    while (equal && !pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        ++visited;
        // One word is one type: a primitive kind, or one node.
        if (x->word_ == y->word_) continue;
        // Different kinds or different hashes prove two types unequal, and two different words of
        // the same primitive kind cannot be equal types.
        if (x->to_type_kind() != y->to_type_kind() || x->is_primitive() || x->hash() != y->hash()) {
            equal = false;
            break;
        }
        // A table holds one node per class of equal types.
        const TavexType::Node* a_node = x->node_ptr();
        const TavexType::Node* b_node = y->node_ptr();
        // Interning gives one node per structure, so distinct nodes of one table without an Object
        // must differ; with an Object only member order may differ, and the class map decides this
        // only while that table is active.
        if (a_node->table != 0 && a_node->table == b_node->table) {
            // Two nodes of one table: alike but for member order at most.
            if (!a_node->measures.has_object) {
                equal = false;
                break;
            }
            const TypeTable* table = TypeTable::active();
            if (table != nullptr && table->id_ == a_node->table) {
                equal = table->same_class(a_node, b_node);
                continue;
            }
        }
        // Otherwise the children are compared structurally.
        switch (x->to_type_kind()) {
            case TavexTypeKind::Array:
                if (x->array().size != y->array().size) {
                    equal = false;
                    break;
                }
                pending.emplace_back(&x->array().inner_type, &y->array().inner_type);
                break;
            case TavexTypeKind::Tuple:
                pending.emplace_back(&x->tuple().left_type, &y->tuple().left_type);
                pending.emplace_back(&x->tuple().right_type, &y->tuple().right_type);
                break;
            case TavexTypeKind::NTuple: {
                const auto& xs = x->n_tuple().types;
                const auto& ys = y->n_tuple().types;
                if (xs.size() != ys.size()) {
                    equal = false;
                    break;
                }
                for (std::size_t i = 0; i < xs.size(); ++i) pending.emplace_back(&xs[i], &ys[i]);
                break;
            }
            case TavexTypeKind::Object: {
                const auto& xs = x->object().types;
                const auto& ys = y->object().types;
                if (xs.size() != ys.size()) {
                    equal = false;
                    break;
                }
                // Object members are matched by name, so member order does not matter.
                for (const auto& [name, member] : xs) {
                    const TavexType* other = ys.find(name);
                    if (other == nullptr) {
                        equal = false;
                        break;
                    }
                    pending.emplace_back(&member, other);
                }
                break;
            }
            default:
                break;
        }
    }
    TypeTable::count_active_visits(visited);
    return equal;
}

// A value that is the same for equal types within the active table: an Object-bearing node maps to
// its class's node, and otherwise the word itself is used.
std::uintptr_t TavexType::identity() const noexcept {
    const Node* node = node_ptr();
    // Without an Object below, a node of a table is its class; with one, the table knows the
    // class's node.
    if (node != nullptr && node->measures.has_object && node->table != 0) {
        const TypeTable* table = TypeTable::active();
        if (table != nullptr && table->id_ == node->table) {
            return reinterpret_cast<std::uintptr_t>(table->class_of_.at(node));
        }
    }
    return word_;
}

std::string TavexType::to_string() const {
    return render(*this, false);
}

std::string TavexType::debug_string() const {
    return render(*this, true);
}

void TavexType::write_text(basic_types::CappedText& out) const {
    write_capped(*this, false, out);
}

void TavexType::write_debug_text(basic_types::CappedText& out) const {
    write_capped(*this, true, out);
}

}  // namespace tavex_type
