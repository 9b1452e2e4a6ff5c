#include "tavex_value/encrypted/unmasking.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basic_types/keyed_hash.hpp"
#include "tavex_value/encrypted/recovery.hpp"

namespace tavex_value::encrypted {

namespace {

using EncodedValue = TavexValue<Encrypted<Encoded>>;
using ClearValue = TavexValue<Clear>;
using Error = EncryptedToClearError;
using NamedEncoded = NamedValues<Encrypted<Encoded>>;
using NamedClear = NamedValues<Clear>;

// Whether `other` has the shape of `node` at this level: the same variant and, for arrays and
// n-tuples, the same length, for objects the same member names in the same order. Children
// are compared when the walk reaches them.
bool same_shape(const EncodedValue& node, const EncodedValue& other) {
    if (node.to_type_kind() != other.to_type_kind()) return false;
    switch (node.to_type_kind()) {
        case TavexTypeKind::Array:
        case TavexTypeKind::NTuple:
            return node.child_count() == other.child_count();
        case TavexTypeKind::Object: {
            const auto& names = node.as_object()->values;
            const auto& other_names = other.as_object()->values;
            if (names.size() != other_names.size()) return false;
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names.entry(i).first != other_names.entry(i).first) return false;
            }
            return true;
        }
        default:
            return true;
    }
}

template <math_lib::SafePrimeModulus P>
using Holders = typename LeafRecovery<P>::Holders;

// A compound position being taken apart: its block of party nodes and the children still to
// take apart.
struct Frame {
    std::size_t block;
    std::size_t children_left;
};

// What the unmasking of one name after another keeps from one name to the next: the state of
// the leaf recoveries for the call, the parties last resolved, and the room of the walk and of
// the rebuild.
template <math_lib::SafePrimeModulus P>
struct UnmaskingBuffers {
    explicit UnmaskingBuffers(const shamir_sharing::ShamirSecretSharer<P>& sharer)
        : recovery(sharer) {}

    LeafRecovery<P> recovery;
    // Names usually come from the same parties: their resolution is kept for the next name.
    // The parties are the caller's own objects, alive for the whole call.
    std::vector<const basic_types::PartyId*> last_parties;
    std::optional<Holders<P>> last_holders;
    // The walk: per open level, one block of party_count node pointers, the parties' nodes at
    // that position; the copies of the leaf at hand.
    std::size_t party_count = 0;
    std::vector<const EncodedValue*> blocks;
    std::vector<Frame> frames;
    std::vector<LeafCopy> copies;
    // What the walk gives: the first party's nodes in the order met, and the clear leaves in
    // the same order.
    std::vector<const EncodedValue*> nodes;
    std::vector<ClearValue> leaves;
    // The rebuild: the compounds built, and the stack of the subtrees built so far, each held
    // where it was made (in `leaves` or `built`).
    std::vector<ClearValue> built;
    std::vector<ClearValue*> stack;

    std::span<const EncodedValue* const> block_at(std::size_t block) const {
        return std::span<const EncodedValue* const>(blocks.data() + block, party_count);
    }
};

// Makes `buffers.copies` the copies of one leaf, copy_of(source) for each source: assigned in
// place, since leaf after leaf usually has as many copies as the last.
template <class P, class Source, class CopyOf>
void set_copies(UnmaskingBuffers<P>& buffers, std::span<const Source> sources, CopyOf copy_of) {
    std::vector<LeafCopy>& copies = buffers.copies;
    if (copies.size() > sources.size()) {
        copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(sources.size()), copies.end());
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (i < copies.size()) {
            copies[i] = copy_of(sources[i]);
        } else {
            copies.push_back(copy_of(sources[i]));
        }
    }
}

template <class P>
Holders<P> holders_of(UnmaskingBuffers<P>& buffers,
                      std::span<const basic_types::PartyId* const> parties) {
    const auto same_parties = [&] {
        if (parties.size() != buffers.last_parties.size()) return false;
        for (std::size_t i = 0; i < parties.size(); ++i) {
            if (parties[i] != buffers.last_parties[i]) return false;
        }
        return true;
    };
    if (!buffers.last_holders || !same_parties()) {
        buffers.last_parties.assign(parties.begin(), parties.end());
        buffers.last_holders = buffers.recovery.holders(parties);
    }
    return *buffers.last_holders;
}

// The leaf whose copies are in `buffers.copies`, by the recovery its first copy's kind calls for.
template <class P>
basic_types::Result<ClearValue, Error> recover_leaf(UnmaskingBuffers<P>& buffers,
                                                    const Holders<P>& holders) {
    const LeafCopies copies = buffers.copies;
    switch (copies.front().kind()) {
        case TavexTypeKind::ShamirShareInteger:
            return encrypted_values_to_secret<P>(holders, copies, TavexType::new_secret_integer());
        case TavexTypeKind::ShamirShareUnsignedInteger:
            return encrypted_values_to_secret<P>(holders, copies,
                                                 TavexType::new_secret_unsigned_integer());
        case TavexTypeKind::ShamirShareBoolean:
            return encrypted_values_to_secret<P>(holders, copies, TavexType::new_secret_boolean());
        case TavexTypeKind::SecretBlob:
            return encrypted_values_to_secret_blob<P>(holders, copies);
        case TavexTypeKind::EcdsaPrivateKey:
            return encrypted_values_to_ecdsa_private_key(copies, holders.is_every_party());
        case TavexTypeKind::EcdsaSignature:
            return encrypted_values_to_ecdsa_signature(copies, holders.is_every_party());
        default:
            // The public leaves; the encoded kind holds no clear secret leaves.
            return encrypted_values_to_public_variable<P>(copies);
    }
}

// Opens the compound position whose party nodes, all of the first party's shape, are the
// block at `block`. An empty array could not be rebuilt (nothing gives its element type) and is
// refused where the walk meets it.
template <class P>
basic_types::Result<void, Error> open_checked(UnmaskingBuffers<P>& buffers, std::size_t block) {
    const EncodedValue& node = *buffers.blocks[block];
    if (node.is_array() && node.child_count() == 0) {
        return basic_types::Err{Error(TypeError::non_empty_vec_only())};
    }
    buffers.frames.push_back({block, node.child_count()});
    return {};
}

// The same, checking first that every party's node has the first party's shape.
template <class P>
basic_types::Result<void, Error> open_position(UnmaskingBuffers<P>& buffers, std::size_t block) {
    const std::span<const EncodedValue* const> nodes = buffers.block_at(block);
    for (const EncodedValue* other : nodes.subspan(1)) {
        if (!same_shape(*nodes.front(), *other)) {
            return basic_types::Err{Error::invalid_type(other->to_type())};
        }
    }
    return open_checked(buffers, block);
}

// The clear compound like `shape` from its children, which are the top `shape.child_count()`
// subtrees of the stack, the last child on top.
template <class P>
basic_types::Result<ClearValue, Error> build(UnmaskingBuffers<P>& buffers,
                                             const EncodedValue& shape) {
    const std::size_t count = shape.child_count();
    if (buffers.stack.size() < count) return basic_types::Err{Error::not_enough_values()};
    const std::span<ClearValue* const> children =
        std::span<ClearValue* const>(buffers.stack).last(count);
    const auto in_order = [&] {
        std::vector<ClearValue> values;
        values.reserve(count);
        for (ClearValue* child : children) values.push_back(std::move(*child));
        return values;
    };
    basic_types::Result<ClearValue, TypeError> built = [&] {
        switch (shape.to_type_kind()) {
            case TavexTypeKind::Array:
                return ClearValue::new_array_non_empty(in_order());
            case TavexTypeKind::Tuple:
                return ClearValue::new_tuple(std::move(*children[0]), std::move(*children[1]));
            case TavexTypeKind::NTuple:
                return ClearValue::new_n_tuple(in_order());
            default: {
                const auto& names = shape.as_object()->values;
                typename ClearValue::ObjectMap members;
                members.reserve(names.size());
                for (std::size_t i = 0; i < names.size(); ++i) {
                    members.insert_or_assign(names.entry(i).first, std::move(*children[i]));
                }
                return ClearValue::new_object(std::move(members));
            }
        }
    }();
    buffers.stack.resize(buffers.stack.size() - count);
    if (!built) return basic_types::Err{std::move(built).error()};
    return std::move(built).value();
}

}  // namespace

// The clear leaves of one name's value, from the parties' trees of it (`roots[j]` the tree of
// the j-th holder; the first party's tree a compound), into `buffers.leaves`; the first
// party's nodes, in the same order, into `buffers.nodes`. The parties' trees are taken apart
// together, node by node, the last child first, so that the leaves come in the order of the
// value type's flattened list (TavexType::flatten_inner_types): every compound position of
// every party must have the first party's shape, and every leaf position is recovered once,
// from all parties' copies of it.
template <math_lib::SafePrimeModulus P>
basic_types::Result<void, Error> encrypted_to_flattened_primitive_clear(
    UnmaskingBuffers<P>& buffers, const Holders<P>& holders,
    std::span<const NamedShare* const> roots) {
    const EncodedValue* first = roots.front()->tree;
    assert(first != nullptr && first->is_compound());
    buffers.party_count = roots.size();
    buffers.blocks.clear();
    buffers.frames.clear();
    buffers.nodes.clear();
    buffers.leaves.clear();
    // The roots are checked as open_position() checks a block, in party order; a lone element
    // is a leaf, never of the first's shape.
    for (const NamedShare* root : roots) {
        if (root->tree == nullptr) {
            return basic_types::Err{Error::invalid_type(root->leaf_copy().type())};
        }
        if (!same_shape(*first, *root->tree)) {
            return basic_types::Err{Error::invalid_type(root->tree->to_type())};
        }
        buffers.blocks.push_back(root->tree);
    }
    buffers.nodes.push_back(first);
    ZARNEL_TRY_VOID(open_checked(buffers, 0));

    while (!buffers.frames.empty()) {
        Frame& top = buffers.frames.back();
        if (top.children_left == 0) {
            buffers.blocks.resize(top.block);
            buffers.frames.pop_back();
            continue;
        }
        const std::size_t child = --top.children_left;
        const std::size_t parent_block = top.block;
        const std::size_t block = buffers.blocks.size();
        buffers.blocks.reserve(block + buffers.party_count);
        for (std::size_t j = 0; j < buffers.party_count; ++j) {
            buffers.blocks.push_back(&buffers.blocks[parent_block + j]->child(child));
        }
        const EncodedValue* node = buffers.blocks[block];
        buffers.nodes.push_back(node);
        if (node->is_compound()) {
            ZARNEL_TRY_VOID(open_position(buffers, block));
            continue;
        }
        set_copies(buffers, buffers.block_at(block),
                   [](const EncodedValue* party_node) { return LeafCopy(*party_node); });
        ZARNEL_TRY(ClearValue leaf, recover_leaf(buffers, holders));
        buffers.leaves.push_back(std::move(leaf));
        buffers.blocks.resize(block);
    }
    return {};
}

// The clear value of one name from the parties' trees of it: `roots[j]` from `parties[j]`,
// parties strictly ascending.
template <math_lib::SafePrimeModulus P>
basic_types::Result<ClearValue, Error> tavex_value_encrypted_to_tavex_value_clear(
    UnmaskingBuffers<P>& buffers, std::span<const basic_types::PartyId* const> parties,
    std::span<const NamedShare* const> roots) {
    assert(parties.size() == roots.size());
    if (roots.empty()) return basic_types::Err{Error::empty_party_jar()};
    const Holders<P> holders = holders_of(buffers, parties);

    const EncodedValue* first = roots.front()->tree;
    if (first == nullptr || !first->is_compound()) {
        // A value that is one leaf is that leaf: recovered straight from the parties' copies.
        set_copies(buffers, roots, [](const NamedShare* root) { return root->leaf_copy(); });
        return recover_leaf(buffers, holders);
    }
    ZARNEL_TRY_VOID(encrypted_to_flattened_primitive_clear(buffers, holders, roots));

    // The rebuild takes the nodes from the last to the first: every compound then finds its
    // children on top of the stack, the last child on top.
    buffers.built.clear();
    buffers.built.reserve(buffers.nodes.size() - buffers.leaves.size());
    buffers.stack.clear();
    std::size_t leaves_left = buffers.leaves.size();
    for (auto node = buffers.nodes.rbegin(); node != buffers.nodes.rend(); ++node) {
        if (!(*node)->is_compound()) {
            if (leaves_left == 0) return basic_types::Err{Error::not_enough_values()};
            buffers.stack.push_back(&buffers.leaves[--leaves_left]);
            continue;
        }
        ZARNEL_TRY(ClearValue compound, build(buffers, **node));
        buffers.built.push_back(std::move(compound));
        buffers.stack.push_back(&buffers.built.back());
    }
    if (buffers.stack.empty()) return basic_types::Err{Error::not_enough_values()};
    return std::move(*buffers.stack.back());
}

namespace {

// Whether every party gave the first party's names in the first party's order.
bool names_agree(std::span<const PartyShares> parties) {
    const std::span<const NamedShare> first = parties.front().shares;
    for (const PartyShares& other : parties.subspan(1)) {
        if (other.shares.size() != first.size()) return false;
        for (std::size_t k = 0; k < first.size(); ++k) {
            const std::string_view name = first[k].name;
            const std::string_view other_name = other.shares[k].name;
            // The parties' names often share their bytes (one string held by every party).
            if (name.data() == other_name.data() ? name.size() != other_name.size()
                                                 : name != other_name) {
                return false;
            }
        }
    }
    return true;
}

// The name whose failure a call reports: of all failing names, the first in byte order.
class FirstFailure {
  public:
    // Whether unmasking `name` could still change the failure reported.
    bool matters(std::string_view name) const { return !failure_ || name < name_; }
    void record(std::string_view name, Error error) {
        if (!matters(name)) return;
        name_ = name;
        failure_.emplace(std::move(error));
    }
    bool failed() const { return failure_.has_value(); }
    Error take() && { return std::move(*failure_); }

  private:
    std::string_view name_;
    std::optional<Error> failure_;
};

// Every party gave the same names in the same order: the trees at one position are one
// name's, and the names are unmasked in that order.
template <math_lib::SafePrimeModulus P>
basic_types::Result<void, Error> unmask_by_position(std::span<const PartyShares> parties,
                                                    UnmaskingBuffers<P>& buffers,
                                                    UnmaskedReceiver& receiver) {
    std::vector<const basic_types::PartyId*> holders;
    holders.reserve(parties.size());
    for (const PartyShares& party : parties) holders.push_back(party.party);
    std::vector<const NamedShare*> roots(parties.size());
    const std::span<const NamedShare> first = parties.front().shares;
    FirstFailure failure;
    for (std::size_t k = 0; k < first.size(); ++k) {
        // After a failure, only names before the failing one in byte order are still tried.
        if (!failure.matters(first[k].name)) continue;
        for (std::size_t j = 0; j < parties.size(); ++j) roots[j] = &parties[j].shares[k];
        auto value = tavex_value_encrypted_to_tavex_value_clear(buffers, holders, roots);
        if (!value) {
            failure.record(first[k].name, std::move(value).error());
        } else if (!failure.failed()) {
            receiver.take(0, k, std::move(value).value());
        }
    }
    if (failure.failed()) return basic_types::Err{std::move(failure).take()};
    return {};
}

// Names grouped under a keyed hash and unmasked in byte order; each name from the parties
// that returned it.
template <math_lib::SafePrimeModulus P>
basic_types::Result<void, Error> unmask_by_name(std::span<const PartyShares> parties,
                                                UnmaskingBuffers<P>& buffers,
                                                UnmaskedReceiver& receiver) {
    // Every name once, with the number of parties that returned it.
    struct Name {
        std::string_view text;
        // Where it was first met: the party's index and the name's position there.
        std::size_t party;
        std::size_t position;
        std::size_t holders = 0;
        std::size_t first = 0;  // where its trees start in `trees`
    };
    std::vector<Name> names;
    // The index in `names` of every (party, name) in the order the parties give them.
    std::vector<std::size_t> name_of_entry;
    std::size_t entry_count = 0;
    for (const PartyShares& party : parties) entry_count += party.shares.size();
    name_of_entry.reserve(entry_count);
    {
        // Names that agree in part still save lookups: the name at the same place in the
        // first party's set is tried before the hash lookup.
        // Names come from the parties: a keyed hash, so that no choice of names collides.
        std::unordered_map<std::string_view, std::size_t, basic_types::KeyedHash> position;
        const std::size_t first_count = parties.front().shares.size();
        position.reserve(first_count);
        for (std::size_t j = 0; j < parties.size(); ++j) {
            const std::span<const NamedShare> shares = parties[j].shares;
            for (std::size_t k = 0; k < shares.size(); ++k) {
                const std::string_view name = shares[k].name;
                std::size_t index;
                if (j > 0 && k < first_count && names[name_of_entry[k]].text == name) {
                    index = name_of_entry[k];
                } else {
                    const auto [found, added] = position.try_emplace(name, names.size());
                    if (added) names.push_back({name, j, k});
                    index = found->second;
                }
                ++names[index].holders;
                name_of_entry.push_back(index);
            }
        }
    }
    std::vector<std::size_t> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::ranges::sort(order, {}, [&](std::size_t i) { return names[i].text; });
    for (std::size_t k = 0, first = 0; k < order.size(); ++k) {
        names[order[k]].first = first;
        first += names[order[k]].holders;
    }

    // The trees of each name side by side, in party order.
    std::vector<const basic_types::PartyId*> holders(name_of_entry.size());
    std::vector<const NamedShare*> roots(name_of_entry.size());
    std::vector<std::size_t> filled(names.size(), 0);
    std::size_t entry = 0;
    for (const PartyShares& party : parties) {
        for (const NamedShare& share : party.shares) {
            const std::size_t i = name_of_entry[entry++];
            const std::size_t slot = names[i].first + filled[i]++;
            holders[slot] = party.party;
            roots[slot] = &share;
        }
    }

    std::vector<UnmaskedValue> result;
    result.reserve(names.size());
    for (const std::size_t i : order) {
        const Name& name = names[i];
        ZARNEL_TRY(ClearValue value,
                   tavex_value_encrypted_to_tavex_value_clear(
                       buffers, std::span(holders).subspan(name.first, name.holders),
                       std::span(roots).subspan(name.first, name.holders)));
        result.push_back({name.party, name.position, std::move(value)});
    }
    std::ranges::sort(result, {}, [](const UnmaskedValue& unmasked) {
        return std::pair(unmasked.party, unmasked.position);
    });
    for (UnmaskedValue& unmasked : result) {
        receiver.take(unmasked.party, unmasked.position, std::move(unmasked.value));
    }
    return {};
}

class GatheredValues final : public UnmaskedReceiver {
  public:
    void take(std::size_t party, std::size_t position, ClearValue&& value) override {
        values.push_back({party, position, std::move(value)});
    }

    std::vector<UnmaskedValue> values;
};

}  // namespace

template <math_lib::SafePrimeModulus P>
basic_types::Result<void, Error> unmask_party_shares(
    std::span<const PartyShares> parties, const shamir_sharing::ShamirSecretSharer<P>& sharer,
    UnmaskedReceiver& receiver) {
    if (parties.empty()) return {};
    UnmaskingBuffers<P> buffers(sharer);
    if (names_agree(parties)) return unmask_by_position(parties, buffers, receiver);
    return unmask_by_name(parties, buffers, receiver);
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<std::vector<UnmaskedValue>, Error> unmask_party_shares(
    std::span<const PartyShares> parties, const shamir_sharing::ShamirSecretSharer<P>& sharer) {
    GatheredValues gathered;
    if (!parties.empty()) gathered.values.reserve(parties.front().shares.size());
    ZARNEL_TRY_VOID(unmask_party_shares(parties, sharer, gathered));
    return std::move(gathered.values);
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<NamedClear, Error> tavex_values_encrypted_to_tavex_values_clear(
    const basic_types::PartyJar<NamedEncoded>& jar,
    const shamir_sharing::ShamirSecretSharer<P>& sharer) {
    std::vector<std::vector<NamedShare>> shares;
    std::vector<PartyShares> parties;
    shares.reserve(jar.size());
    parties.reserve(jar.size());
    for (const auto& [party, named] : jar.elements()) {
        auto& own = shares.emplace_back();
        own.reserve(named.size());
        for (const auto& [name, tree] : named) own.push_back({name, &tree});
        parties.push_back({&party, own});
    }
    ZARNEL_TRY(std::vector<UnmaskedValue> unmasked, unmask_party_shares(parties, sharer));
    NamedClear result;
    result.reserve(unmasked.size());
    for (UnmaskedValue& value : unmasked) {
        result.emplace(std::string(shares[value.party][value.position].name),
                       std::move(value.value));
    }
    return result;
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<ClearValue, Error> tavex_value_encrypted_to_tavex_value_clear(
    const basic_types::PartyJar<EncodedValue>& jar,
    const shamir_sharing::ShamirSecretSharer<P>& sharer) {
    std::vector<const basic_types::PartyId*> holders;
    std::vector<NamedShare> values;
    holders.reserve(jar.size());
    values.reserve(jar.size());
    for (const auto& [party, tree] : jar.elements()) {
        holders.push_back(&party);
        values.push_back({{}, &tree});
    }
    std::vector<const NamedShare*> roots;
    roots.reserve(values.size());
    for (const NamedShare& value : values) roots.push_back(&value);
    UnmaskingBuffers<P> buffers(sharer);
    return tavex_value_encrypted_to_tavex_value_clear(buffers, holders, roots);
}

#define TAVEX_VALUE_UNMASKING_INSTANCES(P)                                                         \
    template basic_types::Result<void, Error> unmask_party_shares<P>(                              \
        std::span<const PartyShares>, const shamir_sharing::ShamirSecretSharer<P>&,                \
        UnmaskedReceiver&);                                                                        \
    template basic_types::Result<std::vector<UnmaskedValue>, Error> unmask_party_shares<P>(        \
        std::span<const PartyShares>, const shamir_sharing::ShamirSecretSharer<P>&);               \
    template basic_types::Result<NamedClear, Error>                                                \
    tavex_values_encrypted_to_tavex_values_clear<P>(const basic_types::PartyJar<NamedEncoded>&,    \
                                                    const shamir_sharing::ShamirSecretSharer<P>&); \
    template basic_types::Result<ClearValue, Error> tavex_value_encrypted_to_tavex_value_clear<P>( \
        const basic_types::PartyJar<EncodedValue>&, const shamir_sharing::ShamirSecretSharer<P>&);
TAVEX_VALUE_UNMASKING_INSTANCES(math_lib::U64SafePrime)
TAVEX_VALUE_UNMASKING_INSTANCES(math_lib::U128SafePrime)
TAVEX_VALUE_UNMASKING_INSTANCES(math_lib::U256SafePrime)
#undef TAVEX_VALUE_UNMASKING_INSTANCES

}  // namespace tavex_value::encrypted
