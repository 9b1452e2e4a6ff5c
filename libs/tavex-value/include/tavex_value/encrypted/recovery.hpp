#pragma once

// Recovery of one primitive leaf from the copies that the parties returned of it.
//
// The copies of one leaf come as a `LeafCopies` span: one encoded leaf per party, in
// ascending party order (the order of a party jar). Every operation walks them in that order,
// so the result and the failure reported never depend on a hash order. A copy is a node of
// the party's share tree or, for a leaf of one field element, that element's bytes alone (as
// a party jar keeps a value that is such a leaf); both read alike, with the same failures.
//
//   shared integers, unsigned integers, booleans  encrypted_values_to_secret
//   secret blobs                                  encrypted_values_to_secret_blob
//   public leaves                                 encrypted_values_to_public_variable
//   ECDSA private keys and signatures             encrypted_values_to_ecdsa_private_key,
//                                                 encrypted_values_to_ecdsa_signature
//
// What peers send back is not trusted, and a result is the value that was masked or an error:
//   - a Shamir-shared leaf (a secret blob too, even an empty one) recovers only from at least
//     degree + 1 parties, all of them parties of the sharer, and all of its copies of one
//     share variant;
//   - more than degree + 1 shares must lie on one polynomial of the sharer's degree (below);
//   - every copy of a blob carries the same chunk count and byte length, and that count is the
//     one the length needs;
//   - a private key or a signature, split among every party, recovers only from every party's
//     share.
// Anything else fails as not recoverable (or as an invalid type) instead of giving some
// wrong value. Shares carry no authentication: a wrong share among exactly degree + 1 is
// undetectable, and so is a consistent set of shares of another secret.

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "basic_types/keyed_hash.hpp"
#include "basic_types/party.hpp"
#include "basic_types/result.hpp"
#include "math_lib/modular/modular.hpp"
#include "math_lib/modular/modulos.hpp"
#include "shamir_sharing/secret_sharer/shamir_secret_sharer.hpp"
#include "tavex_type/lib.hpp"
#include "tavex_value/clear.hpp"
#include "tavex_value/encrypted.hpp"
#include "tavex_value/errors.hpp"
#include "tavex_value/value.hpp"

namespace tavex_value {
namespace encrypted {

// One party's copy of a leaf, viewed: the tree node or the bytes it stands for must outlive it.
class LeafCopy {
  public:
    using EncodedValue = TavexValue<Encrypted<Encoded>>;

    // A node of a share tree (of any variant: a compound reads as a copy of the wrong type).
    LeafCopy(const EncodedValue& node);  // NOLINT(google-explicit-constructor)
    // A leaf of one field element given as its encoding's bytes and tag; `kind` is one of
    // the element kinds (see holds_element).
    static LeafCopy element(TavexTypeKind kind, std::span<const std::uint8_t> bytes,
                            math_lib::EncodedModulo modulo) {
        return LeafCopy(kind, nullptr, bytes, modulo);
    }

    // The kinds whose leaf is one field element: the three share variants and the public
    // Integer, UnsignedInteger and Boolean.
    static bool is_element_kind(TavexTypeKind kind) noexcept;

    TavexTypeKind kind() const noexcept { return kind_; }
    tavex_type::TavexType type() const;
    bool holds_element() const noexcept { return is_element_kind(kind_); }
    // The tree node, null for a copy given as bytes (always an element).
    const EncodedValue* node() const noexcept { return node_; }

    // The field element of an element copy, decoded over P.
    template <math_lib::SafePrimeModulus P>
    basic_types::Result<math_lib::ModularNumber<P>, math_lib::DecodeError> decode() const {
        return math_lib::ModularNumber<P>::try_from_encoded(bytes_, modulo_);
    }

    // Same variant and payload: for elements the bytes and tags as they are.
    friend bool operator==(const LeafCopy& a, const LeafCopy& b);

  private:
    LeafCopy(TavexTypeKind kind, const EncodedValue* node, std::span<const std::uint8_t> bytes,
             math_lib::EncodedModulo modulo)
        : kind_(kind), node_(node), bytes_(bytes), modulo_(modulo) {}

    TavexTypeKind kind_;
    const EncodedValue* node_;
    // An element's encoding, also when read from a node; empty otherwise.
    std::span<const std::uint8_t> bytes_;
    math_lib::EncodedModulo modulo_{};
};

// The parties' copies of one leaf, one per party in ascending party order.
using LeafCopies = std::span<const LeafCopy>;

// The public leaf that every copy holds (Integer, UnsignedInteger, Boolean,
// EcdsaDigestMessage, EcdsaPublicKey, StoreId), read over the field of P.
//   no copy                                    PartyValuesNotFound
//   a copy unequal to the first                EncryptedValuesMismatch with the first's type
//                                              ("provided encrypted Integer do not match"),
//                                              tested before anything is decoded
//   a number with another tag or byte length   DecodeError
//   a leaf of another variant                  InvalidType with its type
// Booleans read true for every element but zero.
template <math_lib::SafePrimeModulus P>
basic_types::Result<TavexValue<Clear>, EncryptedToClearError> encrypted_values_to_public_variable(
    LeafCopies copies);

// A key or a signature is split among every party of the sharer, so it recovers only from
// every party's share: `from_every_party` says whether the copies come from every party of the
// sharer, once each. A copy of another kind fails with InvalidType (its type) before that.

// The private key from every party's key share. Copies from only some of the parties (or from
// parties the sharer does not know), and shares that do not rebuild a key (incomplete, mixed
// dealings, zero) fail with "EcdsaPrivateKey could not be recovered from shares".
basic_types::Result<TavexValue<Clear>, EncryptedToClearError> encrypted_values_to_ecdsa_private_key(
    LeafCopies copies, bool from_every_party);

// The signature, in low-s form, from every party's signature share. Copies from only some of
// the parties (the others' shares are part of s), and shares that do not rebuild a signature
// (r zero or not the same in every share, s zero) fail with
// "EcdsaSignature could not be recovered from shares".
basic_types::Result<TavexValue<Clear>, EncryptedToClearError> encrypted_values_to_ecdsa_signature(
    LeafCopies copies, bool from_every_party);

// What the recovery of Shamir-shared leaves keeps of one sharer for one unmasking call: in a
// hash map keyed by the set, the Lagrange coefficients at zero of every set of parties met, so
// that each leaf costs one product per share. The full set of the sharer's parties uses the
// coefficients that the sharer precomputed.
//
// Cross-check: m > degree + 1 shares s_i at abscissas x_i lie on one polynomial of the degree
// exactly when Σ λ_i · x_i^k · s_i = 0 for k = 1 .. m − degree − 1 (λ_i the coefficients at
// zero; x^k · f has degree at most m − 1 and is zero at zero). The instance draws random
// r_1, r_2, ... once and checks Σ w_i · s_i = 0 with w_i = λ_i · Σ_k r_k · x_i^k: one more
// product per share, and shares off the polynomial pass with probability 1/p.
template <math_lib::SafePrimeModulus P>
class LeafRecovery {
  public:
    using Element = math_lib::ModularNumber<P>;
    using Sharer = shamir_sharing::ShamirSecretSharer<P>;

    // The sharer must outlive the instance.
    explicit LeafRecovery(const Sharer& sharer);
    LeafRecovery(const LeafRecovery&) = delete;
    LeafRecovery& operator=(const LeafRecovery&) = delete;
    ~LeafRecovery();

  private:
    // One set of parties: the Lagrange coefficient at zero of each member and its cross-check
    // weight w_i, in party order; no weights for exactly degree + 1 members.
    struct PartySet {
        std::vector<Element> coefficients;
        std::vector<Element> checks;
    };

  public:
    // The sums of one blob's chunks, and of their cross-checks: room kept from blob to blob,
    // wiped when the recovery is released (the sums are the blob's bytes).
    struct ChunkSums {
        std::vector<Element> secrets;
        std::vector<Element> checks;
    };

    // The parties behind a group of leaf copies, resolved once for all the leaves they hold.
    // They must be strictly ascending, as in a party jar; parties out of order or named twice
    // recover nothing. Valid as long as the `LeafRecovery` that made it, whose room for blob
    // chunks it lends.
    class Holders {
      public:
        std::size_t size() const noexcept { return party_count_; }
        // Whether secrets recover from these parties: at least degree + 1 of them, every one
        // a party of the sharer.
        bool can_recover() const noexcept { return set_ != nullptr; }
        // Whether they are every party of the sharer.
        bool is_every_party() const noexcept { return every_party_; }
        // The Lagrange coefficient at zero of each holder, in holder order; none when they
        // cannot recover.
        std::span<const Element> coefficients() const noexcept { return coefficients_; }
        // The cross-check weight of each holder; none for exactly degree + 1 holders.
        std::span<const Element> checks() const noexcept { return checks_; }
        ChunkSums& chunk_sums() const noexcept { return *chunk_sums_; }

      private:
        friend LeafRecovery;
        Holders(std::size_t party_count, const PartySet* set, bool every_party,
                ChunkSums* chunk_sums)
            : party_count_(party_count),
              set_(set),
              every_party_(every_party),
              chunk_sums_(chunk_sums) {
            if (set != nullptr) {
                coefficients_ = set->coefficients;
                checks_ = set->checks;
            }
        }

        std::size_t party_count_;
        // Null when the parties cannot recover a secret.
        const PartySet* set_;
        bool every_party_;
        ChunkSums* chunk_sums_;
        std::span<const Element> coefficients_;
        std::span<const Element> checks_;
    };

    Holders holders(std::span<const basic_types::PartyId* const> parties);

  private:
    // The set of parties at these positions among the sharer's, made on first use.
    const PartySet* party_set(const std::vector<std::uint16_t>& members);

    const Sharer& sharer_;
    // Every set of parties met, by the parties' positions among the sharer's (ascending).
    std::unordered_map<std::vector<std::uint16_t>, PartySet, basic_types::KeyedHash> party_sets_;
    // r_1, r_2, ... of the cross-check, drawn when a set first needs them.
    std::vector<Element> check_randoms_;
    // Scratch space reused from leaf to leaf.
    std::vector<std::uint16_t> members_;
    ChunkSums chunk_sums_;
};

// A secret integer, unsigned integer or boolean from one share per holder (`copies[i]` from
// the i-th holder), read as `requested`: SecretInteger (the signed reading),
// SecretUnsignedInteger (the canonical value) or SecretBoolean (true for every element but
// zero). Every copy must be of the first copy's share variant.
//   a copy that is not a share, or a share of
//   another variant than the first copy's      InvalidType with its type
//   a share with another tag or byte length   DecodeError
//   holders that cannot recover, or shares
//   that fail the cross-check                 NotRecoverable with the requested type
//                                             ("SecretInteger could not be recovered ...")
//   another requested type                    InvalidType with that type
template <math_lib::SafePrimeModulus P>
basic_types::Result<TavexValue<Clear>, EncryptedToClearError> encrypted_values_to_secret(
    const typename LeafRecovery<P>::Holders& holders, LeafCopies copies,
    const tavex_type::TavexType& requested);

// A secret blob from every holder's chunk shares: each chunk recovered on its own, the chunks'
// low `blob_chunk_size` bytes joined and cut to the blob's length.
//   no copy, or the first is no blob                 PartyValuesNotFound
//   a copy that is not a blob                        InvalidType with its type
//   chunk counts or lengths that differ between the
//   copies, or a count other than the length needs  WrongBlobSize
//   a share with another tag or byte length          DecodeError
//   holders that cannot recover (also for an empty
//   blob), chunk shares that fail the cross-check,
//   or a chunk whose value does not fit the bytes
//   it stands for                                    NotRecoverable "blob"
template <math_lib::SafePrimeModulus P>
basic_types::Result<TavexValue<Clear>, EncryptedToClearError> encrypted_values_to_secret_blob(
    const typename LeafRecovery<P>::Holders& holders, LeafCopies copies);

extern template class LeafRecovery<math_lib::U64SafePrime>;
extern template class LeafRecovery<math_lib::U128SafePrime>;
extern template class LeafRecovery<math_lib::U256SafePrime>;

}  // namespace encrypted

}  // namespace tavex_value
