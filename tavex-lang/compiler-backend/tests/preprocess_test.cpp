/*
 * Tests the pass that rewrites high-level MIR operations (boolean connectives, derived
 * comparisons, map, reduce, zip, unzip and function calls) into core kinds. The `describe` helpers
 * turn operations into short strings, so each expected rewrite is checked as an ordered list of
 * strings. Each `ProgramBuilder` program has a chosen largest key, which fixes the first fresh id
 * a `PreprocessorContext` hands out. The tests go from single-operation `preprocess` calls,
 * through the context's reference maps, function lookup, `replace` and inlining, up to the
 * `PreprocessingVisitor` and the whole-program driver. A context keeps its id counter and
 * reference maps between calls, so the order of calls on one context decides which ids come out.
 */
#include "tavex_compiler_backend/preprocess.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "program_builder.hpp"

namespace tavex_compiler_backend::preprocess {
namespace {

using namespace testing_programs;
// Every rewrite and the driver, with their error.
using namespace error;
using namespace function_preprocessor;
using namespace operation_preprocessors;
using namespace preprocessor;
using mir_model::model::OperationKind;
using mir_model::model::OperationMap;
using mir_model::model::TavexFunction;

// "Kind id (operands)": a call lists its args, accessors their index or half.
std::string describe(const Operation& operation) {
    // Starts with the kind name and the id, then the operand list; an Addition 7 reading 3 and 4
    // prints as "Addition 7 (3, 4)".
    std::string text = std::string(mir_model::model::kind_name(operation.kind())) + " " +
                       std::to_string(operation.id().value());
    std::vector<OperationId> operands = operation.incoming_operations();
    // For a call, the argument list takes the place of `incoming_operations`, and the callee is
    // printed as "f<id>" before the parentheses, as in "TavexFunctionCall 12 f1 (10)".
    if (const auto* call = operation.get_if<mir_model::model::TavexFunctionCall>()) {
        operands = call->args;
        text += " f" + std::to_string(call->function_id.value());
    }
    text += " (";
    // Operands are joined with ", ", so an operation with no operands prints "()".
    for (std::size_t i = 0; i < operands.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(operands[i].value());
    }
    text += ")";
    // The element index goes in brackets after the operand list, e.g. "ArrayAccessor 10 (3)[0]".
    if (const auto* accessor = operation.get_if<mir_model::model::ArrayAccessor>()) {
        text += "[" + std::to_string(accessor->index) + "]";
    }
    // The accessed half is added after a dot; the expected strings show ".left" and ".right".
    if (const auto* accessor = operation.get_if<mir_model::model::TupleAccessor>()) {
        text += "." + std::string(mir_model::model::to_string(accessor->index));
    }
    return text;
}

// Keeps the order of the replacement list, so each expectation checks order as well as content.
std::vector<std::string> describe(const Replacements& operations) {
    std::vector<std::string> lines;
    for (const Operation& operation : operations) lines.push_back(describe(operation));
    return lines;
}

// Follows the map's iteration order; the visitor test expects ascending keys (3, 4, 7, 9, 10).
std::vector<std::string> describe(const OperationMap& operations) {
    std::vector<std::string> lines;
    for (const auto& [key, operation] : operations) lines.push_back(describe(operation));
    return lines;
}

// `next_id` draws and uses up an id, so this is only a test's last check on a context; the nested
// `.value()` calls unwrap the expected result and then the `OperationId`.
std::int64_t next_fresh(PreprocessorContext& context) { return context.next_id().value().value(); }

// Operands 3 and 4, largest key 9: the first fresh id is 10.
ProgramMIR operands_program() {
    // Secret booleans let the lowering test check that every replacement carries exactly this
    // type.
    return ProgramBuilder()
        .random(3, secret_boolean())
        .random(4, secret_boolean())
        .random(9, secret_boolean())
        .build();
}

template <class Record>
Record two_operand(TavexType ty = secret_boolean()) {
    return Record{.id = OperationId(7), .left = OperationId(3), .right = OperationId(4),
                  .ty = std::move(ty), .source_ref_index = SourceRefIndex(5)};
}

// One lowering case: the expected replacement strings in order, and the id `next_fresh` should
// return afterwards, which is 10 plus the number of fresh ids the rewrite drew.
struct LoweringCase {
    std::string name;
    Operation operation;
    std::vector<std::string> replacements;
    std::int64_t next_fresh_id;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const LoweringCase& test_case, std::ostream* out) { *out << test_case.name; }

class TwoOperandLowering : public testing::TestWithParam<LoweringCase> {};

TEST_P(TwoOperandLowering, GivesTheExactListAndDrawsIdsInOrder) {
    PreprocessorContext context(operands_program());
    // Each run builds its own context, so fresh ids always start at 10 whatever case ran before.
    auto replacements = preprocess(GetParam().operation, context);
    ASSERT_TRUE(replacements) << replacements.error().to_string();
    EXPECT_EQ(describe(*replacements), GetParam().replacements);
    // Helper operations with fresh ids must also keep the original type and source ref, not just
    // the one that keeps id 7.
    for (const Operation& replacement : *replacements) {
        EXPECT_EQ(replacement.ty(), secret_boolean());
        EXPECT_EQ(replacement.source_ref_index(), SourceRefIndex(5));
    }
    EXPECT_EQ(next_fresh(context), GetParam().next_fresh_id);
}

// In every case the operation that produces the original result keeps id 7, so anything reading 7
// still gets the right value, and helpers take fresh ids from 10 upward. BooleanOr becomes (a + b)
// - ab, with helpers 10 and 11. BooleanXor becomes (a + b) - (ab + ab), with helpers 10 to 12.
// GreaterThan only swaps the operands of a LessThan and draws nothing. The three negated forms put
// a Not at 7 over one fresh comparison at 10; the Not is listed first.
INSTANTIATE_TEST_SUITE_P(
    Preprocess, TwoOperandLowering,
    testing::Values(
        LoweringCase{"BooleanAnd", two_operand<mir_model::model::BooleanAnd>(),
                     {"Multiplication 7 (3, 4)"}, 10},
        LoweringCase{"BooleanOr", two_operand<mir_model::model::BooleanOr>(),
                     {"Addition 10 (3, 4)", "Multiplication 11 (3, 4)", "Subtraction 7 (10, 11)"},
                     12},
        LoweringCase{"BooleanXor", two_operand<mir_model::model::BooleanXor>(),
                     {"Addition 10 (3, 4)", "Multiplication 11 (3, 4)", "Addition 12 (11, 11)",
                      "Subtraction 7 (10, 12)"},
                     13},
        LoweringCase{"GreaterThan", two_operand<mir_model::model::GreaterThan>(), {"LessThan 7 (4, 3)"},
                     10},
        LoweringCase{"LessOrEqualThan", two_operand<mir_model::model::LessOrEqualThan>(),
                     {"Not 7 (10)", "LessThan 10 (4, 3)"}, 11},
        LoweringCase{"GreaterOrEqualThan", two_operand<mir_model::model::GreaterOrEqualThan>(),
                     {"Not 7 (10)", "LessThan 10 (3, 4)"}, 11},
        LoweringCase{"NotEquals", two_operand<mir_model::model::NotEquals>(),
                     {"Not 7 (10)", "Equals 10 (3, 4)"}, 11}),
    [](const auto& info) { return info.param.name; });

// Addition is already a core kind: `is_preprocessable` rejects it, and `preprocess` returns an
// error instead of an empty list.
TEST(Preprocess, CoreKindsAreNotPreprocessable) {
    PreprocessorContext context(operands_program());
    const Operation addition = two_operand<mir_model::model::Addition>();
    EXPECT_FALSE(is_preprocessable(addition));
    EXPECT_TRUE(is_preprocessable(Operation(two_operand<mir_model::model::BooleanAnd>())));
    auto result = preprocess(addition, context);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(), "operation can not be preprocessed");
}

// ---- the context and array accessors ---------------------------------------------------------

TEST(PreprocessorContext, ReferenceMapsKeepTheHighestKeyOfEachName) {
    // Name "x" is read under keys 2 and 6 and literal "k" under 3 and 8. The largest key is 8, so
    // the first fresh id is 9.
    ProgramMIR program = ProgramBuilder()
                             .read(2, "x", integer())
                             .read(6, "x", integer())
                             .read(4, "y", integer())
                             .op(mir_model::model::LiteralReference{.id = OperationId(3),
                                                             .refers_to = "k",
                                                             .ty = integer()})
                             .op(mir_model::model::LiteralReference{.id = OperationId(8),
                                                             .refers_to = "k",
                                                             .ty = integer()})
                             .build();
    PreprocessorContext context(std::move(program));
    // For a repeated name the reference map holds the higher key: 6 for "x" and 8 for "k".
    EXPECT_EQ(context.input_references.at("x"), OperationId(6));
    EXPECT_EQ(context.input_references.at("y"), OperationId(4));
    EXPECT_EQ(context.literal_references.at("k"), OperationId(8));
    EXPECT_EQ(next_fresh(context), 9);
}

TEST(PreprocessorContext, FunctionsByIdTheLaterWinning) {
    // Two functions share id 1; lookup returns the one pushed last. The driver refuses such a
    // program, as the later `FunctionsAreCheckedBeforeAnyRewrite` test shows.
    ProgramMIR program = ProgramBuilder().function(1, "first", {}).function(1, "second", {}).build();
    PreprocessorContext context(std::move(program));
    EXPECT_EQ(context.function(OperationId(1)).value()->name, "second");
    // An unknown id is an error that names the id, not a null pointer.
    auto missing = context.function(OperationId(5));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().to_string(), "missing function with id OperationId(5)");
}

TEST(PreprocessorContext, ExhaustedGeneratorIsAnErrorNotAWrap) {
    // With the largest key at the int64 maximum, no id is left above it. `next_id` fails instead
    // of wrapping to a negative or reused id.
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    PreprocessorContext context(
        ProgramBuilder().random(largest, array(integer(), 2)).random(3, boolean()).build());
    auto fresh = context.next_id();
    ASSERT_FALSE(fresh);
    EXPECT_EQ(fresh.error().to_string(), "program mir is malformed: no fresh operation id left");
    // Two accessors would need fresh ids, so this fails too, with the MalformedModel kind rather
    // than a type error.
    auto accessors = create_array_accessors(context, OperationId(largest));
    ASSERT_FALSE(accessors);
    EXPECT_EQ(accessors.error().kind(), MIRPreprocessorError::Kind::MalformedModel);
}

TEST(CreateArrayAccessors, OnePerElementWithFreshIds) {
    // One three-element array of secret integers at key 9, with source ref 4.
    ProgramMIR program = ProgramBuilder()
                             .op(mir_model::model::Random{.id = OperationId(9),
                                                   .ty = array(secret_integer(), 3),
                                                   .source_ref_index = SourceRefIndex(4)})
                             .build();
    PreprocessorContext context(std::move(program));
    auto accessors = create_array_accessors(context, OperationId(9));
    ASSERT_TRUE(accessors);
    // One accessor per element, in index order, taking ids 10, 11 and 12 and reading the array at
    // 9.
    EXPECT_EQ(describe(*accessors),
              (std::vector<std::string>{"ArrayAccessor 10 (9)[0]", "ArrayAccessor 11 (9)[1]",
                                        "ArrayAccessor 12 (9)[2]"}));
    for (const Operation& accessor : *accessors) {
        // Each accessor has the element type, not the array type, and the source ref of the array
        // operation.
        EXPECT_EQ(accessor.ty(), secret_integer());
        EXPECT_EQ(accessor.source_ref_index(), SourceRefIndex(4));
    }
    // Exactly three ids were drawn, so the next is 13.
    EXPECT_EQ(next_fresh(context), 13);
}

TEST(CreateArrayAccessors, Errors) {
    PreprocessorContext context(ProgramBuilder().random(2, integer()).build());
    // The error names the expected kind and the type it found.
    auto not_array = create_array_accessors(context, OperationId(2));
    ASSERT_FALSE(not_array);
    EXPECT_EQ(not_array.error().to_string(), "unexpected type: expected Array, found Integer");
    // Key 5 is not in the program, so the operand lookup fails before any type check.
    auto missing = create_array_accessors(context, OperationId(5));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().to_string(), "operation was not found");
}

// ---- array operations ------------------------------------------------------------------------

// An array operand under key 3 and a filler under 9, so that fresh ids start at 10.
ProgramMIR array_program(TavexType type_of_3, TavexType type_of_4 = integer()) {
    // Key 4 serves as Zip's right operand or Reduce's initial value; the integer filler at 9 keeps
    // ids 3 and 4 below the fresh range.
    return ProgramBuilder()
        .random(3, std::move(type_of_3))
        .random(4, std::move(type_of_4))
        .random(9, integer())
        .build();
}

// Map keeps id 7 on a New that collects the call results. Accessors draw first (10 and 11), then
// one call per element (12 and 13), each passing one element to function 1.
TEST(Preprocess, MapCallsTheFunctionOnEveryElement) {
    PreprocessorContext context(array_program(array(integer(), 2)));
    auto result = preprocess(mir_model::model::Map{.id = OperationId(7), .function_id = OperationId(1),
                                            .inner = OperationId(3),
                                            .ty = array(boolean(), 2),
                                            .source_ref_index = SourceRefIndex(5)},
                             context);
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(describe(*result),
              (std::vector<std::string>{"New 7 (12, 13)", "ArrayAccessor 10 (3)[0]",
                                        "ArrayAccessor 11 (3)[1]", "TavexFunctionCall 12 f1 (10)",
                                        "TavexFunctionCall 13 f1 (11)"}));
    // The New keeps the Map's array type; each call gets the result array's element type, boolean.
    EXPECT_EQ((*result)[0].ty(), array(boolean(), 2));
    EXPECT_EQ((*result)[3].ty(), boolean());
}

// With no elements there is nothing to call, so the only replacement is an empty New that keeps id
// 7.
TEST(Preprocess, MapOverNoElementIsAnEmptyNew) {
    PreprocessorContext context(array_program(array(integer(), 0)));
    auto result = preprocess(mir_model::model::Map{.id = OperationId(7), .function_id = OperationId(1),
                                            .inner = OperationId(3), .ty = array(boolean(), 0)},
                             context);
    ASSERT_TRUE(result);
    EXPECT_EQ(describe(*result), std::vector<std::string>{"New 7 ()"});
}

// `size` is the length of the reduced array at key 3; `replacements` lists the calls first, then
// the accessors.
struct ReduceCase {
    std::string name;
    std::uint64_t size;
    std::vector<std::string> replacements;
};

void PrintTo(const ReduceCase& test_case, std::ostream* out) { *out << test_case.name; }

class ReduceLowering : public testing::TestWithParam<ReduceCase> {};

// Reduce folds from the initial value at 4: each call takes the running value and the next
// element, and the last call takes the Reduce's own id 7.
TEST_P(ReduceLowering, ChainsTheCallsTheLastTakingTheReducesId) {
    PreprocessorContext context(array_program(array(integer(), GetParam().size)));
    auto result = preprocess(mir_model::model::Reduce{.id = OperationId(7), .function_id = OperationId(1),
                                               .inner = OperationId(3), .initial = OperationId(4),
                                               .ty = integer()},
                             context);
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(describe(*result), GetParam().replacements);
}

INSTANTIATE_TEST_SUITE_P(
    Preprocess, ReduceLowering,
    testing::Values(ReduceCase{"OneElement",
                               1,
                               {"TavexFunctionCall 7 f1 (4, 10)", "ArrayAccessor 10 (3)[0]"}},
                    ReduceCase{"ThreeElements",
                               3,
                               {"TavexFunctionCall 13 f1 (4, 10)", "TavexFunctionCall 14 f1 (13, 11)",
                                "TavexFunctionCall 7 f1 (14, 12)", "ArrayAccessor 10 (3)[0]",
                                "ArrayAccessor 11 (3)[1]", "ArrayAccessor 12 (3)[2]"}}),
    [](const auto& info) { return info.param.name; });

// An empty array would give no call to take id 7, and operations reading 7 would point at nothing,
// so this is an error naming the array type and its size 0.
TEST(Preprocess, ReduceOverNoElementFailsInsteadOfLeavingItsReadersDangling) {
    PreprocessorContext context(array_program(array(integer(), 0)));
    auto result = preprocess(mir_model::model::Reduce{.id = OperationId(7), .function_id = OperationId(1),
                                               .inner = OperationId(3), .initial = OperationId(4),
                                               .ty = integer()},
                             context);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(),
              "unexpected type: expected an Array of at least one element to reduce, found "
              "Array [Integer:0]");
}

// The arrays have 2 and 3 elements, so the result has 2 pairs. Accessors are still drawn for every
// element of both sides (10 and 11 on the left; 12, 13 and 14 on the right). The pairs are New 15
// and 16, and New 7 lists them.
TEST(Preprocess, ZipPairsUpToTheShorterArray) {
    PreprocessorContext context(array_program(array(integer(), 2), array(boolean(), 3)));
    auto result = preprocess(two_operand<mir_model::model::Zip>(array(tuple(integer(), boolean()), 2)),
                             context);
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(describe(*result),
              (std::vector<std::string>{"New 7 (15, 16)", "New 15 (10, 12)", "New 16 (11, 13)",
                                        "ArrayAccessor 10 (3)[0]", "ArrayAccessor 11 (3)[1]",
                                        "ArrayAccessor 12 (4)[0]", "ArrayAccessor 13 (4)[1]",
                                        "ArrayAccessor 14 (4)[2]"}));
    // Each pair New has the tuple element type of the result array.
    EXPECT_EQ((*result)[1].ty(), tuple(integer(), boolean()));
}

// Both operands are non-arrays; the message names Integer, the left operand's type, not the
// right's Boolean.
TEST(Preprocess, ZipReportsTheLeftOperandFirst) {
    PreprocessorContext context(array_program(integer(), boolean()));
    auto result = preprocess(two_operand<mir_model::model::Zip>(), context);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(), "unexpected type: expected Array, found Integer");
}

// Accessors 10 and 11 read the array. Each element then draws its left half and its right half in
// turn (12/13 for element 0, 14/15 for element 1). New 16 gathers the lefts, New 17 the rights,
// and New 7 pairs the two arrays.
TEST(Preprocess, UnzipSplitsPairsIntoTwoArrays) {
    PreprocessorContext context(array_program(array(tuple(integer(), boolean()), 2)));
    auto result = preprocess(mir_model::model::Unzip{.id = OperationId(7), .this_ = OperationId(3),
                                              .ty = tuple(array(integer(), 2), array(boolean(), 2))},
                             context);
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(describe(*result),
              (std::vector<std::string>{
                  "New 7 (16, 17)", "New 16 (12, 14)", "New 17 (13, 15)",
                  "TupleAccessor 12 (10).left", "TupleAccessor 14 (11).left",
                  "TupleAccessor 13 (10).right", "TupleAccessor 15 (11).right",
                  "ArrayAccessor 10 (3)[0]", "ArrayAccessor 11 (3)[1]"}));
    // Index 1 is New 16, the array of left halves; indexes 4 and 5 are one left half and one right
    // half, with the tuple's element types.
    EXPECT_EQ((*result)[1].ty(), array(integer(), 2));
    EXPECT_EQ((*result)[4].ty(), integer());
    EXPECT_EQ((*result)[5].ty(), boolean());
}

// Operand 99 is not in the program, yet each case fails on the Unzip's own type. This shows the
// type is checked before the operand is looked up.
TEST(Preprocess, UnzipChecksItsOwnTypeBeforeTheOperand) {
    struct Case {
        TavexType ty;
        std::string text;
    };
    const std::vector<Case> cases{
        {array(integer(), 2),
         "unexpected type: expected type for unzip was Tuple<Array<?>,Array<?>>, found Array { "
         "inner_type: Integer, size: 2 }"},
        {tuple(array(integer(), 2), integer()),
         "unexpected type: expected type for unzip was Tuple<Array<?>,Array<?>>, found "
         "Tuple<Array { inner_type: Integer, size: 2 }, Integer>"},
    };
    // A new context per case, so the `next_fresh` check of 10 shows that neither failure drew an
    // id.
    for (const Case& test_case : cases) {
        PreprocessorContext context(array_program(integer()));
        auto result = preprocess(
            mir_model::model::Unzip{.id = OperationId(7), .this_ = OperationId(99), .ty = test_case.ty},
            context);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().to_string(), test_case.text);
        EXPECT_EQ(next_fresh(context), 10);
    }
}

// ---- function call inlining ------------------------------------------------------------------

mir_model::model::TavexFunctionArg arg(std::string name) {
    // Every argument here is an integer with source ref 0.
    return {.name = std::move(name), .ty = integer(), .source_ref_index = SourceRefIndex(0)};
}

Operation arg_ref(std::int64_t id, std::string name) {
    // A reference to a named argument of function 1; inlining replaces it with the call's matching
    // argument and does not copy it.
    return mir_model::model::TavexFunctionArgRef{.id = OperationId(id), .function_id = OperationId(1),
                                          .refers_to = std::move(name), .ty = integer()};
}

template <class Record>
Operation binary(std::int64_t id, std::int64_t left, std::int64_t right) {
    return Record{.id = OperationId(id), .left = OperationId(left), .right = OperationId(right),
                  .ty = integer()};
}

// Keys each operation by its own id. With `insert_or_assign`, a later operation with the same id
// replaces the earlier one.
OperationMap body_of(std::vector<Operation> operations) {
    OperationMap body;
    for (Operation& operation : operations) {
        const OperationId key = operation.id();
        body.insert_or_assign(key, std::move(operation));
    }
    return body;
}

// Function 1 with the arguments x and y, returning `returns`.
ProgramMIR with_function(ProgramBuilder builder, std::vector<Operation> body,
                         std::int64_t returns) {
    // The function is added after `build`, so it is not part of the builder's chain and can get a
    // body with chosen keys.
    ProgramMIR program = builder.build();
    program.functions.push_back({.id = OperationId(1),
                                 .args = {arg("x"), arg("y")},
                                 .name = "f",
                                 .operations = body_of(std::move(body)),
                                 .return_operation_id = OperationId(returns),
                                 .return_type = integer(),
                                 .source_ref_index = SourceRefIndex(0)});
    return program;
}

// A call to function 1 with the listed argument ids in order; the return type is integer.
mir_model::model::TavexFunctionCall call(std::int64_t id, std::vector<std::int64_t> args) {
    std::vector<OperationId> ids;
    for (std::int64_t a : args) ids.emplace_back(a);
    return {.id = OperationId(id), .function_id = OperationId(1), .return_type = integer(),
            .args = std::move(ids)};
}

// The interfaces of the rewrites: the lowering and the inlining take an `Operation` and the
// high-level records, never a core record; every record and an `Operation` can be re-pointed.
static_assert(MIROperationPreprocessor<Operation> &&
              MIROperationPreprocessor<mir_model::model::BooleanAnd> &&
              MIROperationPreprocessor<mir_model::model::TavexFunctionCall> &&
              !MIROperationPreprocessor<mir_model::model::Addition>);
// The visitor meets the visitor interface, and every `Operation` can be asked whether it is
// preprocessable.
static_assert(IsPreprocessable<Operation> && MIROperationVisitor<PreprocessingVisitor>);
static_assert(ReplaceIncomingOperations<Operation> &&
              ReplaceIncomingOperations<mir_model::model::New> &&
              ReplaceIncomingOperations<mir_model::model::Random> &&
              !ReplaceIncomingOperations<ProgramMIR>);

// `replace` changes operands equal to the old id to the new id, and leaves everything else alone.
TEST(ReplaceIncomingOperations, RepointsEveryOperandEqualToTheOldId) {
    namespace m = mir_model::model;
    const OperationId old_id(3);
    const OperationId new_id(9);
    struct Case {
        Operation operation;
        std::string expected;
    };
    const Case cases[] = {
        {binary<m::Addition>(3, 3, 3), "Addition 3 (9, 9)"},
        {binary<m::Subtraction>(7, 3, 4), "Subtraction 7 (9, 4)"},
        {m::IfElse{.id = OperationId(7), .this_ = OperationId(4), .arg_0 = old_id,
                   .arg_1 = old_id},
         "IfElse 7 (4, 9, 9)"},
        {m::Not{.id = OperationId(7), .this_ = old_id}, "Not 7 (9)"},
        {m::Cast{.id = OperationId(7), .target = old_id}, "Cast 7 (9)"},
        {m::ArrayAccessor{.id = OperationId(7), .index = 3, .source = old_id},
         "ArrayAccessor 7 (9)[3]"},
        {m::Map{.id = OperationId(7), .function_id = old_id, .inner = old_id}, "Map 7 (9)"},
        {m::New{.id = OperationId(7), .elements = {old_id, OperationId(5), old_id}},
         "New 7 (9, 5, 9)"},
        {call(7, {3, 4, 3}), "TavexFunctionCall 7 f1 (9, 4, 9)"},
        {m::InputReference{.id = old_id, .refers_to = "3"}, "InputReference 3 ()"},
    };
    for (const Case& test_case : cases) {
        // A copy, because the case table is const and `replace` works in place.
        Operation operation = test_case.operation;
        replace(operation, old_id, new_id);
        EXPECT_EQ(describe(operation), test_case.expected);
    }

    // A Reduce's `initial` is an operand too; a function id is not.
    m::Reduce reduce{.id = OperationId(7), .function_id = old_id, .inner = OperationId(4),
                     .initial = old_id};
    // `replace` also works on a bare record, not only on an `Operation`.
    replace(reduce, old_id, new_id);
    EXPECT_EQ(reduce.initial, new_id);
    EXPECT_EQ(reduce.inner, OperationId(4));
    EXPECT_EQ(reduce.function_id, old_id);
}

// Integer operands 3, 4 and 9, so in the inlining tests fresh ids start at 10 and stay below the
// call id 20.
ProgramBuilder operands_3_4_9() {
    ProgramBuilder builder;
    builder.random(3, integer()).random(4, integer()).random(9, integer());
    return builder;
}

// `program` is a factory so each run builds its own `ProgramMIR`. A non-empty `error` means the
// call must fail with that text, and `copies` is then empty.
struct InliningCase {
    std::string name;
    std::function<ProgramMIR()> program;
    std::vector<std::int64_t> args;
    std::vector<std::string> copies;  // or the error text
    std::string error{};
};

void PrintTo(const InliningCase& test_case, std::ostream* out) { *out << test_case.name; }

class Inlining : public testing::TestWithParam<InliningCase> {};

TEST_P(Inlining, CopiesTheBodyRepointed) {
    PreprocessorContext context(GetParam().program());
    // The call always has id 20, so whatever the function returns reappears under 20.
    auto result = preprocess(call(20, GetParam().args), context);
    // The error text alone decides which branch a case takes.
    if (!GetParam().error.empty()) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().to_string(), GetParam().error);
        return;
    }
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(describe(*result), GetParam().copies);
}

INSTANTIATE_TEST_SUITE_P(
    Preprocess, Inlining,
    testing::Values(
        InliningCase{"SumOfTheArguments",
                     [] {
                         return with_function(operands_3_4_9(),
                                              {arg_ref(0, "x"), arg_ref(1, "y"),
                                               binary<mir_model::model::Addition>(2, 0, 1)},
                                              2);
                     },
                     {3, 4},
                     {"Addition 20 (3, 4)"}},
        InliningCase{"SurplusArgumentsIgnored",
                     [] {
                         return with_function(operands_3_4_9(),
                                              {arg_ref(0, "x"), arg_ref(1, "y"),
                                               binary<mir_model::model::Addition>(2, 0, 1)},
                                              2);
                     },
                     {3, 4, 9},
                     {"Addition 20 (3, 4)"}},
        InliningCase{"FewerArgumentsWhenTheMissingOneIsUnread",
                     [] {
                         return with_function(
                             operands_3_4_9(),
                             {arg_ref(0, "x"), binary<mir_model::model::Addition>(2, 0, 0)}, 2);
                     },
                     {3},
                     {"Addition 20 (3, 3)"}},
        InliningCase{"FewerArgumentsWhenTheMissingOneIsRead",
                     [] {
                         return with_function(operands_3_4_9(),
                                              {arg_ref(0, "x"), arg_ref(1, "y"),
                                               binary<mir_model::model::Addition>(2, 0, 1)},
                                              2);
                     },
                     {3},
                     {},
                     "invalid function argument: y"},
        InliningCase{"InputsTheProgramReadsAreShared",
                     [] {
                         auto builder = operands_3_4_9();
                         builder.read(5, "a", integer());
                         return with_function(
                             std::move(builder),
                             {mir_model::model::InputReference{.id = OperationId(0), .refers_to = "a",
                                                        .ty = integer()},
                              mir_model::model::InputReference{.id = OperationId(1), .refers_to = "b",
                                                        .ty = integer()},
                              binary<mir_model::model::Addition>(2, 0, 1)},
                             2);
                     },
                     {},
                     {"InputReference 10 ()", "Addition 20 (5, 10)"}},
        InliningCase{"ReduceAndNewOperandsAllRepointed",
                     [] {
                         return with_function(
                             operands_3_4_9(),
                             {arg_ref(0, "x"), mir_model::model::Random{.id = OperationId(1),
                                                                 .ty = integer()},
                              mir_model::model::Reduce{.id = OperationId(2),
                                                .function_id = OperationId(7),
                                                .inner = OperationId(0),
                                                .initial = OperationId(1),
                                                .ty = integer()},
                              mir_model::model::New{.id = OperationId(3),
                                             .ty = array(integer(), 3),
                                             .elements = {OperationId(2), OperationId(2),
                                                          OperationId(0)}}},
                             3);
                     },
                     {4},
                     {"Random 10 ()", "Reduce 11 (4)", "New 20 (11, 11, 4)"}},
        // Fresh ids 10 and 11 are also body ids: applying the map entry by entry could move
        // an operand from 12 to 11 and then on to 10.
        InliningCase{"EachOperandRepointedOnce",
                     [] {
                         return with_function(
                             operands_3_4_9(),
                             {mir_model::model::Random{.id = OperationId(11), .ty = integer()},
                              mir_model::model::Random{.id = OperationId(12), .ty = integer()},
                              binary<mir_model::model::Addition>(13, 11, 12)},
                             13);
                     },
                     {},
                     {"Random 10 ()", "Random 11 ()", "Addition 20 (10, 11)"}},
        InliningCase{"AnOperandOutsideTheBodyIsLeftAlone",
                     [] {
                         return with_function(operands_3_4_9(),
                                              {binary<mir_model::model::Addition>(2, 3, 77)}, 2);
                     },
                     {},
                     {"Addition 20 (3, 77)"}},
        InliningCase{"ReturningAnArgumentWouldLeaveTheCallUnnamed",
                     [] { return with_function(operands_3_4_9(), {arg_ref(0, "x")}, 0); },
                     {3},
                     {},
                     "program mir is malformed: function return operation is not a body "
                     "operation that inlining copies"},
        InliningCase{"ReturningNothingOfTheBody",
                     [] {
                         return with_function(operands_3_4_9(),
                                              {binary<mir_model::model::Addition>(2, 3, 4)}, 8);
                     },
                     {},
                     {},
                     "program mir is malformed: function return operation is not a body "
                     "operation that inlining copies"},
        InliningCase{"BodyKeyOtherThanTheId",
                     [] {
                         ProgramMIR program = with_function(
                             operands_3_4_9(), {binary<mir_model::model::Addition>(2, 3, 4)}, 2);
                         auto& body = program.functions[0].operations;
                         body.insert_or_assign(OperationId(5), binary<mir_model::model::Addition>(6, 3, 4));
                         return program;
                     },
                     {},
                     {},
                     "program mir is malformed: function body operation stored under another "
                     "key than its id"},
        InliningCase{"MissingFunction",
                     [] { return operands_3_4_9().build(); },
                     {},
                     {},
                     "missing function with id OperationId(1)"}),
    [](const auto& info) { return info.param.name; });

// The first call's body copies draw 10 and the second's draw 11, so each call gets its own Random.
// The argument read is 3 in the first copy and 4 in the second.
TEST(Preprocess, TwoCallsMakeIndependentCopies) {
    PreprocessorContext context(with_function(
        operands_3_4_9(),
        {arg_ref(0, "x"), mir_model::model::Random{.id = OperationId(1), .ty = integer()},
         binary<mir_model::model::Addition>(2, 0, 1)},
        2));
    auto first = preprocess(call(20, {3}), context);
    auto second = preprocess(call(21, {4}), context);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(describe(*first), (std::vector<std::string>{"Random 10 ()", "Addition 20 (3, 10)"}));
    EXPECT_EQ(describe(*second), (std::vector<std::string>{"Random 11 ()", "Addition 21 (4, 11)"}));
}

// ---- the driver ------------------------------------------------------------------------------

TEST(Preprocess, ProgramWithoutHighLevelOperationsComesBackUnchanged) {
    // Only core kinds, so the driver must give back the same text form it received.
    ProgramMIR program = operands_3_4_9()
                             .binary<mir_model::model::Addition>(5, 3, 4, integer())
                             .binary<mir_model::model::LessThan>(6, 5, 4, boolean())
                             .build();
    const std::string before = program.text_repr();
    auto result = preprocess(std::move(program));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text_repr(), before);
}

TEST(Preprocess, FunctionsAreCheckedBeforeAnyRewrite) {
    // Function 1's body calls function 1, since the `call` helper always names function 1.
    mir_model::model::OperationMap body;
    body.emplace(OperationId(0), Operation(call(0, {})));
    auto recursive = preprocess(ProgramBuilder().function(1, "f", std::move(body)).build());
    ASSERT_FALSE(recursive);
    // Recursion is reported with the Malformed kind, which is a different kind from the
    // MalformedModel of the id errors.
    EXPECT_EQ(recursive.error().to_string(), "program malformed: recursion is not allowed");
    EXPECT_EQ(recursive.error().kind(), MIRPreprocessorError::Kind::Malformed);

    // The driver refuses two functions with one id, while the context's own lookup lets the later
    // one win.
    auto duplicate = preprocess(ProgramBuilder().function(1, "f", {}).function(1, "g", {}).build());
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error().to_string(), "program mir is malformed: two functions share one id");
}

TEST(Preprocess, KeyOtherThanTheIdIsRefused) {
    ProgramMIR program = operands_3_4_9().build();
    // Key 5 holds an Addition with id 3, and the driver refuses it instead of moving it to its id.
    program.operations.insert_or_assign(OperationId(5), binary<mir_model::model::Addition>(3, 4, 4));
    auto result = preprocess(std::move(program));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(),
              "program mir is malformed: operation stored under another key than its id");
}

TEST(PreprocessingVisitor, ReplacementsAreVisitedNextInListedOrder) {
    // A LessOrEqualThan at 7, with the largest key 9, so its helper comparison gets id 10.
    PreprocessorContext context(
        operands_3_4_9().binary<mir_model::model::LessOrEqualThan>(7, 3, 4, boolean()).build());
    const PreprocessingVisitor visitor;
    // `visit` rewrites the operation in the context's program in place and returns the ids to
    // visit next.
    auto next = visitor.visit(context, OperationId(7));
    ASSERT_TRUE(next);
    // Pushed in this order, 7 (the Not) is on top, then 10 (the LessThan).
    EXPECT_EQ(*next, (std::vector<OperationId>{OperationId(10), OperationId(7)}));
    // The Not has replaced the original under key 7, and the new LessThan was inserted at 10,
    // reading 4 and 3.
    EXPECT_EQ(describe(context.program.operations),
              (std::vector<std::string>{"Random 3 ()", "Random 4 ()", "Not 7 (10)",
                                        "Random 9 ()", "LessThan 10 (4, 3)"}));
    // Key 7 now holds a core Not, so a second visit changes nothing and returns no ids.
    auto again = visitor.visit(context, OperationId(7));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->empty());
    // Visiting an id that is not in the program is an error, not an empty result.
    auto missing = visitor.visit(context, OperationId(8));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().to_string(), "operation was not found");
}

TEST(PreprocessingVisitor, CopiedLiteralReferencesServeLaterInlinings) {
    // The body reads literal "k", which the program does not read, plus argument x; the call at 20
    // makes 20 the largest key.
    ProgramMIR program = with_function(
        operands_3_4_9(),
        {mir_model::model::LiteralReference{.id = OperationId(0), .refers_to = "k", .ty = integer()},
         arg_ref(1, "x"), binary<mir_model::model::Addition>(2, 0, 1)},
        2);
    program.operations.insert_or_assign(OperationId(20), Operation(call(20, {3})));
    PreprocessorContext context(std::move(program));
    const PreprocessingVisitor visitor;
    // The first inlining copies the literal under fresh id 21 and records that id under "k".
    ASSERT_TRUE(visitor.visit(context, OperationId(20)));
    EXPECT_EQ(context.literal_references.at("k"), OperationId(21));
    // No program operation reads an input, so the input map stays empty.
    EXPECT_TRUE(context.input_references.empty());
    // The second inlining finds "k" already recorded, so its Addition reads 21 and no second
    // literal is copied.
    auto second = preprocess(call(30, {4}), context);
    ASSERT_TRUE(second);
    EXPECT_EQ(describe(*second), std::vector<std::string>{"Addition 30 (21, 4)"});
}

// Every operand names an operation of the program, and no high-level kind is left.
void expect_core_and_closed(const ProgramMIR& program) {
    for (const auto& [key, operation] : program.operations) {
        EXPECT_FALSE(is_preprocessable(operation)) << describe(operation);
        EXPECT_EQ(operation.id(), key);
        for (OperationId operand : operation.incoming_operations()) {
            EXPECT_TRUE(program.operations.contains(operand))
                << describe(operation) << " reads " << operand.value();
        }
    }
}

// The Map inlines f once per element, and each copy's GreaterThan has to be lowered after
// inlining. The Reduce inlines g, whose BooleanOr also has to be lowered. Zip, Unzip, Xor and
// NotEquals are rewritten in the same run.
TEST(Preprocess, MixedProgramLeavesOnlyCoreKinds) {
    // f(x) = x + 1 > x, with its comparison lowered after inlining; g(acc, e) = acc | e.
    ProgramMIR program =
        ProgramBuilder()
            .read(0, "v", array(integer(), 3))
            .read(1, "w", array(boolean(), 3))
            .read(2, "b", boolean())
            .op(mir_model::model::Map{.id = OperationId(3), .function_id = OperationId(1),
                               .inner = OperationId(0), .ty = array(boolean(), 3)})
            .op(mir_model::model::Reduce{.id = OperationId(4), .function_id = OperationId(2),
                                  .inner = OperationId(3), .initial = OperationId(2),
                                  .ty = boolean()})
            .binary<mir_model::model::Zip>(5, 0, 1, array(tuple(integer(), boolean()), 3))
            .op(mir_model::model::Unzip{.id = OperationId(6), .this_ = OperationId(5),
                                 .ty = tuple(array(integer(), 3), array(boolean(), 3))})
            .binary<mir_model::model::BooleanXor>(7, 4, 2, boolean())
            .binary<mir_model::model::NotEquals>(8, 7, 2, boolean())
            .build();
    program.functions.push_back(
        {.id = OperationId(1),
         .args = {arg("x")},
         .name = "f",
         .operations = body_of({arg_ref(0, "x"),
                                mir_model::model::LiteralReference{.id = OperationId(1),
                                                            .refers_to = "one", .ty = integer()},
                                binary<mir_model::model::Addition>(2, 0, 1),
                                mir_model::model::GreaterThan{.id = OperationId(3),
                                                       .left = OperationId(2),
                                                       .right = OperationId(0),
                                                       .ty = boolean()}}),
         .return_operation_id = OperationId(3),
         .return_type = boolean()});
    program.functions.push_back(
        {.id = OperationId(2),
         .args = {arg("acc"), arg("e")},
         .name = "g",
         .operations = body_of({arg_ref(0, "acc"), arg_ref(1, "e"),
                                mir_model::model::BooleanOr{.id = OperationId(2),
                                                     .left = OperationId(0),
                                                     .right = OperationId(1),
                                                     .ty = boolean()}}),
         .return_operation_id = OperationId(2),
         .return_type = boolean()});
    auto result = preprocess(std::move(program));
    ASSERT_TRUE(result) << result.error().to_string();
    expect_core_and_closed(*result);
    // The literal is read by one shared copy, made by the first inlining.
    std::size_t literal_copies = 0;
    for (const auto& [key, operation] : result->operations) {
        literal_copies += operation.kind() == OperationKind::LiteralReference;
    }
    EXPECT_EQ(literal_copies, 1);
    // The driver keeps the two function definitions in its result after inlining them.
    EXPECT_EQ(result->functions.size(), 2);
}

// Checks that a very wide Map and a very deep chain of nested calls still preprocess to the
// expected closed result.
TEST(Preprocess, LargeMapAndLongCallChainStayIterative) {
    constexpr std::uint64_t elements = 100000;
    ProgramMIR wide = ProgramBuilder()
                          .read(0, "v", array(integer(), elements))
                          .op(mir_model::model::Map{.id = OperationId(1), .function_id = OperationId(1),
                                             .inner = OperationId(0),
                                             .ty = array(integer(), elements)})
                          .build();
    // `twice` returns x + x. Each inlined copy is just one Addition reading one element accessor.
    wide.functions.push_back({.id = OperationId(1),
                              .args = {arg("x")},
                              .name = "twice",
                              .operations = body_of({arg_ref(0, "x"),
                                                     binary<mir_model::model::Addition>(1, 0, 0)}),
                              .return_operation_id = OperationId(1),
                              .return_type = integer()});
    auto mapped = preprocess(std::move(wide));
    ASSERT_TRUE(mapped) << mapped.error().to_string();
    // The result is read 0, the New that keeps the Map's id 1, and one accessor and one Addition
    // per element: 2 + 2 × 100000.
    EXPECT_EQ(mapped->operations.size(), 2 + 2 * elements);
    expect_core_and_closed(*mapped);

    // f0 calls f1 calls ... f9999, which adds its argument to itself.
    constexpr std::int64_t depth = 10000;
    ProgramMIR chain = ProgramBuilder().read(0, "a", integer()).build();
    // Top-level call 1 passes the read at 0 to function 100.
    chain.operations.insert_or_assign(OperationId(1), Operation(mir_model::model::TavexFunctionCall{
                                                          .id = OperationId(1),
                                                          .function_id = OperationId(100),
                                                          .return_type = integer(),
                                                          .args = {OperationId(0)}}));
    // Function 100+i reads its argument at 0 and returns operation 1: either a call passing that
    // argument to function 101+i, or, at the deepest level, x + x.
    for (std::int64_t i = 0; i < depth; ++i) {
        std::vector<Operation> body{mir_model::model::TavexFunctionArgRef{
            .id = OperationId(0), .function_id = OperationId(100 + i), .refers_to = "x",
            .ty = integer()}};
        if (i + 1 < depth) {
            body.emplace_back(mir_model::model::TavexFunctionCall{.id = OperationId(1),
                                                           .function_id = OperationId(101 + i),
                                                           .return_type = integer(),
                                                           .args = {OperationId(0)}});
        } else {
            body.push_back(binary<mir_model::model::Addition>(1, 0, 0));
        }
        chain.functions.push_back({.id = OperationId(100 + i),
                                   .args = {arg("x")},
                                   .name = "f" + std::to_string(i),
                                   .operations = body_of(std::move(body)),
                                   .return_operation_id = OperationId(1),
                                   .return_type = integer()});
    }
    auto inlined = preprocess(std::move(chain));
    ASSERT_TRUE(inlined) << inlined.error().to_string();
    // Every call along the chain passes its argument straight through. The whole chain therefore
    // collapses to the read at 0 and one Addition under the top call's id 1, reading 0 twice.
    EXPECT_EQ(describe(inlined->operations),
              (std::vector<std::string>{"InputReference 0 ()", "Addition 1 (0, 0)"}));
}

}  // namespace
}  // namespace tavex_compiler_backend::preprocess
