/*
 * Turns the parties' encoded copies of one leaf back into a clear value. Public leaves come back
 * only when every copy is equal, while Shamir shares of an integer, unsigned integer, boolean or
 * blob are combined with Lagrange coefficients for the set of holders. LeafRecovery checks a
 * holder list against the sharer's parties and caches, per set of party indices, those
 * coefficients plus random cross-check weights. Its Holders then feeds encrypted_values_to_secret
 * or encrypted_values_to_secret_blob, which take the copies in the same order as the parties given
 * to holders. The blob path sums into scratch owned by LeafRecovery, which is wiped when it is
 * destroyed.
 */
#include "tavex_value/encrypted/recovery.hpp"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

#include <sodium.h>

#include "math_lib/fields/field.hpp"
#include "math_lib/decoders/lagrange.hpp"
#include "math_lib/random.hpp"
#include "tavex_value/encoders.hpp"
#include "tavex_value/integers.hpp"

namespace tavex_value::encrypted {

namespace {

using EncodedValue = TavexValue<Encrypted<Encoded>>;
using ClearValue = TavexValue<Clear>;
using Error = EncryptedToClearError;

// The encoded element of a node of an element kind; null for any other node.
const math_lib::EncodedModularNumber* element_of(const EncodedValue& node) {
    // Only these six kinds carry an encoded field element; LeafCopy records its bytes and modulus
    // for them, so comparing such copies needs no tree comparison.
    switch (node.to_type_kind()) {
        case TavexTypeKind::ShamirShareInteger:
            return node.as_shamir_share_integer();
        case TavexTypeKind::ShamirShareUnsignedInteger:
            return node.as_shamir_share_unsigned_integer();
        case TavexTypeKind::ShamirShareBoolean:
            return node.as_shamir_share_boolean();
        case TavexTypeKind::Integer:
            return node.as_integer();
        case TavexTypeKind::UnsignedInteger:
            return node.as_unsigned_integer();
        case TavexTypeKind::Boolean:
            return node.as_boolean();
        default:
            return nullptr;
    }
}

// Only the three Shamir share variants are combined by interpolation; the public element kinds are
// compared copy by copy instead.
bool is_share_kind(TavexTypeKind kind) {
    return kind == TavexTypeKind::ShamirShareInteger ||
           kind == TavexTypeKind::ShamirShareUnsignedInteger ||
           kind == TavexTypeKind::ShamirShareBoolean;
}

}  // namespace

// Every copy keeps a pointer to its node, so the node must outlive the LeafCopy; for element kinds
// the encoded bytes and modulus are recorded as well.
LeafCopy::LeafCopy(const EncodedValue& node) : kind_(node.to_type_kind()), node_(&node) {
    if (const math_lib::EncodedModularNumber* element = element_of(node)) {
        bytes_ = element->as_bytes();
        modulo_ = element->modulo();
    }
}

bool LeafCopy::is_element_kind(TavexTypeKind kind) noexcept {
    return is_share_kind(kind) || kind == TavexTypeKind::Integer ||
           kind == TavexTypeKind::UnsignedInteger || kind == TavexTypeKind::Boolean;
}

// A copy built without a node still reports a type, the primitive of its kind, so errors can name
// it.
tavex_type::TavexType LeafCopy::type() const {
    return node_ != nullptr ? node_->to_type() : tavex_type::TavexType::new_primitive(kind_);
}

// Copies of different kinds never match; element kinds compare by modulus and bytes, and any other
// kind by its whole node.
bool operator==(const LeafCopy& a, const LeafCopy& b) {
    if (a.kind_ != b.kind_) return false;
    if (a.holds_element()) return a.modulo_ == b.modulo_ && std::ranges::equal(a.bytes_, b.bytes_);
    return *a.node_ == *b.node_;
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<ClearValue, Error> encrypted_values_to_public_variable(LeafCopies copies) {
    using Element = math_lib::ModularNumber<P>;
    // No copies at all is reported as a missing value, not as a mismatch.
    if (copies.empty()) return basic_types::Err{Error::party_values_not_found()};
    const LeafCopy& first = copies.front();
    // Every copy must equal the first: with copies A, A, B the third fails, and the error names
    // the first copy's type.
    for (const LeafCopy& copy : copies.subspan(1)) {
        if (!(copy == first)) {
            return basic_types::Err{Error::encrypted_values_mismatch(first.type().to_string())};
        }
    }
    // Booleans read any non-zero element as true; digest messages, public keys and store ids are
    // taken from the first node as they stand, and a share or any other kind is refused.
    switch (first.kind()) {
        case TavexTypeKind::Integer: {
            ZARNEL_TRY(const Element element, first.template decode<P>());
            return ClearValue::new_integer(TavexInt(element));
        }
        case TavexTypeKind::UnsignedInteger: {
            ZARNEL_TRY(const Element element, first.template decode<P>());
            return ClearValue::new_unsigned_integer(TavexUint(element));
        }
        case TavexTypeKind::Boolean: {
            ZARNEL_TRY(const Element element, first.template decode<P>());
            return ClearValue::new_boolean(!element.is_zero());
        }
        case TavexTypeKind::EcdsaDigestMessage:
            return ClearValue::new_ecdsa_digest_message(*first.node()->as_ecdsa_digest_message());
        case TavexTypeKind::EcdsaPublicKey:
            return ClearValue::new_ecdsa_public_key(*first.node()->as_ecdsa_public_key());
        case TavexTypeKind::StoreId:
            return ClearValue::new_store_id(*first.node()->as_store_id());
        default:
            return basic_types::Err{Error::invalid_type(first.type())};
    }
}

template basic_types::Result<ClearValue, Error>
    encrypted_values_to_public_variable<math_lib::U64SafePrime>(LeafCopies);
template basic_types::Result<ClearValue, Error>
    encrypted_values_to_public_variable<math_lib::U128SafePrime>(LeafCopies);
template basic_types::Result<ClearValue, Error>
    encrypted_values_to_public_variable<math_lib::U256SafePrime>(LeafCopies);

// The Holders this object hands out point into its cached party sets and its blob scratch.
template <math_lib::SafePrimeModulus P>
LeafRecovery<P>::LeafRecovery(const Sharer& sharer) : sharer_(sharer) {}

// The scratch space held the blob chunks recovered from the shares.
template <math_lib::SafePrimeModulus P>
LeafRecovery<P>::~LeafRecovery() {
    // The whole capacity is wiped, not just the size, because assign for a smaller blob leaves
    // chunks of a larger earlier one beyond the current size.
    sodium_memzero(chunk_sums_.secrets.data(), chunk_sums_.secrets.capacity() * sizeof(Element));
}

template <math_lib::SafePrimeModulus P>
typename LeafRecovery<P>::Holders LeafRecovery<P>::holders(
    std::span<const basic_types::PartyId* const> parties) {
    // known is searched by binary search, so the sharer's parties are taken to be in ascending
    // order.
    const std::span<const basic_types::PartyId> known = sharer_.parties();
    // Fewer than degree + 1 shares would interpolate a polynomial of lower degree: some
    // element, but not the secret.
    const Holders none(parties.size(), nullptr, false, &chunk_sums_);
    // With degree 2, three holders are the fewest that pass. The returned none keeps the size, so
    // the recovery functions still check every copy's type before refusing.
    if (parties.size() <= sharer_.polynomial_degree()) return none;
    members_.clear();
    for (const basic_types::PartyId* party : parties) {
        // An unknown party makes the whole set unusable rather than being skipped.
        const auto found = std::ranges::lower_bound(known, *party);
        if (found == known.end() || *found != *party) return none;
        // members_ holds indices into the sharer's party list. Because each index must exceed the
        // last, parties must be listed in ascending order, and a list out of order is refused like
        // a duplicate.
        const auto member = static_cast<std::uint16_t>(found - known.begin());
        // A party named twice would weigh its share twice.
        if (!members_.empty() && member <= members_.back()) return none;
        members_.push_back(member);
    }
    // The third argument is true only when every known party is listed.
    return Holders(parties.size(), party_set(members_), members_.size() == known.size(),
                   &chunk_sums_);
}

template <math_lib::SafePrimeModulus P>
const typename LeafRecovery<P>::PartySet* LeafRecovery<P>::party_set(
    const std::vector<std::uint16_t>& members) {
    // Sets are cached by their index list, so repeated recoveries from the same holders reuse both
    // the coefficients and the check weights.
    if (const auto found = party_sets_.find(members); found != party_sets_.end()) {
        return &found->second;
    }
    using Field = math_lib::PrimeField<P>;
    const auto& shamir = sharer_.prime_shamir();
    const std::span<const typename Field::Inner> abscissas = shamir.party_mapper().abscissas();

    PartySet set;
    set.coefficients.reserve(members.size());
    // The full set reuses the coefficients already held by the sharer's own Lagrange decoder; a
    // subset builds its own decoder over just its abscissas.
    if (members.size() == abscissas.size()) {
        for (const std::uint16_t member : members) {
            set.coefficients.push_back(*shamir.lagrange().coefficient_of(abscissas[member]));
        }
    } else {
        std::vector<Element> subset;
        subset.reserve(members.size());
        for (const std::uint16_t member : members) {
            subset.push_back(Field::as_element(abscissas[member]));
        }
        // Distinct non-zero abscissas always interpolate.
        auto lagrange = math_lib::Lagrange<Field>::create(std::move(subset));
        if (!lagrange) return nullptr;
        for (const std::uint16_t member : members) {
            set.coefficients.push_back(*lagrange->coefficient_of(abscissas[member]));
        }
    }

    // The cross-check weights w_i = λ_i · Σ_k r_k · x_i^k, k = 1 .. m − degree − 1.
    const std::size_t degree = static_cast<std::size_t>(sharer_.polynomial_degree());
    // These weights vanish on honest shares: λ_i are the Lagrange coefficients at zero, so Σ λ_i
    // g(x_i) = g(0) for any g of degree below m. With g(x) = f(x)·x^k, where f is the sharing
    // polynomial and 1 ≤ k ≤ m − degree − 1, g has degree at most m − 1 and g(0) = 0. Exactly
    // degree + 1 holders leave no room for a check.
    if (members.size() > degree + 1) {
        const std::size_t powers = members.size() - degree - 1;
        // The random r_k are drawn once per LeafRecovery and shared by every set; they grow in
        // number as larger sets need more powers.
        while (check_randoms_.size() < powers) {
            check_randoms_.push_back(Field::gen_random_element(math_lib::thread_rng()));
        }
        set.checks.reserve(members.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            const Element x = Field::as_element(abscissas[members[i]]);
            Element sum = Element::ZERO;
            // This is Horner's rule from the highest power. With two powers, sum becomes r_1·x,
            // then (r_1·x + r_0)·x = r_0·x + r_1·x², so power k is weighted by check_randoms_[k −
            // 1].
            for (std::size_t k = powers; k > 0; --k) sum = (sum + check_randoms_[k - 1]) * x;
            set.checks.push_back(set.coefficients[i] * sum);
        }
    }
    return &party_sets_.emplace(members, std::move(set)).first->second;
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<ClearValue, Error> encrypted_values_to_secret(
    const typename LeafRecovery<P>::Holders& holders, LeafCopies copies,
    const tavex_type::TavexType& requested) {
    using Element = math_lib::ModularNumber<P>;
    // copies[i] must be the share of the i-th party given to holders, because coefficients and
    // checks are indexed the same way.
    assert(copies.size() == holders.size());
    const std::span<const Element> coefficients = holders.coefficients();
    const std::span<const Element> checks = holders.checks();
    const bool recoverable = holders.can_recover();
    const bool checked = !checks.empty();
    // The secret and the cross-check summed as the shares are decoded, each reduced once.
    typename Element::DotSum secret_sum;
    typename Element::DotSum check_sum;
    // The guard zeroes secret_sum on every return path, including the early error returns below.
    const struct Wipe {
        typename Element::DotSum& sum;
        ~Wipe() { sodium_memzero(&sum, sizeof sum); }
    } wipe{secret_sum};
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const LeafCopy& copy = copies[i];
        // One variant per leaf: a relabelled share must not change what the leaf reads as.
        if (!is_share_kind(copy.kind()) || copy.kind() != copies.front().kind()) {
            return basic_types::Err{Error::invalid_type(copy.type())};
        }
        // Decoding runs before the recoverability test, so a malformed share is reported even from
        // holders too few to recover.
        ZARNEL_TRY(const Element element, copy.template decode<P>());
        if (!recoverable) continue;
        secret_sum.add(coefficients[i], element);
        if (checked) check_sum.add(checks[i], element);
    }
    // A non-zero cross-check means the shares do not lie on one polynomial of the sharer's degree,
    // and the result is refused rather than returned wrong.
    if (!recoverable || (checked && !check_sum.value().is_zero())) {
        return basic_types::Err{Error::not_recoverable(requested.to_string())};
    }
    const Element secret = secret_sum.value();
    // The requested type, not the share variant, picks the clear kind; a boolean is true for any
    // non-zero secret.
    switch (requested.to_type_kind()) {
        case TavexTypeKind::SecretInteger:
            return ClearValue::new_secret_integer(TavexInt(secret));
        case TavexTypeKind::SecretUnsignedInteger:
            return ClearValue::new_secret_unsigned_integer(TavexUint(secret));
        case TavexTypeKind::SecretBoolean:
            return ClearValue::new_secret_boolean(!secret.is_zero());
        default:
            return basic_types::Err{Error::invalid_type(requested)};
    }
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<ClearValue, Error> encrypted_values_to_secret_blob(
    const typename LeafRecovery<P>::Holders& holders, LeafCopies copies) {
    using Element = math_lib::ModularNumber<P>;
    assert(copies.size() == holders.size());
    constexpr std::size_t chunk_size = blob_chunk_size<P>();
    const auto blob_of = [](const LeafCopy& copy) {
        return copy.node() != nullptr ? copy.node()->as_secret_blob() : nullptr;
    };
    // The first copy sets the expected chunk count and size, and every other copy must agree with
    // it.
    const auto* first = copies.empty() ? nullptr : blob_of(copies.front());
    if (first == nullptr) return basic_types::Err{Error::party_values_not_found()};
    const std::uint64_t original_size = first->original_size();
    const std::size_t chunk_count = first->values().size();
    // The chunk count must be the size divided by the chunk size, rounded up. Were the chunk size
    // 8, a 20-byte blob would need 20/8 + 1 = 3 chunks, and an empty one none.
    if (chunk_count != original_size / chunk_size + (original_size % chunk_size != 0 ? 1 : 0)) {
        return basic_types::Err{Error::wrong_blob_size()};
    }

    const std::span<const Element> coefficients = holders.coefficients();
    const std::span<const Element> checks = holders.checks();
    const bool recoverable = holders.can_recover();
    const bool checked = !checks.empty();
    // Sums go into the LeafRecovery scratch that the holders point at, reused from one blob to the
    // next; assign resets them to zero for this blob.
    std::vector<Element>& chunk_sums = holders.chunk_sums().secrets;
    std::vector<Element>& chunk_checks = holders.chunk_sums().checks;
    chunk_sums.assign(chunk_count, Element::ZERO);
    chunk_checks.assign(checked ? chunk_count : 0, Element::ZERO);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const auto* blob = blob_of(copies[i]);
        if (blob == nullptr) return basic_types::Err{Error::invalid_type(copies[i].type())};
        if (blob->values().size() != chunk_count || blob->original_size() != original_size) {
            return basic_types::Err{Error::wrong_blob_size()};
        }
        for (std::size_t chunk = 0; chunk < chunk_count; ++chunk) {
            // Each chunk is decoded and weighted as a single secret would be, chunk by chunk
            // across the copies.
            ZARNEL_TRY(const Element element, blob->values()[chunk].template try_decode<P>());
            if (recoverable) {
                chunk_sums[chunk] += coefficients[i] * element;
                if (checked) chunk_checks[chunk] += checks[i] * element;
            }
        }
    }
    // An empty blob has no chunk to recover, but it is a secret all the same: it too comes
    // back only from holders that could recover one.
    if (!recoverable || std::ranges::any_of(chunk_checks, [](const Element& check) {
            return !check.is_zero();
        })) {
        return basic_types::Err{Error::not_recoverable("blob")};
    }

    // Only where size_t is narrower than 64 bits can the declared size be too large to index in
    // memory.
    if constexpr (std::numeric_limits<std::size_t>::max() <
                  std::numeric_limits<std::uint64_t>::max()) {
        if (original_size > std::numeric_limits<std::size_t>::max()) {
            return basic_types::Err{Error(DecodingError::out_of_bounds())};
        }
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(original_size));
    std::size_t remaining = static_cast<std::size_t>(original_size);
    // Each sum gives its little-endian bytes, and every chunk but the last gives a full chunk:
    // with chunk size 8 and 20 bytes, 8, 8 and then 4 bytes are taken.
    for (const Element& sum : chunk_sums) {
        const auto chunk_bytes = sum.into_value().to_le_bytes();
        const std::size_t taken = std::min(remaining, chunk_size);
        // A chunk of honest shares holds only the bytes it stands for; anything above them
        // means the shares do not belong together.
        const bool overflows =
            std::any_of(chunk_bytes.begin() + static_cast<std::ptrdiff_t>(taken), chunk_bytes.end(),
                        [](std::uint8_t b) { return b != 0; });
        if (overflows) return basic_types::Err{Error::not_recoverable("blob")};
        bytes.insert(bytes.end(), chunk_bytes.begin(),
                     chunk_bytes.begin() + static_cast<std::ptrdiff_t>(taken));
        remaining -= taken;
    }
    return ClearValue::new_secret_blob(std::move(bytes));
}

// These are explicit instances for the three moduli, the same three the masking side instantiates.
#define TAVEX_VALUE_RECOVERY_INSTANCES(P)                                                      \
    template class LeafRecovery<P>;                                                            \
    template basic_types::Result<ClearValue, Error> encrypted_values_to_secret<P>(             \
        const typename LeafRecovery<P>::Holders&, LeafCopies, const tavex_type::TavexType&);   \
    template basic_types::Result<ClearValue, Error> encrypted_values_to_secret_blob<P>(        \
        const typename LeafRecovery<P>::Holders&, LeafCopies);
TAVEX_VALUE_RECOVERY_INSTANCES(math_lib::U64SafePrime)
TAVEX_VALUE_RECOVERY_INSTANCES(math_lib::U128SafePrime)
TAVEX_VALUE_RECOVERY_INSTANCES(math_lib::U256SafePrime)
#undef TAVEX_VALUE_RECOVERY_INSTANCES

}  // namespace tavex_value::encrypted
