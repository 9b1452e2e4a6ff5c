#include "tavex_type/type_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "basic_types/capped_text.hpp"
#include "tavex_type/metadata.hpp"
#include "tavex_type/lib.hpp"
#include "test_types.hpp"

namespace {

using tavex_type::TavexType;
using tavex_type::TavexTypeKind;
using tavex_type::TypeTable;
using Members = TavexType::MemberMap;

using namespace tavex_type::test_types;
TavexType wide(std::size_t fields, TavexType field = TavexType::new_secret_integer()) {
    return n_tuple_of(std::vector<TavexType>(fields, field));
}

// A sample of every kind of node, nested, with names that quote_debug escapes.
std::vector<TavexType> sample_types() {
    const TavexType object = TavexType::make_object(
        Members{{"plain", TavexType::new_integer()},
                {"quote\"and\\n\n", array_of(TavexType::new_secret_boolean(), 12)},
                {"\xc3\xa9", tuple_of(TavexType::new_store_id(), TavexType::new_secret_blob())}});
    return {
        TavexType::new_secret_integer(),
        TavexType::new_ecdsa_public_key(),
        array_of(TavexType::new_integer(), 0),
        array_of(array_of(TavexType::new_secret_integer(), 1234567), 10),
        tuple_of(TavexType::new_integer(), array_of(TavexType::new_boolean(), 2)),
        n_tuple_of({}),
        n_tuple_of({TavexType::new_ecdsa_signature(), tuple_of(object, object)}),
        TavexType::make_object(Members{}),
        object,
        array_of(tuple_of(TavexType::new_ecdsa_private_key(), object), 3),
    };
}

// The measures say what the walks over the trees say.
TEST(TypeMeasures, AgreeWithTheTrees) {
    for (const TavexType& type : sample_types()) {
        SCOPED_TRACE(type.debug_string());
        const TavexType::Measures& measures = type.measures();
        EXPECT_EQ(measures.text_length, type.to_string().size());
        EXPECT_EQ(measures.debug_text_length, type.debug_string().size());
        if (type.to_string().find("1234567") == std::string::npos) {
            EXPECT_EQ(type.cell_count(), type.flatten_inner_types().size());
        }
        // A copy of the tree, made node by node, measures the same.
        const TavexType rebuilt = *TavexType::try_from(tavex_type::TavexTypeMetadata::from(type));
        EXPECT_EQ(rebuilt, type);
        EXPECT_EQ(rebuilt.hash(), type.hash());
        EXPECT_EQ(rebuilt.node_count(), type.node_count());
    }
    const TavexType nested = array_of(array_of(TavexType::new_secret_integer(), 1234567), 10);
    EXPECT_EQ(nested.cell_count(), 1u + 10u * (1u + 1234567u));
    EXPECT_EQ(nested.node_count(), 3u);
    EXPECT_EQ(nested.elements_count()->shares, 12345670u);
}

TEST(TypeMeasures, CellsOverflowOnlyWhenTheyPassTheLargestCount) {
    const std::uint64_t max = UINT64_MAX;
    // 1 + (2^64 - 2) cells: exactly the largest count.
    EXPECT_EQ(array_of(TavexType::new_integer(), max - 1).cell_count(), max);
    EXPECT_EQ(array_of(TavexType::new_integer(), max).cell_count(), std::nullopt);
    const TavexType huge = array_of(TavexType::new_integer(), max);
    EXPECT_EQ(array_of(huge, 2).cell_count(), std::nullopt);
    EXPECT_EQ(tuple_of(huge, TavexType::new_integer()).cell_count(), std::nullopt);
    // No copy of an overflowing element: the array is its header.
    EXPECT_EQ(array_of(huge, 0).cell_count(), 1u);
}

// Written into a capped text, a type costs the room, however long its text: the rest is
// counted from the measure.
TEST(TypeMeasures, CappedTextsStopAtTheirRoom) {
    const TavexType huge = array_of(wide(1 << 20), 7);
    constexpr std::size_t cap = 4096;
    TypeTable table;
    std::string shown;
    {
        const TypeTable::Scope scope(table);
        basic_types::CappedText text(cap);
        text += "declared as ";
        huge.write_text(text);
        EXPECT_TRUE(text.full());
        EXPECT_EQ(text.length(), 12 + huge.measures().text_length);
        shown = std::move(text).finish();
    }
    EXPECT_LE(shown.size(), cap);
    EXPECT_EQ(shown.substr(0, 40), ("declared as " + huge.to_string()).substr(0, 40));
    EXPECT_LT(table.visits(), 2 * cap);

    for (const TavexType& type : sample_types()) {
        for (const bool debug : {false, true}) {
            const std::string whole = debug ? type.debug_string() : type.to_string();
            basic_types::CappedText unlimited;
            basic_types::CappedText short_text(basic_types::CappedText::MARKER_ROOM + 9);
            for (basic_types::CappedText* text : {&unlimited, &short_text}) {
                debug ? type.write_debug_text(*text) : type.write_text(*text);
            }
            EXPECT_EQ(std::move(unlimited).finish(), whole);
            EXPECT_EQ(short_text.length(), whole.size());
        }
    }
}

TEST(TypeTable, EqualTypesAreOneNode) {
    TypeTable table;
    const TypeTable::Scope scope(table);
    const TavexType a = tuple_of(wide(100), array_of(TavexType::new_boolean(), 3));
    const TavexType b = tuple_of(wide(100), array_of(TavexType::new_boolean(), 3));
    const TavexType c = tuple_of(wide(100), array_of(TavexType::new_boolean(), 4));
    EXPECT_EQ(&a.tuple(), &b.tuple());
    EXPECT_EQ(&a.tuple().left_type.n_tuple(), &c.tuple().left_type.n_tuple());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(table.size(), 5u);  // one n-tuple, two arrays, two tuples
}

// Objects equal as maps in another member order are two nodes, each with its own text, and
// still compare equal in O(1).
TEST(TypeTable, ObjectsInAnotherMemberOrderStayThemselves) {
    TypeTable table;
    const TypeTable::Scope scope(table);
    const auto object = [](bool swapped) {
        std::pair<std::string, TavexType> entries[] = {{"a", TavexType::new_integer()},
                                                       {"b", TavexType::new_boolean()}};
        if (swapped) std::swap(entries[0], entries[1]);
        Members members;
        for (auto& [name, member] : entries) members.insert_or_assign(name, member);
        return TavexType::make_object(std::move(members));
    };
    const TavexType ab = array_of(object(false), 2);
    const TavexType ba = array_of(object(true), 2);
    EXPECT_NE(&ab.array(), &ba.array());
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(ab.hash(), ba.hash());
    EXPECT_EQ(ab.identity(), ba.identity());
    EXPECT_NE(ab.to_string(), ba.to_string());
    EXPECT_NE(ab, array_of(object(true), 3));
    Members other;
    other.insert_or_assign("a", TavexType::new_boolean());
    other.insert_or_assign("b", TavexType::new_integer());
    EXPECT_NE(ab, array_of(TavexType::make_object(std::move(other)), 2));
}

// Equal types of one table have one identity, different ones different identities; a type
// made outside the table has its own until it is interned.
TEST(TypeTable, IdentitiesTellTypesApart) {
    const TavexType foreign = array_of(wide(3), 2);
    TypeTable table;
    const TypeTable::Scope scope(table);
    const std::vector<TavexType> types = {
        TavexType::new_integer(), TavexType::new_secret_integer(),
        array_of(wide(3), 2),     array_of(wide(3), 3),
        array_of(wide(4), 2),     tuple_of(wide(3), wide(3)),
        n_tuple_of({}),           TavexType::make_object(Members{}),
    };
    for (std::size_t i = 0; i < types.size(); ++i) {
        for (std::size_t j = 0; j < types.size(); ++j) {
            EXPECT_EQ(types[i].identity() == types[j].identity(), i == j) << i << " " << j;
        }
    }
    EXPECT_EQ(array_of(wide(3), 2).identity(), types[2].identity());
    EXPECT_EQ(TavexType::new_integer().identity(), types[0].identity());
    EXPECT_NE(foreign.identity(), types[2].identity());
    EXPECT_EQ(table.intern(foreign).identity(), types[2].identity());
}

// N comparisons of two equal types of K nodes, made apart, cost N + K once they are in a
// table; without one each comparison walks them.
TEST(TypeTable, ComparisonsAddUpWithTheTypeSize) {
    constexpr std::size_t kFields = 1 << 14;
    constexpr std::size_t kComparisons = 1000;
    const auto work = [&](std::size_t comparisons) {
        TypeTable table;
        const TypeTable::Scope scope(table);
        const TavexType first = array_of(wide(kFields), 0);
        const TavexType second = array_of(wide(kFields), 0);
        const TavexType shared = array_of(wide(kFields), 1);
        std::size_t equal = 0;
        for (std::size_t i = 0; i < comparisons; ++i) {
            equal += first == second;
            equal += !(first == shared);
            equal += first.as_shamir_share()->node_count() == first.node_count();
            equal += first.as_public()->is_public();
            equal += first.to_internal_type().to_user_type() == first;
        }
        EXPECT_EQ(equal, 5 * comparisons);
        return table.visits();
    };
    const std::uint64_t once = work(1);
    const std::uint64_t many = work(kComparisons);
    EXPECT_LT(many, once + 64 * kComparisons);
}

// Types made before the table are interned on first use, each node once, and keep their
// texts; what the table made stays valid after it goes, compared by walking.
TEST(TypeTable, ForeignTypesAreInternedAndSurvivorsStayValid) {
    const TavexType before = tuple_of(wide(50), TavexType::new_integer());
    TavexType survivor;
    {
        TypeTable table;
        const TypeTable::Scope scope(table);
        const TavexType inner = table.intern(before);
        EXPECT_EQ(inner, before);
        EXPECT_EQ(inner.to_string(), before.to_string());
        EXPECT_EQ(&table.intern(before).tuple(), &inner.tuple());
        const TavexType holder = array_of(before, 2);  // `before` is interned as a child
        EXPECT_EQ(&holder.array().inner_type.tuple(), &inner.tuple());
        survivor = *holder.as_shamir_share();
    }
    std::string fields = "ShamirShareInteger";
    for (int i = 1; i < 50; ++i) fields += ", ShamirShareInteger";
    EXPECT_EQ(survivor.to_string(),
              "Array [Tuple (NTuple { types: [" + fields + "] }, ShamirShareInteger):2]");
    EXPECT_EQ(survivor, *array_of(before, 2).as_shamir_share());
}

// Tables nest per thread: an inner scope's table is active until it ends.
TEST(TypeTable, ScopesNest) {
    TypeTable outer;
    TypeTable inner;
    const TypeTable::Scope outer_scope(outer);
    EXPECT_EQ(TypeTable::active(), &outer);
    {
        const TypeTable::Scope inner_scope(inner);
        EXPECT_EQ(TypeTable::active(), &inner);
        const TavexType made = wide(3);
        EXPECT_EQ(inner.size(), 1u);
    }
    EXPECT_EQ(TypeTable::active(), &outer);
    EXPECT_EQ(outer.size(), 0u);
}

TEST(TypeTable, FormsFailOnTheFirstLeafWithoutOne) {
    TypeTable table;
    const TypeTable::Scope scope(table);
    const TavexType type = n_tuple_of(
        {TavexType::new_integer(), TavexType::new_ecdsa_signature(), TavexType::new_secret_blob()});
    EXPECT_EQ(type.as_public().error().to_string(),
              "public variable ecdsa signature is unimplemented");
    EXPECT_EQ(type.as_shamir_share().error().to_string(),
              "shamir share ecdsa signautre is unimplemented");
    EXPECT_EQ(array_of(TavexType::new_secret_blob(), 0).as_public().error().to_string(),
              "public variable blob is unimplemented");
}

}  // namespace
