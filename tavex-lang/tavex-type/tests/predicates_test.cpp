/*
 * Tests the predicates and conversions on `TavexType`: visibility and kind checks, public and
 * share forms, internal and user forms, and underlying-type equality. It also tests the tree
 * walks: `flatten_inner_types` returns pointers into the type in stack order, and `elements_count`
 * and `primitive_elements_count` multiply by array sizes, including what happens when those
 * products overflow. The helpers build arrays and tuples and turn results or pointer lists into
 * strings, so most expectations compare text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tavex_type/lib.hpp"
#include "test_types.hpp"

namespace {

using tavex_type::CantCountError;
using tavex_type::ElementsCount;
using tavex_type::TavexType;
using Members = TavexType::MemberMap;

// Shared leaves that many cases reuse by copy.
const TavexType kInteger = TavexType::new_integer();
const TavexType kBoolean = TavexType::new_boolean();
const TavexType kStoreId = TavexType::new_store_id();

TavexType array_of(TavexType inner, std::uint64_t size) {
    return TavexType::make_array(std::move(inner), size);
}
TavexType tuple_of(TavexType left, TavexType right) {
    return TavexType::make_tuple(std::move(left), std::move(right));
}

// Shows a conversion success as its debug string and a failure as its error text, so both fit one
// expected string.
std::string converted_text(const basic_types::Result<TavexType, tavex_type::TypeError>& result) {
    return result ? result->debug_string() : result.error().to_string();
}

// Turns pointer lists from the walks into their `to_string` texts for comparison.
std::vector<std::string> texts(const std::vector<const TavexType*>& types) {
    std::vector<std::string> out;
    for (const TavexType* type : types) out.push_back(type->to_string());
    return out;
}

TEST(TavexTypePredicates, Visibility) {
    const struct {
        TavexType type;
        bool is_public;
    } cases[] = {
        {TavexType::make_n_tuple({}), true},
        {TavexType::make_object(Members{}), true},
        {array_of(TavexType::new_secret_integer(), 0), false},
        {TavexType::make_object(
             Members{{"a", kInteger}, {"b", TavexType::new_ecdsa_digest_message()}}),
         true},
        {TavexType::new_ecdsa_public_key(), false},
        {kStoreId, false},
        {tuple_of(TavexType::new_unsigned_integer(), array_of(kBoolean, 3)), true},
        {tuple_of(kInteger, TavexType::new_shamir_share_boolean()), false},
    };
    // In every case `is_secret` is the exact negation of `is_public`. Empty compounds count as
    // public, a zero-size array of a secret integer is still secret, and EcdsaPublicKey and
    // StoreId are not public.
    for (const auto& c : cases) {
        EXPECT_EQ(c.type.is_public(), c.is_public) << c.type.debug_string();
        EXPECT_EQ(c.type.is_secret(), !c.is_public) << c.type.debug_string();
    }
    EXPECT_TRUE(kStoreId.is_primitive());
    EXPECT_FALSE(TavexType::make_n_tuple({}).is_primitive());
    // Kind predicates match the exact kind only: a secret unsigned integer is not an unsigned
    // integer, and an array of digests is not a digest.
    EXPECT_FALSE(TavexType::new_secret_unsigned_integer().is_unsigned_integer());
    EXPECT_FALSE(array_of(TavexType::new_ecdsa_digest_message(), 1).is_ecdsa_digest_message());
    // `as_tuple` gives null for any non-tuple, and for a tuple it gives access to its parts.
    EXPECT_EQ(kInteger.as_tuple(), nullptr);
    const TavexType pair = tuple_of(kInteger, kBoolean);
    EXPECT_EQ(pair.as_tuple()->right_type, kBoolean);
}

TEST(TavexTypePredicates, PublicAndShareForms) {
    // Both share and secret leaves map to their plain public kinds.
    EXPECT_EQ(converted_text(
                  tuple_of(TavexType::new_shamir_share_integer(), TavexType::new_secret_boolean())
                      .as_public()),
              "Tuple { left_type: Integer, right_type: Boolean }");
    EXPECT_EQ(converted_text(TavexType::make_n_tuple({kInteger, TavexType::new_ecdsa_signature()})
                                 .as_shamir_share()),
              "shamir share ecdsa signautre is unimplemented");
    // Elements convert in order, so the blob fails before the private key is reached.
    EXPECT_EQ(converted_text(TavexType::make_n_tuple(
                                 {TavexType::new_secret_blob(), TavexType::new_ecdsa_private_key()})
                                 .as_public()),
              "public variable blob is unimplemented");
    // A zero-size array still converts its inner type, so it fails the same way.
    EXPECT_EQ(converted_text(array_of(TavexType::new_secret_blob(), 0).as_public()),
              "public variable blob is unimplemented");
    // Members that are already public stay as they are, order k, s, n is kept, and the nested
    // array is converted too.
    EXPECT_EQ(
        converted_text(TavexType::make_object(Members{{"k", TavexType::new_ecdsa_public_key()},
                                                      {"s", kStoreId},
                                                      {"n", array_of(kInteger, 2)}})
                           .as_public()),
        "Object { types: HashableIndexMap({\"k\": EcdsaPublicKey, \"s\": StoreId, \"n\": "
        "Array { inner_type: Integer, size: 2 }}) }");
    EXPECT_EQ(converted_text(array_of(TavexType::new_unsigned_integer(), 2).as_shamir_share()),
              "Array { inner_type: ShamirShareUnsignedInteger, size: 2 }");

    // The value side's names give the same results, failures included.
    for (const TavexType& type :
         {tuple_of(TavexType::new_shamir_share_integer(), TavexType::new_secret_boolean()),
          TavexType::make_n_tuple({kInteger, TavexType::new_ecdsa_signature()})}) {
        EXPECT_EQ(converted_text(type.to_public()), converted_text(type.as_public()));
        EXPECT_EQ(converted_text(type.to_secret_shamir()), converted_text(type.as_shamir_share()));
    }
}

TEST(TavexTypePredicates, InternalAndUserForms) {
    const TavexType user = TavexType::make_n_tuple(
        {array_of(TavexType::new_secret_boolean(), 4), TavexType::new_secret_integer(),
         TavexType::new_secret_unsigned_integer(), TavexType::new_secret_blob(),
         TavexType::new_ecdsa_private_key(), kInteger});
    // Secret integer, unsigned integer and boolean become share kinds, including inside arrays.
    // SecretBlob, EcdsaPrivateKey and public Integer stay unchanged.
    const TavexType internal = user.to_internal_type();
    EXPECT_EQ(internal.debug_string(),
              "NTuple { types: [Array { inner_type: ShamirShareBoolean, size: 4 }, "
              "ShamirShareInteger, ShamirShareUnsignedInteger, SecretBlob, EcdsaPrivateKey, "
              "Integer] }");
    // `to_user_type` undoes the mapping exactly for this tree.
    EXPECT_EQ(internal.to_user_type(), user);
    EXPECT_EQ(user.n_tuple().types[1], TavexType::new_secret_integer());  // source unchanged
}

TEST(TavexTypePredicates, SameUnderlyingType) {
    // For primitives, visibility and share form are ignored, but Integer and UnsignedInteger still
    // differ.
    EXPECT_TRUE(TavexType::new_secret_integer().has_same_underlying_type(
        TavexType::new_shamir_share_integer()));
    EXPECT_TRUE(kInteger.has_same_underlying_type(TavexType::new_secret_integer()));
    EXPECT_FALSE(kInteger.has_same_underlying_type(TavexType::new_unsigned_integer()));
    // A primitive never matches a compound, in either direction.
    EXPECT_FALSE(kInteger.has_same_underlying_type(array_of(kInteger, 1)));
    EXPECT_FALSE(array_of(kInteger, 1).has_same_underlying_type(kInteger));
    // An array and a tuple with different contents still match.
    EXPECT_TRUE(array_of(kInteger, 1).has_same_underlying_type(tuple_of(kBoolean, kBoolean)));
    EXPECT_FALSE(TavexType::new_ecdsa_public_key().has_same_underlying_type(
        TavexType::new_ecdsa_signature()));
}

TEST(TavexTypeFlatten, NodeOrder) {
    const TavexType a = TavexType::new_secret_integer();
    const TavexType b = kBoolean;
    const TavexType c = kStoreId;
    const struct {
        TavexType type;
        std::vector<std::string> flattened;
    } cases[] = {
        {kInteger, {"Integer"}},
        {array_of(a, 2), {"Array [SecretInteger:2]", "SecretInteger", "SecretInteger"}},
        {array_of(a, 0), {"Array [SecretInteger:0]"}},
        {tuple_of(a, b), {"Tuple (SecretInteger, Boolean)", "Boolean", "SecretInteger"}},
        {TavexType::make_n_tuple({a, b, c}),
         {"NTuple { types: [SecretInteger, Boolean, StoreId] }", "StoreId", "Boolean",
          "SecretInteger"}},
        {TavexType::make_object(Members{{"k1", a}, {"k2", b}}),
         {"Object { types: HashableIndexMap({\"k1\": SecretInteger, \"k2\": Boolean}) }", "Boolean",
          "SecretInteger"}},
        {tuple_of(tuple_of(a, b), c),
         {"Tuple (Tuple (SecretInteger, Boolean), StoreId)", "StoreId",
          "Tuple (SecretInteger, Boolean)", "Boolean", "SecretInteger"}},
        {TavexType::make_n_tuple({a, tuple_of(b, c)}),
         {"NTuple { types: [SecretInteger, Tuple { left_type: Boolean, right_type: StoreId }] }",
          "Tuple (Boolean, StoreId)", "StoreId", "Boolean", "SecretInteger"}},
        {array_of(tuple_of(a, b), 2),
         {"Array [Tuple (SecretInteger, Boolean):2]", "Tuple (SecretInteger, Boolean)", "Boolean",
          "SecretInteger", "Tuple (SecretInteger, Boolean)", "Boolean", "SecretInteger"}},
    };
    // The first pointer is the type itself. Then nodes follow depth first with children popped
    // last first: for `tuple_of(tuple_of(a, b), c)` that gives StoreId, the inner tuple, Boolean,
    // SecretInteger. An array of size 2 lists its element subtree twice, and size 0 lists nothing
    // below it.
    for (const auto& c : cases) {
        const auto flattened = c.type.flatten_inner_types();
        EXPECT_EQ(texts(flattened), c.flattened);
        // The pointers refer into `c.type` itself, so the list is usable only while that type
        // lives.
        EXPECT_EQ(flattened.front(), &c.type);
    }
}

TEST(TavexTypeCount, ElementsCount) {
    const struct {
        TavexType type;
        ElementsCount count;
    } cases[] = {
        {array_of(tuple_of(TavexType::new_secret_integer(), kInteger), 3), {3, 3, 0, 0}},
        {TavexType::make_object(Members{{"a", TavexType::new_ecdsa_private_key()},
                                        {"b", TavexType::new_ecdsa_signature()},
                                        {"c", kStoreId}}),
         {1, 0, 1, 1}},
        {TavexType::make_n_tuple({TavexType::new_ecdsa_public_key(),
                                  TavexType::new_ecdsa_digest_message(),
                                  TavexType::new_shamir_share_unsigned_integer()}),
         {2, 1, 0, 0}},
        {array_of(array_of(kBoolean, 0), 5), {0, 0, 0, 0}},
        {TavexType::make_object(Members{}), {0, 0, 0, 0}},
        // 2^32 * 2^32 wraps to 0; 2^63 + 2^63 saturates.
        {array_of(array_of(kInteger, std::uint64_t{1} << 32), std::uint64_t{1} << 32),
         {0, 0, 0, 0}},
        {tuple_of(array_of(kInteger, std::uint64_t{1} << 63),
                  array_of(kInteger, (std::uint64_t{1} << 63) + 1)),
         {std::numeric_limits<std::uint64_t>::max(), 0, 0, 0}},
    };
    // Every count in this list succeeds, even those whose arithmetic overflows.
    for (const auto& c : cases) {
        const auto count = c.type.elements_count();
        ASSERT_TRUE(count) << c.type.debug_string();
        EXPECT_EQ(*count, c.count) << c.type.debug_string();
    }

    // A secret blob makes counting fail even in a size-0 array, where no element exists.
    // `is_secret_share` is then false as well.
    for (const TavexType& with_blob :
         {array_of(TavexType::new_secret_blob(), 0),
          tuple_of(TavexType::new_secret_integer(), TavexType::new_secret_blob())}) {
        const auto count = with_blob.elements_count();
        ASSERT_FALSE(count);
        EXPECT_EQ(count.error(), CantCountError(CantCountError::Kind::SecretBlob));
        EXPECT_EQ(count.error().to_string(), "Can't count secret blob shares from TavexType");
        EXPECT_FALSE(with_blob.is_secret_share());
    }
    // The private-key error kind has its own message.
    EXPECT_EQ(CantCountError(CantCountError::Kind::EcdsaPrivateKey).to_string(),
              "Can't count Ecdsa private key shares from TavexType");

    // `is_secret_share` needs at least one counted share: size 1 gives true, size 0 gives false,
    // and a lone private key gives false.
    EXPECT_TRUE(array_of(TavexType::new_shamir_share_boolean(), 1).is_secret_share());
    EXPECT_FALSE(array_of(TavexType::new_shamir_share_boolean(), 0).is_secret_share());
    EXPECT_FALSE(TavexType::new_ecdsa_private_key().is_secret_share());
}

TEST(TavexTypeCount, PrimitiveElementsAndCompoundChildren) {
    const TavexType type = TavexType::make_n_tuple(
        {array_of(tuple_of(TavexType::new_secret_blob(), kInteger), 3),
         TavexType::make_object(Members{{"x", kStoreId}}), TavexType::make_n_tuple({})});
    // 7 is 3 × (blob + integer) = 6, plus 1 for the store id, plus 0 for the empty n-tuple. Unlike
    // `elements_count`, the blob is counted here.
    EXPECT_EQ(type.primitive_elements_count(), 7u);
    // 2^32 × 2^32 wraps to 0 here too.
    EXPECT_EQ(array_of(array_of(kInteger, std::uint64_t{1} << 32), std::uint64_t{1} << 32)
                  .primitive_elements_count(),
              0u);

    // N-tuples and objects yield no compound children, even when they have members.
    EXPECT_TRUE(type.compound_inner_types().empty());
    const TavexType object = TavexType::make_object(Members{{"x", kStoreId}});
    EXPECT_TRUE(object.compound_inner_types().empty());
    const TavexType pair = tuple_of(kInteger, kBoolean);
    // A tuple yields left then right. An array yields its inner type once, whatever its size.
    EXPECT_EQ(texts(pair.compound_inner_types()), (std::vector<std::string>{"Integer", "Boolean"}));
    const TavexType array = array_of(kStoreId, 9);
    EXPECT_EQ(texts(array.compound_inner_types()), std::vector<std::string>{"StoreId"});
}

}  // namespace
