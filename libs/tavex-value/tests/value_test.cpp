/*
 * Tests how `TavexValue<Clear>` builds compound values and what it derives from them. Arrays must
 * hold elements of one type, where both the variant and an array's length count and objects
 * compare as maps. Tuples, n-tuples and objects take members of any type. Each value has a
 * recursion depth: a leaf or empty compound counts 1, and each compound level adds one.
 * Construction accepts depth 100 and refuses 101. Further tests cover equality, the derived
 * `TavexType`, the per-variant `is_`/`as_` queries, deep copies, debug text, and which
 * constructors the literal kind offers.
 */
#include "tavex_value/value.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavex_value/clear.hpp"
#include "tavex_value/literal.hpp"

namespace tavex_value::value {
namespace {

using Value = TavexValue<Clear>;

// The error text for any construction that would make a value 101 levels deep; `DepthLimit`
// reaches it with each compound kind.
constexpr std::string_view kDepthError = "maximum recursion depth of 100 exceeded";
constexpr std::string_view kHomogeneousError =
    "only a vector with homogeneous types (same type variant) is allowed";

Value integer(long x) {
    return Value::new_integer(x);
}
Value secret(long x) {
    return Value::new_secret_integer(x);
}

// Works for any result type that tests as bool and has `error()`, so construction results of any
// value type can be compared as text.
template <class R>
std::string error_text(const R& result) {
    return result ? "(no error)" : result.error().to_string();
}

// `insert_or_assign` lets a repeated name replace its earlier value, and the map keeps the order
// of first insertion (seen as `entry(0)`/`entry(1)` below). `.value()` assumes the object builds,
// which holds for the shallow members used here.
Value object_of(std::vector<std::pair<std::string, Value>> members) {
    Value::ObjectMap map;
    for (auto& [name, value] : members) map.insert_or_assign(name, std::move(value));
    return Value::new_object(std::move(map)).value();
}

// An empty array takes its element type from the explicit `TavexType` argument; the result is
// "Array [Integer:0]" with depth 1.
TEST(ValueConstruction, ArrayChecksElementTypes) {
    auto empty = Value::new_array(TavexType::new_integer(), {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->to_type().to_string(), "Array [Integer:0]");
    EXPECT_EQ(empty->recursion_depth(), 1u);

    // Integer and UnsignedInteger are different variants, so even small numbers cannot share an
    // array.
    std::vector<Value> mixed;
    mixed.push_back(integer(1));
    mixed.push_back(Value::new_unsigned_integer(2u));
    EXPECT_EQ(error_text(Value::new_array(TavexType::new_integer(), std::move(mixed))),
              kHomogeneousError);

    // Lengths are part of an array's type.
    std::vector<Value> short_array, long_array;
    // A one-element and a two-element integer array have different types, so an array of both is
    // rejected.
    short_array.push_back(integer(1));
    long_array.push_back(integer(1));
    long_array.push_back(integer(2));
    std::vector<Value> arrays;
    arrays.push_back(Value::new_array_non_empty(std::move(short_array)).value());
    arrays.push_back(Value::new_array_non_empty(std::move(long_array)).value());
    EXPECT_EQ(error_text(Value::new_array_non_empty(std::move(arrays))), kHomogeneousError);

    // Object types compare as maps, so member order does not matter.
    std::vector<Value> objects;
    // Both objects have members {a: Integer, b: Boolean}, so the array is accepted.
    objects.push_back(object_of({{"a", integer(1)}, {"b", Value::new_boolean(true)}}));
    objects.push_back(object_of({{"b", Value::new_boolean(false)}, {"a", integer(2)}}));
    EXPECT_TRUE(Value::new_array_non_empty(std::move(objects)));

    EXPECT_EQ(error_text(Value::new_array_non_empty({})), "only a non-empty vector is allowed");

    std::vector<Value> two;
    two.push_back(integer(1));
    two.push_back(integer(2));
    // Here the element type is inferred from the elements; depth 2 is one array level above
    // integer leaves of depth 1.
    const auto array = Value::new_array_non_empty(std::move(two));
    ASSERT_TRUE(array);
    EXPECT_EQ(array->as_array()->inner_type, TavexType::new_integer());
    EXPECT_EQ(array->recursion_depth(), 2u);
}

// None of these three compounds checks that its members share a type.
TEST(ValueConstruction, TupleNTupleObjectTakeAnything) {
    const auto tuple = Value::new_tuple(integer(1), Value::new_boolean(false));
    ASSERT_TRUE(tuple);
    EXPECT_EQ(*tuple->as_tuple()->left, integer(1));
    EXPECT_EQ(*tuple->as_tuple()->right, Value::new_boolean(false));
    EXPECT_EQ(tuple->recursion_depth(), 2u);

    // With no members there is nothing below the compound, so its depth is 1, the same as a leaf.
    const auto empty_n_tuple = Value::new_n_tuple({});
    ASSERT_TRUE(empty_n_tuple);
    EXPECT_EQ(empty_n_tuple->recursion_depth(), 1u);
    const auto empty_object = Value::new_object({});
    ASSERT_TRUE(empty_object);
    EXPECT_EQ(empty_object->recursion_depth(), 1u);

    std::vector<Value> mixed;
    mixed.push_back(integer(1));
    mixed.push_back(Value::new_boolean(true));
    EXPECT_TRUE(Value::new_n_tuple(std::move(mixed)));
}

// Wraps `inner` in one more level of the compound `kind`.
basic_types::Result<Value, TypeError> wrap(TavexTypeKind kind, Value inner) {
    switch (kind) {
        case TavexTypeKind::Array: {
            std::vector<Value> values;
            values.push_back(std::move(inner));
            return Value::new_array_non_empty(std::move(values));
        }
        case TavexTypeKind::Tuple:
            return Value::new_tuple(std::move(inner), integer(0));
        case TavexTypeKind::NTuple: {
            std::vector<Value> values;
            values.push_back(std::move(inner));
            return Value::new_n_tuple(std::move(values));
        }
        default: {
            Value::ObjectMap members;
            members.insert_or_assign("m", std::move(inner));
            return Value::new_object(std::move(members));
        }
    }
}

// Runs once per compound kind listed in `INSTANTIATE_TEST_SUITE_P` below.
class DepthLimit : public testing::TestWithParam<TavexTypeKind::Value> {};

// The secret leaf starts at depth 1, and levels 2 through 100 wrap it 99 times, giving depth 100.
TEST_P(DepthLimit, HundredLevelsAcceptedNotMore) {
    Value value = secret(7);
    for (int level = 2; level <= 100; ++level) {
        auto wrapped = wrap(GetParam(), std::move(value));
        ASSERT_TRUE(wrapped) << "level " << level;
        value = std::move(wrapped).value();
    }
    EXPECT_EQ(value.recursion_depth(), 100u);

    // A deep value copies, compares, types and destroys like any other.
    const Value copy = value;
    EXPECT_EQ(copy, value);
    EXPECT_EQ(copy.to_type(), value.to_type());
    EXPECT_TRUE(copy.matches_type(value.to_type()));
    // The derived type has the same nesting as the value, so it also reports depth 100.
    EXPECT_EQ(copy.to_type().recursion_depth(), 100u);

    // One more wrap would give depth 101, which every compound kind refuses.
    EXPECT_EQ(error_text(wrap(GetParam(), std::move(value))), kDepthError);
}

// Each instance is named after its kind's name, e.g. the Array instance.
INSTANTIATE_TEST_SUITE_P(EveryCompound, DepthLimit,
                         testing::Values(TavexTypeKind::Array, TavexTypeKind::Tuple,
                                         TavexTypeKind::NTuple, TavexTypeKind::Object),
                         [](const auto& info) {
                             return std::string(TavexTypeKind(info.param).name());
                         });

// An array holding the depth-100 value would reach depth 101, but the two elements also differ in
// type. The homogeneity error is the one reported, so element types are checked before depth.
TEST(ValueConstruction, ElementTypesAreCheckedBeforeDepth) {
    Value deep = secret(1);
    for (int level = 2; level <= 100; ++level)
        deep = wrap(TavexTypeKind::Array, std::move(deep)).value();
    std::vector<Value> values;
    values.push_back(std::move(deep));
    values.push_back(integer(1));
    EXPECT_EQ(error_text(Value::new_array_non_empty(std::move(values))), kHomogeneousError);
}

// Objects are equal as maps whatever their insertion order. N-tuples and tuples compare position
// by position.
TEST(ValueEquality, ObjectsAreMapsOtherCompoundsAreOrdered) {
    EXPECT_EQ(object_of({{"a", integer(1)}, {"b", integer(2)}}),
              object_of({{"b", integer(2)}, {"a", integer(1)}}));
    EXPECT_NE(object_of({{"a", integer(1)}}), object_of({{"a", integer(2)}}));
    EXPECT_NE(object_of({{"a", integer(1)}}), object_of({{"b", integer(1)}}));

    std::vector<Value> forward, backward;
    forward.push_back(integer(1));
    forward.push_back(integer(2));
    backward.push_back(integer(2));
    backward.push_back(integer(1));
    EXPECT_NE(Value::new_n_tuple(std::move(forward)).value(),
              Value::new_n_tuple(std::move(backward)).value());

    // The variant takes part in equality: a secret 5 is not a public 5.
    EXPECT_NE(secret(5), integer(5));
    EXPECT_EQ(secret(5), secret(5));
    // Empty arrays carry their declared element type, so two empty arrays can still differ.
    EXPECT_NE(Value::new_array(TavexType::new_integer(), {}).value(),
              Value::new_array(TavexType::new_boolean(), {}).value());
    EXPECT_NE(Value::new_tuple(integer(1), integer(2)).value(),
              Value::new_tuple(integer(2), integer(1)).value());
}

// `to_type` rebuilds the type from the value itself. Three secret integers give "Array
// [SecretInteger:3]".
TEST(ValueType, DerivedFromTheValue) {
    std::vector<Value> secrets;
    for (long i = 0; i < 3; ++i) secrets.push_back(secret(i));
    const Value array = Value::new_array_non_empty(std::move(secrets)).value();
    EXPECT_EQ(array.to_type().to_string(), "Array [SecretInteger:3]");
    EXPECT_EQ(array.to_type_kind(), TavexTypeKind::Array);

    const Value object =
        object_of({{"z", integer(1)}, {"a", Value::new_tuple(integer(1), array).value()}});
    // The object type lists members in insertion order, "z" before "a", even though equality
    // ignores that order.
    const TavexType type = object.to_type();
    ASSERT_EQ(type.to_type_kind(), TavexTypeKind::Object);
    EXPECT_EQ(type.object().types.entry(0).first, "z");
    EXPECT_EQ(type.object().types.entry(1).first, "a");
    EXPECT_EQ(type.object().types.entry(1).second.to_string(),
              "Tuple (Integer, Array [SecretInteger:3])");
    EXPECT_TRUE(object.matches_type(type));
    EXPECT_FALSE(object.matches_type(array.to_type()));
    // The length is part of the type, so a 3-element array does not match a type of length 4.
    EXPECT_FALSE(array.matches_type(TavexType::make_array(TavexType::new_secret_integer(), 4)));

    // The compound parts alone give the type that `to_type` gives the whole.
    const auto& members = object.as_object()->values;
    // The free functions compute the same type from a compound's parts as `to_type` does from the
    // whole value.
    EXPECT_EQ(object_to_type(members), type);
    const auto& pair = *members.find("a")->as_tuple();
    EXPECT_EQ(tuple_to_type(*pair.left, *pair.right), members.find("a")->to_type());
    EXPECT_EQ(array_to_type(array.as_array()->inner_type, array.as_array()->values),
              array.to_type());
    const Value n_tuple = Value::new_n_tuple({integer(1), array}).value();
    EXPECT_EQ(n_tuple_to_type(n_tuple.as_n_tuple()->values), n_tuple.to_type());
    // `<Clear>` is given explicitly because an empty `{}` gives template argument deduction
    // nothing to deduce the value kind from.
    EXPECT_EQ(array_to_type<Clear>(TavexType::new_boolean(), {}),
              TavexType::make_array(TavexType::new_boolean(), 0));
}

// Each variant has an `is_` test and an `as_` accessor; the accessor returns null when the value
// holds another variant.
TEST(ValueQueries, OnePairPerVariant) {
    const Value tuple = Value::new_tuple(integer(1), integer(2)).value();
    EXPECT_EQ(tuple.as_array(), nullptr);
    EXPECT_FALSE(tuple.is_array());
    EXPECT_TRUE(tuple.is_tuple());

    const Value store_id = Value::new_store_id(std::array<std::uint8_t, 16>{});
    EXPECT_TRUE(store_id.is_store_id());
    EXPECT_EQ(store_id.as_integer(), nullptr);
    ASSERT_NE(store_id.as_store_id(), nullptr);
    EXPECT_EQ(store_id.to_type(), TavexType::new_store_id());
}

// `original` is destroyed before `copy` is read, so the checks pass only if the copy owns its own
// members. Depth 3 counts object, tuple and leaf.
TEST(ValueCopy, IsDeepAndKeepsMemberOrder) {
    std::optional<Value> original =
        object_of({{"b", Value::new_secret_blob(std::vector<std::uint8_t>{1, 2})},
                   {"a", Value::new_tuple(integer(3), secret(-4)).value()}});
    const Value copy = *original;
    original.reset();
    const auto& members = copy.as_object()->values;
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members.entry(0).first, "b");
    EXPECT_EQ(*members.entry(0).second.as_secret_blob(), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(*members.entry(1).second.as_tuple()->right, secret(-4));
    EXPECT_EQ(copy.recursion_depth(), 3u);
}

TEST(ValueDebugText, NamesVariantsAndFields) {
    std::vector<Value> elements;
    elements.push_back(integer(1));
    const Value value =
        object_of({{"t", Value::new_tuple(Value::new_array_non_empty(std::move(elements)).value(),
                                          Value::new_boolean(true))
                             .value()}});
    // Debug text names each variant and, for compounds, their fields; object keys are quoted and
    // strings are escaped.
    EXPECT_EQ(value.debug_string(),
              "Object { values: {\"t\": Tuple { left: Array { inner_type: Integer, values: "
              "[Integer(1)] }, right: Boolean(true) }} }");
    EXPECT_EQ(Value::new_secret_blob(std::vector<std::uint8_t>{1, 255}).debug_string(),
              "SecretBlob([1, 255])");
}

// These concepts hold exactly when the named constructor exists, so the static assertions below
// check which variants each value kind can build.
template <class V>
concept BuildsSecretInteger = requires {
    V::new_secret_integer(1);
};
template <class V>
concept BuildsStoreId = requires {
    V::new_store_id(std::array<std::uint8_t, 16>{});
};
template <class V>
concept BuildsShamirShare = requires {
    V::new_shamir_share_integer(1);
};

TEST(LiteralKind, HoldsOnlyPublicScalars) {
    using Literal = TavexValue<LiteralPrimitiveTypes>;
    const Literal value = Literal::new_integer(mpz_class(-3));
    EXPECT_EQ(value.debug_string(), "Integer(-3)");
    EXPECT_EQ(value.to_type(), TavexType::new_integer());
    // The literal kind has no secret or store-id constructors, and the clear kind can build
    // secrets but not shares.
    static_assert(!BuildsSecretInteger<Literal> && !BuildsStoreId<Literal>);
    static_assert(BuildsSecretInteger<Value> && !BuildsShamirShare<Value>);
}

}  // namespace
}  // namespace tavex_value::value
