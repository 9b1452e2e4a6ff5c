// Programs from the program model through both passes with this catalogue: where each protocol
// lands, what it reads and how much memory the plan takes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"
#include "mpc_vm/compiler.hpp"

namespace {

namespace mir = mir_model;
using jit_compiler::models::memory::AddressType;
using jit_compiler::models::protocols::memory::ProtocolAddress;
using mpc_vm::MPCCompiler;
using tavex_type::TavexType;

// The secret type shared by every case.
const TavexType kSecret = TavexType::new_secret_integer();

// An input's name and type as given to program().
struct Named {
    std::string name;
    TavexType ty;
};

// One party "p" owning every input; each input is read once. The output "out" delivers the
// input named `output_of`, or, when `add` holds, the sum of the first two inputs.
mir::model::ProgramMIR program(const std::vector<Named>& inputs, const TavexType& output_type,
                        bool add) {
    // Every operation ID starts at 1 and follows the input order.
    mir::model::ProgramMIR program;
    program.parties.push_back({.name = "p"});
    std::int64_t next_id = 1;
    for (const Named& input : inputs) {
        program.inputs.push_back({.ty = input.ty, .party = "p", .name = input.name});
        const mir::OperationId id(next_id++);
        program.operations.insert_or_assign(
            id, mir::model::InputReference{.id = id, .refers_to = input.name, .ty = input.ty});
    }
    // Without `add` the output is operation 1, the first input's reference, so it delivers the
    // first input.
    mir::OperationId result(1);
    if (add) {
        // The addition takes the next free ID and reads operations 1 and 2, so it needs at least
        // two inputs.
        result = mir::OperationId(next_id);
        program.operations.insert_or_assign(
            result, mir::model::Addition{.id = result, .left = mir::OperationId(1),
                                  .right = mir::OperationId(2), .ty = output_type});
    }
    program.outputs.push_back(
        {.name = "out", .operation_id = result, .party = "p", .ty = output_type});
    return program;
}

// In each case the memory size equals the last record's address plus its cells. ADD at addr(2)
// needs one cell, giving 3. NEWA at addr(4) needs a header and three members, giving 8. NEWA at
// addr(9) needs a header and two elements, giving 12. A passed-through primitive needs no protocol
// and no memory, and stays at its input address.
TEST(SecondPass, PlansOfSmallPrograms) {
    const TavexType array = TavexType::make_array(kSecret, 3);
    const TavexType pairs = TavexType::make_array(TavexType::make_tuple(kSecret, kSecret), 2);
    const struct {
        std::string what;
        mir::model::ProgramMIR mir;
        std::vector<std::string> plan;
        std::uint64_t memory_size;
        // Where the output "out" is expected to be found.
        ProtocolAddress output;
    } cases[] = {
        {"a secret plus a public input",
         program({{"a", kSecret}, {"b", TavexType::new_integer()}}, kSecret, true),
         {R"(addr(2) - rty(ShamirShareInteger) = "ADD" iaddr(0) iaddr(1))"},
         3,
         {2, AddressType::Heap}},
        {"a secret input passed through", program({{"a", kSecret}}, kSecret, false), {}, 0,
         {0, AddressType::Input}},
        {"an array input passed through",
         program({{"a", array}}, array, false),
         {R"x(addr(4) - rty(Array [ShamirShareInteger:3]) = NEWA ["iaddr(1)", "iaddr(2)", )x"
          R"x("iaddr(3)"])x"},
         8,
         {4, AddressType::Heap}},
        {"an array of two tuples passed through",
         program({{"a", pairs}}, pairs, false),
         {"addr(3) - rty(Tuple (ShamirShareInteger, ShamirShareInteger)) = NEWT (iaddr(2), "
          "iaddr(3))",
          "addr(6) - rty(Tuple (ShamirShareInteger, ShamirShareInteger)) = NEWT (iaddr(5), "
          "iaddr(6))",
          R"x(addr(9) - rty(Array [Tuple (ShamirShareInteger, ShamirShareInteger):2]) = NEWA )x"
          R"x(["addr(3)", "addr(6)"])x"},
         12,
         {9, AddressType::Heap}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A compilation error stops the case and prints its message.
        const auto compiled = MPCCompiler::compile(c.mir);
        ASSERT_TRUE(compiled) << compiled.error().to_string();
        std::vector<std::string> plan;
        // The plan is the model's protocols in its own iteration order.
        for (const auto& [address, protocol] : compiled->model.protocols) {
            plan.push_back(protocol.to_string());
        }
        EXPECT_EQ(plan, c.plan);
        EXPECT_EQ(compiled->model.memory_size(), c.memory_size);
        EXPECT_EQ(compiled->model.output_memory_scheme.at("out").address, c.output);
        // The output's cell must be read exactly once, by the output.
        EXPECT_EQ(compiled->model.reads.reads(c.output), 1u);
    }
}

}  // namespace
