/*
 * Tests the text that to_string gives for clear values of every kind. Scalars print as
 * Kind(value), byte-backed values list each byte in decimal, and compounds nest their elements'
 * texts. Object members are shown in insertion order. Private keys and signatures print fixed
 * texts that hide their secret content, both through to_string and through debug_string.
 */
#include "tavex_value/clear.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tavex_value {
namespace {

using Value = TavexValue<Clear>;

// A private key whose 32 bytes are zero except the last, so tests can build distinct keys.
ecdsa_keypair::EcdsaPrivateKey key(std::uint8_t last_byte) {
    std::array<std::uint8_t, 32> bytes{};
    bytes[31] = last_byte;
    return ecdsa_keypair::EcdsaPrivateKey::from_bytes(bytes).value();
}

// A nonzero scalar from a single byte. Callers pass a nonzero byte because the NonZero result is
// dereferenced unchecked.
ecdsa_keypair::NonZero<ecdsa_keypair::Scalar> scalar(std::uint8_t last_byte) {
    const std::array<std::uint8_t, 1> bytes{last_byte};
    return *ecdsa_keypair::NonZero<ecdsa_keypair::Scalar>::from(
        ecdsa_keypair::Scalar::from_be_bytes(bytes).value());
}

TEST(ClearText, Scalars) {
    EXPECT_EQ(to_string(Value::new_integer(-5)), "Integer(-5)");
    EXPECT_EQ(to_string(Value::new_secret_integer(0)), "SecretInteger(0)");
    EXPECT_EQ(to_string(Value::new_unsigned_integer(42u)), "UnsignedInteger(42)");
    EXPECT_EQ(to_string(Value::new_secret_unsigned_integer(7u)), "SecretUnsignedInteger(7)");
    EXPECT_EQ(to_string(Value::new_boolean(false)), "Boolean(false)");
    EXPECT_EQ(to_string(Value::new_secret_boolean(true)), "SecretBoolean(true)");
}

TEST(ClearText, Bytes) {
    // Bytes print as unsigned decimals separated by ", ", so 255 stays 255. An empty blob prints
    // "Blob()".
    EXPECT_EQ(to_string(Value::new_secret_blob(std::vector<std::uint8_t>{1, 2, 255})),
              "Blob(1, 2, 255)");
    EXPECT_EQ(to_string(Value::new_secret_blob(std::vector<std::uint8_t>{})), "Blob()");
    EXPECT_EQ(to_string(Value::new_store_id(std::array<std::uint8_t, 16>{})),
              "StoreId(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    std::array<std::uint8_t, 33> public_key{};
    public_key[0] = 2;
    public_key[32] = 9;
    // All 33 bytes of the public key are listed, with the two set bytes at the ends.
    EXPECT_EQ(
        to_string(Value::new_ecdsa_public_key(ecdsa_keypair::EcdsaPublicKeyArray(public_key))),
        "EcdsaPublicKey(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
        "0, 0, 0, 0, 0, 0, 0, 0, 0, 9)");
    std::array<std::uint8_t, 32> digest{};
    digest[0] = 17;
    // Only the ends of the 32-byte digest text are checked, since the middle is all zeros.
    const std::string digest_text = to_string(Value::new_ecdsa_digest_message(digest));
    EXPECT_TRUE(digest_text.starts_with("EcdsaDigestMessage(17, 0, 0, "));
    EXPECT_TRUE(digest_text.ends_with(", 0)"));
}

TEST(ClearText, Compounds) {
    std::vector<Value> secrets;
    secrets.push_back(Value::new_secret_integer(1));
    secrets.push_back(Value::new_secret_integer(2));
    EXPECT_EQ(to_string(Value::new_array_non_empty(std::move(secrets)).value()),
              "Array(SecretInteger(1), SecretInteger(2))");
    // An empty array still needs an element type, which the text does not show.
    EXPECT_EQ(to_string(Value::new_array(TavexType::new_store_id(), {}).value()), "Array()");

    Value tuple = Value::new_tuple(Value::new_integer(1), Value::new_boolean(false)).value();
    EXPECT_EQ(to_string(tuple), "Tuple(Integer(1), Boolean(false))");
    std::vector<Value> elements;
    elements.push_back(std::move(tuple));
    elements.push_back(Value::new_unsigned_integer(7u));
    EXPECT_EQ(to_string(Value::new_n_tuple(std::move(elements)).value()),
              "NTuple(Tuple(Integer(1), Boolean(false)), UnsignedInteger(7))");

    // Members inserted as "b" then "a" print in that order, so the text follows insertion and is
    // not sorted by name.
    Value::ObjectMap members;
    members.insert_or_assign("b", Value::new_integer(2));
    members.insert_or_assign("a", Value::new_integer(1));
    EXPECT_EQ(to_string(Value::new_object(std::move(members)).value()),
              "Object(b:Integer(2), a:Integer(1))");
    // Empty n-tuples and objects print just their kind with empty parentheses.
    EXPECT_EQ(to_string(Value::new_n_tuple({}).value()), "NTuple()");
    EXPECT_EQ(to_string(Value::new_object({}).value()), "Object()");
}

TEST(ClearText, KeyMaterialShowsFixedTexts) {
    // The text is the same fixed string for any key; the next check compares keys built from last
    // bytes 1 and 200.
    EXPECT_EQ(to_string(Value::new_ecdsa_private_key(key(1))),
              "EcdsaPrivateKey(NonZero(SecretScalar))");
    EXPECT_EQ(to_string(Value::new_ecdsa_private_key(key(200))),
              to_string(Value::new_ecdsa_private_key(key(1))));

    const std::string signature =
        to_string(Value::new_ecdsa_signature(ecdsa_keypair::EcdsaSignature{scalar(1), scalar(2)}));
    EXPECT_EQ(signature,
              "EcdsaSignature(EcdsaSignature { r: NonZero(Scalar { curve: \"secp256k1\", value: "
              "\"...\" }), s: NonZero(Scalar { curve: \"secp256k1\", value: \"...\" }) })");
    EXPECT_EQ(to_string(Value::new_ecdsa_signature(
                  ecdsa_keypair::EcdsaSignature{scalar(77), scalar(99)})),
              signature);
    // Nor do debug texts.
    EXPECT_EQ(Value::new_ecdsa_private_key(key(5)).debug_string(),
              "EcdsaPrivateKey(NonZero(SecretScalar))");
}

}  // namespace
}  // namespace tavex_value
