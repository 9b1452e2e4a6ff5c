#pragma once

// Masking: a named set of clear values becomes one named set per party. Every party receives,
// under every name, a tree of exactly the clear value's shape in which each secret leaf is
// that party's share of it and each public leaf the same copy for everyone (see sharing.hpp).
//
// One value is masked in two steps (masking.cpp), with explicit stacks: the leaf walk,
// `clear_to_flattened_primitive_encrypted`, shares every leaf once, in the order of the value
// type's flattened list; the rebuild takes that list from its end and builds every party's
// compounds with the compound constructors from the parts that `generate_party_inner_values`
// groups per party, moving the per-party values from jar to jar. A compound's children are
// taken from the last to the first, so among several failing leaves the last one in element
// order reports. Rules beyond the leaves:
//   - an Array inside a party's tree has the type of the party's first element as inner type;
//   - an empty NTuple or Object masks to the same empty compound for every party;
//   - an empty Array, at any depth, is refused with "only a non-empty vector is allowed": it
//     has no element to give its shares a type, and unmasking could not rebuild it either.
// The first failure ends the whole call; nothing of it is returned.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "basic_types/jar.hpp"
#include "basic_types/result.hpp"
#include "math_lib/modular/modulos.hpp"
#include "shamir_sharing/secret_sharer/shamir_secret_sharer.hpp"
#include "tavex_value/clear.hpp"
#include "tavex_value/encrypted.hpp"
#include "tavex_value/errors.hpp"

namespace tavex_value {
namespace encrypted {

// One value tree per party of the sharer, in ascending party order.
template <math_lib::SafePrimeModulus P>
basic_types::Result<basic_types::PartyJar<TavexValue<Encrypted<P>>>, ClearToEncryptedError>
tavex_value_clear_to_tavex_value_encrypted(const TavexValue<Clear>& value,
                                           const shamir_sharing::ShamirSecretSharer<P>& sharer);

// One named set per party of the sharer, in ascending party order, each holding every name of
// `values`; an empty input gives an empty jar, without parties (the caller that wants one empty
// set per party makes them). The values are released as they are masked.
template <math_lib::SafePrimeModulus P>
basic_types::Result<basic_types::PartyJar<NamedValues<Encrypted<P>>>, ClearToEncryptedError>
tavex_values_clear_to_tavex_values_encrypted(NamedValues<Clear> values,
                                             const shamir_sharing::ShamirSecretSharer<P>& sharer);

// The same sets with every tree already in its encoded form (see tavex_value/encoders.hpp), built without
// the sets of the modulus type.
template <math_lib::SafePrimeModulus P>
basic_types::Result<basic_types::PartyJar<NamedValues<Encrypted<Encoded>>>, ClearToEncryptedError>
tavex_values_clear_to_encoded_shares(NamedValues<Clear> values,
                                     const shamir_sharing::ShamirSecretSharer<P>& sharer);

// Values masked side by side, laid out for a caller that makes one object per party and value:
// a field-element leaf (a secret or public integer, unsigned integer or boolean) as every
// party's encoded element, any other value as every party's encoded tree.
struct MaskedSequence {
    struct Entry {
        // The kind of the parties' leaves, when the value is a field-element leaf.
        std::optional<TavexTypeKind> leaf_kind;
        // Where the parties' outputs start, party after party: in `elements`, counted in
        // elements, for a leaf; in `trees` otherwise.
        std::size_t first = 0;
    };

    std::size_t party_count = 0;
    std::size_t element_width = 0;  // bytes of one encoded element
    std::vector<Entry> entries;     // one per value, in the order given
    std::vector<std::uint8_t> elements;
    std::vector<TavexValue<Encrypted<Encoded>>> trees;

    // The encoded element of party j for a leaf entry.
    std::span<const std::uint8_t> element(const Entry& entry, std::size_t j) const {
        return std::span(elements).subspan((entry.first + j) * element_width, element_width);
    }
};

// Masks the values in the order given into `out` (emptied first), as
// `tavex_values_clear_to_encoded_shares` masks each. The first failure ends the call.
template <math_lib::SafePrimeModulus P>
basic_types::Result<void, ClearToEncryptedError> mask_sequence(
    std::span<const TavexValue<Clear>* const> values,
    const shamir_sharing::ShamirSecretSharer<P>& sharer, MaskedSequence& out);

}  // namespace encrypted

// Short names for callers.
using encrypted::MaskedSequence;
using encrypted::mask_sequence;
using encrypted::tavex_value_clear_to_tavex_value_encrypted;
using encrypted::tavex_values_clear_to_encoded_shares;
using encrypted::tavex_values_clear_to_tavex_values_encrypted;

}  // namespace tavex_value
