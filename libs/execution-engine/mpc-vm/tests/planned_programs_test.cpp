// Whole programs in bytecode, planned with this catalogue: the worked examples of the two
// passes and the preprocessing tally of planned programs.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue_test_support.hpp"
#include "jit_compiler/program.hpp"
#include "jit_compiler/requirements.hpp"
#include "mpc_vm/requirements.hpp"

namespace {

using namespace catalogue_test;
using mpc_vm::requirements::MPCProgramRequirements;
using Kind = mpc_vm::requirements::RuntimeRequirementType;
using Tally = MPCProgramRequirements::Map;

static_assert(jit_compiler::requirements::ProgramRequirements<MPCProgramRequirements, MPCProtocol>);

// Wraps the planned model in a Program whose first member is left empty and reads the requirements
// through value(), so these tests assume the tally itself succeeds and compare only its contents.
MPCProgramRequirements tally_of(Model model) {
    const jit_compiler::Program<MPCProtocol> program{{}, std::move(model)};
    return MPCProgramRequirements::from_program(program).value();
}

// Counts protocols by name, so kinds repeated at different addresses add up: the two tuples of a
// two-element array of pairs give {"NewTuple", 2}.
std::map<std::string_view, int> instructions(const Model& model) {
    std::map<std::string_view, int> counts;
    for (const auto& [address, protocol] : model.protocols) ++counts[protocol.name()];
    return counts;
}

TEST(PlannedPrograms, SecretPlusPublicInput) {
    ProgramBuilder program;
    const bc::BytecodeAddress a = program.input(SI);
    const bc::BytecodeAddress b = program.input(I);
    const bc::BytecodeAddress sum =
        program.operation(bc::Addition{.ty = SI, .left = a, .right = b});
    program.output(sum, SI);
    const Planned planned = program.plan();
    ASSERT_TRUE(planned) << planned.error().to_string();
    EXPECT_EQ(lines(planned), std::vector<std::string>{
                                  R"(addr(2) - rty(ShamirShareInteger) = "ADD" iaddr(0) )"
                                  R"(iaddr(1))"});
    // Memory size is expected to be 3, one past the sum's heap address addr(2).
    EXPECT_EQ(planned->memory_size(), 3u);
    // The output declared as SI is recorded with the share type SSI. An addition needs no
    // preprocessed elements, so the tally stays empty.
    EXPECT_EQ(planned->output_memory_scheme.at("out0").ty, SSI);
    EXPECT_TRUE(tally_of(*planned).runtime_elements().empty());
}

TEST(PlannedPrograms, ArrayOfTwoTuplesPassedThrough) {
    ProgramBuilder program;
    const TavexType pairs = array_of(tuple_of(SI, SI), 2);
    program.output(program.input(pairs), pairs);
    const Planned planned = program.plan();
    ASSERT_TRUE(planned) << planned.error().to_string();
    EXPECT_EQ(instructions(*planned), (std::map<std::string_view, int>{{"NewTuple", 2},
                                                                       {"NewArray", 1}}));
    // The two tuples are placed before the array that lists them.
    const std::vector<std::string> text = lines(planned);
    // The eight-character prefix includes the trailing space, so a line for addr(90) would not
    // match.
    EXPECT_EQ(text.back().substr(0, 8), "addr(9) ");
    EXPECT_NE(text.back().find(R"x(NEWA ["addr(3)", "addr(6)"])x"), std::string::npos);
}

// Worked tally: each LessThan needs one Compare, giving 2, and TruncPr gives 1. Division and
// modulo by the public input both plan to the secret-dividend public-divisor protocols, each
// needing Modulo, giving 2. The two secret random booleans give RandomBoolean 2, and the secret
// product adds no entry.
TEST(PlannedPrograms, TallyCountsTheProtocolsThatNeedEachKind) {
    ProgramBuilder program;
    const bc::BytecodeAddress a = program.input(SI);
    const bc::BytecodeAddress b = program.input(I);
    program.operation(bc::LessThan{.ty = SB, .left = a, .right = b});
    program.operation(bc::LessThan{.ty = SB, .left = b, .right = a});
    // The truncation amount is a third input, of unsigned public type.
    program.operation(bc::TruncPr{.ty = SI, .left = a, .right = program.input(U)});
    program.operation(bc::Division{.ty = SI, .left = a, .right = b});
    program.operation(bc::Modulo{.ty = SI, .left = a, .right = b});
    program.operation(bc::Random{.ty = SB});
    program.operation(bc::Random{.ty = SB});
    program.operation(bc::Multiplication{.ty = SI, .left = a, .right = a});
    const Planned planned = program.plan();
    ASSERT_TRUE(planned) << planned.error().to_string();
    EXPECT_EQ(tally_of(*planned).runtime_elements(),
              (Tally{{Kind::Compare, 2}, {Kind::TruncPr, 1}, {Kind::Modulo, 2},
                     {Kind::RandomBoolean, 2}}));
    const auto counts = instructions(*planned);
    EXPECT_EQ(counts.at("DivisionIntegerSecretDividendPublicDivisor"), 1);
    EXPECT_EQ(counts.at("ModuloIntegerSecretDividendPublicDivisor"), 1);
}

// Two secret inputs are multiplied; the share product carries no runtime requirement, so nothing
// needs preprocessing.
TEST(PlannedPrograms, ArithmeticAloneNeedsNoPreprocessing) {
    const Planned planned = plan_over({SI, SI}, [](const std::vector<bc::BytecodeAddress>& in) {
        return bc::Operation(bc::Multiplication{.ty = SI, .left = in[0], .right = in[1]});
    });
    ASSERT_TRUE(planned);
    EXPECT_TRUE(tally_of(*planned).runtime_elements().empty());
}

}  // namespace
