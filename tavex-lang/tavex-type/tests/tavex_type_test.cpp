/*
 * Unit tests fix the behaviour of TavexType and the types around it: the display and debug texts
 * of each kind, the TavexTypeKind list and its iterator, structural equality and hashing, copy and
 * move, nesting depth, TypeError texts and the ordered member map. Compound types come from the
 * array_of, tuple_of and n_tuple_of helpers, which call the make_* constructors. Those
 * constructors accept nesting past the limit of 100 that the new_* constructors enforce. Object
 * members keep their insertion order for printing, but equality and hashing ignore that order.
 * Copies share nodes, and a ten-thousand-level chain is handled on a stack too small for one
 * nested call per level.
 */
#include "tavex_type/lib.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "small_stack.hpp"
#include "tavex_type/never_primitive_type.hpp"
#include "test_types.hpp"

namespace {

using tavex_type::TavexType;
using tavex_type::TavexTypeKind;
using tavex_type::TypeError;
using Members = TavexType::MemberMap;

using namespace tavex_type::test_types;

// Each case pairs a type with its expected to_string and debug_string. The two texts differ only
// for an Array or Tuple that is not inside an NTuple or Object: "Array [Integer:0]" against "Array
// { inner_type: Integer, size: 0 }".
TEST(TavexTypeText, DisplayAndDebugTexts) {
    const struct {
        TavexType type;
        std::string display;
        std::string debug;
    } cases[] = {
        {TavexType::new_secret_blob(), "SecretBlob", "SecretBlob"},
        {TavexType::new_ecdsa_public_key(), "EcdsaPublicKey", "EcdsaPublicKey"},
        {array_of(TavexType::new_integer(), 0), "Array [Integer:0]",
         "Array { inner_type: Integer, size: 0 }"},
        {array_of(array_of(TavexType::new_secret_integer(), 2), 4),
         "Array [Array [SecretInteger:2]:4]",
         "Array { inner_type: Array { inner_type: SecretInteger, size: 2 }, size: 4 }"},
        {tuple_of(TavexType::new_integer(), array_of(TavexType::new_boolean(), 2)),
         "Tuple (Integer, Array [Boolean:2])",
         "Tuple { left_type: Integer, right_type: Array { inner_type: Boolean, size: 2 } }"},
        {n_tuple_of({}), "NTuple { types: [] }", "NTuple { types: [] }"},
        {tuple_of(TavexType::new_integer(), n_tuple_of({TavexType::new_boolean()})),
         "Tuple (Integer, NTuple { types: [Boolean] })",
         "Tuple { left_type: Integer, right_type: NTuple { types: [Boolean] } }"},
        // Inside an NTuple or an Object, arrays and tuples show their debug texts.
        {n_tuple_of({TavexType::new_integer(), array_of(TavexType::new_boolean(), 2),
                     tuple_of(TavexType::new_store_id(), TavexType::new_integer())}),
         "NTuple { types: [Integer, Array { inner_type: Boolean, size: 2 }, "
         "Tuple { left_type: StoreId, right_type: Integer }] }",
         "NTuple { types: [Integer, Array { inner_type: Boolean, size: 2 }, "
         "Tuple { left_type: StoreId, right_type: Integer }] }"},
        {TavexType::make_object(Members{}), "Object { types: HashableIndexMap({}) }",
         "Object { types: HashableIndexMap({}) }"},
        {TavexType::make_object(Members{{"a", TavexType::new_integer()}}),
         "Object { types: HashableIndexMap({\"a\": Integer}) }",
         "Object { types: HashableIndexMap({\"a\": Integer}) }"},
        {TavexType::make_object(
             Members{{"b", array_of(TavexType::new_boolean(), 1)}, {"a", n_tuple_of({})}}),
         "Object { types: HashableIndexMap({\"b\": Array { inner_type: Boolean, size: 1 }, "
         "\"a\": NTuple { types: [] }}) }",
         "Object { types: HashableIndexMap({\"b\": Array { inner_type: Boolean, size: 1 }, "
         "\"a\": NTuple { types: [] }}) }"},
        {TavexType::make_object(
             Members{{"say \"hi\"\\\n\t\xe2\x80\x8b\x01", TavexType::new_integer()},
                     {"", TavexType::new_boolean()}}),
         "Object { types: HashableIndexMap({\"say \\\"hi\\\"\\\\\\n\\t\\u{200b}\\u{1}\": Integer, "
         "\"\": Boolean}) }",
         "Object { types: HashableIndexMap({\"say \\\"hi\\\"\\\\\\n\\t\\u{200b}\\u{1}\": Integer, "
         "\"\": Boolean}) }"},
        {array_of(TavexType::make_object(Members{{"x", TavexType::new_integer()}}),
                  18446744073709551615ULL),
         "Array [Object { types: HashableIndexMap({\"x\": Integer}) }:18446744073709551615]",
         "Array { inner_type: Object { types: HashableIndexMap({\"x\": Integer}) }, size: "
         "18446744073709551615 }"},
    };
    // Every case is checked for both texts, so one wrong case does not hide the others.
    for (const auto& c : cases) {
        EXPECT_EQ(c.type.to_string(), c.display);
        EXPECT_EQ(c.type.debug_string(), c.debug);
    }
}

TEST(TavexTypeKind, NamesAndIteration) {
    std::vector<std::string> names;
    for (TavexTypeKind kind : TavexTypeKind::iter()) names.push_back(kind.to_string());
    // The 19 kinds come in a fixed order. Integer is first, StoreId last, and Array, NTuple and
    // Object sit at indices 10, 13 and 15.
    ASSERT_EQ(names.size(), 19u);
    EXPECT_EQ(names.front(), "Integer");
    EXPECT_EQ(names[10], "Array");
    EXPECT_EQ(names[13], "NTuple");
    EXPECT_EQ(names[15], "Object");
    EXPECT_EQ(names.back(), "StoreId");
    // from_index is the inverse of index for every position, so kinds round-trip through their
    // numbers.
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(TavexTypeKind::from_index(i)->index(), i);
    }

    // Trace of the iterator's length, starting at 19. next_back takes StoreId (18 left), next
    // takes Integer (17 left), and nth(2) skips two and returns the third (14 left).
    auto iter = TavexTypeKind::iter();
    EXPECT_EQ(iter.debug_string(), "TavexTypeKindIter { len: 19 }");
    EXPECT_EQ(iter.next_back(), TavexTypeKind::StoreId);
    EXPECT_EQ(iter.next(), TavexTypeKind::Integer);
    EXPECT_EQ(iter.nth(2), TavexTypeKind::SecretInteger);
    EXPECT_EQ(iter.len(), 14u);
    EXPECT_EQ(iter.debug_string(), "TavexTypeKindIter { len: 14 }");
    // get indexes the full list, not the remaining range, so index 18 is still StoreId after
    // StoreId was consumed. Index 19 is past the end.
    EXPECT_EQ(iter.get(18), TavexTypeKind::StoreId);
    EXPECT_EQ(iter.get(19), std::nullopt);
    // With 14 left, nth(15) runs out and returns nullopt, and it drains the iterator, leaving len
    // 0.
    EXPECT_EQ(iter.nth(15), std::nullopt);
    EXPECT_EQ(iter.len(), 0u);
    EXPECT_EQ(iter.next_back(), std::nullopt);

    // The new_* kind names are aliases of the plain kinds, so new_n_tuple equals NTuple and
    // new_tuple is compared against a tuple's kind.
    EXPECT_EQ(TavexTypeKind::new_shamir_share_unsigned_integer.debug_string(),
              "ShamirShareUnsignedInteger");
    EXPECT_EQ(TavexTypeKind::new_n_tuple, TavexTypeKind::NTuple);
    EXPECT_EQ(tuple_of(TavexType::new_integer(), TavexType::new_integer()).to_type_kind(),
              TavexTypeKind::new_tuple);
    TavexType given = array_of(tuple_of(TavexType::new_integer(), TavexType::new_boolean()), 2);
    // into_type_kind consumes the type and reports only the outer kind, Array, not the inner
    // Tuple.
    EXPECT_EQ(std::move(given).into_type_kind(), TavexTypeKind::Array);
}

// Equality compares the whole structure: array size and element type, tuple side order, n-tuple
// length, member names and member count. An empty NTuple and an empty Object are still different
// kinds.
TEST(TavexTypeEquality, ComparesStructure) {
    EXPECT_NE(array_of(TavexType::new_integer(), 3), array_of(TavexType::new_integer(), 4));
    EXPECT_NE(array_of(TavexType::new_integer(), 3), array_of(TavexType::new_boolean(), 3));
    EXPECT_NE(tuple_of(TavexType::new_integer(), TavexType::new_boolean()),
              tuple_of(TavexType::new_boolean(), TavexType::new_integer()));
    EXPECT_NE(n_tuple_of({TavexType::new_integer()}),
              n_tuple_of({TavexType::new_integer(), TavexType::new_integer()}));
    EXPECT_NE(n_tuple_of({}), TavexType::make_object(Members{}));
    EXPECT_NE(TavexType::make_object(Members{{"a", TavexType::new_integer()}}),
              TavexType::make_object(Members{{"b", TavexType::new_integer()}}));
    EXPECT_NE(TavexType::make_object(Members{{"a", TavexType::new_integer()}}),
              TavexType::make_object(
                  Members{{"a", TavexType::new_integer()}, {"b", TavexType::new_integer()}}));
}

TEST(TavexTypeEquality, ObjectMemberOrderIsIgnoredByEqualityAndHash) {
    // Builds the same two-level object with member order reversed at both levels. The outer order
    // is set by whether "b" is inserted before or after "a".
    const auto nested = [](bool reversed) {
        Members inner = reversed ? Members{{"y", TavexType::new_boolean()},
                                           {"x", array_of(TavexType::new_integer(), 2)}}
                                 : Members{{"x", array_of(TavexType::new_integer(), 2)},
                                           {"y", TavexType::new_boolean()}};
        Members outer;
        if (reversed) outer.insert_or_assign("b", TavexType::new_boolean());
        outer.insert_or_assign("a", TavexType::make_object(std::move(inner)));
        if (!reversed) outer.insert_or_assign("b", TavexType::new_boolean());
        return TavexType::make_object(std::move(outer));
    };
    const TavexType ab = nested(false);
    const TavexType ba = nested(true);
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(ab.hash(), ba.hash());
    // The debug texts differ because each map prints in insertion order, "a" first in one and "b"
    // first in the other. Equality and hash ignore that order.
    EXPECT_NE(ab.debug_string(), ba.debug_string());
    EXPECT_EQ(ab.object().types.hash(), ba.object().types.hash());

    // Because hash and equality agree, the map finds ba under ab's key. The two tuples differ by
    // side order, so they are separate keys, giving 3 entries.
    std::unordered_map<TavexType, int> by_type;
    by_type[ab] = 1;
    EXPECT_EQ(by_type.count(ba), 1u);
    by_type[tuple_of(TavexType::new_integer(), TavexType::new_boolean())] = 2;
    by_type[tuple_of(TavexType::new_boolean(), TavexType::new_integer())] = 3;
    EXPECT_EQ(by_type.size(), 3u);
}

TEST(TavexTypeEquality, ReinsertingAMemberKeepsItsPlace) {
    Members members{{"a", TavexType::new_integer()}, {"b", TavexType::new_integer()}};
    // insert_or_assign returns false when the name already exists. It replaces the value and keeps
    // the entry's position, so "a" stays first.
    EXPECT_FALSE(members.insert_or_assign("a", TavexType::new_boolean()));
    EXPECT_EQ(members.debug_string(), "HashableIndexMap({\"a\": Boolean, \"b\": Integer})");
    EXPECT_EQ(Members{}.debug_string(), "HashableIndexMap({})");
    EXPECT_EQ(TavexType::make_object(std::move(members)).debug_string(),
              "Object { types: HashableIndexMap({\"a\": Boolean, \"b\": Integer}) }");
}

TEST(TavexTypeCopy, AssignmentFromAChildWorks) {
    TavexType original = tuple_of(array_of(TavexType::new_integer(), 2),
                                  TavexType::make_object(Members{{"m", TavexType::new_boolean()}}));
    TavexType copy = original;
    EXPECT_EQ(copy, original);

    TavexType moved = std::move(copy);
    EXPECT_EQ(copy, TavexType::new_integer());  // moved-from types are Integer
    // The assignment must read the child before it lets go of the old tree, because that tree owns
    // the child being copied.
    moved = moved.tuple().right_type;           // copy from a child of the target
    EXPECT_EQ(moved.debug_string(), "Object { types: HashableIndexMap({\"m\": Boolean}) }");
    original = original.tuple().left_type;  // copy from a child of the target, the last holder
    EXPECT_EQ(original.to_string(), "Array [Integer:2]");
}

// A type held by many values (every cell of a wide array, every element of a New) is stored
// once: copies hold the same nodes.
TEST(TavexTypeCopy, CopiesShareNodes) {
    // Holder is an empty array of a 1000-wide n-tuple. Each of the 1000 copies must point at the
    // same array node, and the array's element at the very node of wide.
    const TavexType wide = n_tuple_of(std::vector<TavexType>(1000, TavexType::new_integer()));
    const TavexType holder = array_of(wide, 0);
    std::vector<TavexType> copies(1000, holder);
    for (const TavexType& copy : copies) EXPECT_EQ(&copy.array(), &holder.array());
    EXPECT_EQ(&holder.array().inner_type.n_tuple(), &wide.n_tuple());
}

TEST(TavexTypeDepth, CountsLevels) {
    // A leaf counts 1, and an empty NTuple or Object also counts 1. Each compound adds one to its
    // deepest child, so Tuple(Integer, Array(Boolean)) is 1 + max(1, 2) = 3.
    EXPECT_EQ(TavexType::new_integer().recursion_depth(), 1u);
    EXPECT_EQ(n_tuple_of({}).recursion_depth(), 1u);
    EXPECT_EQ(TavexType::make_object(Members{}).recursion_depth(), 1u);
    EXPECT_EQ(array_of(TavexType::new_integer(), 0).recursion_depth(), 2u);
    EXPECT_EQ(
        tuple_of(TavexType::new_integer(), array_of(TavexType::new_boolean(), 1)).recursion_depth(),
        3u);
    EXPECT_EQ(n_tuple_of({tuple_of(TavexType::new_integer(), TavexType::new_integer()),
                          TavexType::new_integer()})
                  .recursion_depth(),
              3u);
}

TEST(TavexTypeDepth, DepthLimitedConstructorsAcceptOneHundredLevels) {
    TavexType type = TavexType::new_integer();
    // Wrapping the depth-1 Integer 99 times, for levels 2 through 100, gives depth 100. Each
    // new_array result is checked and unwrapped before the next wrap.
    for (int level = 2; level <= 100; ++level) {
        auto wrapped = TavexType::new_array(std::move(type), 1);
        ASSERT_TRUE(wrapped) << level;
        type = std::move(wrapped).value();
    }
    EXPECT_EQ(type.recursion_depth(), 100u);

    // One more array would make depth 101, so new_array returns the max_recursion_depth_exceeded
    // error instead of a type.
    const auto too_deep = TavexType::new_array(type, 1);
    ASSERT_FALSE(too_deep);
    EXPECT_EQ(too_deep.error(), TypeError::max_recursion_depth_exceeded());
    EXPECT_EQ(too_deep.error().to_string(), "maximum recursion depth of 100 exceeded");

    // Tuple, NTuple and Object check the depth the same way: a depth-100 child makes 101. The next
    // line passes the depth-99 element instead, which gives exactly 100 and is accepted.
    EXPECT_FALSE(TavexType::new_tuple(TavexType::new_integer(), type));
    EXPECT_FALSE(TavexType::new_n_tuple({TavexType::new_integer(), type}));
    EXPECT_FALSE(TavexType::new_object(Members{{"a", TavexType::new_integer()}, {"deep", type}}));
    EXPECT_TRUE(TavexType::new_tuple(TavexType::new_integer(), type.array().inner_type));
    // Empty compounds have depth 1 and pass the check.
    EXPECT_TRUE(TavexType::new_n_tuple({}));
    EXPECT_TRUE(TavexType::new_object(Members{}));
}

TEST(TavexTypeDepth, TenThousandLevelsNeedNoDeepStack) {
    // Every kind of compound in the chain, ten thousand levels deep.
    TavexType deep = TavexType::new_secret_integer();
    // The level number modulo 4 cycles through Array, Tuple, NTuple and Object. Level 9999 gives
    // 3, so the outermost node is an Object, with an NTuple and then a Tuple below it.
    for (int level = 0; level < 10000; ++level) {
        switch (level % 4) {
            case 0:
                deep = array_of(std::move(deep), 3);
                break;
            case 1:
                deep = tuple_of(TavexType::new_boolean(), std::move(deep));
                break;
            case 2: {
                // Built by moving: an initializer list would copy the chain at every level.
                std::vector<TavexType> elements;
                elements.push_back(std::move(deep));
                deep = n_tuple_of(std::move(elements));
                break;
            }
            default: {
                Members members;
                members.insert_or_assign("m", std::move(deep));
                deep = TavexType::make_object(std::move(members));
                break;
            }
        }
    }
    // Every operation, on a stack far too small for one nested call per level.
    const bool ran = run_on_small_stack([&] {
        // 10000 wraps over a depth-1 leaf give 10001, far past the limit of 100 that new_array
        // then enforces.
        EXPECT_EQ(deep.recursion_depth(), 10001u);
        EXPECT_FALSE(TavexType::new_array(deep, 1));

        const TavexType copy = deep;
        EXPECT_EQ(copy, deep);
        EXPECT_EQ(copy.hash(), deep.hash());
        // The outer Object's only member is one level shallower, so it must compare unequal to the
        // whole chain.
        EXPECT_NE(copy, deep.object().types.entry(0).second);
        EXPECT_EQ(copy.to_string().size(), deep.to_string().size());
        const std::string text = copy.debug_string();
        EXPECT_EQ(text, deep.debug_string());
        EXPECT_EQ(
            text.rfind("Object { types: HashableIndexMap({\"m\": NTuple { types: [Tuple { ", 0),
            0u);

        EXPECT_FALSE(deep.is_public());
        EXPECT_TRUE(deep.elements_count());
        EXPECT_NE(deep.primitive_elements_count(), 0u);
        // Converting to the internal form and back must give the original type. Both forms must
        // also give the same shamir-share type.
        const TavexType internal = deep.to_internal_type();
        EXPECT_EQ(internal.to_user_type(), deep);
        EXPECT_EQ(deep.as_shamir_share().value(), internal.as_shamir_share().value());
        {
            // The chain is moved into a local so that its destruction, all ten thousand levels,
            // happens inside the small stack.
            TavexType doomed = std::move(deep);  // destroyed here, ten thousand levels deep
        }
    });
    EXPECT_TRUE(ran);
}

// Each error variant has a display sentence and a debug name. Only Unimplemented carries text,
// which appears in both forms.
TEST(TypeErrorText, DisplayAndDebugTexts) {
    const struct {
        TypeError error;
        std::string display;
        std::string debug;
    } cases[] = {
        {TypeError::non_empty_vec_only(), "only a non-empty vector is allowed", "NonEmptyVecOnly"},
        {TypeError::homogeneous_vec_only(),
         "only a vector with homogeneous types (same type variant) is allowed",
         "HomogeneousVecOnly"},
        {TypeError::max_recursion_depth_exceeded(), "maximum recursion depth of 100 exceeded",
         "MaxRecursionDepthExceeded"},
        {TypeError::zero_value(), "providing zero is not possible", "ZeroValue"},
        {TypeError::unimplemented("public variable blob"), "public variable blob is unimplemented",
         "Unimplemented(\"public variable blob\")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.to_string(), c.display);
        EXPECT_EQ(c.error.debug_string(), c.debug);
    }
    // unimplemented_error returns a pointer to the carried text for Unimplemented and null for
    // every other variant.
    EXPECT_EQ(TypeError::unimplemented("x").unimplemented_error()->text(), "x");
    EXPECT_EQ(TypeError::zero_value().unimplemented_error(), nullptr);
}

}  // namespace

namespace {

TEST(HashableIndexMap, LargeMapsKeepOrderAndCompareWithoutIt) {
    // Past a few entries the map looks names up through its index.
    Members forward;
    Members backward;
    const auto name = [](int i) { return std::string("m").append(std::to_string(i)); };
    // The two maps get the same 200 entries in opposite orders. Entry mN holds an Integer array of
    // size N, so lookups can be checked by size.
    for (int i = 0; i < 200; ++i) {
        forward.insert_or_assign(name(i), array_of(TavexType::new_integer(), i));
        backward.insert_or_assign(name(199 - i), array_of(TavexType::new_integer(), 199 - i));
    }
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(forward.hash(), backward.hash());
    // find returns a pointer to the member's type, or null for an absent name such as m200.
    EXPECT_EQ(forward.find("m123")->array().size, 123u);
    EXPECT_EQ(forward.find("m200"), nullptr);

    // Reassigning m50 returns false, keeps the count at 200 and the entry at position 50. The new
    // Boolean value makes the maps, and objects built from them, unequal.
    EXPECT_FALSE(forward.insert_or_assign("m50", TavexType::new_boolean()));
    EXPECT_EQ(forward.size(), 200u);
    EXPECT_EQ(forward.entry(50).first, "m50");
    EXPECT_EQ(forward.entry(50).second, TavexType::new_boolean());
    EXPECT_NE(forward, backward);
    EXPECT_NE(TavexType::make_object(forward), TavexType::make_object(backward));

    // Wrapping the map in an object copies it. Lookup by name and position still agree, so m199 is
    // found and sits at index 199.
    const TavexType copy = TavexType::make_object(forward);
    EXPECT_EQ(copy.object().types.find("m199")->array().size, 199u);
    EXPECT_EQ(copy.object().types.entry(199).first, "m199");
}

// NeverPrimitiveType has no default constructor, so no value of it can be made that way.
static_assert(!std::is_default_constructible_v<tavex_type::NeverPrimitiveType>,
              "NeverPrimitiveType has no values");

}  // namespace
