/*
 * Tests the display and debug texts of the value library's error types and how they chain causes.
 * Wrapper types such as EncodingError, ClearToEncryptedError and EncryptedToClearError either show
 * a wrapped error's text unchanged or add a prefix. The chain helper walks cause() links to check
 * which inner errors stay reachable. Factory functions such as missing_data and invalid_type build
 * the leaf cases whose texts are checked.
 */
#include "tavex_value/errors.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "basic_types/error_ref.hpp"

namespace tavex_value {
namespace {

TEST(ValueErrors, WrappedTextsAndPrefixes) {
    // EncodingError gives overflow its own text. ClearToEncryptedError and ClearModularError show
    // the same overflow as plain "overflow".
    EXPECT_EQ(EncodingError(math_lib::Overflow{}).to_string(),
              "supplied integer secret is too big");
    EXPECT_EQ(EncodingError(PrimeTooSmallError{}).kind(), EncodingError::Kind::PrimeTooSmall);
    EXPECT_EQ(
        DecodingError(math_lib::DecodeError(math_lib::DecodeError::ModuloMismatch)).to_string(),
        "modular number decoding failed");

    // The outer error shows the innermost variable error's text with no prefix from either
    // wrapper.
    const ClearToEncryptedError nested(EncodingError(EncodeVariableError::missing_data()));
    EXPECT_EQ(nested.to_string(), "the variable could not be transformed, data was missing");

    // A type error inside EncodingError gets a "type error: " prefix. wrapped<TypeError>()
    // recovers the inner value, and the debug text names the variant.
    const EncodingError type_error(TypeError::max_recursion_depth_exceeded());
    EXPECT_EQ(type_error.to_string(), "type error: maximum recursion depth of 100 exceeded");
    EXPECT_EQ(*type_error.wrapped<TypeError>(), TypeError::max_recursion_depth_exceeded());
    EXPECT_EQ(type_error.debug_string(), "Type(MaxRecursionDepthExceeded)");

    // An unimplemented error gets a "not implemented: " prefix ahead of its own text.
    EXPECT_EQ(EncodingError(basic_types::UnimplementedError("x")).to_string(),
              "not implemented: x is unimplemented");
    EXPECT_EQ(EncodeVariableError::unsupported_containment("Integer").to_string(),
              "Integer can not contain elements");
    // The debug text nests variant names and quotes the type name argument.
    EXPECT_EQ(EncodingError(EncodeVariableError::unsupported_containment("Integer")).debug_string(),
              "TransformVariableError(UnsupportedContainment(\"Integer\"))");
    EXPECT_EQ(DecodingError::out_of_bounds().debug_string(), "OutOfBounds");
}

using Texts = std::vector<std::string>;

// The texts of an error and of every cause below it.
Texts chain(basic_types::ErrorRef error) {
    // Starts with the error itself and follows cause() until it returns nothing, so the first text
    // is always the outermost error's.
    Texts texts;
    for (std::optional<basic_types::ErrorRef> e = error; e; e = e->cause()) {
        texts.push_back(e->to_string());
    }
    return texts;
}

// A transparent kind shows the wrapped text and passes its cause on; a prefixed kind gives the
// wrapped error itself; a dropped error leaves no cause.
TEST(ValueErrors, CauseChains) {
    // One TypeError is reused so its text can be compared across different wrappings.
    const auto empty = TypeError::non_empty_vec_only();
    const struct {
        Texts chain;
        Texts expected;
    } cases[] = {
        {chain(ClearToEncryptedError(EncodingError(empty))),
         {"type error: only a non-empty vector is allowed", "only a non-empty vector is allowed"}},
        {chain(ClearToEncryptedError(empty)), {"only a non-empty vector is allowed"}},
        {chain(ClearToEncryptedError(ecdsa_keypair::EcdsaPrivateKeyError(
             ecdsa_keypair::DealerError(ecdsa_keypair::DealerError::Kind::TooFewParties)))),
         {"Creating shares of an ecdsa private key failed", "fewer than two parties"}},
        {chain(ClearToEncryptedError(shamir_sharing::GenerateSharesError(
             shamir_sharing::protocol::errors::ShareGenerationError(
                 math_lib::PolynomialError::DivByZero)))),
         {"share generation failed: failed evaluating polynomial", "failed evaluating polynomial",
          "division by zero"}},
        {chain(EncryptedToClearError(math_lib::DecodeError(basic_types::UnimplementedError("x")))),
         {"not implemented: x is unimplemented", "x is unimplemented"}},
        {chain(EncryptedToClearError(
             DecodingError(math_lib::DecodeError(math_lib::DecodeError::ValueLength)))),
         {"modular number decoding failed"}},
        {chain(EncryptedToClearError::invalid_type(TavexType::new_integer())),
         {"invalid type: Integer"}},
        {chain(EncryptedToClearError::not_recoverable("blob")),
         {"blob could not be recovered from shares"}},
        {chain(ClearModularError(math_lib::Overflow{})), {"overflow"}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.chain, c.expected);
}

TEST(ValueErrors, MaskingTexts) {
    // Outside EncodingError the overflow shows its plain text.
    EXPECT_EQ(ClearToEncryptedError(math_lib::Overflow{}).to_string(), "overflow");
    EXPECT_EQ(ClearToEncryptedError::too_many_parties().to_string(),
              "Number of parties requested is too large for u16");
    EXPECT_EQ(ClearToEncryptedError::not_enough_values().to_string(), "not enough values");
    EXPECT_EQ(ClearToEncryptedError::not_enough_blinding_factor_shares().to_string(),
              "not enough blinding factor shares");
    // The party id bytes print as two lowercase hex digits each, so {0x0a, 0xff} reads as "0aff".
    EXPECT_EQ(ClearToEncryptedError(basic_types::DuplicatePartyShare(basic_types::PartyId(
                                        std::vector<std::uint8_t>{0x0a, 0xff})))
                  .to_string(),
              "party 0aff already provided element");
    EXPECT_EQ(ClearToEncryptedError(ecdsa_keypair::EcdsaSignatureError{}).to_string(),
              "Error during accumulation process for ecdsa signature generation.");
    EXPECT_EQ(ClearToEncryptedError(TypeError::non_empty_vec_only()).to_string(),
              "only a non-empty vector is allowed");
}

TEST(ValueErrors, UnmaskingTexts) {
    using E = EncryptedToClearError;
    EXPECT_EQ(E::empty_party_jar().to_string(), "party jar provided is empty");
    EXPECT_EQ(E::encrypted_values_mismatch("Integer").to_string(),
              "provided encrypted Integer do not match");
    EXPECT_EQ(E::not_recoverable("SecretInteger").to_string(),
              "SecretInteger could not be recovered from shares");
    // An array type prints its element type and length inside brackets.
    EXPECT_EQ(E::invalid_type(TavexType::make_array(TavexType::new_integer(), 3)).to_string(),
              "invalid type: Array [Integer:3]");
    // Decode errors are shown by their own text here, not by DecodingError's fixed text.
    EXPECT_EQ(E(math_lib::DecodeError(math_lib::DecodeError::ValueLength)).to_string(),
              "invalid value length");
    EXPECT_EQ(E(DecodingError::out_of_bounds()).to_string(), "out of bounds");
    EXPECT_EQ(E(TryFromIntError{}).to_string(), "out of range integral type conversion attempted");
    EXPECT_EQ(E(basic_types::UnimplementedError("blob")).to_string(), "blob is unimplemented");
    EXPECT_EQ(E::wrong_blob_size().to_string(), "wrong blob size");
    EXPECT_EQ(E::party_values_not_found().to_string(), "party values not found");
    EXPECT_EQ(E::blob_decryption().to_string(), "blob decryption gone wrong");
    EXPECT_EQ(E::tuple_decryption().to_string(), "tuple decryption gone wrong");
    EXPECT_EQ(E::not_ecdsa_key_share().to_string(),
              "not possible to transform into ecdsa key share type");
}

TEST(ValueErrors, OtherTypes) {
    EXPECT_EQ(ClearModularError::unsupported_type("SecretBlob").to_string(),
              "unsupported type SecretBlob");
    EXPECT_EQ(ClearModularError(math_lib::Overflow{}).to_string(), "overflow");
    EXPECT_EQ(PrimeTooSmallError{}.to_string(), "prime is too small");
    EXPECT_EQ(NonPrimitiveValue{}.to_string(), "non primitive value");
    // Each unexpected name is quoted, and an embedded quote is escaped with a backslash.
    EXPECT_EQ(EncryptedValueValidationError::unexpected_values({"a", "b\"c"}).to_string(),
              "unexpected values found: [\"a\", \"b\\\"c\"]");
    EXPECT_EQ(
        EncryptedValueValidationError::types_dont_match("SecretInteger", "Integer").to_string(),
        "types don't match: SecretInteger != Integer");
}

}  // namespace
}  // namespace tavex_value
