/*
 * Tests PartyJar, which holds at most one element per party and keeps its elements sorted by party
 * identifier, whatever order they arrive in. add_element refuses a second element for a party and
 * reports a duplicate, leaving the first element in place. new_with_elements builds a jar from
 * pairs, maps or views and fails by naming the repeated party. The count given at construction is
 * recorded as the party count; it is not a cap.
 */
#include "basic_types/jar.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ranges>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using basic_types::PartyId;
using basic_types::PartyJar;

// A one-byte identifier, so these parties sort by that byte.
PartyId id(std::uint8_t byte) {
    return PartyId(std::vector<std::uint8_t>{byte});
}

// Lists the parties in the order elements() yields them.
template <class T>
std::vector<PartyId> parties_of(const PartyJar<T>& jar) {
    std::vector<PartyId> out;
    for (const auto& [party, element] : jar.elements()) out.push_back(party);
    return out;
}

TEST(PartyJar, KeepsPartyOrderWhateverTheInsertionOrder) {
    PartyJar<std::string> jar(3);
    ASSERT_TRUE(jar.add_element(id(2), "b"));
    ASSERT_TRUE(jar.add_element(id(1), "a"));
    ASSERT_TRUE(jar.add_element(id(3), "c"));
    // The empty identifier sorts before every other party.
    ASSERT_TRUE(jar.add_element(PartyId(), "empty"));
    EXPECT_EQ(parties_of(jar), (std::vector<PartyId>{PartyId(), id(1), id(2), id(3)}));
    EXPECT_EQ(jar.elements()[1].second, "a");
    EXPECT_EQ(*jar.find(id(3)), "c");
    EXPECT_EQ(jar.find(id(4)), nullptr);
}

TEST(PartyJar, RefusesSecondElementKeepingTheFirst) {
    PartyJar<std::unique_ptr<int>> jar(2);
    ASSERT_TRUE(jar.add_element(id(1), std::make_unique<int>(10)));
    ASSERT_TRUE(jar.add_element(id(2), std::make_unique<int>(20)));
    // Move-only elements work. After the refusal, the stored pointer for party 01 still holds 10.
    const auto refused = jar.add_element(id(1), std::make_unique<int>(11));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(), "party 01 already provided element");
    EXPECT_EQ(refused.error().debug_string(), "DuplicatePartyShare(PartyId(01))");
    ASSERT_EQ(jar.size(), 2u);
    EXPECT_EQ(*jar.elements()[0].second, 10);
}

TEST(PartyJar, NewWithElements) {
    using Pairs = std::vector<std::pair<PartyId, std::string>>;
    const auto repeated =
        PartyJar<std::string>::new_with_elements(Pairs{{id(2), "a"}, {id(1), "b"}, {id(2), "c"}});
    ASSERT_FALSE(repeated);
    EXPECT_EQ(repeated.error().party(), id(2));

    const auto jar = PartyJar<std::string>::new_with_elements(Pairs{{id(2), "a"}, {id(1), "b"}});
    ASSERT_TRUE(jar);
    // When built from pairs, the party count is the number of pairs.
    EXPECT_EQ(jar->party_count(), 2u);
    EXPECT_EQ(jar->elements()[0], (std::pair<PartyId, std::string>{id(1), "b"}));
    EXPECT_EQ(jar->elements()[1], (std::pair<PartyId, std::string>{id(2), "a"}));

    const auto empty = PartyJar<std::string>::new_with_elements(Pairs{});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(empty->party_count(), 0u);
}

TEST(PartyJar, NewWithElementsFromMapsAndViews) {
    std::unordered_map<PartyId, int> map = {{id(3), 30}, {id(1), 10}, {id(2), 20}};
    const auto from_map = PartyJar<int>::new_with_elements(map);
    ASSERT_TRUE(from_map);
    EXPECT_EQ(parties_of(*from_map), (std::vector<PartyId>{id(1), id(2), id(3)}));

    const std::vector<PartyId> parties = {id(5), id(4)};
    // The view makes its pairs on demand, move-only pointers included. Elements are sorted, so
    // party 4's value comes first even though party 5 is listed first.
    const auto from_view = PartyJar<std::unique_ptr<int>>::new_with_elements(
        parties | std::views::transform([](const PartyId& p) {
            return std::pair{p, std::make_unique<int>(p.bytes()[0])};
        }));
    ASSERT_TRUE(from_view);
    EXPECT_EQ(*from_view->elements()[0].second, 4);
    EXPECT_EQ(parties.size(), 2u);  // the source list is left alone
}

TEST(PartyJar, PartyCountIsNotALimit) {
    PartyJar<int> jar(5);
    // All six elements are accepted into a jar made for five, and party_count stays 5.
    for (std::uint8_t p = 1; p <= 6; ++p) ASSERT_TRUE(jar.add_element(id(p), p));
    EXPECT_EQ(jar.party_count(), 5u);
    const PartyJar<int> copy = jar;
    EXPECT_EQ(copy, jar);
    // into_elements uses up the jar. The rebuilt jar takes its party count, 6, from the pairs it
    // is given.
    auto rebuilt = PartyJar<int>::new_with_elements(std::move(jar).into_elements());
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->party_count(), 6u);
}

}  // namespace
