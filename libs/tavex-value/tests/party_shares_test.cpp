// Unmasking of the parties' named trees as each party gave them: names in the same order at
// every party are grouped by position, any other arrangement by name; both must give the same
// values, in the same order, and report the same failure.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tavex_value/encoders.hpp"
#include "tavex_value/encrypted/masking.hpp"
#include "tavex_value/encrypted/unmasking.hpp"

namespace tavex_value::encrypted {
namespace {

using basic_types::PartyId;
using ClearValue = TavexValue<Clear>;
using EncodedValue = TavexValue<Encrypted<Encoded>>;

// The field element of a tree that is one element leaf; null for any other tree.
const math_lib::EncodedModularNumber* lone_element(const EncodedValue& tree) {
    switch (tree.to_type_kind()) {
        case TavexTypeKind::ShamirShareInteger:
            return tree.as_shamir_share_integer();
        case TavexTypeKind::ShamirShareUnsignedInteger:
            return tree.as_shamir_share_unsigned_integer();
        case TavexTypeKind::ShamirShareBoolean:
            return tree.as_shamir_share_boolean();
        case TavexTypeKind::Integer:
            return tree.as_integer();
        case TavexTypeKind::UnsignedInteger:
            return tree.as_unsigned_integer();
        case TavexTypeKind::Boolean:
            return tree.as_boolean();
        default:
            return nullptr;
    }
}

PartyId party(std::uint8_t byte) {
    return PartyId(std::vector<std::uint8_t>{byte});
}

ClearValue secret_int(long value) {
    return ClearValue::new_secret_integer(TavexInt(value));
}

// One party's trees in the order it gives them.
using Ordered = std::vector<std::pair<std::string, EncodedValue>>;
struct Returned {
    PartyId party;
    Ordered trees;
};

// The outcome of one call: names and values in result order, or the failure text.
struct Outcome {
    std::vector<std::pair<std::string, ClearValue>> values;
    std::string failure;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <class P>
class PartyShares : public testing::Test {
  protected:
    using Sharer = shamir_sharing::ShamirSecretSharer<P>;

    // Five parties, degree 2: any three recover a secret, more are cross-checked.
    const Sharer sharer =
        Sharer::create(PartyId(), 2, {party(1), party(2), party(3), party(4), party(5)}).value();

    using Values = std::vector<std::pair<std::string, ClearValue>>;

    // Every party's trees of `values`, each party giving the names in the order of `values`.
    std::vector<Returned> mask(const Values& values) const {
        NamedValues<Clear> set;
        for (const auto& [name, value] : values) set.emplace(name, value);
        auto jar = tavex_values_clear_to_tavex_values_encrypted<P>(std::move(set), sharer);
        EXPECT_TRUE(jar) << jar.error().to_string();
        std::vector<Returned> returned;
        for (auto& [owner, named] : std::move(jar).value().into_elements()) {
            const auto encoded = encode<P>(std::move(named));
            EXPECT_TRUE(encoded);
            Ordered trees;
            for (const auto& [name, value] : values) trees.emplace_back(name, encoded->at(name));
            returned.push_back({owner, std::move(trees)});
        }
        return returned;
    }

    // The call made twice: with the trees as they are, then with every value that is a lone
    // field element given as its bytes, as a party jar keeps it. Both must agree.
    Outcome unmask(const std::vector<Returned>& returned) const {
        Outcome as_trees = unmask_as(returned, false);
        EXPECT_EQ(unmask_as(returned, true), as_trees);
        return as_trees;
    }

    Outcome unmask_as(const std::vector<Returned>& returned, bool elements_as_bytes) const {
        std::vector<std::vector<NamedShare>> views;
        std::vector<tavex_value::PartyShares> parties;
        views.reserve(returned.size());
        for (const Returned& one : returned) {
            auto& shares = views.emplace_back();
            for (const auto& [name, tree] : one.trees) {
                const math_lib::EncodedModularNumber* element = lone_element(tree);
                if (elements_as_bytes && element != nullptr) {
                    const ElementShare bytes{tree.to_type_kind(), element->as_bytes(),
                                             element->modulo()};
                    shares.push_back({name, nullptr, bytes});
                } else {
                    shares.push_back({name, &tree});
                }
            }
            parties.push_back({&one.party, shares});
        }
        auto result = unmask_party_shares<P>(parties, sharer);
        Outcome outcome;
        if (!result) {
            outcome.failure = result.error().to_string();
            return outcome;
        }
        for (UnmaskedValue& value : *result) {
            outcome.values.emplace_back(std::string(views[value.party][value.position].name),
                                        std::move(value.value));
        }
        return outcome;
    }
};

using SafePrimes =
    testing::Types<math_lib::U64SafePrime, math_lib::U128SafePrime, math_lib::U256SafePrime>;
TYPED_TEST_SUITE(PartyShares, SafePrimes);

std::vector<std::pair<std::string, ClearValue>> three_secrets() {
    return {{"zeta", secret_int(-7)},
            {"alpha", ClearValue::new_secret_boolean(true)},
            {"mid", ClearValue::new_integer(TavexInt(12))}};
}

// Every party but the first gives its names in reverse: no grouping by position.
std::vector<Returned> reordered(std::vector<Returned> returned) {
    for (std::size_t i = 1; i < returned.size(); ++i) {
        std::ranges::reverse(returned[i].trees);
    }
    return returned;
}

TYPED_TEST(PartyShares, BothGroupingsGiveTheValuesInTheFirstPartysOrder) {
    const auto values = three_secrets();
    const auto returned = this->mask(values);
    const Outcome expected{values, ""};
    EXPECT_EQ(this->unmask(returned), expected);
    EXPECT_EQ(this->unmask(reordered(returned)), expected);
}

TYPED_TEST(PartyShares, ANameMissingAtSomePartiesComesFromTheOthers) {
    const auto values = three_secrets();
    auto returned = this->mask(values);
    // The first party lacks "zeta": the second party's order places it after the first's.
    returned[0].trees.erase(returned[0].trees.begin());
    returned[4].trees.pop_back();
    const Outcome outcome = this->unmask(returned);
    ASSERT_EQ(outcome.failure, "");
    const std::vector<std::pair<std::string, ClearValue>> expected{
        values[1], values[2], values[0]};
    EXPECT_EQ(outcome.values, expected);
}

TYPED_TEST(PartyShares, ANameThatTooFewPartiesGaveFails) {
    auto returned = this->mask(three_secrets());
    for (std::size_t i = 2; i < returned.size(); ++i) {
        returned[i].trees.erase(returned[i].trees.begin());
    }
    EXPECT_EQ(this->unmask(returned).failure, "SecretInteger could not be recovered from shares");
}

TYPED_TEST(PartyShares, NothingGivesNothing) {
    EXPECT_EQ(this->unmask({}), Outcome{});
    std::vector<Returned> empty;
    for (std::uint8_t i = 1; i <= 5; ++i) empty.push_back({party(i), {}});
    EXPECT_EQ(this->unmask(empty), Outcome{});
}

// Breaks the value of `name` at the last party so that it fails with a text of its own.
template <class P>
void tamper(std::vector<Returned>& returned, const std::string& name) {
    for (auto& [own, tree] : returned.back().trees) {
        if (own != name) continue;
        if (tree.to_type_kind() == TavexTypeKind::Integer) {
            // A public copy unequal to the others.
            tree = EncodedValue::new_integer(math_lib::ModularNumber<P>::ZERO.encode());
        } else {
            // A share of another variant than the first party's.
            tree = EncodedValue::new_shamir_share_unsigned_integer(*tree.as_shamir_share_integer());
        }
    }
}

// Whichever grouping runs and wherever the failing names stand, the failure reported is that
// of the failing name first in byte order.
TYPED_TEST(PartyShares, TheFailureOfTheFirstFailingNameInByteOrderIsReported) {
    const std::string mismatch = "provided encrypted Integer do not match";
    const std::string relabelled = "invalid type: ShamirShareUnsignedInteger";
    struct Case {
        std::vector<std::string> order;  // the names as the parties give them
        std::vector<std::string> tampered;
        std::string reported;
    };
    const std::vector<Case> cases{
        {{"b_public", "c_secret", "d_good"}, {"b_public"}, mismatch},
        {{"d_good", "c_secret", "b_public"}, {"b_public"}, mismatch},
        {{"d_good", "b_public", "c_secret"}, {"c_secret"}, relabelled},
        {{"b_public", "d_good", "c_secret"}, {"b_public", "c_secret"}, mismatch},
        {{"c_secret", "d_good", "b_public"}, {"b_public", "c_secret"}, mismatch},
        {{"a_secret", "b_public", "d_good"}, {"a_secret", "b_public"}, relabelled},
        {{"b_public", "d_good", "a_secret"}, {"a_secret", "b_public"}, relabelled},
    };
    for (const Case& one : cases) {
        std::vector<std::pair<std::string, ClearValue>> values;
        for (const std::string& name : one.order) {
            const bool public_value = name.ends_with("public");
            values.emplace_back(name, public_value ? ClearValue::new_integer(TavexInt(3))
                                                   : secret_int(5));
        }
        auto returned = this->mask(values);
        for (const std::string& name : one.tampered) tamper<TypeParam>(returned, name);
        SCOPED_TRACE(one.order.front() + " ... " + one.order.back());
        EXPECT_EQ(this->unmask(returned).failure, one.reported);
        EXPECT_EQ(this->unmask(reordered(returned)).failure, one.reported);
    }
}

// A value's copy at the last party replaced by something else: every leaf failure reads the
// same whether the lone elements come as trees or as bytes (unmask checks both).
TYPED_TEST(PartyShares, ABrokenCopyFailsAlikeAsATreeAndAsBytes) {
    using Element = math_lib::ModularNumber<TypeParam>;
    const auto share_bytes = [](const EncodedValue& tree) {
        return tree.as_shamir_share_integer()->as_bytes();
    };
    const auto other_tag = TypeParam::kTag == math_lib::EncodedModulo::U64SafePrime
                               ? math_lib::EncodedModulo::U128SafePrime
                               : math_lib::EncodedModulo::U64SafePrime;
    const EncodedValue array = EncodedValue::new_array_non_empty(
                                   {EncodedValue::new_integer(Element::ONE.encode())})
                                   .value();
    struct Case {
        std::string what;
        std::function<EncodedValue(const EncodedValue&)> replace;
        std::string reported;
    };
    const std::vector<Case> cases{
        {"another share variant",
         [](const EncodedValue& tree) {
             return EncodedValue::new_shamir_share_boolean(*tree.as_shamir_share_integer());
         },
         "invalid type: ShamirShareBoolean"},
        {"a public integer",
         [](const EncodedValue&) { return EncodedValue::new_integer(Element::ONE.encode()); },
         "invalid type: Integer"},
        {"an array", [&](const EncodedValue&) { return array; },
         "invalid type: Array [Integer:1]"},
        {"a short share",
         [&](const EncodedValue& tree) {
             auto bytes = share_bytes(tree);
             bytes.pop_back();
             return EncodedValue::new_shamir_share_integer(
                 math_lib::EncodedModularNumber::new_unchecked(bytes, TypeParam::kTag));
         },
         "invalid value length"},
        {"another prime's tag",
         [&](const EncodedValue& tree) {
             return EncodedValue::new_shamir_share_integer(
                 math_lib::EncodedModularNumber::new_unchecked(share_bytes(tree), other_tag));
         },
         "modulo mismatch"},
        {"a share off the polynomial",
         [&](const EncodedValue& tree) {
             auto bytes = share_bytes(tree);
             bytes[0] ^= 1;
             return EncodedValue::new_shamir_share_integer(
                 math_lib::EncodedModularNumber::new_unchecked(bytes, TypeParam::kTag));
         },
         "SecretInteger could not be recovered from shares"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        auto returned = this->mask({{"n", secret_int(9)}});
        returned.back().trees.front().second = one.replace(returned.back().trees.front().second);
        EXPECT_EQ(this->unmask(returned).failure, one.reported);
    }

    // An array at the first party, a lone element at another.
    auto returned = this->mask({{"n", secret_int(9)}});
    returned.front().trees.front().second = array;
    EXPECT_EQ(this->unmask(returned).failure, "invalid type: ShamirShareInteger");
    // Parties checked in order: a longer array at the second party fails before a lone
    // element at the last.
    returned = this->mask({{"n", secret_int(9)}});
    returned[0].trees.front().second = array;
    returned[1].trees.front().second =
        EncodedValue::new_array_non_empty({array.child(0), array.child(0)}).value();
    EXPECT_EQ(this->unmask(returned).failure, "invalid type: Array [Integer:2]");
    // Public copies compare byte for byte, also as bytes.
    returned = this->mask({{"n", ClearValue::new_integer(TavexInt(4))}});
    returned.back().trees.front().second = EncodedValue::new_integer(Element::ZERO.encode());
    EXPECT_EQ(this->unmask(returned).failure, "provided encrypted Integer do not match");
}

}  // namespace
}  // namespace tavex_value::encrypted
