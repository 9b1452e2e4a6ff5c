// The masker's unmasking of the parties' named trees in their own order, as the module's
// party jar hands them over.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zarnel_client_core/secret_masker.hpp"

namespace zarnel_client_core {
namespace {

using basic_types::PartyId;

// Parties 1 through count in ascending order, so count = 5 gives identifiers 1, 2, 3, 4, 5.
std::vector<PartyId> parties(std::uint64_t count) {
    std::vector<PartyId> out;
    for (std::uint64_t i = 1; i <= count; ++i) out.push_back(PartyId::from_u64(i));
    return out;
}

// Names in byte order are blob, public, secret; the 40-byte secret blob needs several shares per
// party.
NamedClearValues sample_values() {
    NamedClearValues values;
    values.emplace("secret", ClearValue::new_secret_integer(tavex_value::TavexInt(-42)));
    values.emplace("public", ClearValue::new_unsigned_integer(tavex_value::TavexUint(7u)));
    values.emplace("blob", ClearValue::new_secret_blob(std::vector<std::uint8_t>(40, 9)));
    return values;
}

// Views of the chosen parties' trees, every party giving the names in byte order.
struct Views {
    // Owns each chosen party's name-and-tree list; the PartyShares entries below point into these
    // lists.
    std::vector<std::vector<tavex_value::NamedShare>> shares;
    // One entry per chosen party, holding the party's address and a span over its list in
    // `shares`.
    std::vector<tavex_value::PartyShares> parties;
};

// The views hold addresses inside the jar, so the jar must outlive the returned Views.
Views views_of(const PartyShareTrees& jar, const std::vector<std::size_t>& chosen) {
    Views views;
    views.shares.reserve(chosen.size());
    for (const std::size_t index : chosen) {
        // The jar's elements ascend by party, so increasing indices keep the views strictly
        // ascending, as unmask requires.
        const auto& [party, trees] = jar.elements()[index];
        auto& shares = views.shares.emplace_back();
        for (const auto& [name, tree] : trees) shares.push_back({name, &tree});
        // Sorting by name gives every party the same order, blob, public, secret, so each name is
        // first met in the first view.
        std::ranges::sort(shares, {}, &tavex_value::NamedShare::name);
        views.parties.push_back({&party, shares});
    }
    return views;
}

using Constructor =
    basic_types::Result<SecretMasker, shamir_sharing::protocol::errors::ShamirError> (*)(
        std::uint64_t, std::vector<PartyId>);

class PartySharesTest : public testing::TestWithParam<Constructor> {};

INSTANTIATE_TEST_SUITE_P(Primes, PartySharesTest,
                         testing::Values(&SecretMasker::new_64_bit_safe_prime,
                                         &SecretMasker::new_128_bit_safe_prime,
                                         &SecretMasker::new_256_bit_safe_prime));

TEST_P(PartySharesTest, UnmasksInTheFirstPartysOrderFromAnyThreshold) {
    // Degree 2 over five parties makes three parties the least that recover a value.
    auto masker = GetParam()(2, parties(5));
    ASSERT_TRUE(masker);
    const NamedClearValues values = sample_values();
    auto jar = masker->mask(values);
    ASSERT_TRUE(jar);
    // All five parties, then parties 0, 2 and 4: both meet degree + 1 = 3.
    for (const auto& chosen : {std::vector<std::size_t>{0, 1, 2, 3, 4}, {0, 2, 4}}) {
        const Views views = views_of(*jar, chosen);
        auto unmasked = masker->unmask(views.parties);
        ASSERT_TRUE(unmasked) << unmasked.error().to_string();
        ASSERT_EQ(unmasked->size(), values.size());
        for (std::size_t k = 0; k < unmasked->size(); ++k) {
            const tavex_value::UnmaskedValue& entry = (*unmasked)[k];
            // Every name is first met in view 0, at the position it holds there.
            EXPECT_EQ(entry.party, 0u);
            EXPECT_EQ(entry.position, k);
            // The k-th name of the first view, e.g. k = 0 is blob, picks the expected clear value.
            EXPECT_EQ(entry.value, values.at(std::string(views.shares[0][k].name)));
        }
    }
    // Two parties are one short of the threshold; the reported failure names blob, the first name
    // in every view.
    const Views two = views_of(*jar, {1, 3});
    auto refused = masker->unmask(two.parties);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(), "blob could not be recovered from shares");
}

// Shares dealt under the 64-bit prime, handed to the 256-bit masker as party views, are refused
// rather than decoded.
TEST(PartySharesPrimes, SharesOfAnotherPrimeAreRefused) {
    auto small = SecretMasker::new_64_bit_safe_prime(1, parties(3));
    auto large = SecretMasker::new_256_bit_safe_prime(1, parties(3));
    ASSERT_TRUE(small && large);
    NamedClearValues values;
    values.emplace("x", ClearValue::new_secret_integer(tavex_value::TavexInt(3)));
    auto jar = small->mask(std::move(values));
    ASSERT_TRUE(jar);
    const Views views = views_of(*jar, {0, 1, 2});
    auto unmasked = large->unmask(views.parties);
    ASSERT_FALSE(unmasked);
    EXPECT_EQ(unmasked.error().to_string(), "modulo mismatch");
}

}  // namespace
}  // namespace zarnel_client_core
