/*
 * Exercises the pass that turns a MIR program into bytecode. A small Program builder assembles a
 * one-party ProgramMIR operation by operation, compile() hands it to MIR2Bytecode::transform, and
 * helpers render the resulting heap operations and output addresses for comparison. The cases
 * cover where input loads and accessors land, how New expands into a header and Gets, sharing of
 * operands, literals, refused operation kinds, each whole-translation failure with its text,
 * declared-type checks, the cell and New-element limits, and very long dependency chains.
 */
#include "jit_compiler/mir2bytecode.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"

namespace {

namespace mir = mir_model;
using jit_compiler::mir2bytecode::MIR2Bytecode;
using jit_compiler::mir2bytecode::MIR2BytecodeContext;
using jit_compiler::mir2bytecode::MIR2BytecodeError;
using jit_compiler::models::bytecode::BytecodeAddress;
using jit_compiler::models::bytecode::ProgramBytecode;
using jit_compiler::models::memory::AddressType;
using mir::OperationId;
using tavex_type::TavexType;

using Kind = MIR2BytecodeError::Kind;

TavexType secret() { return TavexType::new_secret_integer(); }
TavexType pair() { return TavexType::make_tuple(secret(), secret()); }
OperationId id(std::int64_t value) { return OperationId(value); }
// Every expected address in these cases is on the heap, so only the index varies.
BytecodeAddress addr(std::uint64_t i) { return {i, AddressType::Heap}; }

// A program of one party "p", built operation by operation.
struct Program {
    mir::model::ProgramMIR mir;

    // Inputs and outputs default to party "p", so it must exist before compiling; being first, it
    // has party index 0.
    Program() { mir.parties.push_back({.name = "p"}); }

    Program& input(std::string name, TavexType ty, std::string party = "p") {
        mir.inputs.push_back(
            {.ty = std::move(ty), .party = std::move(party), .name = std::move(name)});
        return *this;
    }
    Program& literal(std::string name, std::string value, TavexType ty) {
        mir.literals.push_back(
            {.name = std::move(name), .value = std::move(value), .ty = std::move(ty)});
        return *this;
    }
    Program& output(std::string name, std::int64_t operation, TavexType ty = secret(),
                    std::string party = "p") {
        mir.outputs.push_back({.name = std::move(name),
                               .operation_id = id(operation),
                               .party = std::move(party),
                               .ty = std::move(ty)});
        return *this;
    }
    // Operations are keyed by their own id, and insert_or_assign means a second operation with the
    // same id replaces the first instead of being refused.
    Program& op(mir::model::Operation operation) {
        const OperationId key = operation.id();
        mir.operations.insert_or_assign(key, std::move(operation));
        return *this;
    }
    Program& reference(std::int64_t op_id, std::string name, TavexType ty = secret()) {
        return op(mir::model::InputReference{
            .id = id(op_id), .refers_to = std::move(name), .ty = std::move(ty)});
    }
    Program& add(std::int64_t op_id, std::int64_t left, std::int64_t right) {
        return op(mir::model::Addition{
            .id = id(op_id), .left = id(left), .right = id(right), .ty = secret()});
    }
    Program& array_accessor(std::int64_t op_id, std::int64_t source, std::uint64_t index,
                            TavexType ty = secret()) {
        return op(mir::model::ArrayAccessor{
            .id = id(op_id), .index = index, .source = id(source), .ty = std::move(ty)});
    }
    Program& tuple_accessor(std::int64_t op_id, std::int64_t source, mir::model::TupleIndex index,
                            TavexType ty = secret()) {
        return op(mir::model::TupleAccessor{
            .id = id(op_id), .index = index, .source = id(source), .ty = std::move(ty)});
    }

    // The method is const and translates the current MIR afresh, so calling it again after more
    // builder calls sees the extended program.
    basic_types::Result<ProgramBytecode, MIR2BytecodeError> compile() const {
        return MIR2Bytecode::transform(mir);
    }
};

// Renders the heap operations in emission order; in the expectations below, position i in the
// vector holds the operation at addr(i).
std::vector<std::string> heap(const ProgramBytecode& bytecode) {
    std::vector<std::string> lines;
    for (const auto& operation : bytecode.operations()) lines.push_back(operation.to_string());
    return lines;
}

// Outputs are walked in order rather than indexed. A missing index records a test failure and
// returns a default address, so the caller's comparison also fails.
BytecodeAddress inner_of_output(const ProgramBytecode& bytecode, std::size_t index) {
    std::size_t i = 0;
    for (const auto& output : bytecode.outputs()) {
        if (i++ == index) return output.inner;
    }
    ADD_FAILURE() << "no output " << index;
    return {};
}

// Each input is loaded into the next heap cell, and the addition then reads those cells: a at
// addr(0), b at addr(1), the sum at addr(2).
TEST(MIR2Bytecode, TwoInputAddition) {
    Program program;
    program.input("a", secret()).input("b", secret()).reference(1, "a").reference(2, "b");
    program.add(3, 1, 2).output("sum", 3);
    // Sized to four entries, and expected to come through with the same size after translation.
    program.mir.source_refs.resize(4);
    const auto bytecode = program.compile();
    ASSERT_TRUE(bytecode) << bytecode.error().to_string();
    EXPECT_EQ(heap(*bytecode), (std::vector<std::string>{
                                   "addr(0) rty(SecretInteger) = Load iaddr(0)",
                                   "addr(1) rty(SecretInteger) = Load iaddr(1)",
                                   "addr(2) rty(SecretInteger) = Addition addr(0) addr(1)",
                               }));
    ASSERT_EQ(bytecode->outputs_count(), 1u);
    EXPECT_EQ(bytecode->outputs().front().to_string(),
              "oaddr(0) rty(SecretInteger) = Output(sum) addr(2)");
    EXPECT_EQ(bytecode->inputs().front().to_string(), "iaddr(0) rty(SecretInteger) = Input(a)");
    EXPECT_EQ(bytecode->inputs().front().party_index, 0u);
    EXPECT_EQ(bytecode->outputs().front().party_index, 0u);
    EXPECT_EQ(bytecode->source_refs.size(), 4u);
}

// Ids are any 64-bit numbers: the pass's tables follow the operations present, so ids at the
// ends of the range and far apart compile like small consecutive ones.
TEST(MIR2Bytecode, IdsAnywhereInTheirRange) {
    Program program;
    program.input("a", secret()).input("b", secret());
    // The two input references use the extreme ids; -2 reads both of them, and 1'000'000'000'000
    // reads -2 and INT64_MIN again.
    program.reference(INT64_MAX, "a").reference(INT64_MIN, "b");
    program.add(-2, INT64_MAX, INT64_MIN).add(1'000'000'000'000, -2, INT64_MIN);
    program.output("sum", 1'000'000'000'000).output("first", -2);
    const auto bytecode = program.compile();
    ASSERT_TRUE(bytecode) << bytecode.error().to_string();
    EXPECT_EQ(heap(*bytecode), (std::vector<std::string>{
                                   "addr(0) rty(SecretInteger) = Load iaddr(0)",
                                   "addr(1) rty(SecretInteger) = Load iaddr(1)",
                                   "addr(2) rty(SecretInteger) = Addition addr(0) addr(1)",
                                   "addr(3) rty(SecretInteger) = Addition addr(2) addr(1)",
                               }));
    // "sum" is the later addition at addr(3) and "first" is the earlier one at addr(2): the cells
    // follow dependency order, not the outputs' order or the ids' values.
    EXPECT_EQ(inner_of_output(*bytecode, 0), addr(3));
    EXPECT_EQ(inner_of_output(*bytecode, 1), addr(2));
}

TEST(MIR2Bytecode, LoadsFollowDeclaredInputOrder) {
    Program program;
    // The reference to "a" has id 7 and the reference to "b" has id 3, but the loads still follow
    // declaration order. The pair "a" takes a header New at addr(0) and loads at 1 and 2, then "b"
    // takes addr(3).
    program.input("a", pair()).input("b", secret()).reference(7, "a", pair()).reference(3, "b");
    // The Right accessor emits no operation of its own. It resolves to a's second member at
    // addr(2), so the addition reads addr(3) addr(2).
    program.tuple_accessor(8, 7, mir::model::TupleIndex::Right).add(9, 3, 8).output("o", 9);
    const auto bytecode = program.compile();
    ASSERT_TRUE(bytecode) << bytecode.error().to_string();
    EXPECT_EQ(heap(*bytecode), (std::vector<std::string>{
                                   "addr(0) rty(Tuple (SecretInteger, SecretInteger)) = New",
                                   "addr(1) rty(SecretInteger) = Load iaddr(1)",
                                   "addr(2) rty(SecretInteger) = Load iaddr(2)",
                                   "addr(3) rty(SecretInteger) = Load iaddr(3)",
                                   "addr(4) rty(SecretInteger) = Addition addr(3) addr(2)",
                               }));
}

TEST(MIR2Bytecode, ShapesOfInputLoads) {
    const TavexType array3 = TavexType::make_array(secret(), 3);
    Program program;
    // An empty array still gets a header New but no loads. The three-element array gets a header
    // at addr(1) and loads at 2 to 4.
    program.input("e", TavexType::make_array(secret(), 0)).input("x", array3);
    program.reference(1, "e", TavexType::make_array(secret(), 0)).reference(2, "x", array3);
    program.output("x", 2, array3);
    const auto bytecode = program.compile();
    ASSERT_TRUE(bytecode) << bytecode.error().to_string();
    EXPECT_EQ(heap(*bytecode), (std::vector<std::string>{
                                   "addr(0) rty(Array [SecretInteger:0]) = New",
                                   "addr(1) rty(Array [SecretInteger:3]) = New",
                                   "addr(2) rty(SecretInteger) = Load iaddr(2)",
                                   "addr(3) rty(SecretInteger) = Load iaddr(3)",
                                   "addr(4) rty(SecretInteger) = Load iaddr(4)",
                               }));
    // An output of a whole compound value points at its header, not at its first element.
    EXPECT_EQ(inner_of_output(*bytecode, 0), addr(1));
}

// Where accessors into inputs resolve: `source type`, the accessor chain, the expected address.
TEST(MIR2Bytecode, AccessorsIntoInputs) {
    // Worked layouts, with the header first and each member's cells after it in order. For an
    // array of pairs, element 0 is at 1 with members 2 and 3, and element 1 is at 4 with members 5
    // and 6. For a tuple of an array and a scalar, the array header is at 1, its elements at 2 to
    // 4, and the right member at 5.
    const TavexType array3 = TavexType::make_array(secret(), 3);
    const TavexType array_of_pairs = TavexType::make_array(pair(), 2);
    const TavexType tuple_of_array = TavexType::make_tuple(array3, secret());
    const TavexType nested_pair = TavexType::make_tuple(pair(), secret());

    struct Case {
        const char* name;
        TavexType input;
        // Each step reads the previous one (the first reads the input reference, id 1).
        std::vector<std::pair<bool, std::uint64_t>> steps;  // (array accessor?, index or right?)
        std::uint64_t expected;
    };
    const std::vector<Case> cases = {
        {"array element 2", array3, {{true, 2}}, 3},
        {"array element 0", array3, {{true, 0}}, 1},
        {"tuple left", pair(), {{false, 0}}, 1},
        {"tuple right", pair(), {{false, 1}}, 2},
        {"element 1 of an array of tuples is its own header", array_of_pairs, {{true, 1}}, 4},
        {"element 0 of an array of tuples", array_of_pairs, {{true, 0}}, 1},
        {"right member of element 1", array_of_pairs, {{true, 1}, {false, 1}}, 6},
        {"left member of element 0", array_of_pairs, {{true, 0}, {false, 0}}, 2},
        {"right member after an array", tuple_of_array, {{false, 1}}, 5},
        {"element 2 of the left array", tuple_of_array, {{false, 0}, {true, 2}}, 4},
        {"right member after a tuple", nested_pair, {{false, 1}}, 4},
    };
    // Each step gets the next id and a declared type equal to the member it reaches, so the
    // declared-type checks never fail here.
    for (const Case& c : cases) {
        Program program;
        program.input("x", c.input).reference(1, "x", c.input);
        std::int64_t source = 1;
        TavexType member = c.input;
        for (const auto& [is_array, index] : c.steps) {
            const std::int64_t next = source + 1;
            if (is_array) {
                member = TavexType(member.array().inner_type);
                program.array_accessor(next, source, index, member);
            } else {
                member = TavexType(index == 0 ? member.tuple().left_type : member.tuple().right_type);
                program.tuple_accessor(next, source,
                                       index == 0 ? mir::model::TupleIndex::Left : mir::model::TupleIndex::Right,
                                       member);
            }
            source = next;
        }
        program.output("o", source, member);
        const auto bytecode = program.compile();
        ASSERT_TRUE(bytecode) << c.name << ": " << bytecode.error().to_string();
        EXPECT_EQ(inner_of_output(*bytecode, 0), addr(c.expected)) << c.name;
        // Accessors add no operations: the heap holds exactly the input's own cells.
        EXPECT_EQ(bytecode->operations_count(),
                  *jit_compiler::models::memory::address_count(c.input))
            << c.name;
    }
}

TEST(MIR2Bytecode, NewBuildsHeaderAndGets) {
    const TavexType array3 = TavexType::make_array(secret(), 3);
    Program program;
    // Input a is loaded at addr(0). Input b is a pair with its header at addr(1) and members at 2
    // and 3, so the Right accessor resolves to addr(3).
    program.input("a", secret()).input("b", pair()).reference(1, "a").reference(2, "b", pair());
    program.tuple_accessor(3, 2, mir::model::TupleIndex::Right);
    program.add(4, 1, 1);
    // The New takes a header at addr(5) and then one Get per element, each reading its element's
    // cell: addr(0), addr(3) and addr(4).
    program.op(mir::model::New{.id = id(5), .ty = array3, .elements = {id(1), id(3), id(4)}});
    // Element 1 of the new array is a Get; reading it gives the member's own value.
    program.array_accessor(6, 5, 1);
    const TavexType array1 = TavexType::make_array(secret(), 1);
    // Its single element is the accessor above, which resolves to addr(3) and not to the Get at
    // addr(7), so this New's Get also reads addr(3).
    program.op(mir::model::New{.id = id(7), .ty = array1, .elements = {id(6)}});
    program.output("n", 5, array3).output("e", 6).output("again", 7, array1);
    const auto bytecode = program.compile();
    ASSERT_TRUE(bytecode) << bytecode.error().to_string();
    EXPECT_EQ(heap(*bytecode), (std::vector<std::string>{
                                   "addr(0) rty(SecretInteger) = Load iaddr(0)",
                                   "addr(1) rty(Tuple (SecretInteger, SecretInteger)) = New",
                                   "addr(2) rty(SecretInteger) = Load iaddr(2)",
                                   "addr(3) rty(SecretInteger) = Load iaddr(3)",
                                   "addr(4) rty(SecretInteger) = Addition addr(0) addr(0)",
                                   "addr(5) rty(Array [SecretInteger:3]) = New",
                                   "addr(6) rty(SecretInteger) = Get addr(0)",
                                   "addr(7) rty(SecretInteger) = Get addr(3)",
                                   "addr(8) rty(SecretInteger) = Get addr(4)",
                                   "addr(9) rty(Array [SecretInteger:1]) = New",
                                   "addr(10) rty(SecretInteger) = Get addr(3)",
                               }));
    EXPECT_EQ(inner_of_output(*bytecode, 0), addr(5));
    // Output "e" likewise lands on addr(3), the member's own cell.
    EXPECT_EQ(inner_of_output(*bytecode, 1), addr(3));
}

TEST(MIR2Bytecode, SharedOperandsCompileOnce) {
    Program program;
    // Operation 2 is read twice by operation 3, and operation 3 is read by two outputs, yet each
    // is emitted once: a load and two additions make three operations.
    program.input("a", secret()).reference(1, "a").add(2, 1, 1).add(3, 2, 2);
    program.output("x", 3).output("y", 3).output("in", 1);
    // Not read by any output: never looked at, whatever its kind.
    program.op(mir::model::GreaterThan{.id = id(9), .left = id(1), .right = id(1), .ty = secret()});
    const auto bytecode = program.compile();
    ASSERT_TRUE(bytecode) << bytecode.error().to_string();
    EXPECT_EQ(bytecode->operations_count(), 3u);
    EXPECT_EQ(inner_of_output(*bytecode, 0), addr(2));
    EXPECT_EQ(inner_of_output(*bytecode, 1), addr(2));
    EXPECT_EQ(inner_of_output(*bytecode, 2), addr(0));
}

TEST(MIR2Bytecode, LiteralsAndRandom) {
    Program program;
    // Two literals share the name "one". All three are kept in the literal table, and a reference
    // by name resolves to the first, at laddr(0).
    program.literal("one", "1", TavexType::new_integer())
        .literal("flag", "TRUE", TavexType::new_boolean())
        .literal("one", "2", TavexType::new_integer());
    program.input("a", secret()).reference(1, "a");
    program.op(
        mir::model::LiteralReference{.id = id(2), .refers_to = "one", .ty = TavexType::new_integer()});
    program.op(mir::model::Random{.id = id(3), .ty = secret()});
    program.add(4, 2, 3).output("o", 4);
    const auto bytecode = program.compile();
    ASSERT_TRUE(bytecode) << bytecode.error().to_string();
    // Heap order is the input load, then the literal reference, then Random: the addition's
    // operands are placed left before right.
    EXPECT_EQ(heap(*bytecode)[1], "addr(1) rty(Integer) = LiteralRef laddr(0)");
    EXPECT_EQ(heap(*bytecode)[2], "addr(2) rty(SecretInteger) = Random");
    ASSERT_EQ(bytecode->literals().size(), 3u);
    // The text "TRUE" is parsed into the boolean value true.
    EXPECT_EQ(bytecode->literals()[1].to_string(),
              "rty(Boolean) = Literal(flag) val(Boolean(true))");
}

TEST(MIR2Bytecode, RefusedKinds) {
    struct Case {
        mir::model::Operation operation;
        std::string kind;
    };
    // A generic lambda, so it fills id, left and right on any record type that has those fields.
    const auto two = [](auto record) {
        record.id = id(2);
        record.left = id(1);
        record.right = id(1);
        return mir::model::Operation(record);
    };
    // Each refused kind gives the same generic text, and only the debug form names the kind; the
    // three boolean records report themselves as bitwise operations.
    const std::vector<Case> cases = {
        {mir::model::Reduce{.id = id(2), .inner = id(1), .initial = id(1)}, "reduce"},
        {mir::model::Map{.id = id(2), .inner = id(1)}, "map"},
        {mir::model::Unzip{.id = id(2), .this_ = id(1)}, "unzip"},
        {two(mir::model::Zip{}), "zip"},
        {two(mir::model::LessOrEqualThan{}), "less or equal than"},
        {two(mir::model::GreaterThan{}), "greater than"},
        {two(mir::model::GreaterOrEqualThan{}), "greater or equal than"},
        {mir::model::Cast{.id = id(2), .target = id(1)}, "cast"},
        {mir::model::TavexFunctionArgRef{.id = id(2), .refers_to = "x"}, "tavex function arg ref"},
        {mir::model::TavexFunctionCall{.id = id(2)}, "tavex function call"},
        {two(mir::model::NotEquals{}), "not equals"},
        {two(mir::model::BooleanAnd{}), "bitwise and"},
        {two(mir::model::BooleanOr{}), "bitwise or"},
        {two(mir::model::BooleanXor{}), "bitwise xor"},
    };
    for (const Case& c : cases) {
        Program program;
        // The refused operation has id 2 and is read by the output, so the pass must reach it.
        program.input("a", secret()).reference(1, "a").op(c.operation).output("o", 2);
        const auto bytecode = program.compile();
        ASSERT_FALSE(bytecode) << c.kind;
        EXPECT_EQ(bytecode.error().to_string(), "operation is not supported");
        EXPECT_EQ(bytecode.error().debug_string(), "OperationNotSupported(\"" + c.kind + "\")");
    }
}

// Every failure of a whole translation, with its text.
TEST(MIR2Bytecode, FailureTexts) {
    struct Case {
        const char* name;
        // Each case holds its own copy of the builder, so the blocks below can modify a fresh
        // base() without affecting each other.
        Program program;
        Kind kind;
        std::string text;
    };
    std::vector<Case> cases;
    // One secret input "a" read by reference 1 and no outputs; each block adds the single defect
    // it checks.
    const auto base = [] {
        Program program;
        program.input("a", secret()).reference(1, "a");
        return program;
    };
    {
        Program p = base();
        p.mir.inputs[0].party = "q";
        cases.push_back({"input party", p, Kind::PartyNotFound, "party q was not found"});
    }
    {
        Program p = base();
        // "literals" is refused as an input's party just as an undeclared name is.
        p.mir.inputs[0].party = "literals";
        cases.push_back({"pseudo-party", p, Kind::PartyNotFound, "party literals was not found"});
    }
    {
        Program p = base();
        // The input is fine; here it is the output that names an undeclared party.
        p.output("o", 1, secret(), "q");
        cases.push_back({"output party", p, Kind::PartyNotFound, "party q was not found"});
    }
    {
        Program p = base();
        // "abc" cannot be parsed as an integer, and the literal fails even though nothing
        // references it.
        p.literal("l", "abc", TavexType::new_integer());
        cases.push_back(
            {"literal text", p, Kind::LiteralValueParsingFailed, "failed parsing literal"});
    }
    {
        Program p = base();
        // A second reference to the same input is refused; each input may be loaded once.
        p.reference(2, "a");
        cases.push_back(
            {"two references", p, Kind::RedundantLoad, "input a is loaded multiple times"});
    }
    {
        Program p = base();
        // Declared but never referenced inputs are refused.
        p.input("x", secret());
        cases.push_back({"unread input", p, Kind::InputNotReferenced, "inputs is not used: x"});
    }
    {
        // The second declaration finds the only reference taken by the first.
        Program p = base();
        p.input("a", secret());
        cases.push_back({"declared twice", p, Kind::InputNotReferenced, "inputs is not used: a"});
    }
    {
        // Read twice is found before a name's being undeclared.
        Program p = base();
        p.reference(2, "y").reference(3, "y");
        cases.push_back(
            {"undeclared read twice", p, Kind::RedundantLoad, "input y is loaded multiple times"});
    }
    {
        Program p = base();
        // The error lists "y" before "z\"" even though "z\"" is read by the lower id, and it
        // quotes each name with its inner quote escaped.
        p.reference(2, "z\"").reference(3, "y");
        cases.push_back({"undeclared inputs", p, Kind::InputsNotExist,
                         "inputs do not exist: [\"y\", \"z\\\"\"]"});
    }
    {
        Program p = base();
        // Both output operations are missing, and the expected error names 13.
        p.output("o", 12).output("p", 13);
        cases.push_back({"missing output operation", p, Kind::OperationNotFound,
                         "operation OperationId(13) was not found"});
    }
    {
        Program p = base();
        // The missing operation here is an operand of a reachable addition, not an output's own
        // operation.
        p.add(2, 1, 14).output("o", 2);
        cases.push_back({"missing operand", p, Kind::OperationNotFound,
                         "operation OperationId(14) was not found"});
    }
    {
        Program p = base();
        p.op(mir::model::LiteralReference{
            .id = id(2), .refers_to = "none", .ty = TavexType::new_integer()});
        p.output("o", 2);
        cases.push_back(
            {"missing literal", p, Kind::LiteralNotFound, "literal none was not found"});
    }
    {
        Program p;
        // Even an n-tuple of a single secret is refused as an input type.
        const TavexType n_tuple = TavexType::make_n_tuple({secret()});
        p.input("t", n_tuple).reference(1, "t", n_tuple);
        cases.push_back({"n-tuple input", p, Kind::UnsupportedInputType,
                         "input type is not supported: new compound type"});
    }
    {
        Program p;
        // Index 3 of a three-element array is one past its end.
        p.input("x", TavexType::make_array(secret(), 3))
            .reference(1, "x", TavexType::make_array(secret(), 3))
            .array_accessor(2, 1, 3)
            .output("o", 2);
        cases.push_back({"index past an input array", p, Kind::ArrayAccessorOffset,
                         "offset calculation for an array accessor failed"});
    }
    {
        Program p = base();
        // The same bound holds for arrays built by New: index 1 of a one-element array.
        p.op(mir::model::New{.id = id(2), .ty = TavexType::make_array(secret(), 1), .elements = {id(1)}});
        p.array_accessor(3, 2, 1).output("o", 3);
        cases.push_back({"index past a new array", p, Kind::ArrayAccessorOffset,
                         "offset calculation for an array accessor failed"});
    }
    {
        Program p;
        // A tuple accessor on an array is refused when the source type is checked, before any
        // offset is computed.
        p.input("x", TavexType::make_array(secret(), 3))
            .reference(1, "x", TavexType::make_array(secret(), 3))
            .tuple_accessor(2, 1, mir::model::TupleIndex::Right)
            .output("o", 2);
        cases.push_back({"tuple accessor on an input array", p,
                         Kind::TupleAccessorIncompatibleType,
                         "incompatible sopurce type with a tuple accessor"});
    }
    {
        Program p = base();
        // Operation 2 reads 3 and 3 reads 2; the error names 3.
        p.add(2, 1, 3).add(3, 2, 1).output("o", 3);
        cases.push_back({"cycle of two", p, Kind::OperationCycle,
                         "operation OperationId(3) depends on its own result"});
    }
    {
        Program p = base();
        p.add(2, 1, 2).output("o", 2);
        cases.push_back({"reads itself", p, Kind::OperationCycle,
                         "operation OperationId(2) depends on its own result"});
    }
    {
        Program p = base();
        // Written with insert_or_assign directly so that the map key 5 differs from the record's
        // id 6.
        p.mir.operations.insert_or_assign(
            id(5), mir::model::Addition{.id = id(6), .left = id(1), .right = id(1), .ty = secret()});
        p.output("o", 5);
        cases.push_back({"key and id differ", p, Kind::OperationIdMismatch,
                         "operation OperationId(6) is stored under OperationId(5)"});
    }
    {
        Program p = base();
        // This reference is read by no output and names an undeclared input "b", yet the error
        // reported is the mismatch of key and id.
        p.mir.operations.insert_or_assign(
            id(7), mir::model::InputReference{.id = id(8), .refers_to = "b", .ty = secret()});
        cases.push_back({"input reference under another key", p, Kind::OperationIdMismatch,
                         "operation OperationId(8) is stored under OperationId(7)"});
    }
    {
        Program p = base();
        // The New declares an array of four but supplies one element.
        p.op(mir::model::New{.id = id(2), .ty = TavexType::make_array(secret(), 4), .elements = {id(1)}});
        p.output("o", 2, TavexType::make_array(secret(), 4));
        cases.push_back({"new of fewer elements", p, Kind::NewElementCountMismatch,
                         "operation OperationId(2) builds a value of 4 members from 1 elements"});
    }
    {
        Program p = base();
        // A pair declared with three elements is refused just as an array with too few is.
        p.op(mir::model::New{.id = id(2), .ty = pair(), .elements = {id(1), id(1), id(1)}});
        p.output("o", 2, pair());
        cases.push_back({"tuple of three elements", p, Kind::NewElementCountMismatch,
                         "operation OperationId(2) builds a value of 2 members from 3 elements"});
    }
    {
        Program p;
        // The reference reads "x" as an array of five, while "x" is declared as a single secret.
        p.input("x", secret()).reference(1, "x", TavexType::make_array(secret(), 5));
        cases.push_back({"reference type", p, Kind::InputTypeMismatch,
                         "input x is read as Array [SecretInteger:5] but declared as "
                         "SecretInteger"});
    }
    {
        Program p;
        // Its cells number in the trillions, far past the limit quoted in the message.
        const TavexType huge = TavexType::make_array(secret(), 1'000'000'000'000);
        p.input("x", huge).reference(1, "x", huge);
        cases.push_back({"huge input", p, Kind::MemoryLimitExceeded,
                         "program memory exceeds the limit of 1048576 cells"});
    }
    {
        Program p = base();
        // Each pair takes three cells (its header and two members), so UINT64_MAX/2 pairs plus the
        // array header overflow 64 bits; the overflow is reported as the same limit error.
        const TavexType huge = TavexType::make_array(pair(), UINT64_MAX / 2);
        p.op(mir::model::Random{.id = id(2), .ty = huge}).output("o", 2, huge);
        cases.push_back({"output past any count", p, Kind::MemoryLimitExceeded,
                         "program memory exceeds the limit of 1048576 cells"});
    }
    // Declared compound types that are not their values' would hand out other values.
    {
        Program p;
        // The value is an array of three, but the output declares five.
        p.input("x", TavexType::make_array(secret(), 3))
            .reference(1, "x", TavexType::make_array(secret(), 3))
            .output("o", 1, TavexType::make_array(secret(), 5));
        cases.push_back({"output wider than its value", p, Kind::DeclaredTypeMismatch,
                         "output o is declared as Array [SecretInteger:5] but its value is "
                         "Array [SecretInteger:3]"});
    }
    {
        Program p = base();
        // The value is a pair, and the output declares an array of two of the same width.
        p.op(mir::model::New{.id = id(2), .ty = pair(), .elements = {id(1), id(1)}});
        p.output("o", 2, TavexType::make_array(secret(), 2));
        cases.push_back({"output of another compound kind", p, Kind::DeclaredTypeMismatch,
                         "output o is declared as Array [SecretInteger:2] but its value is "
                         "Tuple (SecretInteger, SecretInteger)"});
    }
    {
        Program p = base();
        p.literal("seven", "7", TavexType::new_integer());
        // A literal reference's declared type must match its literal's type: here an array of
        // three integers against one integer.
        p.op(mir::model::LiteralReference{.id = id(2),
                                   .refers_to = "seven",
                                   .ty = TavexType::make_array(TavexType::new_integer(), 3)});
        p.array_accessor(3, 2, 0, TavexType::new_integer()).add(4, 3, 1).output("o", 4);
        cases.push_back({"literal read as an array", p, Kind::DeclaredTypeMismatch,
                         "literal reference seven is declared as Array [Integer:3] but its "
                         "value is Integer"});
    }
    {
        Program p = base();
        p.literal("seven", "7", TavexType::new_integer());
        // Declaring a public literal as secret is refused, although operations may be declared
        // with a visibility other than their operands'.
        p.op(mir::model::LiteralReference{.id = id(2), .refers_to = "seven", .ty = secret()});
        p.add(3, 2, 1).output("o", 3);
        cases.push_back({"public literal read as a secret", p, Kind::DeclaredTypeMismatch,
                         "literal reference seven is declared as SecretInteger but its value "
                         "is Integer"});
    }
    {
        Program p = base();
        // Declared as an array of UINT32_MAX integers, the Reveal's output alone would exceed the
        // cell limit, yet the failure reported is a declared-type mismatch.
        const TavexType wide = TavexType::make_array(TavexType::new_integer(), UINT32_MAX);
        p.op(mir::model::Reveal{.id = id(2), .this_ = id(1), .ty = wide});
        p.op(mir::model::New{.id = id(3), .ty = TavexType::make_tuple(wide, secret()),
                      .elements = {id(2), id(1)}});
        p.output("o", 3, TavexType::make_tuple(wide, secret()));
        cases.push_back({"reveal wider than its operand", p, Kind::DeclaredTypeMismatch,
                         "Reveal OperationId(2) is declared as Array [Integer:4294967295] but "
                         "its value is Integer"});
    }
    {
        Program p;
        const TavexType vector = TavexType::make_array(secret(), 3);
        p.input("v", vector).reference(1, "v", vector);
        // The inner product of two arrays of three is a single secret, so a declaration as an
        // array of a million is refused.
        p.op(mir::model::InnerProduct{.id = id(2),
                               .left = id(1),
                               .right = id(1),
                               .ty = TavexType::make_array(secret(), 1'000'000)});
        p.output("o", 2, TavexType::make_array(secret(), 1'000'000));
        cases.push_back({"inner product declared as an array", p, Kind::DeclaredTypeMismatch,
                         "InnerProduct OperationId(2) is declared as Array [SecretInteger:1000000] "
                         "but its value is SecretInteger"});
    }
    // Each case must fail with the expected kind, and also with the exact text that the user sees.
    for (const Case& c : cases) {
        const auto bytecode = c.program.compile();
        ASSERT_FALSE(bytecode) << c.name;
        EXPECT_EQ(bytecode.error().kind(), c.kind)
            << c.name << ": " << bytecode.error().debug_string();
        EXPECT_EQ(bytecode.error().to_string(), c.text) << c.name;
    }
}

TEST(MIR2Bytecode, CausesAreKept) {
    Program p;
    p.input("x", secret()).reference(1, "x").literal("l", "abc", TavexType::new_integer());
    // The literal parse failure is kept as the cause, and it is the same error that
    // literal_value_error() returns.
    const auto literal = p.compile();
    ASSERT_FALSE(literal);
    ASSERT_TRUE(literal.error().cause());
    EXPECT_EQ(literal.error().cause()->to_string(),
              literal.error().literal_value_error()->to_string());

    Program q;
    const TavexType huge = TavexType::make_array(secret(), 1'000'000'000'000);
    q.input("x", huge).reference(1, "x", huge);
    const auto memory = q.compile();
    ASSERT_FALSE(memory);
    // The cause is the memory layer's own error; its text lacks the "program" prefix of the outer
    // message.
    EXPECT_EQ(memory.error().cause()->to_string(), "memory exceeds the limit of 1048576 cells");
}

TEST(MIR2Bytecode, OperandFailuresNameTheRecord) {
    // An empty context knows no operations and no inputs, so each operand lookup below fails.
    const MIR2BytecodeContext context;
    struct Case {
        basic_types::Result<jit_compiler::mir2bytecode::OperationTransformation, MIR2BytecodeError>
            result;
        std::string text;
    };
    // Operand failures are wrapped with the record's name. A default-constructed operand id
    // renders as "invalid operation ID". A New reports its missing element unwrapped, and an input
    // reference reports the input's name.
    const std::vector<Case> cases = {
        {jit_compiler::mir2bytecode::from_mir(
             context, mir::model::Subtraction{.id = id(1), .left = id(12), .right = id(13)}),
         "construction of Subtraction failed: operation OperationId(12) was not found"},
        {jit_compiler::mir2bytecode::from_mir(context, mir::model::Addition{.id = id(1)}),
         "construction of Addition failed: operation invalid operation ID was not found"},
        {jit_compiler::mir2bytecode::from_mir(
             context, mir::model::IfElse{.id = id(1), .this_ = id(4)}),
         "construction of IfElse failed: operation OperationId(4) was not found"},
        {jit_compiler::mir2bytecode::from_mir(context, mir::model::Reveal{.id = id(1), .this_ = id(4)}),
         "construction of Reveal failed: operation OperationId(4) was not found"},
        {jit_compiler::mir2bytecode::from_mir(
             context, mir::model::New{.id = id(1), .ty = pair(), .elements = {id(4), id(5)}}),
         "operation OperationId(4) was not found"},
        {MIR2Bytecode::transform_input_reference(
             context, mir::model::InputReference{.id = id(1), .refers_to = "gone"}),
         "input gone was not found"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.result) << c.text;
        EXPECT_EQ(c.result.error().to_string(), c.text);
    }
}

// Deep programs cost no machine stack, and refusals stay linear.
TEST(MIR2Bytecode, LongChains) {
    // Each addition i reads i - 1 and the reference 0, so the chain is 100'000 operations deep.
    constexpr std::int64_t kLength = 100'000;
    Program chain;
    chain.input("a", secret()).reference(0, "a");
    for (std::int64_t i = 1; i <= kLength; ++i) chain.add(i, i - 1, 0);
    chain.output("o", kLength);
    const auto bytecode = chain.compile();
    ASSERT_TRUE(bytecode) << bytecode.error().to_string();
    // The result is one load plus kLength additions, with the last addition at addr(kLength).
    EXPECT_EQ(bytecode->operations_count(), static_cast<std::size_t>(kLength + 1));
    EXPECT_EQ(inner_of_output(*bytecode, 0), addr(kLength));

    // The same chain closed into a ring through its first addition.
    Program ring = chain;
    // Since op() replaces by id, this rewrites addition 1 to read the last addition, closing the
    // chain into a ring 1 → … → kLength → 1.
    ring.add(1, kLength, 0);
    const auto refused = ring.compile();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), Kind::OperationCycle);
}

}  // namespace

namespace {

// The limit holds for all inputs and outputs together; the largest program it admits compiles,
// one load per cell.
TEST(MIR2Bytecode, InputAtTheCellLimit) {
    // Each array of limit/2 secrets takes limit/2 + 1 cells, so two of them need limit + 2 cells.
    // They are refused even with no references or outputs.
    const std::uint64_t limit = jit_compiler::models::memory::MAX_MEMORY_CELLS;
    const TavexType half = TavexType::make_array(secret(), limit / 2);
    Program two_halves;
    two_halves.input("x", half).input("y", half);
    const auto refused = two_halves.compile();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), Kind::MemoryLimitExceeded);

    // The array takes limit - 1 cells, its header and limit - 2 loads, and the scalar output takes
    // one more, for exactly limit cells.
    const TavexType largest = TavexType::make_array(secret(), limit - 2);
    Program program;
    // Index limit - 3 is the last element, at heap address limit - 2 just after the header.
    program.input("x", largest).reference(1, "x", largest).array_accessor(2, 1, limit - 3);
    program.output("last", 2);
    const auto admitted = program.compile();
    ASSERT_TRUE(admitted) << admitted.error().to_string();
    EXPECT_EQ(admitted->operations_count(), limit - 1);
    EXPECT_EQ(inner_of_output(*admitted, 0), addr(limit - 2));
}

// The check from the types alone agrees with placing: inputs and outputs count together, and
// a count that does not fit in 64 bits is past the limit too.
TEST(MIR2Bytecode, CellsAreCheckedFromTheTypesAlone) {
    const std::uint64_t limit = jit_compiler::models::memory::MAX_MEMORY_CELLS;
    // Checks only the MIR's declared types; nothing is placed.
    const auto check = [](const Program& program) {
        return MIR2Bytecode::check_memory_cells(program.mir);
    };
    const TavexType largest = TavexType::make_array(secret(), limit - 2);
    Program full;
    // Exactly limit cells: limit - 1 for the input and one for the output.
    full.input("x", largest).reference(1, "x", largest).array_accessor(2, 1, 0).output("o", 2);
    EXPECT_TRUE(check(full));
    // A second output reading the same operation still adds a cell, giving limit + 1, which is
    // refused with the same text that compile produces.
    full.output("p", 2);
    ASSERT_FALSE(check(full));
    EXPECT_EQ(check(full).error().kind(), Kind::MemoryLimitExceeded);
    EXPECT_EQ(check(full).error().to_string(), full.compile().error().to_string());

    Program overflowing;
    // Each inner array takes UINT64_MAX/2 + 1 cells, so four of them overflow 64 bits; the
    // overflow is reported as the limit being exceeded.
    const TavexType wide = TavexType::make_array(secret(), UINT64_MAX / 2);
    overflowing.input("x", TavexType::make_array(wide, 4));
    ASSERT_FALSE(check(overflowing));
    EXPECT_EQ(check(overflowing).error().kind(), Kind::MemoryLimitExceeded);
}

}  // namespace

namespace {

namespace model = mir::model;

TavexType integer() { return TavexType::new_integer(); }
TavexType array(TavexType inner, std::uint64_t size) {
    return TavexType::make_array(std::move(inner), size);
}

// Inputs read by references 1 to 11, for the operations of the cases below (ids from 20).
Program with_inputs() {
    const std::vector<std::pair<std::string, TavexType>> inputs = {
        {"s", secret()},
        {"p", integer()},
        {"b", TavexType::new_secret_boolean()},
        {"u", TavexType::new_unsigned_integer()},
        {"x", array(secret(), 3)},
        {"y", array(secret(), 3)},
        {"k", TavexType::new_ecdsa_private_key()},
        {"d", TavexType::new_ecdsa_digest_message()},
        {"q", array(integer(), 3)},
        {"c", TavexType::new_boolean()},
        {"t", TavexType::make_tuple(array(secret(), 3), secret())},
    };
    Program program;
    std::int64_t op_id = 1;
    for (const auto& [name, ty] : inputs) program.input(name, ty).reference(op_id++, name, ty);
    return program;
}

template <class Record>
model::Operation two(std::int64_t left, std::int64_t right, TavexType ty) {
    return Record{.id = id(20), .left = id(left), .right = id(right), .ty = std::move(ty)};
}
template <class Record>
model::Operation one(std::int64_t operand, TavexType ty) {
    return Record{.id = id(20), .this_ = id(operand), .ty = std::move(ty)};
}
model::Operation choice(std::int64_t cond, std::int64_t left, std::int64_t right, TavexType ty) {
    // `this_` is the condition, and `arg_0` and `arg_1` are the two branches.
    return model::IfElse{.id = id(20), .this_ = id(cond), .arg_0 = id(left), .arg_1 = id(right), .ty = std::move(ty)};
}
model::Operation made(std::vector<std::int64_t> elements, TavexType ty) {
    // A New at id 20 with its elements in the given order.
    model::New record{.id = id(20), .ty = std::move(ty)};
    for (const std::int64_t element : elements) record.elements.push_back(id(element));
    return record;
}

// Each operation's declared type against what its operands give: the same tree over leaves of
// the same kinds, each leaf's visibility the declaration's. The operation is read by one
// output of its own declared type; an empty text means it compiles.
TEST(MIR2Bytecode, DeclaredTypesFollowTheirOperands) {
    const TavexType secret_boolean = TavexType::new_secret_boolean();
    const TavexType unsigned_integer = TavexType::new_unsigned_integer();
    struct Case {
        const char* name;
        model::Operation operation;
        std::string text;
    };
    // Worked cases: p (an integer) plus c (a boolean) reports Boolean, the right operand's kind. s
    // / p declared unsigned reports SecretInteger. The inner product of x and q is SecretInteger.
    // The choice between x and s reports its second branch, SecretInteger. For a New, the first
    // element that fails is named by its index.
    const std::vector<Case> cases = {
        {"addition of a secret and a public number", two<model::Addition>(1, 2, secret()), ""},
        {"addition declared public over a secret", two<model::Addition>(1, 2, integer()), ""},
        {"addition declared as an array", two<model::Addition>(1, 1, array(secret(), 2)),
         "Addition OperationId(20) is declared as Array [SecretInteger:2] but its value is "
         "SecretInteger"},
        {"addition of another kind on the right", two<model::Addition>(2, 10, integer()),
         "Addition OperationId(20) is declared as Integer but its value is Boolean"},
        {"subtraction of arrays", two<model::Subtraction>(5, 6, array(secret(), 3)), ""},
        {"multiplication declared wider", two<model::Multiplication>(5, 6, array(secret(), 4)),
         "Multiplication OperationId(20) is declared as Array [SecretInteger:4] but its value "
         "is Array [SecretInteger:3]"},
        {"division", two<model::Division>(1, 2, unsigned_integer),
         "Division OperationId(20) is declared as UnsignedInteger but its value is "
         "SecretInteger"},
        {"modulo", two<model::Modulo>(1, 2, secret()), ""},
        {"power of public arrays declared wider", two<model::Power>(9, 9, array(integer(), 5)),
         "Power OperationId(20) is declared as Array [Integer:5] but its value is "
         "Array [Integer:3]"},
        {"left shift", two<model::LeftShift>(1, 4, secret()), ""},
        {"right shift declared as its amount", two<model::RightShift>(1, 4, unsigned_integer),
         "RightShift OperationId(20) is declared as UnsignedInteger but its value is "
         "SecretInteger"},
        {"truncation of an array declared wider", two<model::TruncPr>(5, 4, array(secret(), 5)),
         "TruncPr OperationId(20) is declared as Array [SecretInteger:5] but its value is "
         "Array [SecretInteger:3]"},
        {"less than", two<model::LessThan>(1, 2, secret_boolean), ""},
        {"less than declared as a number", two<model::LessThan>(1, 2, secret()),
         "LessThan OperationId(20) is declared as SecretInteger but its value is "
         "SecretBoolean"},
        {"equality declared as a number", two<model::Equals>(2, 2, integer()),
         "Equals OperationId(20) is declared as Integer but its value is Boolean"},
        {"public output equality", two<model::PublicOutputEquality>(1, 1, TavexType::new_boolean()), ""},
        {"public output equality declared as a number",
         two<model::PublicOutputEquality>(1, 1, secret()),
         "PublicOutputEquality OperationId(20) is declared as SecretInteger but its value is "
         "Boolean"},
        {"signature", two<model::EcdsaSign>(7, 8, TavexType::new_ecdsa_signature()), ""},
        {"signature declared as a number", two<model::EcdsaSign>(7, 8, secret()),
         "EcdsaSign OperationId(20) is declared as SecretInteger but its value is "
         "EcdsaSignature"},
        {"inner product declared as its vectors' element", two<model::InnerProduct>(5, 9, secret()), ""},
        {"inner product declared as a truth value", two<model::InnerProduct>(5, 9, secret_boolean),
         "InnerProduct OperationId(20) is declared as SecretBoolean but its value is "
         "SecretInteger"},
        {"not", one<model::Not>(3, secret_boolean), ""},
        {"not declared as a number", one<model::Not>(3, integer()),
         "Not OperationId(20) is declared as Integer but its value is SecretBoolean"},
        {"reveal declared secret: its protocol opens it all the same", one<model::Reveal>(1, secret()), ""},
        {"reveal of an array", one<model::Reveal>(5, array(integer(), 3)), ""},
        {"reveal of an array declared wider", one<model::Reveal>(5, array(integer(), 4)),
         "Reveal OperationId(20) is declared as Array [Integer:4] but its value is "
         "Array [Integer:3]"},
        {"choice between arrays declared wider", choice(3, 5, 6, array(secret(), 5)),
         "IfElse OperationId(20) is declared as Array [SecretInteger:5] but its value is "
         "Array [SecretInteger:3]"},
        {"choice between a public and a secret array", choice(3, 9, 5, array(secret(), 3)), ""},
        {"choice whose second branch is another kind", choice(3, 5, 1, array(secret(), 3)),
         "IfElse OperationId(20) is declared as Array [SecretInteger:3] but its value is "
         "SecretInteger"},
        {"new of arrays declared wider", made({5, 6}, array(array(secret(), 5), 2)),
         "element 0 of New OperationId(20) is declared as Array [SecretInteger:5] but its value "
         "is Array [SecretInteger:3]"},
        {"new tuple declared secret over a public member", made({2, 1}, pair()), ""},
        {"new tuple of another member kind",
         made({2, 1}, TavexType::make_tuple(integer(), TavexType::new_boolean())),
         "element 1 of New OperationId(20) is declared as Boolean but its value is "
         "SecretInteger"},
        {"new of an n-tuple", made({1, 2}, TavexType::make_n_tuple({secret(), integer()})), ""},
        {"array accessor declared public over its secret element",
         model::ArrayAccessor{.id = id(20), .index = 1, .source = id(5), .ty = integer()}, ""},
        {"array accessor of another kind",
         model::ArrayAccessor{.id = id(20), .index = 1, .source = id(5),
                              .ty = TavexType::new_boolean()},
         "ArrayAccessor OperationId(20) is declared as Boolean but its value is SecretInteger"},
        {"tuple accessor declared wider",
         model::TupleAccessor{.id = id(20), .index = model::TupleIndex::Left, .source = id(11),
                              .ty = array(secret(), 4)},
         "TupleAccessor OperationId(20) is declared as Array [SecretInteger:4] but its value is "
         "Array [SecretInteger:3]"},
        {"tuple accessor after a compound member",
         model::TupleAccessor{.id = id(20), .index = model::TupleIndex::Right, .source = id(11),
                              .ty = secret()},
         ""},
    };
    for (const Case& c : cases) {
        Program program = with_inputs();
        // The output declares the operation's own type, so any failure comes from the operation's
        // declaration.
        program.op(c.operation).output("o", 20, c.operation.ty());
        const auto bytecode = program.compile();
        if (c.text.empty()) {
            EXPECT_TRUE(bytecode) << c.name << ": " << bytecode.error().to_string();
            continue;
        }
        ASSERT_FALSE(bytecode) << c.name;
        EXPECT_EQ(bytecode.error().kind(), Kind::DeclaredTypeMismatch) << c.name;
        EXPECT_EQ(bytecode.error().to_string(), c.text) << c.name;
    }
}

// Outputs: a primitive one is held to the same rule, a compound one must be its value's type.
TEST(MIR2Bytecode, DeclaredOutputTypes) {
    // Value 1 is the secret s, so declaring it Integer only changes its visibility and is
    // accepted, while Boolean changes its kind. Value 9 is the public array q, which must be
    // declared exactly as Array [Integer:3].
    const struct {
        std::int64_t value;
        TavexType declared;
        std::string text;
    } cases[] = {
        {1, integer(), ""},
        {1, TavexType::new_boolean(), "output o is declared as Boolean but its value is SecretInteger"},
        {9, array(integer(), 3), ""},
        {9, array(secret(), 3),
         "output o is declared as Array [SecretInteger:3] but its value is Array [Integer:3]"},
    };
    for (const auto& c : cases) {
        Program program = with_inputs();
        program.output("o", c.value, c.declared);
        const auto bytecode = program.compile();
        if (c.text.empty()) {
            EXPECT_TRUE(bytecode) << c.declared.to_string() << ": " << bytecode.error().to_string();
        } else {
            ASSERT_FALSE(bytecode) << c.declared.to_string();
            EXPECT_EQ(bytecode.error().to_string(), c.text);
        }
    }
}

// Every producer of a compound value other than `New` and an input's loads holds it in its one
// cell: an accessor into it is refused instead of reading the operation placed next.
TEST(MIR2Bytecode, AccessorsIntoValuesHeldWhole) {
    const TavexType opened = array(integer(), 3);
    const TavexType tuple_of_array = TavexType::make_tuple(array(secret(), 3), secret());
    struct Case {
        model::Operation producer;
        std::string record;
    };
    // Each producer sits at id 20 with a compound declared type. The IfElse over t is the one
    // tuple-valued producer, so it is read with a tuple accessor.
    const std::vector<Case> cases = {
        {one<model::Reveal>(5, opened), "Reveal"},
        {choice(10, 9, 9, opened), "IfElse"},
        {choice(3, 11, 11, tuple_of_array), "IfElse"},
        {model::Random{.id = id(20), .ty = array(secret(), 3)}, "Random"},
        {two<model::Power>(9, 9, opened), "Power"},
        {two<model::LeftShift>(9, 4, opened), "LeftShift"},
        {two<model::TruncPr>(5, 4, array(secret(), 3)), "TruncPr"},
        {two<model::Addition>(5, 6, array(secret(), 3)), "Addition"},
    };
    for (const Case& c : cases) {
        for (const bool through_new : {false, true}) {
            Program program = with_inputs();
            const TavexType& whole = c.producer.ty();
            program.op(c.producer);
            std::int64_t source = 20;
            if (through_new) {
                // Read through the `Get` of a `New` that holds the value as its element.
                program.op(model::New{.id = id(21), .ty = array(whole, 1), .elements = {id(20)}});
                program.array_accessor(22, 21, 0, whole);
                source = 22;
            }
            const bool tuple = whole.to_type_kind() == tavex_type::TavexTypeKind::Tuple;
            if (tuple) {
                program.tuple_accessor(30, source, model::TupleIndex::Right, secret());
            } else {
                // Index 2 exists in every array producer here, so the refusal cannot come from an
                // out-of-range offset.
                program.array_accessor(30, source, 2, TavexType(whole.array().inner_type));
            }
            // Secret operations placed after the producer: the accessor used to land on one.
            program.add(31, 1, 1).add(32, 31, 1).add(33, 32, 1);
            // The multiplication reads accessor 30, so the output reaches the accessor; without
            // it, 30 would never be translated.
            program.op(model::Multiplication{.id = id(34), .left = id(30), .right = id(33), .ty = secret()});
            program.output("o", 34);
            const auto bytecode = program.compile();
            ASSERT_FALSE(bytecode) << c.record;
            EXPECT_EQ(bytecode.error().kind(), Kind::MemberOfWholeValue) << c.record;
            EXPECT_EQ(bytecode.error().to_string(),
                      "operation OperationId(30) reads a member of the result of " + c.record +
                          ", which keeps its members in one cell");
        }
    }
}

// The `New` elements of one program are bounded together, before any `Get` is made; the bound
// grows with the program's operations.
TEST(MIR2Bytecode, NewElementsOnABudget) {
    using jit_compiler::models::memory::new_elements_limit;
    const std::uint64_t repeated = jit_compiler::models::memory::MAX_REPEATED_NEW_ELEMENTS;
    // The bound is MAX_REPEATED_NEW_ELEMENTS plus the program's operation count, capped at
    // MAX_NEW_ELEMENTS: 0 gives the base, 10 gives base + 10, and UINT64_MAX hits the cap.
    EXPECT_EQ(new_elements_limit(0), repeated);
    EXPECT_EQ(new_elements_limit(10), repeated + 10);
    EXPECT_EQ(new_elements_limit(UINT64_MAX), jit_compiler::models::memory::MAX_NEW_ELEMENTS);

    // Two operations: a reference and one `New` one element past the limit.
    Program one_new;
    one_new.input("a", secret()).reference(1, "a");
    // With two operations the bound is repeated + 2, so this New carries repeated + 3 elements;
    // the message quotes the bound, not the count.
    const std::uint64_t past = new_elements_limit(2) + 1;
    one_new.op(model::New{.id = id(2), .ty = array(secret(), past), .elements = std::vector<OperationId>(past, id(1))});
    one_new.output("o", 2, array(secret(), past));
    const auto refused = one_new.compile();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(),
              "elements of the program's New operations exceed the limit of " +
                  std::to_string(repeated + 2));
    EXPECT_EQ(refused.error().debug_string(),
              "NewElementsLimitExceeded(" + std::to_string(repeated + 2) + ")");

    // Four operations: two `New` arrays, each within the limit, past it together.
    const std::uint64_t half = new_elements_limit(4) / 2 + 1;
    Program two_news;
    two_news.input("a", secret()).reference(1, "a");
    for (const std::int64_t op_id : {2, 3}) {
        two_news.op(model::New{.id = id(op_id), .ty = array(secret(), half), .elements = std::vector<OperationId>(half, id(1))});
    }
    two_news.op(model::InnerProduct{.id = id(4), .left = id(2), .right = id(3), .ty = secret()});
    two_news.output("o", 4);
    const auto together = two_news.compile();
    ASSERT_FALSE(together);
    EXPECT_EQ(together.error().kind(), Kind::NewElementsLimitExceeded);
}

}  // namespace
