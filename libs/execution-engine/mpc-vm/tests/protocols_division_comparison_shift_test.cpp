/*
 * Checks which protocol the catalogue picks for division, modulo, comparisons, shifts and
 * probabilistic truncation, judged by the kinds of the two operands. Each row handed to
 * expect_binary_plans gives the left and right operand types, the declared result type, and then
 * either the one protocol line expected or the refusal text. In an expected line the result sits
 * at addr(2) and reads the two inputs at iaddr(0) and iaddr(1). Separate expectations compare the
 * error for an operation whose operands are missing with missing_operation. The last test builds a
 * program by hand to see where a literal shift amount is read.
 */
#include <gtest/gtest.h>

#include "binary_case_support.hpp"

namespace {

using namespace catalogue_test;

// The letter follows visibility. Public over public gives DIVC, a secret dividend over a public
// divisor gives DIVM, and any secret divisor gives DIVS, typed as the share form of the secret
// kind. Mixing signed and unsigned, booleans, and operands already of a share type are all
// refused.
TEST(DivisionProtocols, SelectionByOperandKinds) {
    expect_binary_plans<bc::Division>({
        {I, I, I, R"(addr(2) - rty(Integer) = "DIVC" iaddr(0) iaddr(1))"},
        {SI, I, SI, R"(addr(2) - rty(ShamirShareInteger) = "DIVM" iaddr(0) iaddr(1))"},
        {I, SI, SI, R"(addr(2) - rty(ShamirShareInteger) = "DIVS" iaddr(0) iaddr(1))"},
        {SI, SI, SI, R"(addr(2) - rty(ShamirShareInteger) = "DIVS" iaddr(0) iaddr(1))"},
        {U, U, U, R"(addr(2) - rty(UnsignedInteger) = "DIVC" iaddr(0) iaddr(1))"},
        {SU, U, SU, R"(addr(2) - rty(ShamirShareUnsignedInteger) = "DIVM" iaddr(0) iaddr(1))"},
        {U, SU, SU, R"(addr(2) - rty(ShamirShareUnsignedInteger) = "DIVS" iaddr(0) iaddr(1))"},
        {I, U, I, "operation type Integer / UnsignedInteger not supported is not supported"},
        {SU, SI, SI,
         "operation type SecretUnsignedInteger / SecretInteger not supported is not supported"},
        {B, B, B, "operation type Boolean / Boolean not supported is not supported"},
        {SB, SB, SB, "operation type SecretBoolean / SecretBoolean not supported is not supported"},
        {SSI, I, SI,
         "operation type ShamirShareInteger / Integer not supported is not supported"},
    });
    // The refusal for absent operands must equal missing_operation built from the number given
    // here.
    EXPECT_EQ(error_over_missing_operands<bc::Division>(), missing_operation(200));
}

TEST(ModuloProtocols, SelectionByOperandKinds) {
    expect_binary_plans<bc::Modulo>({
        {I, I, I, R"(addr(2) - rty(Integer) = "MODC" iaddr(0) iaddr(1))"},
        {SU, U, SU, R"(addr(2) - rty(ShamirShareUnsignedInteger) = "MODM" iaddr(0) iaddr(1))"},
        {SI, SI, SI, R"(addr(2) - rty(ShamirShareInteger) = "MODS" iaddr(0) iaddr(1))"},
        {I, SI, SI, R"(addr(2) - rty(ShamirShareInteger) = "MODS" iaddr(0) iaddr(1))"},
        {SI, U, SI, "operation type SecretInteger mod UnsignedInteger not supported is not "
                    "supported"},
        {Blob, I, I, "operation type SecretBlob mod Integer not supported is not supported"},
    });
    EXPECT_EQ(error_over_missing_operands<bc::Modulo>(), missing_operation(100));
}

// One secret side is enough to turn LTC/Boolean into LTS/ShamirShareBoolean, and booleans are
// accepted for LessThan. Blobs and inputs already typed as shares are refused.
TEST(ComparisonProtocols, LessThanAndEqualsByOperandKinds) {
    expect_binary_plans<bc::LessThan>({
        {I, I, B, R"(addr(2) - rty(Boolean) = "LTC" iaddr(0) iaddr(1))"},
        {SI, I, SB, R"(addr(2) - rty(ShamirShareBoolean) = "LTS" iaddr(0) iaddr(1))"},
        {B, SB, SB, R"(addr(2) - rty(ShamirShareBoolean) = "LTS" iaddr(0) iaddr(1))"},
        {U, SU, SB, R"(addr(2) - rty(ShamirShareBoolean) = "LTS" iaddr(0) iaddr(1))"},
        {Blob, Blob, SB, "operation type SecretBlob < SecretBlob not supported is not supported"},
        {SSI, SSI, SB,
         "operation type ShamirShareInteger < ShamirShareInteger not supported is not supported"},
    });
    expect_binary_plans<bc::Equals>({
        {U, U, B, R"(addr(2) - rty(Boolean) = "EQP" iaddr(0) iaddr(1))"},
        // The record's type is fixed, whatever the operation declares.
        {SU, SU, SB, R"(addr(2) - rty(ShamirShareBoolean) = "EQS" iaddr(0) iaddr(1))"},
        {SI, I, I, R"(addr(2) - rty(ShamirShareBoolean) = "EQS" iaddr(0) iaddr(1))"},
        {I, U, B, "operation type Integer == UnsignedInteger not supported is not supported"},
        {array_of(I, 2), array_of(I, 2), B,
         "operation type Array [Integer:2] == Array [Integer:2] not supported is not supported"},
    });
    // Both comparisons share the same missing-operand expectation.
    EXPECT_EQ(error_over_missing_operands<bc::LessThan>(), missing_operation(100));
    EXPECT_EQ(error_over_missing_operands<bc::Equals>(), missing_operation(100));
}

// Unlike Equals, a secret side switches the protocol to EQC while the record stays rty(Boolean),
// even when SecretBoolean is declared.
TEST(ComparisonProtocols, PublicOutputEqualityAlwaysGivesAPublicBoolean) {
    expect_binary_plans<bc::PublicOutputEquality>({
        {I, I, B, R"(addr(2) - rty(Boolean) = "EQP" iaddr(0) iaddr(1))"},
        {SI, I, SB, R"(addr(2) - rty(Boolean) = "EQC" iaddr(0) iaddr(1))"},
        {SB, SB, SB, R"(addr(2) - rty(Boolean) = "EQC" iaddr(0) iaddr(1))"},
        {U, I, B, "operation type UnsignedInteger == Integer not supported is not supported"},
    });
    EXPECT_EQ(error_over_missing_operands<bc::PublicOutputEquality>(), missing_operation(100));
}

// The amount must be a public UnsignedInteger. The value's visibility alone picks SHFTS or SHFTC,
// and the record keeps the value's own kind.
TEST(ShiftProtocols, PublicAmountAndTheValuesVisibility) {
    expect_binary_plans<bc::LeftShift>({
        {SI, U, SI, R"(addr(2) - rty(ShamirShareInteger) = "SHFTS" iaddr(0) iaddr(1))"},
        {I, U, I, R"(addr(2) - rty(Integer) = "SHFTC" iaddr(0) iaddr(1))"},
        // Only visibility is tested: a boolean value is shifted like a number.
        {B, U, B, R"(addr(2) - rty(Boolean) = "SHFTC" iaddr(0) iaddr(1))"},
        {SI, SU, SI,
         "operation The amount of shift should be public. SecretUnsignedInteger not supported is "
         "not supported"},
        // A public amount of another kind is asked for as an UnsignedInteger and not found.
        {SI, I, SI, "protocol result cannot be adapted for any adapter"},
    });
    // Right shift follows the same rule with the RSHFTC and RSHFTS protocols.
    expect_binary_plans<bc::RightShift>({
        {I, U, I, R"(addr(2) - rty(Integer) = "RSHFTC" iaddr(0) iaddr(1))"},
        {SU, U, SU, R"(addr(2) - rty(ShamirShareUnsignedInteger) = "RSHFTS" iaddr(0) iaddr(1))"},
        {U, SU, U,
         "operation The amount of shift should be public. SecretUnsignedInteger not supported is "
         "not supported"},
    });
    EXPECT_EQ(error_over_missing_operands<bc::LeftShift>(), missing_operation(200));
}

// TruncPr needs both a secret value and a public amount. A public value is refused with advice to
// use a right shift instead.
TEST(ShiftProtocols, TruncationWantsAPublicAmountAndASecretValue) {
    expect_binary_plans<bc::TruncPr>({
        {SI, U, SI, R"(addr(2) - rty(ShamirShareInteger) = "TruncPr" iaddr(0) iaddr(1))"},
        {I, U, I,
         "operation Public left type for probabilistic truncation detected, use '>>' instead. "
         "Integer not supported is not supported"},
        // The amount is examined first.
        {I, SU, I,
         "operation The amount of probabilistic truncation should be public. "
         "SecretUnsignedInteger not supported is not supported"},
    });
}

TEST(ShiftProtocols, ALiteralAmountIsReadAtItsLiteralCell) {
    ProgramBuilder program;
    // The input is given iaddr(0).
    const bc::BytecodeAddress value = program.input(SI);
    // The amount is a literal reference, not an input, so it is given no input cell.
    const bc::BytecodeAddress amount = program.literal_ref(U);
    program.operation(bc::RightShift{.ty = SI, .left = value, .right = amount});
    // The shift therefore lands at addr(1) and reads the literal as laddr(0).
    const Planned planned = program.plan();
    EXPECT_EQ(lines(planned), std::vector<std::string>{
                                  R"(addr(1) - rty(ShamirShareInteger) = "RSHFTS" iaddr(0) )"
                                  R"(laddr(0))"});
    // Two cells cover addr(0) and addr(1); the literal adds none.
    EXPECT_EQ(planned->memory_size(), 2u);
}

}  // namespace
