#include "mpc_vm/protocols_arithmetic.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue_test_support.hpp"

namespace {

using namespace catalogue_test;

struct Case {
    bc::OperationKind kind;
    TavexType left;
    TavexType right;
    TavexType result;
    std::string line;  // of the protocol planned for the operation, or the error
};

std::string planned(const Case& c) {
    return last_line(plan_over({c.left, c.right}, [&](const std::vector<bc::BytecodeAddress>& in) {
        const bc::BytecodeAddress l = in[0], r = in[1];
        switch (c.kind) {
            case bc::OperationKind::Addition:
                return bc::Operation(bc::Addition{.ty = c.result, .left = l, .right = r});
            case bc::OperationKind::Subtraction:
                return bc::Operation(bc::Subtraction{.ty = c.result, .left = l, .right = r});
            case bc::OperationKind::Multiplication:
                return bc::Operation(bc::Multiplication{.ty = c.result, .left = l, .right = r});
            default:
                return bc::Operation(bc::Power{.ty = c.result, .left = l, .right = r});
        }
    }));
}

void expect_plans(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(planned(c), c.line) << c.left.to_string() << ", " << c.right.to_string();
    }
}

constexpr auto kAdd = bc::OperationKind::Addition;
constexpr auto kSub = bc::OperationKind::Subtraction;
constexpr auto kMul = bc::OperationKind::Multiplication;
constexpr auto kPow = bc::OperationKind::Power;

TEST(ArithmeticProtocols, AdditionAndSubtractionByVisibility) {
    expect_plans({
        {kAdd, SI, I, SI, R"(addr(2) - rty(ShamirShareInteger) = "ADD" iaddr(0) iaddr(1))"},
        {kAdd, I, I, I, R"(addr(2) - rty(Integer) = "ADD" iaddr(0) iaddr(1))"},
        {kAdd, B, SB, SB, R"(addr(2) - rty(ShamirShareBoolean) = "ADD" iaddr(0) iaddr(1))"},
        {kSub, SSU, U, SSU,
         R"(addr(2) - rty(ShamirShareUnsignedInteger) = "SUB" iaddr(0) iaddr(1))"},
        {kSub, U, U, U, R"(addr(2) - rty(UnsignedInteger) = "SUB" iaddr(0) iaddr(1))"},
    });
}

TEST(ArithmeticProtocols, MultiplicationByVisibilityWithoutSwappingOperands) {
    expect_plans({
        {kMul, I, I, I, R"(addr(2) - rty(Integer) = "MULC" iaddr(0) iaddr(1))"},
        {kMul, B, SB, SB, R"(addr(2) - rty(ShamirShareBoolean) = "MULSP" iaddr(0) iaddr(1))"},
        {kMul, I, SI, SI, R"(addr(2) - rty(ShamirShareInteger) = "MULSP" iaddr(0) iaddr(1))"},
        {kMul, SI, I, SI, R"(addr(2) - rty(ShamirShareInteger) = "MULSP" iaddr(0) iaddr(1))"},
        {kMul, SI, SSI, SI, R"(addr(2) - rty(ShamirShareInteger) = "MULS" iaddr(0) iaddr(1))"},
    });
}

TEST(ArithmeticProtocols, OperandsOfOnePrimitiveFamilyOnly) {
    const TavexType integers = array_of(I, 3);
    expect_plans({
        {kAdd, I, U, I,
         "operation type Integer + UnsignedInteger not supported is not supported"},
        {kAdd, integers, integers, integers,
         "operation type Array [Integer:3] + Array [Integer:3] not supported is not supported"},
        {kAdd, Digest, Digest, Digest,
         "operation type EcdsaDigestMessage + EcdsaDigestMessage not supported is not supported"},
        {kSub, SI, SB, SI,
         "operation type SecretInteger - SecretBoolean not supported is not supported"},
        {kMul, Blob, Blob, Blob,
         "operation type SecretBlob * SecretBlob not supported is not supported"},
        {kMul, Store, Store, Store,
         "operation type StoreId * StoreId not supported is not supported"},
        // Accepted operands, but a declared result without a share form.
        {kAdd, SI, SI, Key, "shamir share ecdsa private key is unimplemented"},
    });
}

TEST(ArithmeticProtocols, PowerWantsAPublicExponentThenAPublicBase) {
    expect_plans({
        {kPow, I, I, I, R"(addr(2) - rty(Integer) = "POWC" iaddr(0) iaddr(1))"},
        {kPow, SI, SI, SI, "operation secret power exponent is not supported"},
        {kPow, I, SI, I, "operation secret power exponent is not supported"},
        {kPow, I, Store, I, "operation secret power exponent is not supported"},
        {kPow, I, PublicKey, I, "operation secret power exponent is not supported"},
        {kPow, SI, I, SI, "operation power with secret base is not supported"},
        // The selector takes any two public types; the record then asks for the UnsignedInteger
        // exponent as an Integer, under which it is not linked.
        {kPow, I, U, I, "protocol result cannot be adapted for any adapter"},
    });
}

}  // namespace
