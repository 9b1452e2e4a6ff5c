/*
 * Checks how the catalogue maps bytecode Addition, Subtraction, Multiplication and Power to
 * protocols for each mix of operand visibility. Each expect_binary_plans row gives the left type,
 * the right type, the declared result type and the expected outcome. That outcome is either the
 * one protocol line, in these rows at addr(2) over input cells 0 and 1, or the expected error
 * text.
 */
#include "mpc_vm/protocols_arithmetic.hpp"

#include <gtest/gtest.h>

#include "binary_case_support.hpp"

namespace {

using namespace catalogue_test;

// Addition and subtraction keep one mnemonic whatever the visibility; the result takes the share
// type when either operand is secret, so B + SB gives ShamirShareBoolean.
TEST(ArithmeticProtocols, AdditionAndSubtractionByVisibility) {
    expect_binary_plans<bc::Addition>({
        {SI, I, SI, R"(addr(2) - rty(ShamirShareInteger) = "ADD" iaddr(0) iaddr(1))"},
        {I, I, I, R"(addr(2) - rty(Integer) = "ADD" iaddr(0) iaddr(1))"},
        {B, SB, SB, R"(addr(2) - rty(ShamirShareBoolean) = "ADD" iaddr(0) iaddr(1))"},
    });
    expect_binary_plans<bc::Subtraction>({
        {SSU, U, SSU, R"(addr(2) - rty(ShamirShareUnsignedInteger) = "SUB" iaddr(0) iaddr(1))"},
        {U, U, U, R"(addr(2) - rty(UnsignedInteger) = "SUB" iaddr(0) iaddr(1))"},
    });
}

// Three mnemonics by visibility: MULC for two public operands, MULSP for one secret and one public
// in either order, with operands kept in their written order, and MULS for two secret ones, SSI
// counting as secret.
TEST(ArithmeticProtocols, MultiplicationByVisibilityWithoutSwappingOperands) {
    expect_binary_plans<bc::Multiplication>({
        {I, I, I, R"(addr(2) - rty(Integer) = "MULC" iaddr(0) iaddr(1))"},
        {B, SB, SB, R"(addr(2) - rty(ShamirShareBoolean) = "MULSP" iaddr(0) iaddr(1))"},
        {I, SI, SI, R"(addr(2) - rty(ShamirShareInteger) = "MULSP" iaddr(0) iaddr(1))"},
        {SI, I, SI, R"(addr(2) - rty(ShamirShareInteger) = "MULSP" iaddr(0) iaddr(1))"},
        {SI, SSI, SI, R"(addr(2) - rty(ShamirShareInteger) = "MULS" iaddr(0) iaddr(1))"},
    });
}

TEST(ArithmeticProtocols, OperandsOfOnePrimitiveFamilyOnly) {
    const TavexType integers = array_of(I, 3);
    expect_binary_plans<bc::Addition>({
        {I, U, I, "operation type Integer + UnsignedInteger not supported is not supported"},
        {integers, integers, integers,
         "operation type Array [Integer:3] + Array [Integer:3] not supported is not supported"},
        {Digest, Digest, Digest,
         "operation type EcdsaDigestMessage + EcdsaDigestMessage not supported is not supported"},
        // Accepted operands, but a declared result without a share form.
        {SI, SI, Key, "shamir share ecdsa private key is unimplemented"},
    });
    expect_binary_plans<bc::Subtraction>({
        {SI, SB, SI, "operation type SecretInteger - SecretBoolean not supported is not supported"},
    });
    expect_binary_plans<bc::Multiplication>({
        {Blob, Blob, Blob, "operation type SecretBlob * SecretBlob not supported is not supported"},
        {Store, Store, Store, "operation type StoreId * StoreId not supported is not supported"},
    });
    // An Addition whose operand addresses name no operation fails with the same error as
    // missing_operation(100).
    EXPECT_EQ(error_over_missing_operands<bc::Addition>(), missing_operation(100));
}

TEST(ArithmeticProtocols, PowerWantsAPublicExponentThenAPublicBase) {
    // The exponent check runs first: two secret operands get the exponent message, and StoreId or
    // public-key exponents get it as well.
    expect_binary_plans<bc::Power>({
        {I, I, I, R"(addr(2) - rty(Integer) = "POWC" iaddr(0) iaddr(1))"},
        {SI, SI, SI, "operation secret power exponent is not supported"},
        {I, SI, I, "operation secret power exponent is not supported"},
        {I, Store, I, "operation secret power exponent is not supported"},
        {I, PublicKey, I, "operation secret power exponent is not supported"},
        {SI, I, SI, "operation power with secret base is not supported"},
        // The selector takes any two public types; the record then asks for the UnsignedInteger
        // exponent as an Integer, under which it is not linked.
        {I, U, I, "protocol result cannot be adapted for any adapter"},
    });
}

}  // namespace
