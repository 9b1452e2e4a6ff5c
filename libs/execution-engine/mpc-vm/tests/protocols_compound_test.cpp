/*
 * Plans programs that pass a compound input straight to an output, or build one, and checks the
 * NEWA and NEWT protocols that result. In these input layouts a compound's header takes one cell
 * and its members follow, nested compounds in full. An adapter therefore finds each member by
 * stepping over the cells of the members before it. Member types are converted to share form by
 * secrecy, and empty and oversized arrays are probed at the edges. The inner product tests check
 * that each array operand is first built as its own NEWA and that the mnemonic follows the two
 * operands' visibility.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue_test_support.hpp"

namespace {

using namespace catalogue_test;

// A program whose one input is passed straight to an output of the same type.
Planned passed_through(const TavexType& ty) {
    ProgramBuilder program;
    program.output(program.input(ty), ty);
    return program.plan();
}

// A three-element array has its header at iaddr(0) and its elements at iaddr(1) to iaddr(3); the
// NEWA is placed at addr(4), after the four input cells.
TEST(CompoundProtocols, ArrayInputPassedThrough) {
    const Planned planned = passed_through(array_of(SI, 3));
    EXPECT_EQ(lines(planned),
              std::vector<std::string>{
                  R"x(addr(4) - rty(Array [ShamirShareInteger:3]) = NEWA ["iaddr(1)", )x"
                  R"x("iaddr(2)", "iaddr(3)"])x"});
    EXPECT_EQ(planned->memory_size(), 8u);
}

// The array header sits at iaddr(0). The first tuple's header is at iaddr(1), with members at 2
// and 3; the second's header is at iaddr(4), with members at 5 and 6, so the adapter steps over
// three cells per tuple.
TEST(CompoundProtocols, ArrayOfTuplesStepsOverEachTuplesCells) {
    const TavexType shares = tuple_of(SSI, SSI);
    const Planned planned = passed_through(array_of(tuple_of(SI, SI), 2));
    EXPECT_EQ(lines(planned),
              (std::vector<std::string>{
                  "addr(3) - rty(Tuple (ShamirShareInteger, ShamirShareInteger)) = NEWT (iaddr(2), "
                  "iaddr(3))",
                  "addr(6) - rty(Tuple (ShamirShareInteger, ShamirShareInteger)) = NEWT (iaddr(5), "
                  "iaddr(6))",
                  R"x(addr(9) - rty(Array [Tuple (ShamirShareInteger, ShamirShareInteger):2]) = )x"
                  R"x(NEWA ["addr(3)", "addr(6)"])x",
              }));
    EXPECT_EQ(planned->memory_size(), 12u);
    const auto* array = planned->protocols.find({9, AddressType::Heap});
    ASSERT_NE(array, nullptr);
    // The array's element type comes out as a tuple of two SSI, the share form of the declared SI
    // members.
    EXPECT_EQ(array->ty(), array_of(shares, 2));
}

TEST(CompoundProtocols, TupleWithACompoundLeftMemberFindsItsRightMemberBehindIt) {
    // Laid out in full: the tuple's header, the array's header, three elements, then the right
    // member at the sixth cell.
    EXPECT_EQ(lines(passed_through(tuple_of(array_of(SI, 3), SI))),
              (std::vector<std::string>{
                  R"x(addr(3) - rty(Array [ShamirShareInteger:3]) = NEWA ["iaddr(2)", )x"
                  R"x("iaddr(3)", "iaddr(4)"])x",
                  "addr(7) - rty(Tuple (Array [ShamirShareInteger:3], ShamirShareInteger)) = NEWT "
                  "(addr(3), iaddr(5))",
              }));
}

// In the array case the Integer member also becomes ShamirShareInteger, because the whole element
// type is converted; only the first planned line, the element tuple, is compared.
TEST(CompoundProtocols, MemberTypesAreConvertedBySecrecy) {
    const struct {
        TavexType ty;
        std::string line;
    } cases[] = {
        // Each tuple member on its own.
        {tuple_of(I, SB),
         "addr(3) - rty(Tuple (Integer, ShamirShareBoolean)) = NEWT (iaddr(1), iaddr(2))"},
        // An array's element type as a whole.
        {array_of(tuple_of(I, SB), 1),
         "addr(2) - rty(Tuple (ShamirShareInteger, ShamirShareBoolean)) = NEWT (iaddr(2), "
         "iaddr(3))"},
        // Public elements keep their type.
        {array_of(I, 2), R"x(addr(3) - rty(Array [Integer:2]) = NEWA ["iaddr(1)", "iaddr(2)"])x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lines(passed_through(c.ty)).front(), c.line) << c.ty.to_string();
    }
}

// Elements come from the Get operations after New, in their order: b then a, so the array lists
// iaddr(1) before iaddr(0) regardless of input order.
TEST(CompoundProtocols, ArrayBuiltByNewTakesItsElementsThroughPointers) {
    ProgramBuilder program;
    const bc::BytecodeAddress a = program.input(SI);
    const bc::BytecodeAddress b = program.input(SI);
    const bc::BytecodeAddress built = program.operation(bc::New{.ty = array_of(SI, 2)});
    program.operation(bc::Get{.ty = SI, .source = b});
    program.operation(bc::Get{.ty = SI, .source = a});
    program.output(built, array_of(SI, 2));
    EXPECT_EQ(lines(program.plan()),
              std::vector<std::string>{
                  R"x(addr(2) - rty(Array [ShamirShareInteger:2]) = NEWA ["iaddr(1)", )x"
                  R"x("iaddr(0)"])x"});
}

TEST(CompoundProtocols, EmptyArrayStillLooksBehindItsHeader) {
    // The header is the last operation: nothing stands behind it.
    EXPECT_EQ(lines(passed_through(array_of(SI, 0))),
              std::vector<std::string>{
                  "logic error: operation not found: finding array elements"});

    // An extra SI input after the empty array gives the lookup an operation to find; the array
    // then plans as NEWA [] with no dependencies.
    ProgramBuilder program;
    const bc::BytecodeAddress empty = program.input(array_of(SI, 0));
    program.input(SI);
    program.output(empty, array_of(SI, 0));
    const Planned planned = program.plan();
    EXPECT_EQ(lines(planned), std::vector<std::string>{
                                  "addr(2) - rty(Array [ShamirShareInteger:0]) = NEWA []"});
    // begin() is the only protocol planned, the empty array.
    EXPECT_TRUE(planned->protocols.begin()->second.dependencies().empty());
}

TEST(CompoundProtocols, DeclaredSizeBeyondTheElementsEndsAtTheFirstMissingOne) {
    // A choice that declares far more elements than its branches have: the adapter stops at the
    // first cell that holds no element of the wanted type, without reserving room for the
    // declared size first.
    const Planned planned = plan_over(
        {SB, array_of(SI, 2), array_of(SI, 2)}, [](const std::vector<bc::BytecodeAddress>& in) {
            // Two to the sixtieth elements are declared, while each branch has two.
            return bc::Operation(bc::IfElse{.ty = array_of(SI, std::uint64_t{1} << 60),
                                            .cond = in[0],
                                            .left = in[1],
                                            .right = in[2]});
        });
    EXPECT_EQ(lines(planned),
              std::vector<std::string>{"protocol result cannot be adapted for any adapter"});
}

// Arrays of three put the first operand's header at iaddr(0) and its elements at 1 to 3, and the
// second's header at iaddr(4) with its elements at 5 to 7. Each array becomes its own NEWA before
// the product. The mnemonic is INNPC for two public vectors, INNPM for one secret vector in either
// order, and INNPS for two secret ones.
TEST(InnerProductProtocols, EachVectorInItsOwnType) {
    const struct {
        TavexType left;
        TavexType right;
        TavexType declared;
        std::vector<std::string> lines;
    } cases[] = {
        {array_of(I, 3), array_of(I, 3), I,
         {R"x(addr(8) - rty(Array [Integer:3]) = NEWA ["iaddr(1)", "iaddr(2)", "iaddr(3)"])x",
          R"x(addr(12) - rty(Array [Integer:3]) = NEWA ["iaddr(5)", "iaddr(6)", "iaddr(7)"])x",
          R"(addr(16) - rty(Integer) = "INNPC" addr(8) addr(12))"}},
        {array_of(I, 3), array_of(SI, 3), SI,
         {R"x(addr(8) - rty(Array [Integer:3]) = NEWA ["iaddr(1)", "iaddr(2)", "iaddr(3)"])x",
          R"x(addr(12) - rty(Array [ShamirShareInteger:3]) = NEWA ["iaddr(5)", "iaddr(6)", )x"
          R"x("iaddr(7)"])x",
          R"(addr(16) - rty(ShamirShareInteger) = "INNPM" addr(8) addr(12))"}},
        // The secret vector on the left stays on the left.
        {array_of(SI, 3), array_of(I, 3), SI,
         {R"x(addr(8) - rty(Array [ShamirShareInteger:3]) = NEWA ["iaddr(1)", "iaddr(2)", )x"
          R"x("iaddr(3)"])x",
          R"x(addr(12) - rty(Array [Integer:3]) = NEWA ["iaddr(5)", "iaddr(6)", "iaddr(7)"])x",
          R"(addr(16) - rty(ShamirShareInteger) = "INNPM" addr(8) addr(12))"}},
        {array_of(SI, 3), array_of(SI, 3), SI,
         {R"x(addr(8) - rty(Array [ShamirShareInteger:3]) = NEWA ["iaddr(1)", "iaddr(2)", )x"
          R"x("iaddr(3)"])x",
          R"x(addr(12) - rty(Array [ShamirShareInteger:3]) = NEWA ["iaddr(5)", "iaddr(6)", )x"
          R"x("iaddr(7)"])x",
          R"(addr(16) - rty(ShamirShareInteger) = "INNPS" addr(8) addr(12))"}},
        // Sizes and element kinds are not compared.
        {array_of(I, 2), array_of(U, 3), I,
         {R"x(addr(7) - rty(Array [Integer:2]) = NEWA ["iaddr(1)", "iaddr(2)"])x",
          R"x(addr(10) - rty(Array [UnsignedInteger:3]) = NEWA ["iaddr(4)", "iaddr(5)", )x"
          R"x("iaddr(6)"])x",
          R"(addr(14) - rty(Integer) = "INNPC" addr(7) addr(10))"}},
        {I, I, I, {R"(addr(2) - rty(Integer) = "INNPC" iaddr(0) iaddr(1))"}},
        {array_of(PublicKey, 2), array_of(PublicKey, 2), SI,
         {"shamir share ecdsa public key is unimplemented"}},
    };
    // Scalar Integer operands skip the NEWA step and plan straight to INNPC; public-key arrays
    // fail with the share-conversion message for public keys.
    for (const auto& c : cases) {
        const Planned planned =
            plan_over({c.left, c.right}, [&](const std::vector<bc::BytecodeAddress>& in) {
                return bc::Operation(
                    bc::InnerProduct{.ty = c.declared, .left = in[0], .right = in[1]});
            });
        EXPECT_EQ(lines(planned), c.lines) << c.left.to_string() << ", " << c.right.to_string();
    }
}

// A literal operand is not an operation, and planning reports an illegal memory access.
TEST(InnerProductProtocols, OperandsMustBeOperations) {
    ProgramBuilder program;
    const bc::BytecodeAddress vector = program.input(array_of(SI, 2));
    const bc::BytecodeAddress literal = program.literal(I);
    program.operation(bc::InnerProduct{.ty = SI, .left = vector, .right = literal});
    EXPECT_EQ(lines(program.plan()), std::vector<std::string>{"illegal memory access"});
}

}  // namespace
