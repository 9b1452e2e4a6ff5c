#include "tavex_value/unmasking.hpp"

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
#include "tavex_value/recovery.hpp"

namespace tavex_value {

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

// Unmasks the trees of one name after another, reusing its stacks.
template <math_lib::SafePrimeModulus P>
class TreeUnmasker {
  public:
    explicit TreeUnmasker(const shamir_sharing::ShamirSecretSharer<P>& sharer)
        : recovery_(sharer) {}

    // `roots[i]` is the tree of `parties[i]`; parties strictly ascending.
    basic_types::Result<ClearValue, Error> unmask(
        std::span<const basic_types::PartyId* const> parties,
        std::span<const EncodedValue* const> roots) {
        assert(parties.size() == roots.size());
        if (roots.empty()) return basic_types::Err{Error::empty_party_jar()};
        party_count_ = roots.size();
        const Holders holders = holders_of(parties);

        // `nodes_` holds, per open level, one block of party_count_ node pointers: the
        // parties' nodes at that position.
        nodes_.assign(roots.begin(), roots.end());
        frames_.clear();
        built_.clear();
        if (!roots.front()->is_compound()) return recover_leaf(holders, 0);
        ZARNEL_TRY_VOID(open(0));

        for (;;) {
            Frame& top = frames_.back();
            if (top.children_left > 0) {
                // Children are taken apart from the last to the first.
                const std::size_t child = --top.children_left;
                const std::size_t parent_block = top.block;
                const std::size_t block = nodes_.size();
                nodes_.reserve(block + party_count_);
                for (std::size_t j = 0; j < party_count_; ++j) {
                    const EncodedValue* parent = nodes_[parent_block + j];
                    nodes_.push_back(&parent->child(child));
                }
                if (nodes_[block]->is_compound()) {
                    ZARNEL_TRY_VOID(open(block));
                } else {
                    ZARNEL_TRY(ClearValue leaf, recover_leaf(holders, block));
                    built_.push_back(std::move(leaf));
                    nodes_.resize(block);
                }
                continue;
            }
            ZARNEL_TRY(ClearValue compound, build(top));
            nodes_.resize(top.block);
            frames_.pop_back();
            if (frames_.empty()) return compound;
            built_.push_back(std::move(compound));
        }
    }

  private:
    using Holders = typename LeafRecovery<P>::Holders;

    // Names usually come from the same parties: their resolution is kept for the next name.
    // The parties are the jar's own objects, alive for the whole call.
    Holders holders_of(std::span<const basic_types::PartyId* const> parties) {
        if (!last_holders_ || !std::ranges::equal(parties, last_parties_)) {
            last_parties_.assign(parties.begin(), parties.end());
            last_holders_ = recovery_.holders(parties);
        }
        return *last_holders_;
    }

    // A compound position being rebuilt: its block of party nodes, the children still to take
    // apart, and where its children's clear values start in `built_` (last child first).
    struct Frame {
        std::size_t block;
        std::size_t children_left;
        std::size_t first_built;
    };

    std::span<const EncodedValue* const> block_at(std::size_t block) const {
        return std::span<const EncodedValue* const>(nodes_.data() + block, party_count_);
    }

    basic_types::Result<void, Error> open(std::size_t block) {
        const std::span<const EncodedValue* const> nodes = block_at(block);
        for (const EncodedValue* other : nodes.subspan(1)) {
            if (!same_shape(*nodes.front(), *other)) {
                return basic_types::Err{Error::invalid_type(other->to_type())};
            }
        }
        frames_.push_back({block, nodes.front()->child_count(), built_.size()});
        return {};
    }

    basic_types::Result<ClearValue, Error> recover_leaf(const Holders& holders, std::size_t block) {
        const LeafCopies copies = block_at(block);
        switch (copies.front()->to_type_kind()) {
            case TavexTypeKind::ShamirShareInteger:
                return recovery_.encrypted_values_to_secret(holders, copies,
                                                            TavexType::new_secret_integer());
            case TavexTypeKind::ShamirShareUnsignedInteger:
                return recovery_.encrypted_values_to_secret(
                    holders, copies, TavexType::new_secret_unsigned_integer());
            case TavexTypeKind::ShamirShareBoolean:
                return recovery_.encrypted_values_to_secret(holders, copies,
                                                            TavexType::new_secret_boolean());
            case TavexTypeKind::SecretBlob:
                return recovery_.encrypted_values_to_secret_blob(holders, copies);
            case TavexTypeKind::EcdsaPrivateKey:
                return encrypted_values_to_ecdsa_private_key(copies);
            case TavexTypeKind::EcdsaSignature:
                return encrypted_values_to_ecdsa_signature(copies, holders.is_every_party());
            default:
                // The public leaves; the encoded kind holds no clear secret leaves.
                return encrypted_values_to_public_variable<P>(copies);
        }
    }

    // The clear compound of `frame` from its children's values, which lie in `built_` from
    // `first_built` on, last child first; they are taken off `built_`.
    basic_types::Result<ClearValue, Error> build(const Frame& frame) {
        const EncodedValue& shape = *nodes_[frame.block];
        const auto children = std::span<ClearValue>(built_).subspan(frame.first_built);
        const auto in_order = [&] {
            return std::vector<ClearValue>(std::make_move_iterator(children.rbegin()),
                                           std::make_move_iterator(children.rend()));
        };
        basic_types::Result<ClearValue, TypeError> built = [&] {
            switch (shape.to_type_kind()) {
                case TavexTypeKind::Array:
                    return ClearValue::new_array_non_empty(in_order());
                case TavexTypeKind::Tuple:
                    return ClearValue::new_tuple(std::move(children[1]), std::move(children[0]));
                case TavexTypeKind::NTuple:
                    return ClearValue::new_n_tuple(in_order());
                default: {
                    const auto& names = shape.as_object()->values;
                    typename ClearValue::ObjectMap members;
                    members.reserve(names.size());
                    for (std::size_t i = 0; i < names.size(); ++i) {
                        members.insert_or_assign(names.entry(i).first,
                                                 std::move(children[children.size() - 1 - i]));
                    }
                    return ClearValue::new_object(std::move(members));
                }
            }
        }();
        built_.erase(built_.begin() + static_cast<std::ptrdiff_t>(frame.first_built), built_.end());
        if (!built) return basic_types::Err{std::move(built).error()};
        return std::move(built).value();
    }

    LeafRecovery<P> recovery_;
    std::vector<const basic_types::PartyId*> last_parties_;
    std::optional<Holders> last_holders_;
    std::size_t party_count_ = 0;
    std::vector<const EncodedValue*> nodes_;
    std::vector<Frame> frames_;
    std::vector<ClearValue> built_;
};

}  // namespace

template <math_lib::SafePrimeModulus P>
basic_types::Result<NamedClear, Error> tavex_values_encrypted_to_tavex_values_clear(
    const basic_types::PartyJar<NamedEncoded>& jar,
    const shamir_sharing::ShamirSecretSharer<P>& sharer) {
    const auto parties = jar.elements();
    // Every name once, with the number of parties that returned it.
    struct Name {
        std::string_view text;
        std::size_t holders = 0;
        std::size_t first = 0;  // where its trees start in `trees`
    };
    std::vector<Name> names;
    // The index in `names` of every (party, name) in the order the jar yields them.
    std::vector<std::size_t> name_of_entry;
    std::size_t entry_count = 0;
    for (const auto& [party, named] : parties) entry_count += named.size();
    name_of_entry.reserve(entry_count);
    {
        // The parties' sets hold their names in the same order, as a rule: the name at the
        // same place in the first party's set is tried before the hash lookup.
        // Names come from the parties: a keyed hash, so that no choice of names collides.
        std::unordered_map<std::string_view, std::size_t, basic_types::KeyedHash> position;
        const std::size_t first_count = parties.empty() ? 0 : parties.front().second.size();
        position.reserve(first_count);
        bool first_party = true;
        for (const auto& [party, named] : parties) {
            std::size_t k = 0;
            for (const auto& [name, tree] : named) {
                std::size_t index;
                if (!first_party && k < first_count && names[name_of_entry[k]].text == name) {
                    index = name_of_entry[k];
                } else {
                    const auto [found, added] = position.try_emplace(name, names.size());
                    if (added) names.push_back({name});
                    index = found->second;
                }
                ++k;
                ++names[index].holders;
                name_of_entry.push_back(index);
            }
            first_party = false;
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
    std::vector<const EncodedValue*> trees(name_of_entry.size());
    std::vector<std::size_t> filled(names.size(), 0);
    std::size_t entry = 0;
    for (const auto& [party, named] : parties) {
        for (const auto& [name, tree] : named) {
            const std::size_t i = name_of_entry[entry++];
            const std::size_t slot = names[i].first + filled[i]++;
            holders[slot] = &party;
            trees[slot] = &tree;
        }
    }

    NamedClear result;
    result.reserve(names.size());
    TreeUnmasker<P> unmasker(sharer);
    for (const std::size_t i : order) {
        const Name& name = names[i];
        ZARNEL_TRY(ClearValue value,
                   unmasker.unmask(std::span(holders).subspan(name.first, name.holders),
                                   std::span(trees).subspan(name.first, name.holders)));
        result.emplace(std::string(name.text), std::move(value));
    }
    return result;
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<ClearValue, Error> tavex_value_encrypted_to_tavex_value_clear(
    const basic_types::PartyJar<EncodedValue>& jar,
    const shamir_sharing::ShamirSecretSharer<P>& sharer) {
    std::vector<const basic_types::PartyId*> holders;
    std::vector<const EncodedValue*> trees;
    holders.reserve(jar.size());
    trees.reserve(jar.size());
    for (const auto& [party, tree] : jar.elements()) {
        holders.push_back(&party);
        trees.push_back(&tree);
    }
    return TreeUnmasker<P>(sharer).unmask(holders, trees);
}

#define TAVEX_VALUE_UNMASKING_INSTANCES(P)                                                         \
    template basic_types::Result<NamedClear, Error>                                                \
    tavex_values_encrypted_to_tavex_values_clear<P>(const basic_types::PartyJar<NamedEncoded>&,    \
                                                    const shamir_sharing::ShamirSecretSharer<P>&); \
    template basic_types::Result<ClearValue, Error> tavex_value_encrypted_to_tavex_value_clear<P>( \
        const basic_types::PartyJar<EncodedValue>&, const shamir_sharing::ShamirSecretSharer<P>&);
TAVEX_VALUE_UNMASKING_INSTANCES(math_lib::U64SafePrime)
TAVEX_VALUE_UNMASKING_INSTANCES(math_lib::U128SafePrime)
TAVEX_VALUE_UNMASKING_INSTANCES(math_lib::U256SafePrime)
#undef TAVEX_VALUE_UNMASKING_INSTANCES

}  // namespace tavex_value
