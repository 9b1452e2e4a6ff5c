/*
 * Tests the pass that turns a program's bytecode into a protocol model. Each case builds a small
 * program, runs the transform and checks the planned protocols with their heap addresses, the
 * memory size, the input and output schemes and the read counts; failing programs are checked by
 * their error text. Inputs reserve heap blocks one level deep before any protocol, compound
 * outputs get adapter protocols built from their members, and Gets and literal references produce
 * no protocol of their own. The pass's Context, which links bytecode addresses to protocol
 * addresses per type and follows Get pointers, is also tested directly.
 */
#include "jit_compiler/bytecode2protocol.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bytecode2protocol_test_support.hpp"

namespace bytecode2protocol_test {
namespace {

using jit_compiler::bytecode2protocol::ProtocolFactory;
using jit_compiler::models::protocols::InputMemoryAllocation;
using jit_compiler::models::protocols::OutputMemoryAllocation;
using jit_compiler::models::protocols::Protocol;

// The test protocol and factory satisfy the concepts the pass requires, and a plain int is
// rejected as a factory.
static_assert(Protocol<TestProtocol>);
static_assert(ProtocolFactory<TestFactory, TestProtocol>);
static_assert(!ProtocolFactory<int, TestProtocol>);

const TavexType kSecret = TavexType::new_secret_integer();
const TavexType kShare = TavexType::new_shamir_share_integer();
const TavexType kInteger = TavexType::new_integer();

TEST(Bytecode2Protocol, AdditionOfASecretAndAPublicInput) {
    ProgramBuilder program;
    const auto a = program.input("a", kSecret);
    const auto b = program.input("b", kInteger);
    const auto sum = program.operation(bc::Addition{.ty = kSecret, .left = a, .right = b});
    program.output("c", sum, kSecret);

    const auto model = program.transform();
    ASSERT_TRUE(model) << model.error().to_string();
    // Each input reserves one heap cell, at addr(0) and addr(1), so the addition is placed at
    // addr(2) and reads the input cells directly; its secret result is recorded as a Shamir share.
    EXPECT_EQ(plan(*model), std::vector<std::string>{"addr(2) Addition iaddr(0) iaddr(1)"});
    const auto* addition = model->protocols.find(heap(2));
    ASSERT_NE(addition, nullptr);
    EXPECT_EQ(addition->ty(), kShare);
    EXPECT_EQ(model->protocols.find(heap(1)), nullptr);
    // Heap cells 0 to 2 give a memory size of 3.
    EXPECT_EQ(model->memory_size(), 3u);
    EXPECT_EQ(model->input_memory_scheme,
              (std::map<ProtocolAddress, InputMemoryAllocation>{
                  {input_cell(0), {"a", 1}}, {input_cell(1), {"b", 1}}}));
    EXPECT_EQ(model->output_memory_scheme,
              (std::map<std::string, OutputMemoryAllocation>{{"c", {kShare, heap(2)}}}));
    // Each input is read once by the addition and the addition once by the output; the cell past
    // it is never read.
    for (const ProtocolAddress read_once : {input_cell(0), input_cell(1), heap(2)}) {
        EXPECT_EQ(model->reads.reads(read_once), 1u) << read_once.to_string();
    }
    EXPECT_EQ(model->reads.reads(heap(3)), 0u);
}

// Outputs that are inputs passed through: a primitive needs no protocol, a compound value an
// adapter from its members, placed behind the blocks that the inputs reserved.
TEST(Bytecode2Protocol, InputsPassedThrough) {
    // A primitive is output straight from its input cell with no protocol and a memory size of 0.
    // An array of 3 reserves heap 0 to 3, so its NewArray sits at addr(4) and takes 4 cells,
    // ending at 8. The empty array reserves one cell, and its NewArray takes addr(1), ending at 2.
    const struct {
        std::string name;
        TavexType input;
        std::vector<std::string> plan;
        std::uint64_t memory_size;
        ProtocolAddress output_address;
    } cases[] = {
        {"primitive", kSecret, {}, 0, input_cell(0)},
        {"array", array_of(kSecret, 3), {"addr(4) NewArray iaddr(1) iaddr(2) iaddr(3)"}, 8,
         heap(4)},
        // The array reserves 3 cells, not the 7 it takes in input memory; the tuples come
        // first, then the array that holds them.
        {"array of tuples",
         array_of(tuple_of(kSecret, kSecret), 2),
         {"addr(3) NewTuple iaddr(2) iaddr(3)", "addr(6) NewTuple iaddr(5) iaddr(6)",
          "addr(9) NewArray addr(3) addr(6)"},
         12,
         heap(9)},
        {"empty array", array_of(kSecret, 0), {"addr(1) NewArray"}, 2, heap(1)},
    };
    // For the tuples, the input reserves heap 0 to 2, the tuples take 3 to 5 and 6 to 8, and the
    // array takes 9 to 11, giving 12; each tuple reads its members at input cells 2, 3 and 5, 6,
    // skipping the tuple headers at 1 and 4.
    for (const auto& c : cases) {
        ProgramBuilder program;
        const auto value = program.input("x", c.input);
        program.output("y", value, c.input);
        const auto model = program.transform();
        ASSERT_TRUE(model) << c.name << ": " << model.error().to_string();
        EXPECT_EQ(plan(*model), c.plan) << c.name;
        EXPECT_EQ(model->memory_size(), c.memory_size) << c.name;
        EXPECT_EQ(model->output_memory_scheme.at("y").address, c.output_address) << c.name;
        // The output reads its value once, wherever it lives.
        EXPECT_EQ(model->reads.reads(c.output_address), 1u) << c.name;
    }
}

TEST(Bytecode2Protocol, ReadsCoverTheValueLaidOutInFull) {
    ProgramBuilder program;
    const auto value = program.input("x", array_of(tuple_of(kSecret, kSecret), 2));
    program.output("y", value, array_of(tuple_of(kSecret, kSecret), 2));
    const auto model = program.transform();
    ASSERT_TRUE(model) << model.error().to_string();
    // The output reads the array protocol at addr(9) over its bytecode type's 7 cells; the
    // array reads each tuple protocol over 3 cells.
    const struct {
        ProtocolAddress cell;
        std::uint64_t reads;
    } cases[] = {
        {heap(2), 0},  {heap(3), 1},  {heap(5), 1},  {heap(6), 1},  {heap(8), 1},
        {heap(9), 1},  {heap(15), 1}, {heap(16), 0}, {input_cell(2), 1}, {input_cell(4), 0},
    };
    // The input block at heap 2 is never read, the output's run 9 to 15 stops before 16, the tuple
    // runs cover 3 to 8, and the tuple header at input cell 4 is not read.
    for (const auto& c : cases) {
        EXPECT_EQ(model->reads.reads(c.cell), c.reads) << c.cell.to_string();
    }
    // The input scheme keeps the full 7 cells the value takes in input memory, not the 3 it
    // reserves.
    EXPECT_EQ(model->input_memory_scheme.at(input_cell(0)), (InputMemoryAllocation{"x", 7}));
}

TEST(Bytecode2Protocol, FirstProtocolComesAfterTheInputBlocks) {
    ProgramBuilder program;
    const auto x = program.input("x", kSecret);
    const auto y = program.input("y", array_of(kSecret, 3));
    const auto first_element = heap_code(y.index + 1);
    const auto sum =
        program.operation(bc::Addition{.ty = kSecret, .left = x, .right = first_element});
    program.output("z", sum, kSecret);
    const auto model = program.transform();
    ASSERT_TRUE(model) << model.error().to_string();
    // x reserves heap 0 and the array y heap 1 to 4, so the addition lands at addr(5) and the
    // memory size is 6; y's first element is read straight from input cell 2.
    EXPECT_EQ(plan(*model), std::vector<std::string>{"addr(5) Addition iaddr(0) iaddr(2)"});
    EXPECT_EQ(model->memory_size(), 6u);
}

TEST(Bytecode2Protocol, ArrayBuiltFromComputedValues) {
    ProgramBuilder program;
    const auto x = program.input("x", kSecret);
    const auto y = program.input("y", kSecret);
    const auto sum = program.operation(bc::Addition{.ty = kSecret, .left = x, .right = y});
    const auto product =
        program.operation(bc::Multiplication{.ty = kSecret, .left = x, .right = x});
    // The New is followed by Gets of the sum and the product, and the NewArray reads those two
    // protocols as its elements.
    const auto array = program.operation(bc::New{.ty = array_of(kSecret, 2)});
    const auto get_sum = program.operation(bc::Get{.ty = kSecret, .source = sum});
    program.operation(bc::Get{.ty = kSecret, .source = product});
    // A get of a get stands for the final source.
    const auto get_get = program.operation(bc::Get{.ty = kSecret, .source = get_sum});
    program.output("pair", array, array_of(kSecret, 2));
    program.output("again", get_get, kSecret);

    const auto model = program.transform();
    ASSERT_TRUE(model) << model.error().to_string();
    // The Gets make no protocols: the inputs take heap 0 and 1, the addition 2, the multiplication
    // 3 and the array 4 to 6, so the memory size is 7.
    EXPECT_EQ(plan(*model), (std::vector<std::string>{"addr(2) Addition iaddr(0) iaddr(1)",
                                                      "addr(3) Multiplication iaddr(0) iaddr(0)",
                                                      "addr(4) NewArray addr(2) addr(3)"}));
    EXPECT_EQ(model->output_memory_scheme.at("again").address, heap(2));
    EXPECT_EQ(model->memory_size(), 7u);
    // Input x is read three times, once by the addition and twice by x times x; the sum is read by
    // the NewArray and by the "again" output.
    EXPECT_EQ(model->reads.reads(input_cell(0)), 3u);
    EXPECT_EQ(model->reads.reads(heap(2)), 2u);
}

TEST(Bytecode2Protocol, LiteralOperandIsReadInPlace) {
    ProgramBuilder program;
    const auto x = program.input("x", kSecret);
    const auto one = program.literal("one", bc::LiteralValue::new_integer(mpz_class(1)), kInteger);
    const auto literal = program.operation(bc::LiteralRef{.ty = kInteger, .literal_address = one});
    const auto sum = program.operation(bc::Addition{.ty = kSecret, .left = x, .right = literal});
    program.output("y", sum, kSecret);
    const auto model = program.transform();
    ASSERT_TRUE(model) << model.error().to_string();
    // The literal reference becomes no protocol: x reserves heap 0, and the addition takes addr(1)
    // and reads the literal cell in place.
    EXPECT_EQ(plan(*model), std::vector<std::string>{"addr(1) Addition iaddr(0) laddr(0)"});
    // The literal is carried into the model under its name and is read once.
    ASSERT_EQ(model->literals.size(), 1u);
    EXPECT_EQ(model->literals[0].name, "one");
    EXPECT_EQ(model->reads.reads(ProtocolAddress(0, AddressType::Literals)), 1u);
}

// The output shape rule: private number and boolean leaves become Shamir shares, signatures
// and public leaves stay, and types without a share form or adapter are refused.
TEST(Bytecode2Protocol, OutputTypes) {
    const TavexType digests = array_of(TavexType::new_ecdsa_digest_message(), 2);
    const struct {
        TavexType input;
        TavexType output;
        std::string recorded;  // the output's recorded type, or the failure
    } cases[] = {
        {kSecret, kSecret, "ShamirShareInteger"},
        {kInteger, kInteger, "Integer"},
        {kShare, kShare, "ShamirShareInteger"},
        {TavexType::new_secret_boolean(), TavexType::new_secret_boolean(), "ShamirShareBoolean"},
        {TavexType::new_ecdsa_signature(), TavexType::new_ecdsa_signature(), "EcdsaSignature"},
        {TavexType::new_ecdsa_public_key(), TavexType::new_ecdsa_public_key(), "EcdsaPublicKey"},
        {tuple_of(kInteger, kSecret), tuple_of(kInteger, kSecret),
         "Tuple (Integer, ShamirShareInteger)"},
        {TavexType::new_secret_blob(), TavexType::new_secret_blob(),
         "shamir share blob is unimplemented"},
        {TavexType::new_ecdsa_private_key(), TavexType::new_ecdsa_private_key(),
         "shamir share ecdsa private key is unimplemented"},
        // The adapter of a public array is also linked under its share form, which digest
        // messages do not have.
        {digests, digests, "shamir share ecdsa digest message is unimplemented"},
        {kSecret, TavexType::make_n_tuple({kSecret}),
         "protocol result cannot be adapted for any adapter"},
        {kSecret, TavexType::make_object(TavexType::MemberMap{{"a", kSecret}}),
         "protocol result cannot be adapted for any adapter"},
    };
    for (const auto& c : cases) {
        ProgramBuilder program;
        const auto value = program.input("x", c.input);
        program.output("y", value, c.output);
        const auto model = program.transform();
        // A failing transform is compared by its error text, so each case checks either the
        // recorded output type or why the output was refused.
        const std::string recorded = model ? model->output_memory_scheme.at("y").ty.to_string()
                                           : model.error().to_string();
        EXPECT_EQ(recorded, c.recorded) << c.output.to_string();
    }
}

TEST(Bytecode2Protocol, OutputsOfOneNameKeepTheLast) {
    ProgramBuilder program;
    const auto x = program.input("x", kSecret);
    const auto y = program.input("y", kSecret);
    program.output("z", x, kSecret);
    program.output("z", y, kSecret);
    const auto model = program.transform();
    ASSERT_TRUE(model) << model.error().to_string();
    ASSERT_EQ(model->output_memory_scheme.size(), 1u);
    // The second output under z replaces the first, yet the read made for the first stays counted,
    // so both inputs show one read.
    EXPECT_EQ(model->output_memory_scheme.at("z").address, input_cell(1));
    EXPECT_EQ(model->reads.reads(input_cell(0)), 1u);
    EXPECT_EQ(model->reads.reads(input_cell(1)), 1u);
}

// An adapter is built once per address and type; a public adapter also serves as its share
// form, a share adapter never as the public one.
TEST(Bytecode2Protocol, AdaptersAreReused) {
    // The input is a public array, and with only pass-through outputs every protocol is an
    // adapter, so the protocol count is the adapter count. Secrets then publics need two adapters,
    // since the share adapter built first cannot serve the public output; publics first serve
    // both.
    const TavexType publics = array_of(kInteger, 2);
    const TavexType secrets = array_of(kSecret, 2);
    const struct {
        std::vector<TavexType> outputs;
        std::size_t adapters;
    } cases[] = {
        {{secrets, secrets}, 1},
        {{secrets, publics}, 2},
        {{publics, secrets}, 1},
        {{publics, publics}, 1},
    };
    for (const auto& c : cases) {
        ProgramBuilder program;
        const auto value = program.input("x", publics);
        for (std::size_t i = 0; i < c.outputs.size(); ++i) {
            program.output("y" + std::to_string(i), value, c.outputs[i]);
        }
        const auto model = program.transform();
        ASSERT_TRUE(model) << model.error().to_string();
        EXPECT_EQ(model->protocols.size(), c.adapters)
            << c.outputs[0].to_string() << ", " << c.outputs[1].to_string();
    }
}

// A value whose declared type takes half the protocol memory is reserved and read as one run.
TEST(Bytecode2Protocol, HugeResultTypesCostNoTimeToCount) {
    // An array of 2^23 - 1 elements reserves 1 + (2^23 - 1) = 2^23 cells, so Random takes the
    // first 2^23 cells and Reveal the next 2^23, filling the 2^24-cell memory exactly.
    const std::uint64_t size = (std::uint64_t{1} << 23) - 1;
    const TavexType huge = array_of(kSecret, size);
    ProgramBuilder program;
    const auto random = program.operation(bc::Random{.ty = huge});
    program.operation(bc::Reveal{.ty = huge, .operand = random});
    const auto model = program.transform();
    ASSERT_TRUE(model) << model.error().to_string();
    EXPECT_EQ(plan(*model), (std::vector<std::string>{
                                "addr(0) Random", "addr(" + std::to_string(size + 1) +
                                                      ") Reveal addr(0)"}));
    EXPECT_EQ(model->memory_size(), 2 * (size + 1));
    // The Reveal's read is one run over heap 0 to size, so heap size + 1 is not read.
    EXPECT_EQ(model->reads.reads(heap(0)), 1u);
    EXPECT_EQ(model->reads.reads(heap(size)), 1u);
    EXPECT_EQ(model->reads.reads(heap(size + 1)), 0u);
}

// An array of UINT64_MAX secrets needs 1 + UINT64_MAX cells and is refused with the same limit
// text as a block that only passes 2^24.
TEST(Bytecode2Protocol, FailingPrograms) {
    const struct {
        std::string name;
        std::function<void(ProgramBuilder&)> build;
        std::string error;
    } cases[] = {
        {"cast",
         [](ProgramBuilder& p) {
             const auto x = p.input("x", kSecret);
             p.operation(bc::Cast{.ty = kInteger, .to = kInteger, .target = x});
         },
         "operation cast is not supported"},
        {"input of an n-tuple",
         [](ProgramBuilder& p) { p.unread_input("x", TavexType::make_n_tuple({kSecret})); },
         "unsupported compound type"},
        {"result past the last address",
         [](ProgramBuilder& p) { p.operation(bc::Random{.ty = array_of(kSecret, UINT64_MAX)}); },
         "protocol memory exceeds the limit of 16777216 cells"},
        {"results past the protocol memory",
         [](ProgramBuilder& p) {
             // Each array of 2^23 elements reserves 2^23 + 1 cells, so the Reveal's block would
             // end at 2^24 + 2, past the limit.
             const TavexType half = array_of(kSecret, std::uint64_t{1} << 23);
             const auto random = p.operation(bc::Random{.ty = half});
             p.operation(bc::Reveal{.ty = half, .operand = random});
         },
         "protocol memory exceeds the limit of 16777216 cells"},
        {"read of a value whose cells cannot be counted",
         [](ProgramBuilder& p) {
             // 5 protocol cells, but 1 + 4 + 4 x 2^62 cells laid out in full.
             const TavexType ty = array_of(array_of(kSecret, std::uint64_t{1} << 62), 4);
             const auto random = p.operation(bc::Random{.ty = ty});
             p.operation(bc::Reveal{.ty = ty, .operand = random});
         },
         "reading sizeof failed: memory overflow"},
        {"load of a cell no input has",
         [](ProgramBuilder& p) {
             // Only input cells that inputs declared exist, and cell 5 has none.
             p.operation(bc::Load{.ty = kSecret, .input_address = {5, AddressType::Input}});
         },
         "out of memory BytecodeAddress(5, Input): element not found"},
        {"literal that does not exist",
         [](ProgramBuilder& p) {
             // No literal was declared, so literal address 0 is missing.
             p.operation(bc::LiteralRef{.ty = kInteger,
                                        .literal_address = {0, AddressType::Literals}});
         },
         "out of memory BytecodeAddress(0, Literals): literal not found"},
        {"operand never computed",
         [](ProgramBuilder& p) {
             // Nothing was linked at heap 7, so no protocol can be adapted for the operand.
             p.operation(bc::Not{.ty = kSecret, .operand = heap_code(7)});
         },
         "protocol result cannot be adapted for any adapter"},
    };
    for (const auto& c : cases) {
        ProgramBuilder program;
        c.build(program);
        const auto model = program.transform();
        ASSERT_FALSE(model) << c.name;
        EXPECT_EQ(model.error().to_string(), c.error) << c.name;
    }
}

// Adapters call back into the pass once per level of a nested value; the nesting is bounded
// so that a hostile type cannot exhaust the stack.
TEST(Bytecode2Protocol, AdapterNestingIsBounded) {
    const struct {
        std::size_t levels;
        bool fits;
    } cases[] = {{100, true}, {101, false}};
    for (const auto& c : cases) {
        TavexType nested = kSecret;
        // Each step wraps the type in an array of one, giving that many nested arrays around one
        // secret; 100 levels need one adapter per level.
        for (std::size_t i = 0; i < c.levels; ++i) nested = array_of(std::move(nested), 1);
        ProgramBuilder program;
        const auto value = program.input("x", nested);
        program.output("y", value, nested);
        const auto model = program.transform();
        if (c.fits) {
            ASSERT_TRUE(model) << model.error().to_string();
            EXPECT_EQ(model->protocols.size(), c.levels);
        } else {
            ASSERT_FALSE(model) << c.levels;
            EXPECT_EQ(model.error().to_string(),
                      "logic error: compound value nested deeper than 100 levels");
        }
    }
}

// One value asked for in ever other sizes costs the sum of those sizes; the members of all
// adapters are bounded, so that a program cannot make the pass quadratic.
TEST(Bytecode2Protocol, AdapterMembersAreBounded) {
    const std::uint64_t limit = Bytecode2Protocol::MAX_ADAPTER_MEMBERS;
    const std::string refusal =
        "logic error: adapters exceed the limit of " + std::to_string(limit) + " members";
    ProgramBuilder program;
    std::uint64_t size = 1;
    while (size * (size + 1) / 2 <= limit) ++size;
    const auto value = program.input("x", array_of(kInteger, size));
    program.output("whole", value, array_of(kInteger, size));
    for (std::uint64_t k = 1; k < size; ++k) {
        program.operation(bc::IfElse{.ty = array_of(kInteger, k), .cond = value, .left = value,
                                     .right = value});
    }
    const auto model = program.transform();
    ASSERT_FALSE(model);
    EXPECT_EQ(model.error().to_string(), refusal);
}

TEST(Bytecode2ProtocolContext, PublicValuesAreAlsoLinkedAsShares) {
    const TavexType digest = TavexType::new_ecdsa_digest_message();
    const TavexType key = TavexType::new_ecdsa_public_key();
    // Objects are equal whatever the order of their members, so a value is found under either.
    const auto pairs_of = [](std::vector<std::pair<std::string, TavexType>> members) {
        TavexType::MemberMap map;
        for (auto& [name, member] : members) map.insert_or_assign(name, member);
        return array_of(TavexType::make_object(std::move(map)), 2);
    };
    const TavexType ab = pairs_of({{"a", kShare}, {"b", kInteger}});
    const TavexType ba = pairs_of({{"b", kInteger}, {"a", kShare}});
    const struct {
        TavexType linked;
        std::vector<TavexType> found;
        std::vector<TavexType> not_found;
    } cases[] = {
        {kInteger, {kInteger, kShare}, {kSecret}},
        {kShare, {kShare}, {kInteger}},
        {array_of(kInteger, 2), {array_of(kInteger, 2), array_of(kShare, 2)}, {kShare}},
        {tuple_of(TavexType::new_boolean(), kInteger),
         {tuple_of(TavexType::new_shamir_share_boolean(), kShare)},
         {}},
        {digest, {digest}, {}},
        {key, {key}, {}},
        {ab, {ab, ba}, {pairs_of({{"a", kShare}, {"b", kShare}})}},
    };
    // A public value is found under itself and its share form, a share only as a share, and the
    // secret integer type is a different type that is not found. Digests and public keys are found
    // only as themselves, and the object array is not found under its all-share form.
    for (const auto& c : cases) {
        const bc::ProgramBytecode bytecode;
        Context context(bytecode);
        ASSERT_TRUE(context.create_link_to_protocol(heap_code(3), heap(8), c.linked));
        for (const TavexType& ty : c.found) {
            EXPECT_EQ(context.protocol_address(heap_code(3), ty), heap(8))
                << c.linked.to_string() << " as " << ty.to_string();
        }
        for (const TavexType& ty : c.not_found) {
            EXPECT_EQ(context.protocol_address(heap_code(3), ty), std::nullopt)
                << c.linked.to_string() << " as " << ty.to_string();
        }
        // The link also maps the protocol address back to the bytecode address.
        EXPECT_EQ(context.bytecode_address(heap(8)), heap_code(3));
    }
}

// One value linked under more types than a value usually has (its own and its share form):
// each type keeps its own protocol address, and a second link of any of them is refused; the
// same whether the addresses lie within the bytecode's cells or past them.
TEST(Bytecode2ProtocolContext, ManyTypesAtOneAddress) {
    const bc::ProgramBytecode without_cells;
    ProgramBuilder with_cells;
    with_cells.input("x", array_of(kSecret, 8));
    for (const bc::ProgramBytecode* bytecode : {&without_cells, &with_cells.bytecode()}) {
        Context context(*bytecode);
        ASSERT_TRUE(context.create_link_to_protocol(heap_code(3), heap(10), kInteger));
        // Linking the public integer also makes its share form resolve to heap 10.
        std::vector<std::pair<TavexType, ProtocolAddress>> linked = {{kInteger, heap(10)},
                                                                     {kShare, heap(10)}};
        for (std::uint64_t size = 1; size <= 4; ++size) {
            const TavexType ty = array_of(kSecret, size);
            ASSERT_TRUE(context.create_link_to_protocol(heap_code(3), heap(10 + size), ty));
            linked.emplace_back(ty, heap(10 + size));
        }
        for (const auto& [ty, address] : linked) {
            EXPECT_EQ(context.protocol_address(heap_code(3), ty), address) << ty.to_string();
            EXPECT_EQ(context.protocol_address(heap_code(4), ty), std::nullopt) << ty.to_string();
            // A second link of any type already linked, including the implied share form, is
            // refused.
            const auto again = context.create_link_to_protocol(heap_code(3), heap(20), ty);
            ASSERT_FALSE(again) << ty.to_string();
            EXPECT_EQ(again.error().to_string(), "operation had transformed previously");
        }
        EXPECT_EQ(context.protocol_address(heap_code(3), array_of(kSecret, 5)), std::nullopt);
        // Heap 14, the last linked address, maps back to bytecode 3, while unlinked heap 4 falls
        // back to bytecode 4.
        EXPECT_EQ(context.bytecode_address(heap(14)), heap_code(3));
        EXPECT_EQ(context.bytecode_address(heap(4)), heap_code(4));
    }
}

TEST(Bytecode2ProtocolContext, LinksAndPointers) {
    const bc::ProgramBytecode bytecode;
    Context context(bytecode);
    context.create_pointer(heap_code(5), heap_code(3));
    context.create_pointer(heap_code(7), heap_code(5));
    // 7 points to 5, which points to 3; the stored pointer for 7 is already resolved to 3, not 5.
    ASSERT_NE(context.pointers().find(heap_code(7)), nullptr);
    EXPECT_EQ(*context.pointers().find(heap_code(7)), heap_code(3));
    EXPECT_EQ(context.resolve_pointer(heap_code(7)), heap_code(3));
    // A get naming itself is no pointer.
    context.create_pointer(heap_code(9), heap_code(9));
    EXPECT_EQ(context.resolve_pointer(heap_code(9)), heap_code(9));

    // Links are made and found through pointers.
    ASSERT_TRUE(context.create_link_to_protocol(heap_code(7), heap(4), kShare));
    EXPECT_EQ(context.protocol_address(heap_code(3), kShare), heap(4));
    const auto again = context.create_link_to_protocol(heap_code(3), heap(6), kShare);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().to_string(), "operation had transformed previously");

    // A heap address without a link names the bytecode address of the same index and kind.
    EXPECT_EQ(context.bytecode_address(heap(11)), heap_code(11));
    EXPECT_EQ(context.bytecode_address(input_cell(2)), bc::BytecodeAddress(2, AddressType::Input));
}

}  // namespace
}  // namespace bytecode2protocol_test
