/*
 * Tests how BytecodeMemory lays inputs and outputs out in cells and answers lookups over them,
 * with ProgramBytecode's copying and builders at the end. Each compound value takes a header cell
 * followed by its members in pre-order, every member cell recording its parent, and a later
 * element starts right after the previous one's cells. The tests check the cells through
 * expect_cells, the error texts of lookups that fail, the cell limit shared by the input and
 * output pools, how pool storage grows, and which heap addresses member_address returns.
 */
#include "jit_compiler/bytecode_memory.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jit_compiler/program_bytecode.hpp"

namespace {

using jit_compiler::models::memory::address_count;
using jit_compiler::models::memory::AddressType;
using jit_compiler::models::memory::MAX_MEMORY_CELLS;
using jit_compiler::models::SourceRef;
using jit_compiler::models::SourceRefIndex;
using jit_compiler::models::bytecode::Addition;
using jit_compiler::models::bytecode::BytecodeAddress;
using jit_compiler::models::bytecode::BytecodeMemory;
using jit_compiler::models::bytecode::Get;
using jit_compiler::models::bytecode::Input;
using jit_compiler::models::bytecode::Literal;
using jit_compiler::models::bytecode::LiteralValue;
using jit_compiler::models::bytecode::Load;
using jit_compiler::models::bytecode::MemoryPool;
using jit_compiler::models::bytecode::New;
using jit_compiler::models::bytecode::Reveal;
using jit_compiler::models::bytecode::Output;
using jit_compiler::models::bytecode::ProgramBytecode;
using jit_compiler::models::bytecode::memory::BytecodeMemoryError;
using tavex_type::TavexType;

TavexType secret() { return TavexType::new_secret_integer(); }
// A pair takes three cells: its header and two secret leaves.
TavexType pair() { return TavexType::make_tuple(secret(), secret()); }
// One helper per address kind: input, output, heap and literal cells.
BytecodeAddress iaddr(std::uint64_t i) { return {i, AddressType::Input}; }
BytecodeAddress oaddr(std::uint64_t i) { return {i, AddressType::Output}; }
BytecodeAddress addr(std::uint64_t i) { return {i, AddressType::Heap}; }
BytecodeAddress laddr(std::uint64_t i) { return {i, AddressType::Literals}; }

// Builds an Input in which only the name and type vary between tests.
Input input(std::string name, TavexType ty) { return Input(0, std::move(name), std::move(ty), {}); }

// Expected type of one cell and its parent; nullopt for the first cell of a top-level element.
struct Cell {
    TavexType type;
    std::optional<BytecodeAddress> parent;
};

template <class E>
void expect_cells(const MemoryPool<E>& pool, const std::vector<Cell>& expected) {
    // Asserted first so the loop below never indexes past the pool's cells.
    ASSERT_EQ(pool.memory_size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(pool.cells()[i].type(), expected[i].type) << "cell " << i;
        EXPECT_EQ(pool.cells()[i].parent(), expected[i].parent) << "cell " << i;
    }
}

TEST(BytecodeMemory, ArrayOfTuplesLaysOutInPreOrder) {
    BytecodeMemory memory;
    const TavexType array = TavexType::make_array(pair(), 2);
    ASSERT_EQ(*memory.add_input(input("a", array)), iaddr(0));
    // Header at 0, the first pair at 1 with leaves at 2 and 3, the second pair at 4 with leaves at
    // 5 and 6; so the header's inner addresses are only the two pair headers, 1 and 4.
    expect_cells(memory.input_pool(), {{array, std::nullopt},
                                       {pair(), iaddr(0)},
                                       {secret(), iaddr(1)},
                                       {secret(), iaddr(1)},
                                       {pair(), iaddr(0)},
                                       {secret(), iaddr(4)},
                                       {secret(), iaddr(4)}});
    EXPECT_EQ(*memory.inner_addresses(iaddr(0)), (std::vector{iaddr(1), iaddr(4)}));

    // b starts right after a's seven cells, and its three cells bring the pool to 10.
    ASSERT_EQ(*memory.add_input(input("b", pair())), iaddr(7));
    EXPECT_EQ(memory.input_memory_size(), 10u);
    EXPECT_EQ(memory.inputs_count(), 2u);
    // Any cell inside an element, not only its first, resolves to that element: 5 is a leaf of a
    // and 8 a leaf of b.
    EXPECT_EQ((*memory.input(iaddr(5)))->name, "a");
    EXPECT_EQ((*memory.input(iaddr(8)))->name, "b");
    // Cell 3 is a leaf of the first pair.
    EXPECT_EQ(**memory.memory_element_type(iaddr(3)), secret());
    EXPECT_EQ((*memory.input(iaddr(7)))->address, iaddr(7));
}

TEST(BytecodeMemory, TupleOfArrayAndNTupleOutput) {
    BytecodeMemory memory;
    const TavexType array = TavexType::make_array(secret(), 3);
    const TavexType tuple = TavexType::make_tuple(array, secret());
    ASSERT_TRUE(memory.add_input(input("t", tuple)));
    // The array member takes four cells, 1 to 4, so the tuple's right member lands at 5.
    expect_cells(memory.input_pool(), {{tuple, std::nullopt},
                                       {array, iaddr(0)},
                                       {secret(), iaddr(1)},
                                       {secret(), iaddr(1)},
                                       {secret(), iaddr(1)},
                                       {secret(), iaddr(0)}});
    EXPECT_EQ(*memory.inner_addresses(iaddr(0)), (std::vector{iaddr(1), iaddr(5)}));

    const TavexType n_tuple = TavexType::make_n_tuple({TavexType::new_secret_boolean(), pair()});
    // Output cells form their own pool starting at 0; this n-tuple takes five: header, boolean,
    // pair header and two leaves. Adding it succeeds even though no operation sits at the heap
    // address it refers to.
    ASSERT_EQ(*memory.add_output(Output(0, "o", addr(0), n_tuple, {})), oaddr(0));
    expect_cells(memory.output_pool(), {{n_tuple, std::nullopt},
                                        {TavexType::new_secret_boolean(), oaddr(0)},
                                        {pair(), oaddr(0)},
                                        {secret(), oaddr(2)},
                                        {secret(), oaddr(2)}});
    EXPECT_EQ(*memory.inner_addresses(oaddr(0)), (std::vector{oaddr(1), oaddr(2)}));
    EXPECT_EQ(memory.outputs_count(), 1u);
    EXPECT_EQ(memory.output_memory_size(), 5u);
}

TEST(BytecodeMemory, ObjectMembersInInsertionOrderAndEmptyArray) {
    BytecodeMemory memory;
    const TavexType object =
        TavexType::make_object({{"z", pair()}, {"a", TavexType::new_boolean()}});
    const TavexType empty = TavexType::make_array(pair(), 0);
    // Object members keep insertion order, z before a, so the pair sits at 1 to 3 and the boolean
    // at 4; the empty array takes only its header, cell 5, so p follows at 6.
    ASSERT_TRUE(memory.add_input(input("o", object)));
    ASSERT_EQ(*memory.add_input(input("e", empty)), iaddr(5));
    ASSERT_EQ(*memory.add_input(input("p", secret())), iaddr(6));
    expect_cells(memory.input_pool(), {{object, std::nullopt},
                                       {pair(), iaddr(0)},
                                       {secret(), iaddr(1)},
                                       {secret(), iaddr(1)},
                                       {TavexType::new_boolean(), iaddr(0)},
                                       {empty, std::nullopt},
                                       {secret(), std::nullopt}});
    EXPECT_EQ(*memory.inner_addresses(iaddr(0)), (std::vector{iaddr(1), iaddr(4)}));
    // An empty array has no members, so it has no inner addresses.
    EXPECT_TRUE(memory.inner_addresses(iaddr(5))->empty());
}

// Member types come in reverse declaration order, so that the layout stack hands out the first
// member first; an array's element type comes once with its count, however large the array.
TEST(BytecodeMemory, InnerElementTypesInStackingOrder) {
    using Pool = MemoryPool<Input>;
    const TavexType boolean = TavexType::new_boolean();
    struct Case {
        TavexType type;
        std::vector<std::pair<TavexType, std::uint64_t>> members;
    };
    // An array yields one run whatever its size, even UINT64_MAX elements, so nothing is expanded;
    // a zero-size array yields no run, as a leaf does.
    const std::vector<Case> cases = {
        {secret(), {}},
        {TavexType::make_array(pair(), 0), {}},
        {TavexType::make_array(pair(), 3), {{pair(), 3}}},
        {TavexType::make_array(secret(), UINT64_MAX), {{secret(), UINT64_MAX}}},
        {TavexType::make_tuple(secret(), boolean), {{boolean, 1}, {secret(), 1}}},
        {TavexType::make_n_tuple({boolean, pair(), secret()}),
         {{secret(), 1}, {pair(), 1}, {boolean, 1}}},
        {TavexType::make_object({{"z", pair()}, {"a", boolean}}), {{boolean, 1}, {pair(), 1}}},
    };
    for (const Case& test : cases) {
        std::vector<std::pair<TavexType, std::uint64_t>> members;
        // Each run gives a type pointer and how many members of that type follow.
        for (const Pool::MemberTypes& run : Pool::inner_element_types(test.type)) {
            members.emplace_back(*run.type, run.count);
        }
        EXPECT_EQ(members, test.members) << test.type.to_string();
    }
}

TEST(BytecodeMemory, LookupFailures) {
    // Only an array of two pairs, cells 0 to 6, is placed, with no operation or literal, so every
    // case below misses.
    BytecodeMemory memory;
    ASSERT_TRUE(memory.add_input(input("a", TavexType::make_array(pair(), 2))));
    struct Case {
        BytecodeMemoryError error;
        std::string text;
    };
    // iaddr(7) is one past the last input cell. An input lookup on an output address, or an
    // inner-address lookup on a literal, is an illegal access rather than a miss.
    const std::vector<Case> cases = {
        {memory.input(oaddr(0)).error(), "illegal memory access"},
        {memory.input(iaddr(7)).error(),
         "out of memory BytecodeAddress(7, Input): element not found"},
        {memory.memory_element_type(addr(0)).error(),
         "out of memory BytecodeAddress(0, Heap): operation not found, trying to get element "
         "type"},
        {memory.memory_element_type(laddr(0)).error(),
         "out of memory BytecodeAddress(0, Literals): literal not found"},
        {memory.memory_element_type(oaddr(2)).error(),
         "out of memory BytecodeAddress(2, Output): element not found"},
        {memory.inner_addresses(addr(3)).error(),
         "out of memory BytecodeAddress(3, Heap): operation not found"},
        {memory.inner_addresses(laddr(0)).error(), "illegal memory access"},
        {memory.inner_addresses(iaddr(9)).error(),
         "out of memory BytecodeAddress(9, Input): element not found"},
        {memory.operation(laddr(0)).error(), "illegal memory access"},
        {memory.literal(addr(0)).error(), "illegal memory access"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error.to_string(), c.text);
    // A missing operation or literal looked up directly gives nullptr rather than an error, unlike
    // the element-type and inner-address lookups above.
    EXPECT_EQ(*memory.operation(addr(0)), nullptr);
    EXPECT_EQ(*memory.literal(laddr(0)), nullptr);
}

TEST(BytecodeMemory, OperationsAndLiterals) {
    BytecodeMemory memory;
    for (std::uint64_t i = 0; i < 5; ++i) {
        const BytecodeAddress next(i, AddressType::Heap);
        // add_operation returns the address carried by the record, here 0 to 4 in order.
        EXPECT_EQ(memory.add_operation(Addition{.ty = secret(), .address = next}), next);
    }
    EXPECT_EQ(memory.operations_count(), 5u);
    EXPECT_EQ((*memory.operation(addr(4)))->address(), addr(4));
    // One past the last operation gives nullptr, not an error.
    EXPECT_EQ(*memory.operation(addr(5)), nullptr);
    // A heap cell's element type is the type of the operation placed there.
    EXPECT_EQ(**memory.memory_element_type(addr(2)), secret());

    // The first literal sits at literal address 0, and its declared type is its element type.
    memory.add_literal(Literal{"one", LiteralValue::new_integer(mpz_class(1)),
                               TavexType::new_integer()});
    EXPECT_EQ((*memory.literal(laddr(0)))->name, "one");
    EXPECT_EQ(**memory.memory_element_type(laddr(0)), TavexType::new_integer());
}

TEST(BytecodeMemory, InputsByName) {
    BytecodeMemory memory;
    ASSERT_TRUE(memory.add_input(input("x", pair())));
    ASSERT_TRUE(memory.add_input(input("y", secret())));
    ASSERT_TRUE(memory.add_input(input("x", secret())));
    // x is a pair, cells 0 to 2, so y lands at 3 and the second x at 4. inputs_address gives the
    // first input with a name, while inputs keeps every input in insertion order, duplicates
    // included.
    EXPECT_EQ(memory.inputs_address("x"), iaddr(0));
    EXPECT_EQ(memory.inputs_address("y"), iaddr(3));
    EXPECT_EQ(memory.inputs_address("z"), std::nullopt);
    std::vector<std::string> names;
    for (const Input& in : memory.inputs()) names.push_back(in.name);
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "x"}));
}

TEST(BytecodeMemory, HugeDeclaredSizesAreRefusedBeforeLayout) {
    BytecodeMemory memory;
    // 10^12 cells from a type of a few bytes: refused without laying out a cell.
    const auto huge =
        memory.add_input(input("h", TavexType::make_array(secret(), 1'000'000'000'000)));
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().kind(), BytecodeMemoryError::Kind::CapacityExceeded);
    // The limit is 1048576 cells, and after the refusal neither the size nor the count changes.
    EXPECT_EQ(huge.error().to_string(), "memory exceeds the limit of 1048576 cells");
    EXPECT_EQ(memory.input_memory_size(), 0u);
    EXPECT_EQ(memory.inputs_count(), 0u);

    // UINT64_MAX elements plus a header cannot be counted in 64 bits, so the error is an overflow
    // rather than the cell limit.
    const auto overflow = memory.add_output(
        Output(0, "o", addr(0), TavexType::make_array(secret(), UINT64_MAX), {}));
    ASSERT_FALSE(overflow);
    EXPECT_EQ(overflow.error().to_string(), "memory overflow");

    // The limit holds for both pools together.
    const std::uint64_t half = MAX_MEMORY_CELLS / 2;
    // half+1 input cells and half-1 output cells fill both pools to exactly 2*half, which equals
    // MAX_MEMORY_CELLS, so one more cell is refused.
    ASSERT_TRUE(memory.add_input(input("half", TavexType::make_array(secret(), half))));
    EXPECT_TRUE(memory.add_output(
        Output(0, "rest", addr(0), TavexType::make_array(secret(), half - 2), {})));
    const auto full = memory.add_output(Output(0, "more", addr(0), secret(), {}));
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().kind(), BytecodeMemoryError::Kind::CapacityExceeded);
    EXPECT_EQ(memory.input_memory_size() + memory.output_memory_size(), MAX_MEMORY_CELLS);
}

// Pushing one small element after another must not move the cells each time: that copies
// the whole pool per push, quadratic in the number of inputs or outputs.
TEST(BytecodeMemory, PoolCellsMoveRarelyAsElementsArrive) {
    // Elements of 1, 3 and 101 cells, with a fresh memory for each type.
    for (const TavexType& type : {secret(), pair(), TavexType::make_array(secret(), 100)}) {
        BytecodeMemory memory;
        std::size_t moves = 0;
        const void* cells = nullptr;
        for (int i = 0; i < 2'000; ++i) {
            ASSERT_TRUE(memory.add_input(input("i" + std::to_string(i), type)));
            // A changed data pointer means the cells moved.
            if (memory.input_pool().cells().data() != cells) {
                cells = memory.input_pool().cells().data();
                ++moves;
            }
        }
        // Doubling capacity moves the cells about log2(cells) times.
        EXPECT_LE(moves, 20u) << type.to_string();
        // Growth loses nothing: the pool holds 2000 times each element's cell count, 202000 for
        // the array of 100.
        EXPECT_EQ(memory.input_memory_size(), 2'000 * *address_count(type));
    }
}

TEST(BytecodeMemory, HeapChildrenOfAHugeArrayTypeAreRefused) {
    BytecodeMemory memory;
    // Addition here only carries a type. The children of an array of UINT64_MAX/2 elements would
    // pass the cell limit, so inner_addresses refuses with CapacityExceeded instead of listing
    // them.
    memory.add_operation(Addition{.ty = TavexType::make_array(secret(), UINT64_MAX / 2)});
    EXPECT_EQ(memory.inner_addresses(addr(0)).error().kind(),
              BytecodeMemoryError::Kind::CapacityExceeded);
    memory.add_operation(Addition{.ty = pair(), .address = addr(1)});
    // A heap value's inner addresses are the cells right after it, 2 and 3 for the pair at 1,
    // though no operations sit there.
    EXPECT_EQ(*memory.inner_addresses(addr(1)), (std::vector{addr(2), addr(3)}));
}

// Only a value headed by a `New` has cells of its members: laid out in full behind the header
// (an input's loads, where a `New` or `Load` follows it) or one `Get` each.
TEST(BytecodeMemory, MemberAddresses) {
    const TavexType array_of_pairs = TavexType::make_array(pair(), 2);
    const TavexType tuple_of_array = TavexType::make_tuple(TavexType::make_array(secret(), 3), secret());
    BytecodeMemory memory;
    const auto place = [&](auto record) { memory.add_operation(std::move(record)); };
    // addr(0..6): an input array of two pairs, laid out in full.
    place(New{.ty = array_of_pairs});
    for (int element = 0; element < 2; ++element) {
        place(New{.ty = pair()});
        place(Load{.ty = secret()});
        place(Load{.ty = secret()});
    }
    // addr(7..12): an input tuple whose left member is an array of three.
    place(New{.ty = tuple_of_array});
    place(New{.ty = TavexType::make_array(secret(), 3)});
    for (int element = 0; element < 3; ++element) place(Load{.ty = secret()});
    place(Load{.ty = secret()});
    // addr(13..15): a pair built from two values, one `Get` each; addr(16): a reveal.
    place(New{.ty = array_of_pairs});
    place(Get{.ty = pair(), .source = addr(1)});
    place(Get{.ty = pair(), .source = addr(4)});
    place(Reveal{.ty = TavexType::make_array(TavexType::new_integer(), 3), .operand = addr(8)});

    // Members of a value laid out in full skip whole members: the second pair of addr(0) is at 1 +
    // 3 = 4, and the tuple at 7 has its array at 8 and its right member at 8 + 4 = 12. The New at
    // 13 is followed by one Get per member, so its members are 14 and 15. The Reveal at 16 and the
    // Load at 2 are not New, so they have no member cells.
    const struct {
        BytecodeAddress value;
        std::uint64_t index;
        std::optional<BytecodeAddress> member;
    } cases[] = {
        {addr(0), 0, addr(1)},   {addr(0), 1, addr(4)},  {addr(4), 1, addr(6)},
        {addr(7), 0, addr(8)},   {addr(7), 1, addr(12)}, {addr(8), 2, addr(11)},
        {addr(13), 0, addr(14)}, {addr(13), 1, addr(15)}, {addr(16), 2, std::nullopt},
        {addr(2), 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto member = memory.member_address(c.value, c.index);
        ASSERT_TRUE(member) << c.value.to_string();
        EXPECT_EQ(*member, c.member) << c.value.to_string() << " member " << c.index;
    }
    // 17 is past the last operation, 16, so the lookup fails; member addresses of input cells are
    // an illegal access.
    EXPECT_EQ(memory.member_address(addr(17), 0).error().to_string(),
              "out of memory BytecodeAddress(17, Heap): operation not found");
    EXPECT_EQ(memory.member_address(iaddr(0), 0).error().to_string(), "illegal memory access");
}

TEST(BytecodeMemory, CopiedPoolsOwnTheirCells) {
    ProgramBytecode original;
    ASSERT_TRUE(original.add_input(input("a", TavexType::make_array(pair(), 2))));
    ProgramBytecode copy = original;
    // The original is replaced by an empty program after the copy is made, and the copy still
    // answers, so it holds cells of its own; iaddr(4) is the second pair's header.
    original = ProgramBytecode();
    EXPECT_EQ(copy.input_memory_size(), 7u);
    EXPECT_EQ(**copy.memory_element_type(iaddr(4)), pair());
    EXPECT_EQ((*copy.input(iaddr(6)))->name, "a");
}

TEST(ProgramBytecode, DefaultsAndBuilders) {
    ProgramBytecode program;
    EXPECT_EQ(program.operations_count(), 0u);
    EXPECT_EQ(program.inputs_count(), 0u);
    EXPECT_TRUE(program.source_refs.empty());

    // with_source_refs replaces the list and an empty list clears it; a default SourceRefIndex has
    // value 0.
    program = std::move(program).with_source_refs({SourceRef{}, SourceRef{}});
    EXPECT_EQ(program.source_refs.size(), 2u);
    program = std::move(program).with_source_refs({});
    EXPECT_TRUE(program.source_refs.empty());
    program = std::move(program).with_source_files({});
    EXPECT_EQ(SourceRefIndex().value, 0u);
}

}  // namespace
