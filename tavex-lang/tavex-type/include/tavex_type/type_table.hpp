#pragma once

// `TypeTable`: the distinct types of one compilation, each made once.
//
// While a table is active on a thread, every compound type node made on that thread is
// interned in it: a node equal in structure to one the table holds is not made again, the
// existing one is handed out. So two types of the table compare by their handles in O(1), and
// the public, share, internal and user forms of a node are derived once and looked up after.
// A program's types come from its bytes, and one operation can name another's type any number
// of times; with the table, every question about a type costs O(1) per use and making the types
// costs what their bytes cost.
//
//     tavex_type::TypeTable types;
//     {
//         tavex_type::TypeTable::Scope scope(types);
//         ... decode, validate and compile: every type made here is interned in `types`
//     }
//
// The table holds a reference to each of its nodes, so they live as long as it does. When it
// goes, nodes still held elsewhere (in an error, say) stay valid and simply are no longer
// interned: they compare by walking them, as types made outside any table do. A table and its
// types belong to the thread that made them while the table lives.
//
// `visits()` counts the type nodes that the table's thread touched while the table was active
// (made, looked up, interned, compared, written out, derived), so tests can check that the work
// on types adds up with the program's size instead of multiplying.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "tavex_type/lib.hpp"

namespace tavex_type {

class TypeTable {
  public:
    TypeTable();
    TypeTable(const TypeTable&) = delete;
    TypeTable& operator=(const TypeTable&) = delete;
    ~TypeTable();

    // Makes `table` the thread's active table until the scope ends; the table active before
    // (if any) is active again after.
    class Scope {
      public:
        explicit Scope(TypeTable& table) noexcept;
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();

      private:
        TypeTable* previous_;
    };

    // The thread's active table, or null.
    static TypeTable* active() noexcept;

    // The type of this table equal in structure to `type`: `type` itself when it is interned
    // here already, else its nodes interned bottom up (each foreign node once per table).
    TavexType intern(const TavexType& type);

    // The number of distinct compound nodes the table holds.
    std::size_t size() const noexcept { return count_; }
    // Type nodes touched while the table was active.
    std::uint64_t visits() const noexcept { return visits_; }
    // For walks over types written elsewhere: `count` more nodes touched.
    void count_visits(std::uint64_t count) noexcept { visits_ += count; }
    // `count_visits` on the active table, if there is one.
    static void count_active_visits(std::uint64_t count) noexcept {
        if (TypeTable* table = active()) table->count_visits(count);
    }

  private:
    friend class TavexType;
    friend bool operator==(const TavexType& a, const TavexType& b);
    using Node = TavexType::Node;
    using Payload = TavexType::Payload;

    // The forms that a node is derived into once per table.
    enum class Form : std::uint8_t { Public, Share, Internal, User };
    static constexpr std::size_t kForms = 4;

    // An open-addressing set of nodes under a keyed hash of their contents (kind, size, the
    // children's handles, member names) or of their class (children's classes, members in
    // name order): the hash is made again from the node when the set grows, so a slot is one
    // pointer.
    struct NodeSet {
        std::vector<Node*> slots;  // power-of-two size, at most three quarters full
        std::size_t used = 0;

        template <class Same>
        Node* find(std::uint64_t hash, Same&& same) const;
        template <class HashOf>
        void insert(std::uint64_t hash, Node* node, HashOf&& hash_of);
    };

    // Calls `visit(fields)` with the fields of `node`, of its kind.
    template <class Visit>
    static decltype(auto) visit_fields(const Node& node, Visit&& visit);
    // Interns every compound child of `payload` that another table (or none) made.
    void adopt_children(TavexTypeKind kind, Payload& payload);
    // The node of this table with exactly this content, one more reference taken; or a new
    // node holding it, which the table keeps.
    Node* find_or_insert(Payload&& payload, const TavexType::Measures& measures);
    // Files `node` (with an Object below) under its class of equal types.
    void place_in_class(Node* node);
    // Whether two distinct nodes of this table are equal types.
    bool same_class(const Node* a, const Node* b) const;

    const TavexType* derived(Form form, const Node* node) const;
    void remember(Form form, const Node* node, TavexType derived);

    // This table's mark on its nodes, never 0 and never reused by another table while this one
    // lives.
    std::uint32_t id_;
    NodeSet nodes_;
    NodeSet classes_;  // one node per class, among the nodes with an Object below
    // The class of each node with an Object below.
    std::unordered_map<const Node*, const Node*> class_of_;
    std::size_t count_ = 0;
    std::uint64_t visits_ = 0;
    // Foreign nodes already interned, each held (so its address is not reused) with its image.
    std::unordered_map<const Node*, std::pair<TavexType, TavexType>> foreign_;
    std::unordered_map<const Node*, TavexType> forms_[kForms];
};

// For an entry point that may be called with or without a table: the active table, or else a
// table of its own, active while this lives.
class EnsuredTypeTable {
  public:
    EnsuredTypeTable() {
        if (TypeTable::active() == nullptr) scope_.emplace(own_.emplace());
    }

  private:
    std::optional<TypeTable> own_;
    std::optional<TypeTable::Scope> scope_;
};

}  // namespace tavex_type
