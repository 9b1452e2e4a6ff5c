/*
 * Runs SecretMasker through each of its three prime constructors: masking and unmasking a mixed
 * value set with all parties and with threshold subsets, the empty value set, blob classification
 * by the prime's chunk size, construction failures that come straight from the sharer, and refusal
 * of shares made under another prime. Parties are fed in descending order, so the sorted jar shows
 * that the masker orders them itself.
 */
#include "zarnel_client_core/secret_masker.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zarnel_client_core {
namespace {

using basic_types::PartyId;

std::vector<PartyId> parties(std::size_t count) {
    std::vector<PartyId> out;
    // Given in descending order: the masker orders them itself.
    for (std::size_t i = count; i > 0; --i) out.push_back(PartyId::from_u64(i));
    return out;
}

using Constructor =
    basic_types::Result<SecretMasker, shamir_sharing::protocol::errors::ShamirError> (*)(
        std::uint64_t, std::vector<PartyId>);

// Expectations per prime: width is the byte length of one integer share, and chunk is the blob
// bytes carried per share, one less than width in every case here.
struct Prime {
    const char* name;
    Constructor make;
    std::size_t width;
    std::size_t chunk;
};

class SecretMaskerTest : public testing::TestWithParam<Prime> {};

// The name callback labels each instance U64, U128 or U256 in the test names.
INSTANTIATE_TEST_SUITE_P(
    Primes, SecretMaskerTest,
    testing::Values(Prime{"U64", &SecretMasker::new_64_bit_safe_prime, 8, 7},
                    Prime{"U128", &SecretMasker::new_128_bit_safe_prime, 16, 15},
                    Prime{"U256", &SecretMasker::new_256_bit_safe_prime, 32, 31}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers secret and public integers, a boolean, a 40-byte secret blob and a two-element secret
// array, so both scalar and compound values go through mask and unmask.
NamedClearValues sample_values() {
    NamedClearValues values;
    values.emplace("secret", ClearValue::new_secret_integer(tavex_value::TavexInt(-42)));
    values.emplace("public", ClearValue::new_unsigned_integer(tavex_value::TavexUint(7u)));
    values.emplace("flag", ClearValue::new_secret_boolean(true));
    values.emplace("blob", ClearValue::new_secret_blob(std::vector<std::uint8_t>(40, 9)));
    std::vector<ClearValue> elements;
    elements.push_back(ClearValue::new_secret_integer(tavex_value::TavexInt(1)));
    elements.push_back(ClearValue::new_secret_integer(tavex_value::TavexInt(2)));
    // value() is taken directly; two elements keep the non-empty construction from failing.
    values.emplace("array", ClearValue::new_array_non_empty(std::move(elements)).value());
    return values;
}

TEST_P(SecretMaskerTest, MasksEncodesAndUnmasks) {
    // Degree 2 over five parties: any three recover the values, and two do not.
    auto masker = GetParam().make(2, parties(5));
    ASSERT_TRUE(masker);
    const NamedClearValues values = sample_values();
    auto shares = masker->mask(values);
    ASSERT_TRUE(shares);

    ASSERT_EQ(shares->size(), 5u);
    std::vector<PartyId> seen;
    for (const auto& [party, trees] : shares->elements()) {
        seen.push_back(party);
        ASSERT_EQ(trees.size(), values.size());
        const ShareTree& secret = trees.at("secret");
        ASSERT_TRUE(secret.is_shamir_share_integer());
        // One integer share is width bytes, e.g. 8 for the 64-bit prime.
        EXPECT_EQ(secret.as_shamir_share_integer()->as_bytes().size(), GetParam().width);
        const auto* blob = trees.at("blob").as_secret_blob();
        ASSERT_NE(blob, nullptr);
        // Ceiling division of 40 bytes by the chunk: 6 shares for U64 (7), 3 for U128 (15), 2 for
        // U256 (31).
        EXPECT_EQ(blob->values().size(), (40 + GetParam().chunk - 1) / GetParam().chunk);
        EXPECT_EQ(blob->original_size(), 40u);
    }
    // The parties went in as 5 down to 1, so a sorted list shows the masker reordered them.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    auto unmasked = masker->unmask(*shares);
    ASSERT_TRUE(unmasked) << unmasked.error().to_string();
    EXPECT_EQ(*unmasked, values);

    // Any three of the five parties suffice; two do not.
    const auto subset = [&](std::vector<std::size_t> chosen) {
        // A fresh jar holding only the chosen parties' sets, copied from the full result in
        // ascending order.
        PartyShareTrees jar(chosen.size());
        for (std::size_t index : chosen) {
            const auto& entry = shares->elements()[index];
            EXPECT_TRUE(jar.add_element(entry.first, entry.second));
        }
        return masker->unmask(jar);
    };
    auto three = subset({0, 2, 4});
    ASSERT_TRUE(three);
    EXPECT_EQ(*three, values);
    // Two parties are one short of degree + 1 = 3, so unmasking fails.
    EXPECT_FALSE(subset({1, 3}));
}

TEST_P(SecretMaskerTest, EmptySetGivesEveryPartyAnEmptySet) {
    auto masker = GetParam().make(1, parties(3));
    ASSERT_TRUE(masker);
    // An empty input still gives one empty set per party, three here, through the proxy's
    // empty-set branch.
    auto shares = masker->mask({});
    ASSERT_TRUE(shares);
    ASSERT_EQ(shares->size(), 3u);
    for (const auto& [party, trees] : shares->elements()) EXPECT_TRUE(trees.empty());
    // An empty jar unmasks to an empty set rather than failing.
    auto unmasked = masker->unmask(PartyShareTrees(0));
    ASSERT_TRUE(unmasked);
    EXPECT_TRUE(unmasked->empty());
}

TEST_P(SecretMaskerTest, ClassifiesBlobsByTheChunkOfThePrime) {
    auto masker = GetParam().make(1, parties(2));
    ASSERT_TRUE(masker);
    NamedClearValues values;
    values.emplace("blob", ClearValue::new_secret_blob(std::vector<std::uint8_t>(100)));
    values.emplace("x", ClearValue::new_integer(tavex_value::TavexInt(1)));
    const auto counts = masker->classify_values(values);
    // 100 bytes by chunk: 15 shares for U64, 7 for U128, 4 for U256; the public integer counts as
    // one public value and adds no share.
    EXPECT_EQ(counts.shares(), (100 + GetParam().chunk - 1) / GetParam().chunk);
    EXPECT_EQ(counts.public_values(), 1u);
}

// Each case fails with the sharer's own text: a degree equal to the party count, no parties at
// all, 255 parties, and one party given twice; 254 parties is then shown to be accepted.
TEST_P(SecretMaskerTest, ConstructionFailuresAreTheSharers) {
    const struct {
        std::uint64_t degree;
        std::vector<PartyId> parties;
        std::string text;
    } cases[] = {
        {3, parties(3), "polynomial degree too high for provided parties"},
        {0, {}, "polynomial degree too high for provided parties"},
        {1, parties(255), "too many parties"},
        {1,
         {PartyId::from_u64(1), PartyId::from_u64(1)},
         "party 0100000000000000 appears more than once"},
    };
    for (const auto& failure : cases) {
        auto masker = GetParam().make(failure.degree, failure.parties);
        ASSERT_FALSE(masker);
        EXPECT_EQ(masker.error().to_string(), failure.text);
    }
    // 254 succeeds where 255 failed, fixing the party limit between the two.
    EXPECT_TRUE(GetParam().make(1, parties(254)));
}

// A full jar from the 64-bit masker, unmasked by the 256-bit masker, is refused with a modulo
// mismatch rather than decoded.
TEST(SecretMaskerPrimes, SharesOfAnotherPrimeAreRefused) {
    auto small = SecretMasker::new_64_bit_safe_prime(1, parties(3));
    auto large = SecretMasker::new_256_bit_safe_prime(1, parties(3));
    ASSERT_TRUE(small && large);
    NamedClearValues values;
    values.emplace("x", ClearValue::new_secret_integer(tavex_value::TavexInt(3)));
    auto shares = small->mask(values);
    ASSERT_TRUE(shares);
    auto unmasked = large->unmask(*shares);
    ASSERT_FALSE(unmasked);
    EXPECT_EQ(unmasked.error().to_string(), "modulo mismatch");
}

}  // namespace
}  // namespace zarnel_client_core
