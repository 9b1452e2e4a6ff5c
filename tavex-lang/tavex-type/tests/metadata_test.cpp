/*
 * Tests that converting a type to metadata and back keeps it unchanged, and that metadata splits
 * each primitive leaf into a shape plus a primitive type. It also checks how `with_shape` and
 * `with_shape_if` re-shape leaves, and that converting a re-shaped tree back fails at the first
 * leaf pair that has no type. `converted_back_text` turns either outcome into one string, so a
 * success and a failure can be compared the same way. The last test builds a type 10001 levels
 * deep and runs the walks on a small-stack thread, so any deep recursion would overflow there
 * instead of passing unnoticed.
 */
#include "tavex_type/metadata.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "small_stack.hpp"
#include "test_types.hpp"

namespace {

using tavex_type::Shape;
using tavex_type::TavexPrimitiveType;
using tavex_type::TavexType;
using tavex_type::TavexTypeKind;
using tavex_type::TavexTypeMetadata;
using tavex_type::TypeError;
using Members = TavexType::MemberMap;

// Every primitive kind, in index order.
std::vector<TavexType> all_primitives() {
    // Follows the order of `TavexTypeKind::iter()` and keeps only the non-compound kinds, so each
    // primitive appears once.
    std::vector<TavexType> primitives;
    for (TavexTypeKind kind : TavexTypeKind::iter()) {
        if (!kind.is_compound()) primitives.push_back(TavexType::new_primitive(kind));
    }
    return primitives;
}

// On success gives the rebuilt type's debug string; otherwise gives the error text. Expected
// values can then be a type name such as "SecretBoolean" or a message such as "... is
// unimplemented".
std::string converted_back_text(TavexTypeMetadata metadata) {
    const auto type = TavexType::try_from(metadata);
    return type ? type->debug_string() : type.error().to_string();
}

TEST(TavexTypeMetadata, PrimitiveLeavesSplitIntoShapeAndPrimitiveType) {
    using P = TavexPrimitiveType;
    const struct {
        TavexTypeKind kind;
        Shape shape;
        TavexPrimitiveType primitive_type;
    } cases[] = {
        {TavexTypeKind::Integer, Shape::PublicVariable, P::Integer},
        {TavexTypeKind::UnsignedInteger, Shape::PublicVariable, P::UnsignedInteger},
        {TavexTypeKind::Boolean, Shape::PublicVariable, P::Boolean},
        {TavexTypeKind::SecretInteger, Shape::SecretVariable, P::Integer},
        {TavexTypeKind::SecretUnsignedInteger, Shape::SecretVariable, P::UnsignedInteger},
        {TavexTypeKind::SecretBoolean, Shape::SecretVariable, P::Boolean},
        {TavexTypeKind::SecretBlob, Shape::SecretVariable, P::Blob},
        {TavexTypeKind::ShamirShareInteger, Shape::ShamirShare, P::Integer},
        {TavexTypeKind::ShamirShareUnsignedInteger, Shape::ShamirShare, P::UnsignedInteger},
        {TavexTypeKind::ShamirShareBoolean, Shape::ShamirShare, P::Boolean},
        {TavexTypeKind::EcdsaPrivateKey, Shape::SecretVariable, P::EcdsaPrivateKey},
        {TavexTypeKind::EcdsaDigestMessage, Shape::PublicVariable, P::EcdsaDigestMessage},
        {TavexTypeKind::EcdsaSignature, Shape::SecretVariable, P::EcdsaSignature},
        {TavexTypeKind::EcdsaPublicKey, Shape::PublicVariable, P::EcdsaPublicKey},
        {TavexTypeKind::StoreId, Shape::PublicVariable, P::StoreId},
    };
    // The ECDSA kinds split across shapes: private key and signature are `SecretVariable`, while
    // digest message and public key are `PublicVariable`. `is_private` is expected to be true for
    // every shape except `PublicVariable`, and `is_numeric` only for the Integer and
    // UnsignedInteger primitive types.
    for (const auto& c : cases) {
        const auto metadata = TavexTypeMetadata::from(TavexType::new_primitive(c.kind));
        EXPECT_EQ(metadata.kind(), TavexTypeMetadata::Kind::Primitive);
        EXPECT_EQ(metadata.shape(), c.shape) << c.kind.name();
        EXPECT_EQ(metadata.tavex_primitive_type(), c.primitive_type) << c.kind.name();
        EXPECT_EQ(metadata.is_private(), c.shape != Shape::PublicVariable) << c.kind.name();
        EXPECT_EQ(metadata.is_numeric(),
                  c.primitive_type == P::Integer || c.primitive_type == P::UnsignedInteger);
    }
}

TEST(TavexTypeMetadata, EveryKindRoundTrips) {
    Members members;
    // One n-tuple holds every primitive kind, so a single round trip covers all of them.
    members.insert_or_assign("primitives", TavexType::make_n_tuple(all_primitives()));
    members.insert_or_assign("array", TavexType::make_array(TavexType::new_boolean(), 7));
    members.insert_or_assign(
        "tuple",
        TavexType::make_tuple(TavexType::make_n_tuple({}),
                              TavexType::make_object(Members{{"", TavexType::new_store_id()}})));
    members.insert_or_assign("empty", TavexType::make_object(Members{}));
    const TavexType type = TavexType::make_object(std::move(members));

    const auto back = TavexType::try_from(TavexTypeMetadata::from(type));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, type);
    EXPECT_EQ(back->debug_string(), type.debug_string());  // member order kept too

    // Empty compounds are also checked on their own, where they form the whole tree.
    for (const TavexType& empty :
         {TavexType::make_n_tuple({}), TavexType::make_object(Members{})}) {
        EXPECT_EQ(TavexType::try_from(TavexTypeMetadata::from(empty)).value(), empty);
    }
}

TEST(TavexTypeMetadata, TwelvePairsHaveNoType) {
    using P = TavexPrimitiveType;
    const struct {
        Shape shape;
        TavexPrimitiveType primitive_type;
        std::string expected;
    } cases[] = {
        {Shape::PublicVariable, P::Integer, "Integer"},
        {Shape::PublicVariable, P::UnsignedInteger, "UnsignedInteger"},
        {Shape::PublicVariable, P::Boolean, "Boolean"},
        {Shape::PublicVariable, P::Blob, "public variable blob is unimplemented"},
        {Shape::PublicVariable, P::EcdsaPrivateKey,
         "public variable ecdsa private key is unimplemented"},
        {Shape::PublicVariable, P::EcdsaDigestMessage, "EcdsaDigestMessage"},
        {Shape::PublicVariable, P::EcdsaSignature,
         "public variable ecdsa signature is unimplemented"},
        {Shape::PublicVariable, P::EcdsaPublicKey, "EcdsaPublicKey"},
        {Shape::PublicVariable, P::StoreId, "StoreId"},
        {Shape::SecretVariable, P::Integer, "SecretInteger"},
        {Shape::SecretVariable, P::UnsignedInteger, "SecretUnsignedInteger"},
        {Shape::SecretVariable, P::Boolean, "SecretBoolean"},
        {Shape::SecretVariable, P::Blob, "SecretBlob"},
        {Shape::SecretVariable, P::EcdsaPrivateKey, "EcdsaPrivateKey"},
        {Shape::SecretVariable, P::EcdsaDigestMessage,
         "secret variable ecdsa digest message is unimplemented"},
        {Shape::SecretVariable, P::EcdsaSignature, "EcdsaSignature"},
        {Shape::SecretVariable, P::EcdsaPublicKey,
         "secret variable ecdsa public key is unimplemented"},
        {Shape::SecretVariable, P::StoreId, "secret variable store id is unimplemented"},
        {Shape::ShamirShare, P::Integer, "ShamirShareInteger"},
        {Shape::ShamirShare, P::UnsignedInteger, "ShamirShareUnsignedInteger"},
        {Shape::ShamirShare, P::Boolean, "ShamirShareBoolean"},
        {Shape::ShamirShare, P::Blob, "shamir share blob is unimplemented"},
        {Shape::ShamirShare, P::EcdsaPrivateKey, "shamir share ecdsa private key is unimplemented"},
        {Shape::ShamirShare, P::EcdsaDigestMessage,
         "shamir share ecdsa digest message is unimplemented"},
        {Shape::ShamirShare, P::EcdsaSignature, "shamir share ecdsa signautre is unimplemented"},
        {Shape::ShamirShare, P::EcdsaPublicKey, "shamir share ecdsa public key is unimplemented"},
        {Shape::ShamirShare, P::StoreId, "shamir share store id is unimplemented"},
    };
    // Covers all 27 pairs of 3 shapes and 9 primitive types. Twelve of them, the ones listed with
    // "is unimplemented", have no matching kind and fail when converted back.
    for (const auto& c : cases) {
        EXPECT_EQ(converted_back_text(TavexTypeMetadata::primitive(c.shape, c.primitive_type)),
                  c.expected);
    }
    // Checks the error value as well as its text: the message is the phrase passed to
    // `TypeError::unimplemented` followed by " is unimplemented".
    const auto error =
        TavexType::try_from(TavexTypeMetadata::primitive(Shape::ShamirShare, P::EcdsaSignature));
    EXPECT_EQ(error.error(), TypeError::unimplemented("shamir share ecdsa signautre"));
}

TEST(TavexTypeMetadata, SettingShapesAndConvertingBack) {
    // Applies one shape to every leaf of the metadata, then converts it back.
    const auto shaped = [](const TavexType& type, Shape shape) {
        return converted_back_text(TavexTypeMetadata::from(type).with_shape(shape));
    };
    EXPECT_EQ(shaped(TavexType::new_secret_blob(), Shape::PublicVariable),
              "public variable blob is unimplemented");
    // An error raised at a leaf comes back unchanged through the array around it.
    EXPECT_EQ(
        shaped(TavexType::make_array(TavexType::new_ecdsa_signature(), 3), Shape::ShamirShare),
        "shamir share ecdsa signautre is unimplemented");
    // The left side fails first.
    EXPECT_EQ(shaped(TavexType::make_tuple(TavexType::new_secret_blob(),
                                           TavexType::new_ecdsa_signature()),
                     Shape::PublicVariable),
              "public variable blob is unimplemented");
    // The leaf that fails is deep in the left tuple, and the secret blob on the outer right would
    // also fail. The reported error shows that the whole left subtree is converted before the
    // right side.
    EXPECT_EQ(
        shaped(TavexType::make_tuple(TavexType::make_tuple(TavexType::new_integer(),
                                                           TavexType::new_ecdsa_private_key()),
                                     TavexType::new_secret_blob()),
               Shape::PublicVariable),
        "public variable ecdsa private key is unimplemented");
    // Member order b, a is kept. The Boolean also becomes a share, because `with_shape` sets the
    // shape on every leaf, whether or not it is numeric.
    EXPECT_EQ(shaped(TavexType::make_object(Members{{"b", TavexType::new_secret_integer()},
                                                    {"a", TavexType::new_boolean()}}),
                     Shape::ShamirShare),
              "Object { types: HashableIndexMap({\"b\": ShamirShareInteger, \"a\": "
              "ShamirShareBoolean}) }");
}

TEST(TavexTypeMetadata, ShapeIfVisitsInStackOrderAndOnlyWherePredicateHolds) {
    const TavexType type = TavexType::make_n_tuple(
        {TavexType::new_integer(),
         TavexType::make_tuple(TavexType::new_boolean(), TavexType::new_secret_integer()),
         TavexType::new_unsigned_integer()});
    std::vector<std::string> visited;
    const auto shaped = TavexTypeMetadata::from(type).with_shape_if(
        Shape::ShamirShare, [&](const TavexTypeMetadata& node) {
            visited.push_back(TavexType::try_from(node)->to_string());
            return node.is_numeric();
        });
    EXPECT_EQ(visited,
              (std::vector<std::string>{"UnsignedInteger", "SecretInteger", "Boolean", "Integer"}));
    // Only numeric leaves take the share shape. The Boolean stays public, and SecretInteger
    // becomes ShamirShareInteger.
    EXPECT_EQ(
        converted_back_text(TavexTypeMetadata::from(type).with_shape_if(
            Shape::ShamirShare, [](const TavexTypeMetadata& node) { return node.is_numeric(); })),
        "NTuple { types: [ShamirShareInteger, Tuple { left_type: Boolean, right_type: "
        "ShamirShareInteger }, ShamirShareUnsignedInteger] }");
}

TEST(TavexTypeMetadata, CompoundNodesHaveNoLeafFacts) {
    // Compound metadata has no shape, privacy or primitive type, so each of these answers
    // `nullopt`.
    const auto n_tuple = TavexTypeMetadata::from(TavexType::make_n_tuple({}));
    EXPECT_EQ(n_tuple.is_private(), std::nullopt);
    EXPECT_EQ(n_tuple.shape(), std::nullopt);
    EXPECT_EQ(n_tuple.tavex_primitive_type(), std::nullopt);
    // `is_numeric` is false for an array even when its elements are integers, and false for a
    // Boolean leaf.
    EXPECT_FALSE(
        TavexTypeMetadata::from(TavexType::make_array(TavexType::new_integer(), 1)).is_numeric());
    EXPECT_FALSE(TavexTypeMetadata::from(TavexType::new_boolean()).is_numeric());
}

TEST(TavexTypeMetadata, TenThousandLevelsNeedNoDeepStack) {
    TavexType deep = TavexType::new_secret_boolean();
    // Even levels wrap the tree in an array of 2, and odd levels pair it with an Integer. 10000
    // wrappers over one leaf give depth 10001.
    for (int level = 0; level < 10000; ++level) {
        deep = level % 2 == 0 ? TavexType::make_array(std::move(deep), 2)
                              : TavexType::make_tuple(std::move(deep), TavexType::new_integer());
    }
    // Shaping, converting back, counting and destroying all run on the 128 KiB default stack.
    // Recursion proportional to the depth would overflow it.
    const bool ran = run_on_small_stack([&] {
        TavexTypeMetadata metadata = TavexTypeMetadata::from(deep).with_shape(Shape::ShamirShare);
        const auto back = TavexType::try_from(metadata);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->recursion_depth(), 10001u);
        // Counting must succeed, because the only leaves are booleans and integers and no blob is
        // involved.
        EXPECT_TRUE(back->elements_count());
        { TavexTypeMetadata doomed = std::move(metadata); }
    });
    // Tells whether the thread could be started and joined. A failed `ASSERT_TRUE` inside the
    // lambda returns only from the lambda.
    EXPECT_TRUE(ran);
}

}  // namespace
