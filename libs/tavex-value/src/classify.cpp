/*
 * Tallies how many elements of each kind a set of encrypted values holds: shares, public values,
 * ECDSA private key shares and ECDSA signature shares. Counts for a type come from its
 * elements_count, while blobs are measured by a callback.
 */
#include "tavex_value/classification.hpp"

namespace tavex_value {

TavexValuesClassification TavexValuesClassification::new_from_encrypted(
    const NamedValues<Encrypted<Encoded>>& values) {
    return TavexValuesClassification(
        values, [](const BlobPrimitiveType<math_lib::EncodedModularNumber>& blob) {
            // A blob counts as the number of encoded chunks it carries.
            return static_cast<std::uint64_t>(blob.values().size());
        });
}

void TavexValuesClassification::add_counted(const tavex_type::TavexType& type) {
    const auto count = type.elements_count();
    // A type that yields no count leaves every total as it was.
    if (!count) return;
    shares_ = saturating_add(shares_, count->shares);
    public_values_ = saturating_add(public_values_, count->public_values);
    ecdsa_private_key_shares_ =
        saturating_add(ecdsa_private_key_shares_, count->ecdsa_private_key_shares);
    ecdsa_signature_shares_ =
        saturating_add(ecdsa_signature_shares_, count->ecdsa_signature_shares);
}

}  // namespace tavex_value
