#include "tavex_value/encrypted/masking.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tavex_value/encoders.hpp"
#include "tavex_value/encrypted/sharing.hpp"

namespace tavex_value::encrypted {
namespace {

using ClearValue = TavexValue<Clear>;
template <class P>
using PartyValue = TavexValue<Encrypted<P>>;
template <class P>
using Sharer = shamir_sharing::ShamirSecretSharer<P>;
using Status = basic_types::Result<void, ClearToEncryptedError>;

// The parties' elements of a field-element leaf, written to `out` in party order: the Shamir
// shares of a secret integer, unsigned integer or boolean from a fresh random polynomial, or the
// same copy of a public one for everybody. Gives the kind of the parties' leaves, or none for a
// leaf of any other kind. The one conversion of these leaves, for whole trees and for the
// sequences of `mask_sequence` alike.
template <class P>
basic_types::Result<std::optional<TavexTypeKind>, ClearToEncryptedError> element_leaf(
    const ClearValue& leaf, const Sharer<P>& sharer, std::span<math_lib::ModularNumber<P>> out) {
    using Element = math_lib::ModularNumber<P>;
    assert(out.size() == sharer.party_count());
    const auto boolean = [](bool value) { return value ? Element::ONE : Element::ZERO; };
    const auto share = [&](const Element& secret, TavexTypeKind kind) {
        sharer.prime_shamir().generate_shares_into(secret, out);
        return std::optional<TavexTypeKind>(kind);
    };
    const auto copy = [&](const Element& value, TavexTypeKind kind) {
        std::ranges::fill(out, value);
        return std::optional<TavexTypeKind>(kind);
    };
    switch (leaf.to_type_kind()) {
        case TavexTypeKind::SecretInteger: {
            ZARNEL_TRY(const Element element, to_modular_number<P>(*leaf.as_secret_integer()));
            return share(element, TavexTypeKind::ShamirShareInteger);
        }
        case TavexTypeKind::SecretUnsignedInteger: {
            ZARNEL_TRY(const Element element,
                       to_modular_number<P>(*leaf.as_secret_unsigned_integer()));
            return share(element, TavexTypeKind::ShamirShareUnsignedInteger);
        }
        case TavexTypeKind::SecretBoolean:
            return share(boolean(*leaf.as_secret_boolean()), TavexTypeKind::ShamirShareBoolean);
        case TavexTypeKind::Integer: {
            ZARNEL_TRY(const Element element, to_modular_number<P>(*leaf.as_integer()));
            return copy(element, TavexTypeKind::Integer);
        }
        case TavexTypeKind::UnsignedInteger: {
            ZARNEL_TRY(const Element element, to_modular_number<P>(*leaf.as_unsigned_integer()));
            return copy(element, TavexTypeKind::UnsignedInteger);
        }
        case TavexTypeKind::Boolean:
            return copy(boolean(*leaf.as_boolean()), TavexTypeKind::Boolean);
        default:
            return std::optional<TavexTypeKind>();
    }
}

// Room for one element per party, kept from one leaf to the next by its owner and wiped when
// released: it holds shares of secrets.
template <class P>
class PartyElements {
  public:
    explicit PartyElements(std::size_t party_count) : elements_(party_count) {}
    ~PartyElements() { sodium_memzero(elements_.data(), elements_.size() * sizeof(elements_[0])); }
    PartyElements(const PartyElements&) = delete;
    PartyElements& operator=(const PartyElements&) = delete;

    std::span<math_lib::ModularNumber<P>> span() { return elements_; }

  private:
    std::vector<math_lib::ModularNumber<P>> elements_;
};

// The party leaf of variant `kind` holding `element`.
template <class P>
PartyValue<P> element_party_leaf(TavexTypeKind kind, const math_lib::ModularNumber<P>& element) {
    switch (kind) {
        case TavexTypeKind::ShamirShareInteger:
            return PartyValue<P>::template new_leaf<TavexTypeKind::ShamirShareInteger>(element);
        case TavexTypeKind::ShamirShareUnsignedInteger:
            return PartyValue<P>::template new_leaf<TavexTypeKind::ShamirShareUnsignedInteger>(
                element);
        case TavexTypeKind::ShamirShareBoolean:
            return PartyValue<P>::template new_leaf<TavexTypeKind::ShamirShareBoolean>(element);
        case TavexTypeKind::Integer:
            return PartyValue<P>::new_integer(element);
        case TavexTypeKind::UnsignedInteger:
            return PartyValue<P>::new_unsigned_integer(element);
        default:
            assert(kind == TavexTypeKind::Boolean);
            return PartyValue<P>::new_boolean(element);
    }
}

// Calls `each(share)` with the Shamir share of `secret` of every party, in party order, made in
// `scratch`.
template <class P, class Each>
void for_each_share(const math_lib::ModularNumber<P>& secret, const Sharer<P>& sharer,
                    std::span<math_lib::ModularNumber<P>> scratch, Each&& each) {
    sharer.prime_shamir().generate_shares_into(secret, scratch);
    for (const auto& share : scratch) each(share);
}

// The same public leaf for every party.
template <class P, class Emit>
void emit_copies(PartyValue<P> leaf, std::size_t party_count, Emit& emit) {
    for (std::size_t j = 1; j < party_count; ++j) emit(PartyValue<P>(leaf));
    if (party_count != 0) emit(std::move(leaf));
}

template <class P, class Emit>
Status emit_blob_shares(const std::vector<std::uint8_t>& blob, const Sharer<P>& sharer,
                        std::span<math_lib::ModularNumber<P>> scratch, Emit& emit) {
    using Element = math_lib::ModularNumber<P>;
    static_assert(sizeof(std::size_t) <= sizeof(std::uint64_t),
                  "blob lengths travel as unsigned 64-bit integers");
    constexpr std::size_t chunk_size = blob_chunk_size<P>();
    const std::span<const std::uint8_t> bytes(blob);

    std::vector<Element> chunks;
    chunks.reserve((bytes.size() + chunk_size - 1) / chunk_size);
    for (std::size_t offset = 0; offset < bytes.size(); offset += chunk_size) {
        auto chunk =
            Element::try_from(bytes.subspan(offset, std::min(chunk_size, bytes.size() - offset)));
        if (!chunk) return basic_types::Err{ClearToEncryptedError(EncodingError(chunk.error()))};
        chunks.push_back(*chunk);
    }

    const std::size_t party_count = sharer.party_count();
    std::vector<std::vector<Element>> party_chunks(party_count);
    for (auto& shares : party_chunks) shares.reserve(chunks.size());
    for (const Element& chunk : chunks) {
        std::size_t j = 0;
        for_each_share(chunk, sharer, scratch,
                       [&](const Element& share) { party_chunks[j++].push_back(share); });
    }
    for (auto& shares : party_chunks) {
        emit(PartyValue<P>::new_secret_blob(BlobPrimitiveType<Element>(
            std::move(shares), static_cast<std::uint64_t>(bytes.size()))));
    }
    return {};
}

// The additive shares of a key or signature: share k to the k-th party.
template <std::size_t I, class P, class Secret, class Emit>
Status emit_additive_shares(const Secret& secret, const Sharer<P>& sharer, Emit& emit) {
    const std::size_t party_count = sharer.party_count();
    if (party_count > std::numeric_limits<std::uint16_t>::max()) {
        return basic_types::Err{ClearToEncryptedError::too_many_parties()};
    }
    ZARNEL_TRY(auto shares, secret.generate_shares(static_cast<std::uint16_t>(party_count)));
    assert(shares.size() == party_count);
    for (auto& share : shares) emit(PartyValue<P>::template new_leaf<I>(std::move(share)));
    return {};
}

// Calls `emit(PartyValue<P>&&)` once for every party of the sharer, in ascending party order,
// with that party's form of the primitive leaf. `scratch` holds one element per party.
template <class P, class Emit>
Status share_leaf(const ClearValue& leaf, const Sharer<P>& sharer,
                  std::span<math_lib::ModularNumber<P>> scratch, Emit&& emit) {
    const std::size_t party_count = sharer.party_count();
    ZARNEL_TRY(const std::optional<TavexTypeKind> kind, element_leaf(leaf, sharer, scratch));
    if (kind) {
        for (const auto& element : scratch) emit(element_party_leaf(*kind, element));
        return {};
    }
    switch (leaf.to_type_kind()) {
        case TavexTypeKind::SecretBlob:
            return emit_blob_shares(*leaf.as_secret_blob(), sharer, scratch, emit);
        case TavexTypeKind::EcdsaPrivateKey:
            return emit_additive_shares<TavexTypeKind::EcdsaPrivateKey>(
                *leaf.as_ecdsa_private_key(), sharer, emit);
        case TavexTypeKind::EcdsaSignature:
            return emit_additive_shares<TavexTypeKind::EcdsaSignature>(*leaf.as_ecdsa_signature(),
                                                                       sharer, emit);
        case TavexTypeKind::EcdsaDigestMessage:
            emit_copies(PartyValue<P>::new_ecdsa_digest_message(*leaf.as_ecdsa_digest_message()),
                        party_count, emit);
            return {};
        case TavexTypeKind::EcdsaPublicKey:
            emit_copies(PartyValue<P>::new_ecdsa_public_key(*leaf.as_ecdsa_public_key()),
                        party_count, emit);
            return {};
        case TavexTypeKind::StoreId:
            emit_copies(PartyValue<P>::new_store_id(*leaf.as_store_id()), party_count, emit);
            return {};
        default:
            // Clear values hold no shares; a compound is not one leaf.
            return basic_types::Err{ClearToEncryptedError(TypeError::unimplemented(
                "sharing of " + leaf.to_type_kind().to_string() + " as a leaf"))};
    }
}

// What the masking of one value after another keeps from one value to the next: the room of
// the leaf walk and of the rebuild. A party jar of the masking is held as its parties' values
// side by side, in ascending party order, and named by its first value.
template <class P>
struct MaskingBuffers {
    explicit MaskingBuffers(const Sharer<P>& sharer)
        : sharer(sharer), party_count(sharer.party_count()), elements(party_count) {}

    const Sharer<P>& sharer;
    std::size_t party_count;
    PartyElements<P> elements;
    // The leaf walk: the nodes still to visit. What it gives: every node of the value in the
    // order met, and the jars of its leaves in the same order.
    std::vector<const ClearValue*> pending;
    std::vector<const ClearValue*> nodes;
    std::vector<PartyValue<P>> leaves;
    std::size_t leaf_count = 0;
    // The rebuild: the jars of the compounds built, and the stack of the jars built so far,
    // each held where it was made (in `leaves` or `built`).
    std::vector<PartyValue<P>> built;
    std::vector<PartyValue<P>*> stack;
};

// The parts of one compound, grouped per party: the top jars of the rebuild stack, viewed
// where they are held, the first of them the compound's first part. The parts are moved out,
// not copied.
template <class P>
class PartyInnerValues {
  public:
    explicit PartyInnerValues(std::span<PartyValue<P>* const> jars) : jars_(jars) {}

    std::size_t size() const noexcept { return jars_.size(); }
    const PartyValue<P>& at(std::size_t part, std::size_t party) const {
        return jars_[part][party];
    }
    PartyValue<P>&& take(std::size_t part, std::size_t party) const {
        return std::move(jars_[part][party]);
    }
    // The party's parts, in part order.
    std::vector<PartyValue<P>> take_all(std::size_t party) const {
        std::vector<PartyValue<P>> parts;
        parts.reserve(jars_.size());
        for (std::size_t i = 0; i < jars_.size(); ++i) parts.push_back(take(i, party));
        return parts;
    }

  private:
    std::span<PartyValue<P>* const> jars_;
};

// Appends to `built` every party's compound like `node` from its parts, in party order.
template <class P>
Status build_compounds(const ClearValue& node, const PartyInnerValues<P>& parts,
                       std::size_t party_count, std::vector<PartyValue<P>>& built) {
    switch (node.to_type_kind()) {
        case TavexTypeKind::Array: {
            // Every party's elements have the type of party 0's first element.
            const TavexType inner_type = parts.at(0, 0).to_type();
            for (std::size_t j = 0; j < party_count; ++j) {
                ZARNEL_TRY(auto array, PartyValue<P>::new_array(inner_type, parts.take_all(j)));
                built.push_back(std::move(array));
            }
            return {};
        }
        case TavexTypeKind::Tuple:
            for (std::size_t j = 0; j < party_count; ++j) {
                ZARNEL_TRY(auto tuple,
                           PartyValue<P>::new_tuple(parts.take(0, j), parts.take(1, j)));
                built.push_back(std::move(tuple));
            }
            return {};
        case TavexTypeKind::NTuple:
            for (std::size_t j = 0; j < party_count; ++j) {
                ZARNEL_TRY(auto n_tuple, PartyValue<P>::new_n_tuple(parts.take_all(j)));
                built.push_back(std::move(n_tuple));
            }
            return {};
        default: {
            const auto& names = node.as_object()->values;
            for (std::size_t j = 0; j < party_count; ++j) {
                typename PartyValue<P>::ObjectMap members;
                members.reserve(parts.size());
                for (std::size_t i = 0; i < parts.size(); ++i) {
                    members.insert_or_assign(names.entry(i).first, parts.take(i, j));
                }
                ZARNEL_TRY(auto object, PartyValue<P>::new_object(std::move(members)));
                built.push_back(std::move(object));
            }
            return {};
        }
    }
}

}  // namespace

// The leaf walk: every primitive leaf of `value` in the order of its type's flattened list
// (TavexType::flatten_inner_types), each shared among the sharer's parties as
// tavex_value_to_share shares it, its jar appended to `buffers.leaves`; every node, compounds
// included, in the same order to `buffers.nodes`. A compound's children are taken from the last
// to the first, the order in which unmasking meets the leaves, so when several leaves fail the
// one met first reports. An empty array is refused where the walk meets it.
template <math_lib::SafePrimeModulus P>
Status clear_to_flattened_primitive_encrypted(MaskingBuffers<P>& buffers,
                                              const TavexValue<Clear>& value) {
    buffers.pending.clear();
    buffers.nodes.clear();
    buffers.leaves.clear();
    buffers.leaf_count = 0;
    buffers.pending.push_back(&value);
    while (!buffers.pending.empty()) {
        const ClearValue& node = *buffers.pending.back();
        buffers.pending.pop_back();
        buffers.nodes.push_back(&node);
        if (!node.is_compound()) {
            ZARNEL_TRY_VOID(share_leaf(node, buffers.sharer, buffers.elements.span(),
                                       [&](PartyValue<P>&& party_value) {
                                           buffers.leaves.push_back(std::move(party_value));
                                       }));
            ++buffers.leaf_count;
            continue;
        }
        if (node.is_array() && node.child_count() == 0) {
            return basic_types::Err{ClearToEncryptedError(TypeError::non_empty_vec_only())};
        }
        // Pushed first child first, so that the last child is taken next.
        for (std::size_t i = 0; i < node.child_count(); ++i) {
            buffers.pending.push_back(&node.child(i));
        }
    }
    return {};
}

// The top `count` jars of the rebuild stack, grouped per party. They stay on the stack until
// the jar built from them takes their place.
template <math_lib::SafePrimeModulus P>
basic_types::Result<PartyInnerValues<P>, ClearToEncryptedError> generate_party_inner_values(
    std::size_t count, const std::vector<PartyValue<P>*>& stack) {
    if (stack.size() < count) return basic_types::Err{ClearToEncryptedError::not_enough_values()};
    return PartyInnerValues<P>(std::span<PartyValue<P>* const>(stack).last(count));
}

// Masks one value: its tree of every party of the sharer, in ascending party order, appended
// to `trees`. The leaf walk first, then the rebuild, which takes the nodes from the last to the
// first: every compound then finds its parts on top of the stack, the last part on top, and
// every party's values move from jar to jar, never copied.
template <math_lib::SafePrimeModulus P>
Status tavex_value_clear_to_tavex_value_encrypted(MaskingBuffers<P>& buffers,
                                                  const TavexValue<Clear>& value,
                                                  std::vector<PartyValue<P>>& trees) {
    ZARNEL_TRY_VOID(clear_to_flattened_primitive_encrypted(buffers, value));
    const std::size_t n = buffers.party_count;
    if (!value.is_compound()) {
        // A value that is one leaf is its own jar.
        std::move(buffers.leaves.begin(), buffers.leaves.end(), std::back_inserter(trees));
        return {};
    }
    buffers.built.clear();
    buffers.built.reserve((buffers.nodes.size() - buffers.leaf_count) * n);
    buffers.stack.clear();
    std::size_t leaves_left = buffers.leaf_count;
    for (auto node = buffers.nodes.rbegin(); node != buffers.nodes.rend(); ++node) {
        if (!(*node)->is_compound()) {
            if (leaves_left == 0) {
                return basic_types::Err{ClearToEncryptedError::not_enough_values()};
            }
            buffers.stack.push_back(buffers.leaves.data() + --leaves_left * n);
            continue;
        }
        const std::size_t count = (*node)->child_count();
        ZARNEL_TRY(const PartyInnerValues<P> parts,
                   generate_party_inner_values(count, buffers.stack));
        PartyValue<P>* const jar = buffers.built.data() + buffers.built.size();
        ZARNEL_TRY_VOID(build_compounds(**node, parts, n, buffers.built));
        buffers.stack.resize(buffers.stack.size() - count);
        buffers.stack.push_back(jar);
    }
    if (buffers.stack.empty()) return basic_types::Err{ClearToEncryptedError::not_enough_values()};
    PartyValue<P>* const root = buffers.stack.back();
    for (std::size_t j = 0; j < n; ++j) trees.push_back(std::move(root[j]));
    return {};
}

namespace {

// The jar that pairs the i-th value with the sharer's i-th party.
template <class P, class V>
basic_types::Result<basic_types::PartyJar<V>, ClearToEncryptedError> jar_in_party_order(
    const Sharer<P>& sharer, std::vector<V> values) {
    const auto parties = sharer.parties();
    assert(values.size() == parties.size());
    basic_types::PartyJar<V> jar(parties.size());
    for (std::size_t j = 0; j < parties.size(); ++j) {
        ZARNEL_TRY_VOID(jar.add_element(parties[j], std::move(values[j])));
    }
    return jar;
}

}  // namespace

template <math_lib::SafePrimeModulus P>
basic_types::Result<basic_types::PartyJar<TavexValue<Encrypted<P>>>, ClearToEncryptedError>
tavex_value_to_share(const TavexValue<Clear>& leaf, const Sharer<P>& sharer) {
    std::vector<PartyValue<P>> values;
    values.reserve(sharer.party_count());
    PartyElements<P> scratch(sharer.party_count());
    ZARNEL_TRY_VOID(share_leaf(leaf, sharer, scratch.span(),
                               [&](PartyValue<P>&& value) { values.push_back(std::move(value)); }));
    return jar_in_party_order(sharer, std::move(values));
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<basic_types::PartyJar<TavexValue<Encrypted<P>>>, ClearToEncryptedError>
tavex_value_clear_to_tavex_value_encrypted(const TavexValue<Clear>& value,
                                           const Sharer<P>& sharer) {
    std::vector<PartyValue<P>> trees;
    trees.reserve(sharer.party_count());
    MaskingBuffers<P> buffers(sharer);
    ZARNEL_TRY_VOID(tavex_value_clear_to_tavex_value_encrypted(buffers, value, trees));
    return jar_in_party_order(sharer, std::move(trees));
}

namespace {

// One named set per party of the trees `finish(PartyValue<P>&&)` makes of each party's tree:
// the trees go straight from the walk into the sets.
template <class Out, class P, class Finish>
basic_types::Result<basic_types::PartyJar<NamedValues<Out>>, ClearToEncryptedError> mask_named(
    NamedValues<Clear> values, const Sharer<P>& sharer, Finish&& finish) {
    const std::size_t party_count = sharer.party_count();
    if (values.empty()) return basic_types::PartyJar<NamedValues<Out>>(party_count);
    std::vector<NamedValues<Out>> sets(party_count);
    for (auto& set : sets) set.reserve(values.size());

    MaskingBuffers<P> buffers(sharer);
    std::vector<PartyValue<P>> trees;
    trees.reserve(party_count);
    while (!values.empty()) {
        auto entry = values.extract(values.begin());
        trees.clear();
        ZARNEL_TRY_VOID(tavex_value_clear_to_tavex_value_encrypted(buffers, entry.mapped(), trees));
        for (std::size_t j = 0; j + 1 < party_count; ++j) {
            ZARNEL_TRY(auto tree, finish(std::move(trees[j])));
            sets[j].emplace(entry.key(), std::move(tree));
        }
        if (party_count != 0) {
            ZARNEL_TRY(auto tree, finish(std::move(trees.back())));
            sets[party_count - 1].emplace(std::move(entry.key()), std::move(tree));
        }
    }
    return jar_in_party_order(sharer, std::move(sets));
}

}  // namespace

template <math_lib::SafePrimeModulus P>
basic_types::Result<basic_types::PartyJar<NamedValues<Encrypted<P>>>, ClearToEncryptedError>
tavex_values_clear_to_tavex_values_encrypted(NamedValues<Clear> values, const Sharer<P>& sharer) {
    return mask_named<Encrypted<P>>(
        std::move(values), sharer,
        [](PartyValue<P>&& tree) -> basic_types::Result<PartyValue<P>, ClearToEncryptedError> {
            return std::move(tree);
        });
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<basic_types::PartyJar<NamedValues<Encrypted<Encoded>>>, ClearToEncryptedError>
tavex_values_clear_to_encoded_shares(NamedValues<Clear> values, const Sharer<P>& sharer) {
    return mask_named<Encrypted<Encoded>>(
        std::move(values), sharer,
        [](PartyValue<P>&& tree)
            -> basic_types::Result<TavexValue<Encrypted<Encoded>>, ClearToEncryptedError> {
            auto encoded = encode<P>(tree);
            if (!encoded) return basic_types::Err{ClearToEncryptedError(encoded.error())};
            return std::move(encoded).value();
        });
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<void, ClearToEncryptedError> mask_sequence(
    std::span<const TavexValue<Clear>* const> values, const Sharer<P>& sharer,
    MaskedSequence& out) {
    const std::size_t party_count = sharer.party_count();
    constexpr std::size_t width = P::kBytes;
    out.party_count = party_count;
    out.element_width = width;
    out.entries.clear();
    out.elements.clear();
    out.trees.clear();
    out.entries.reserve(values.size());
    out.elements.reserve(values.size() * party_count * width);

    MaskingBuffers<P> buffers(sharer);
    std::vector<PartyValue<P>> party_trees;
    PartyElements<P>& elements = buffers.elements;
    for (const TavexValue<Clear>* value : values) {
        ZARNEL_TRY(const std::optional<TavexTypeKind> kind,
                   element_leaf(*value, sharer, elements.span()));
        if (kind) {
            const std::size_t first = out.elements.size();
            out.entries.push_back({kind, first / width});
            out.elements.resize(first + party_count * width);
            std::uint8_t* at = out.elements.data() + first;
            for (const auto& element : elements.span()) {
                const auto bytes = element.into_value().to_le_bytes();
                std::memcpy(at, bytes.data(), width);
                at += width;
            }
            continue;
        }
        party_trees.clear();
        ZARNEL_TRY_VOID(tavex_value_clear_to_tavex_value_encrypted(buffers, *value, party_trees));
        out.entries.push_back({std::nullopt, out.trees.size()});
        for (const PartyValue<P>& tree : party_trees) {
            auto encoded = encode<P>(tree);
            if (!encoded) return basic_types::Err{ClearToEncryptedError(encoded.error())};
            out.trees.push_back(std::move(encoded).value());
        }
    }
    return {};
}

#define TAVEX_VALUE_INSTANTIATE_MASKING(P)                                                     \
    template basic_types::Result<basic_types::PartyJar<TavexValue<Encrypted<P>>>,              \
                                 ClearToEncryptedError>                                        \
    tavex_value_to_share<P>(const TavexValue<Clear>&, const Sharer<P>&);                       \
    template basic_types::Result<basic_types::PartyJar<TavexValue<Encrypted<P>>>,              \
                                 ClearToEncryptedError>                                        \
    tavex_value_clear_to_tavex_value_encrypted<P>(const TavexValue<Clear>&, const Sharer<P>&); \
    template basic_types::Result<basic_types::PartyJar<NamedValues<Encrypted<P>>>,             \
                                 ClearToEncryptedError>                                        \
    tavex_values_clear_to_tavex_values_encrypted<P>(NamedValues<Clear>, const Sharer<P>&);     \
    template basic_types::Result<basic_types::PartyJar<NamedValues<Encrypted<Encoded>>>,       \
                                 ClearToEncryptedError>                                        \
    tavex_values_clear_to_encoded_shares<P>(NamedValues<Clear>, const Sharer<P>&);             \
    template basic_types::Result<void, ClearToEncryptedError> mask_sequence<P>(                \
        std::span<const TavexValue<Clear>* const>, const Sharer<P>&, MaskedSequence&);

TAVEX_VALUE_INSTANTIATE_MASKING(math_lib::U64SafePrime)
TAVEX_VALUE_INSTANTIATE_MASKING(math_lib::U128SafePrime)
TAVEX_VALUE_INSTANTIATE_MASKING(math_lib::U256SafePrime)

#undef TAVEX_VALUE_INSTANTIATE_MASKING

}  // namespace tavex_value::encrypted
