/*
 * Checks the protocols picked for NOT, reveal, the three-way choice, random values, ECDSA signing
 * and casts, and what happens when they are refused. unary_plan and plan_over build a program of
 * inputs followed by one operation record. last_line then gives the last protocol line, or the
 * refusal text when planning fails. One test checks that the refusal text for a huge type is
 * capped, and one shows the adapters rebuilding array branches from their member cells.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_types/capped_text.hpp"
#include "binary_case_support.hpp"

namespace {

using namespace catalogue_test;

// One input of `operand`, then the unary operation; the protocol sits at addr(1).
template <class Record>
std::string unary_plan(const TavexType& operand, const TavexType& result) {
    // The callback receives the inputs' addresses. The record carries `result` as its declared
    // type and the one input as its operand.
    return last_line(plan_over({operand}, [&](const std::vector<bc::BytecodeAddress>& in) {
        return bc::Operation(Record{.ty = result, .operand = in[0]});
    }));
}

// NOT accepts public, secret and share booleans alone. Integers and arrays of booleans are
// refused.
TEST(LogicProtocols, NotOfABooleanKind) {
    const struct {
        TavexType operand;
        TavexType declared;
        std::string line;
    } cases[] = {
        {B, B, R"(addr(1) - rty(Boolean) = "NOT" iaddr(0))"},
        // The record's type is fixed by the operand, whatever the operation declares.
        {SB, I, R"(addr(1) - rty(ShamirShareBoolean) = "NOT" iaddr(0))"},
        {SSB, SSB, R"(addr(1) - rty(ShamirShareBoolean) = "NOT" iaddr(0))"},
        {I, B, "operation not Integer is not supported is not supported"},
        {array_of(B, 3), B, "operation not Array [Boolean:3] is not supported is not supported"},
    };
    // Each case plans a fresh one-input program.
    for (const auto& c : cases) EXPECT_EQ(unary_plan<bc::Not>(c.operand, c.declared), c.line);
}

// The operand is an empty array of an n-tuple of 2^17 = 131072 secret integers, so only its
// printed type is large.
TEST(LogicProtocols, RefusalNamesAWideTypeWithinTheCap) {
    // The operand's text is nearly 2 MiB; the refusal shows its first MiB and counts the rest.
    const TavexType wide = array_of(
        TavexType::make_n_tuple(std::vector<TavexType>(std::size_t{1} << 17, SI)), 0);
    // Makes sure the text really exceeds the cap, so that truncation is exercised.
    ASSERT_GT(wide.measures().text_length, 3 * basic_types::FAILURE_TEXT_CAP / 2);
    const std::string refused = unary_plan<bc::Not>(wide, B);
    // The kept text plus the surrounding refusal words must stay within 64 bytes of the cap.
    EXPECT_LT(refused.size(), basic_types::FAILURE_TEXT_CAP + 64);
    // An rfind starting at 0 that returns 0 is a prefix test: the refusal starts with the type's
    // opening text.
    EXPECT_EQ(refused.rfind("operation not Array [NTuple { types: [SecretInteger, ", 0), 0u);
    // The elided tail is replaced by a count of the bytes left out.
    EXPECT_TRUE(refused.ends_with(" bytes left out] is not supported is not supported"));
}

// The record always takes the public form of the operand, whatever type is declared. An ECDSA
// signature is refused because it has no share form.
TEST(LogicProtocols, RevealAsksForSharesAndGivesThePublicForm) {
    const struct {
        TavexType operand;
        TavexType declared;
        std::string line;
    } cases[] = {
        {SI, I, R"(addr(1) - rty(Integer) = "REV" iaddr(0))"},
        {SI, SI, R"(addr(1) - rty(Integer) = "REV" iaddr(0))"},
        // A public operand is asked for as shares too, and found there.
        {U, U, R"(addr(1) - rty(UnsignedInteger) = "REV" iaddr(0))"},
        {Signature, Signature, "shamir share ecdsa signautre is unimplemented"},
    };
    for (const auto& c : cases) EXPECT_EQ(unary_plan<bc::Reveal>(c.operand, c.declared), c.line);
}

// A public condition over public branches gives IFELSEPC. A public condition with a secret branch
// keeps IFELSEPC but types the record as shares. A secret condition gives IFELSEPB over public
// branches and IFELSE when either branch is secret.
TEST(LogicProtocols, ChoiceByTheConditionThenTheBranches) {
    const struct {
        TavexType cond;
        TavexType left;
        TavexType right;
        TavexType declared;
        std::string line;
    } cases[] = {
        {B, I, I, I, R"(addr(3) - rty(Integer) = "IFELSEPC" iaddr(0) iaddr(1) iaddr(2))"},
        {B, I, SI, SI,
         R"(addr(3) - rty(ShamirShareInteger) = "IFELSEPC" iaddr(0) iaddr(1) iaddr(2))"},
        {SB, I, I, I,
         R"(addr(3) - rty(ShamirShareInteger) = "IFELSEPB" iaddr(0) iaddr(1) iaddr(2))"},
        {SB, SI, I, SI,
         R"(addr(3) - rty(ShamirShareInteger) = "IFELSE" iaddr(0) iaddr(1) iaddr(2))"},
        {SB, SI, SI, SI,
         R"(addr(3) - rty(ShamirShareInteger) = "IFELSE" iaddr(0) iaddr(1) iaddr(2))"},
        // With a public condition and public branches the declared type is kept, even a secret
        // one; the branches are then wanted as SecretInteger, under which no value is linked,
        // so the choice is refused.
        {B, I, I, SI, "protocol result cannot be adapted for any adapter"},
        // A secret choice among values without a share form.
        {SB, Key, Key, Key, "shamir share ecdsa private key is unimplemented"},
    };
    for (const auto& c : cases) {
        const Planned planned =
            plan_over({c.cond, c.left, c.right}, [&](const std::vector<bc::BytecodeAddress>& in) {
                return bc::Operation(
                    bc::IfElse{.ty = c.declared, .cond = in[0], .left = in[1], .right = in[2]});
            });
        // Streaming the expected line labels whichever case failed.
        EXPECT_EQ(last_line(planned), c.line) << c.line;
    }
}

// The inputs fill iaddr(0) for the condition, iaddr(1) to iaddr(4) for the public array's header
// and three members, and iaddr(5) to iaddr(8) for the secret array. Each branch is rebuilt as
// Array [ShamirShareInteger:3] from its member cells. The rebuilt branches take four cells each,
// at addr(9) and addr(13), and the choice reads them from addr(17).
TEST(LogicProtocols, ChoiceBetweenArraysAdaptsEachBranchAsShares) {
    const Planned planned = plan_over(
        {SB, array_of(I, 3), array_of(SI, 3)}, [](const std::vector<bc::BytecodeAddress>& in) {
            return bc::Operation(bc::IfElse{
                .ty = array_of(SI, 3), .cond = in[0], .left = in[1], .right = in[2]});
        });
    EXPECT_EQ(lines(planned),
              (std::vector<std::string>{
                  R"x(addr(9) - rty(Array [ShamirShareInteger:3]) = NEWA ["iaddr(2)", )x"
                  R"x("iaddr(3)", "iaddr(4)"])x",
                  R"x(addr(13) - rty(Array [ShamirShareInteger:3]) = NEWA ["iaddr(6)", )x"
                  R"x("iaddr(7)", "iaddr(8)"])x",
                  R"(addr(17) - rty(Array [ShamirShareInteger:3]) = "IFELSE" iaddr(0) addr(9) )"
                  R"(addr(13))",
              }));
}

// Only SecretInteger, SecretUnsignedInteger and SecretBoolean are accepted. Both integer kinds map
// to RANDOM-INTEGER. With no inputs the record lands at addr(0).
TEST(RandomProtocols, OnlySecretNumbersAndBooleans) {
    const struct {
        TavexType declared;
        std::string line;
    } cases[] = {
        {SI, "addr(0) - rty(ShamirShareInteger) = RANDOM-INTEGER"},
        {SU, "addr(0) - rty(ShamirShareUnsignedInteger) = RANDOM-INTEGER"},
        {SB, "addr(0) - rty(ShamirShareBoolean) = RANDOM-BOOLEAN"},
        {I, "operation type Integer not supported for random() is not supported"},
        {B, "operation type Boolean not supported for random() is not supported"},
        {Blob, "operation type SecretBlob not supported for random() is not supported"},
        {SSI, "operation type ShamirShareInteger not supported for random() is not supported"},
        {array_of(SI, 2),
         "operation type Array [SecretInteger:2] not supported for random() is not supported"},
    };
    for (const auto& c : cases) {
        // The empty input list means the callback ignores its addresses.
        EXPECT_EQ(last_line(plan_over({}, [&](const std::vector<bc::BytecodeAddress>&) {
                      return bc::Operation(bc::Random{.ty = c.declared});
                  })),
                  c.line);
    }
}

// The left operand is the key and the right is the digest. A valid pair always yields an
// EcdsaSignature, whatever is declared.
TEST(EcdsaSignProtocol, PublicDigestAndSecretKey) {
    expect_binary_plans<bc::EcdsaSign>({
        // The signature type, whatever the operation declares.
        {Key, Digest, I, R"(addr(2) - rty(EcdsaSignature) = "EcdsaSign" iaddr(0) iaddr(1))"},
        {Key, SI,
         Signature,
         "operation The message digest should be public. SecretInteger not supported is not "
         "supported"},
        // The digest is examined before the key.
        {I, SI, Signature,
         "operation The message digest should be public. SecretInteger not supported is not "
         "supported"},
        {I, Digest, Signature,
         "operation Ecdsa private key detected as public. Integer not supported is not supported"},
        // Accepted by visibility, but the key is not held as an EcdsaPrivateKey.
        {SI, Digest, Signature, "protocol result cannot be adapted for any adapter"},
    });
    EXPECT_EQ(error_over_missing_operands<bc::EcdsaSign>(), missing_operation(200));
}

// A cast between any two types is refused, here secret to public integer.
TEST(MPCProtocolFactory, RefusesEveryCast) {
    EXPECT_EQ(last_line(plan_over({SI}, [](const std::vector<bc::BytecodeAddress>& in) {
                  return bc::Operation(bc::Cast{.ty = SI, .to = I, .target = in[0]});
              })),
              "operation cast is not supported");
}

}  // namespace
