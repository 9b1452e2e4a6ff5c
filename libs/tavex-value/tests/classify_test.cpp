/*
 * Tests that TavexValuesClassification counts each named value by kind: secret shares, public
 * values, ECDSA private key shares and ECDSA signature shares. Clear sets are classified through
 * new_from_clear with a chosen safe prime, which decides how many chunks a blob is cut into.
 * Encrypted sets are classified through new_from_encrypted. The plain constructor takes a custom
 * blob chunk counter. The helpers build one-entry sets, byte blobs, repeated arrays and a fixed
 * private key.
 */
#include "tavex_value/classification.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tavex_value {
namespace {

using ClearValue = TavexValue<Clear>;
using EncodedValue = TavexValue<Encrypted<Encoded>>;

// Expected totals in the same order expect_counts checks them: shares, public values, ECDSA
// private key shares, ECDSA signature shares.
struct Counts {
    std::uint64_t shares;
    std::uint64_t public_values;
    std::uint64_t ecdsa_private_key_shares;
    std::uint64_t ecdsa_signature_shares;
};

void expect_counts(const TavexValuesClassification& classification, const Counts& expected) {
    EXPECT_EQ(classification.shares(), expected.shares);
    EXPECT_EQ(classification.public_values(), expected.public_values);
    EXPECT_EQ(classification.ecdsa_private_key_shares(), expected.ecdsa_private_key_shares);
    EXPECT_EQ(classification.ecdsa_signature_shares(), expected.ecdsa_signature_shares);
}

// Wraps one value in a set under the name "value", so a single case can be classified.
NamedValues<Clear> one(ClearValue value) {
    NamedValues<Clear> values;
    values.emplace("value", std::move(value));
    return values;
}

// A secret blob of `length` identical bytes; only its length matters to the counts.
ClearValue blob(std::size_t length) {
    return ClearValue::new_secret_blob(std::vector<std::uint8_t>(length, 0x61));
}

// Callers pass a nonzero count, because the non-empty array builder is used and its result is
// unwrapped.
ClearValue array_of(std::size_t count, const ClearValue& element) {
    return ClearValue::new_array_non_empty(std::vector<ClearValue>(count, element)).value();
}

// A fixed private key from 32 bytes whose last byte is 9, unwrapped on the assumption that
// from_bytes accepts it.
ecdsa_keypair::EcdsaPrivateKey private_key() {
    std::array<std::uint8_t, 32> bytes{};
    bytes[31] = 9;
    return ecdsa_keypair::EcdsaPrivateKey::from_bytes(bytes).value();
}

TEST(Classification, CountsWhatEachValueAmountsTo) {
    using math_lib::U256SafePrime;
    using math_lib::U64SafePrime;
    const auto secret = ClearValue::new_secret_integer(TavexInt(1));
    const auto integer = ClearValue::new_integer(TavexInt(1));
    struct Case {
        const char* what;
        ClearValue value;
        Counts expected;
    };
    // Blob cases at 7 and 8 bytes put a chunk boundary after seven bytes at the 64-bit prime, so
    // 100 bytes give ceil(100/7) = 15 shares. Nested arrays add up their leaves: 2 × 4 = 8 public
    // values.
    const std::vector<Case> cases = {
        {"blob of 7", blob(7), {1, 0, 0, 0}},
        {"blob of 8", blob(8), {2, 0, 0, 0}},
        {"blob of 100", blob(100), {15, 0, 0, 0}},
        {"empty blob", blob(0), {0, 0, 0, 0}},
        {"three secrets", array_of(3, secret), {3, 0, 0, 0}},
        {"two arrays of four", array_of(2, array_of(4, integer)), {0, 8, 0, 0}},
        {"secret boolean and key",
         ClearValue::new_tuple(ClearValue::new_secret_boolean(true),
                               ClearValue::new_ecdsa_private_key(private_key()))
             .value(),
         {1, 0, 1, 0}},
        {"public key",
         ClearValue::new_ecdsa_public_key(ecdsa_keypair::EcdsaPublicKeyArray({})),
         {0, 1, 0, 0}},
        {"store id", ClearValue::new_store_id(std::array<std::uint8_t, 16>{}), {0, 1, 0, 0}},
        // A blob inside a compound has no countable type: nothing at all is counted.
        {"array of blobs", array_of(2, blob(3)), {0, 0, 0, 0}},
        {"tuple with a blob", ClearValue::new_tuple(secret, blob(3)).value(), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Names the failing case in gtest output, since all cases share one set of assertions.
        SCOPED_TRACE(c.what);
        expect_counts(TavexValuesClassification::new_from_clear<U64SafePrime>(one(c.value)),
                      c.expected);
    }
    // A wider prime packs more bytes per chunk, so the same 100 bytes give 4 shares instead of 15.
    expect_counts(TavexValuesClassification::new_from_clear<U256SafePrime>(one(blob(100))),
                  {4, 0, 0, 0});
    // An empty set classifies to all zeros.
    expect_counts(TavexValuesClassification::new_from_clear<U64SafePrime>({}), {0, 0, 0, 0});
}

// Counts from all entries are added together: 1 share for the 15-byte blob at the 128-bit prime
// plus 4 secret unsigned integers gives 5. The boolean is the one public value, and the signature
// is the one signature share.
TEST(Classification, SumsOverTheSet) {
    NamedValues<Clear> values;
    values.emplace("blob", blob(15));
    values.emplace("secrets", array_of(4, ClearValue::new_secret_unsigned_integer(TavexUint(2u))));
    values.emplace("public", ClearValue::new_boolean(false));
    values.emplace(
        "signature",
        ClearValue::new_ecdsa_signature(ecdsa_keypair::EcdsaSignature{
            *ecdsa_keypair::NonZero<ecdsa_keypair::Scalar>::from(ecdsa_keypair::Scalar::one()),
            *ecdsa_keypair::NonZero<ecdsa_keypair::Scalar>::from(ecdsa_keypair::Scalar::one())}));
    expect_counts(TavexValuesClassification::new_from_clear<math_lib::U128SafePrime>(values),
                  {5, 1, 0, 1});
}

TEST(Classification, EncryptedBlobsCountTheirChunkShares) {
    NamedValues<Encrypted<Encoded>> values;
    // One encoded field element, reused as every blob chunk and as the boolean share.
    const auto chunk = math_lib::ModularNumber<math_lib::U64SafePrime>::ONE.encode();
    // An encrypted blob is counted by its three stored chunks, not by the 1000 passed with them.
    // Three chunks plus one boolean share gives 4.
    values.emplace("blob",
                   EncodedValue::new_secret_blob(BlobPrimitiveType<math_lib::EncodedModularNumber>(
                       {chunk, chunk, chunk}, 1000)));
    values.emplace("share", EncodedValue::new_shamir_share_boolean(chunk));
    expect_counts(TavexValuesClassification::new_from_encrypted(values), {4, 0, 0, 0});
}

// The custom counter reports max − 1 chunks for each blob. Two blobs plus one secret boolean would
// pass 2^64 − 1, so the share counter must stop at the maximum instead of wrapping.
TEST(Classification, CountersSaturate) {
    NamedValues<Clear> values;
    values.emplace("a", blob(1));
    values.emplace("b", blob(1));
    values.emplace("c", ClearValue::new_secret_boolean(true));
    const TavexValuesClassification classification(values, [](const std::vector<std::uint8_t>&) {
        return std::numeric_limits<std::uint64_t>::max() - 1;
    });
    expect_counts(classification, {std::numeric_limits<std::uint64_t>::max(), 0, 0, 0});
}

}  // namespace
}  // namespace tavex_value
