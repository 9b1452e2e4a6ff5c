#pragma once

// Unmasking: the parties' named value trees back into the named clear values.
//
// Every party returns, under each name, its share tree of the value. The trees of one name are
// taken apart together, node by node: at each compound node every party's node must have the
// first party's shape (same variant; arrays and n-tuples of the same length; objects with the
// same member names in the same order), and at each leaf the parties' copies go to the
// recovery of `recovery.hpp` chosen by the first party's leaf:
//
//   ShamirShareInteger / UnsignedInteger / Boolean   SecretInteger / UnsignedInteger / Boolean
//   SecretBlob                                       SecretBlob
//   Integer, UnsignedInteger, Boolean, EcdsaDigestMessage, EcdsaPublicKey, StoreId
//                                                    the same public leaf, if all copies agree
//   EcdsaPrivateKey, EcdsaSignature                  the key or signature from the shares
//
// The leaf recoveries refuse what they can tell is not the masked value: copies of mixed share
// variants, Shamir-shared leaves (empty blobs too) from fewer than degree + 1 of the sharer's
// parties, redundant shares off one polynomial (one random parity check per party set, drawn
// once per call), a private key or signature without every party's share.
//
// Two steps per name (unmasking.cpp): `encrypted_to_flattened_primitive_clear` takes the trees
// apart and recovers every leaf once, in the order of the value type's flattened list; the
// rebuild takes that list from its end and builds the clear value with the shape of the first
// party's tree: elements in order, member names in order. A value that is one leaf is
// recovered straight from the parties' copies. "First" is always in ascending party order.
//
// Grouping the trees of one name: when every party gave the same names in the same order (as
// the masker hands them out), the trees at one position belong together and nothing else is
// needed. Otherwise names are grouped under a keyed hash (`basic_types::KeyedHash`), so that
// crafted names cannot make the grouping quadratic; a name that only some parties returned is
// unmasked from those parties alone. Either way, when several names fail, the failure of the
// name first in ascending byte order is the one reported, so the failure never depends on a
// hash order or on which grouping ran.
//
// Failures (EncryptedToClearError), besides those of the leaf recoveries:
//   a party's node of another shape than the first's   InvalidType with that node's type
//   an empty array                                     TypeError "only a non-empty vector is
//                                                      allowed"
//   a jar without parties (single value)               EmptyPartyJar
// Any failure fails the whole call: no value is returned for any name.
//
// Walks keep explicit stacks; a tree costs stack entries per level, never native stack.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "basic_types/party.hpp"
#include "basic_types/jar.hpp"
#include "basic_types/result.hpp"
#include "math_lib/modular/modulos.hpp"
#include "shamir_sharing/secret_sharer/shamir_secret_sharer.hpp"
#include "tavex_value/clear.hpp"
#include "tavex_value/encrypted.hpp"
#include "tavex_value/errors.hpp"
#include "tavex_value/encrypted/recovery.hpp"
#include "tavex_value/value.hpp"

namespace tavex_value {
namespace encrypted {

// A value that is a lone field element, as a party jar may keep it: the leaf's kind (an
// element kind of `LeafCopy`) and its encoding. An encoding of up to `inline_capacity` bytes
// (every prime's width) is copied into the share itself, so that a party's shares are one
// buffer; a longer one, which only malformed input has, is viewed and must outlive the share.
class ElementShare {
  public:
    static constexpr std::size_t inline_capacity = 32;

    ElementShare() : inline_{} {}
    ElementShare(TavexTypeKind kind, std::span<const std::uint8_t> bytes,
                 math_lib::EncodedModulo modulo)
        : kind_(kind), modulo_(modulo) {
        if (bytes.size() > inline_capacity) {
            outside_ = {bytes.data(), bytes.size()};
            inline_size_ = outside_marker;
        } else {
            inline_ = {};
            if (!bytes.empty()) std::memcpy(inline_.data(), bytes.data(), bytes.size());
            inline_size_ = static_cast<std::uint8_t>(bytes.size());
        }
    }

    TavexTypeKind kind() const noexcept { return kind_; }
    math_lib::EncodedModulo modulo() const noexcept { return modulo_; }
    std::span<const std::uint8_t> bytes() const noexcept {
        if (inline_size_ == outside_marker) return {outside_.data, outside_.size};
        return {inline_.data(), inline_size_};
    }

  private:
    struct Outside {
        const std::uint8_t* data;
        std::size_t size;
    };
    static constexpr std::uint8_t outside_marker = 0xFF;

    // A party keeps one share per value: held small, so that a party's shares stay compact.
    union {
        std::array<std::uint8_t, inline_capacity> inline_;
        Outside outside_;
    };
    std::uint8_t inline_size_ = 0;
    TavexTypeKind kind_ = TavexTypeKind::ShamirShareInteger;
    math_lib::EncodedModulo modulo_{};
};
static_assert(sizeof(ElementShare) <= 40);

// One named value of a party, viewed: the caller keeps the name's bytes and the tree (or a
// long element encoding) alive for the call.
struct NamedShare {
    std::string_view name;
    // The party's share tree of the value; null when `element` holds it.
    const TavexValue<Encrypted<Encoded>>* tree;
    ElementShare element{};

    LeafCopy leaf_copy() const {
        return tree != nullptr ? LeafCopy(*tree)
                               : LeafCopy::element(element.kind(), element.bytes(),
                                                   element.modulo());
    }
};

// What one party returned: its named trees in the order it gave them, no name twice.
struct PartyShares {
    const basic_types::PartyId* party;
    std::span<const NamedShare> shares;
};

// The clear value of one name, with the place where the name was first met: the index of the
// party among those given and the name's position in that party's shares.
struct UnmaskedValue {
    std::size_t party;
    std::size_t position;
    TavexValue<Clear> value;
};

// Takes the clear values of an unmasking one by one, as unmask_party_shares gives them. When
// the unmasking fails, the values already taken are no result.
class UnmaskedReceiver {
  public:
    virtual void take(std::size_t party, std::size_t position, TavexValue<Clear>&& value) = 0;

  protected:
    UnmaskedReceiver() = default;
    UnmaskedReceiver(const UnmaskedReceiver&) = default;
    UnmaskedReceiver& operator=(const UnmaskedReceiver&) = default;
    ~UnmaskedReceiver() = default;
};

// All operations exist for each of the three safe primes; the sharer picks the instance.

// One clear value per name that any party returned, in the order the names were first met
// (the first party's names in its order, then names only later parties gave), each handed to
// `receiver` with the place where its name was first met. `parties` must be in strictly
// ascending party order, as in a party jar; it is only read.
template <math_lib::SafePrimeModulus P>
basic_types::Result<void, EncryptedToClearError> unmask_party_shares(
    std::span<const PartyShares> parties, const shamir_sharing::ShamirSecretSharer<P>& sharer,
    UnmaskedReceiver& receiver);

// The same values gathered in a vector.
template <math_lib::SafePrimeModulus P>
basic_types::Result<std::vector<UnmaskedValue>, EncryptedToClearError> unmask_party_shares(
    std::span<const PartyShares> parties, const shamir_sharing::ShamirSecretSharer<P>& sharer);

// The same over a jar of named sets. The jar is only read.
template <math_lib::SafePrimeModulus P>
basic_types::Result<NamedValues<Clear>, EncryptedToClearError>
tavex_values_encrypted_to_tavex_values_clear(
    const basic_types::PartyJar<NamedValues<Encrypted<Encoded>>>& jar,
    const shamir_sharing::ShamirSecretSharer<P>& sharer);

// The clear value of one name from the parties' trees of it. The jar is only read.
template <math_lib::SafePrimeModulus P>
basic_types::Result<TavexValue<Clear>, EncryptedToClearError>
tavex_value_encrypted_to_tavex_value_clear(
    const basic_types::PartyJar<TavexValue<Encrypted<Encoded>>>& jar,
    const shamir_sharing::ShamirSecretSharer<P>& sharer);

}  // namespace encrypted

// Short names for callers.
using encrypted::ElementShare;
using encrypted::NamedShare;
using encrypted::PartyShares;
using encrypted::UnmaskedReceiver;
using encrypted::UnmaskedValue;
using encrypted::tavex_value_encrypted_to_tavex_value_clear;
using encrypted::tavex_values_encrypted_to_tavex_values_clear;
using encrypted::unmask_party_shares;

}  // namespace tavex_value
