/*
 * Tests `validate` by building small programs with ProgramBuilder and checking either the exact
 * findings it reports or the hard error that ends it. ProgramCase programs go through one
 * parameterized test that pairs each report line with the line number of its source ref and
 * compares the whole list, order included. HardErrorCase programs must fail with a two-entry error
 * chain: the step's context text joined to the program's text form, then the cause. The standalone
 * tests cover refusal of unsupported kinds, comparison of compound element types in array News,
 * the findings text budget, cutting of long text forms, and identical reports for repeated runs of
 * one program.
 */
#include "tavex_compiler_backend/validation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "basic_types/capped_text.hpp"
#include "program_builder.hpp"

namespace tavex_compiler_backend::validators {
namespace {

using namespace testing_programs;
using mir_model::model::OperationKind;

// The program is validated whole; an operation and the kinds with a rule of their own part by
// part. A record without a rule is validated only as an `Operation`.
static_assert(Validator<mir_model::model::ProgramMIR> && !Validator<mir_model::model::Operation>);
static_assert(Validatable<mir_model::model::Operation> && Validatable<mir_model::model::Addition> &&
              Validatable<mir_model::model::New> && !Validatable<mir_model::model::Map> &&
              !Validatable<mir_model::model::ProgramMIR>);

// A report line and the line number of the element that the report points at.
struct Finding {
    std::string line;
    std::uint32_t lineno;
    friend bool operator==(const Finding&, const Finding&) = default;
    // Prints as {"line" @n}, so a gtest mismatch message shows both the text and the line number
    // of each finding.
    friend std::ostream& operator<<(std::ostream& out, const Finding& finding) {
        return out << "{\"" << finding.line << "\" @" << finding.lineno << "}";
    }
};

// Reads the line numbers from `context.reports` first and only then moves the context into
// `into_report_lines`, because the context is consumed there. Line i is paired with the line
// number of report i, so the result relies on lines coming out in report order.
std::vector<Finding> findings_of(const ProgramMIR& program, ValidationContext context) {
    std::vector<std::uint32_t> linenos;
    for (const report::ValidationReport& report : context.reports) {
        // The lookup is dereferenced without a check, so every report of a ProgramCase program
        // must point at a source ref that exists.
        linenos.push_back(program.source_ref(report.source_ref)->get().lineno);
    }
    std::vector<std::string> lines = std::move(context).into_report_lines();
    std::vector<Finding> findings;
    for (std::size_t i = 0; i < lines.size(); ++i) findings.push_back({lines[i], linenos[i]});
    return findings;
}

// One named program and the findings expected from it in report order; `program` is a factory, so
// each run of the test builds a fresh ProgramMIR.
struct ProgramCase {
    std::string name;
    std::function<ProgramMIR()> program;
    std::vector<Finding> findings;
};

// Lets gtest print a case by its name instead of dumping the bytes of the std::function member.
void PrintTo(const ProgramCase& test_case, std::ostream* out) { *out << test_case.name; }

class ValidationFindings : public testing::TestWithParam<ProgramCase> {};

// A program with no expected findings must be successful, and one with findings must not be; the
// findings must then match exactly, line numbers included.
TEST_P(ValidationFindings, ReportsExactly) {
    const ProgramMIR program = GetParam().program();
    // `validate` returns either a context holding the findings or a hard error; the assertion
    // below ends the case on a hard error and prints its root cause.
    auto context = validate(program);
    ASSERT_TRUE(context) << context.error().root_cause();
    EXPECT_EQ(context->is_successful(), GetParam().findings.empty());
    EXPECT_EQ(findings_of(program, std::move(*context)), GetParam().findings);
}

// The case name becomes the test name suffix, so names must be unique and made only of letters,
// digits and underscores.
std::string name_of(const testing::TestParamInfo<ProgramCase>& info) { return info.param.name; }

// Inputs and outputs.
INSTANTIATE_TEST_SUITE_P(
    InputsAndOutputs, ValidationFindings,
    testing::ValuesIn(std::vector<ProgramCase>{
        {"InputDeclaredTwiceReadNowhere",
         [] { return ProgramBuilder().input("a", integer()).input("a", integer()).random(1, integer()).build(); },
         {{"input a is repeated 2 times", 51}, {"input a is not used", 51}}},
        {"InputDeclaredThreeTimesIsOneFinding",
         [] {
             // Three declarations of one name still give a single repeat finding carrying the
             // count 3, and the read marks the input as used, so no unused finding follows.
             return ProgramBuilder().input("a", integer()).input("a", integer()).input("a", integer())
                 .read(1, "a", integer()).build();
         },
         {{"input a is repeated 3 times", 52}}},
        {"RepeatedAndUnusedInFirstDeclarationOrder",
         [] {
             // Repeat findings all come before unused findings, and within each group names follow
             // the order of their first declaration: b, a, then c, even though c is never
             // repeated.
             return ProgramBuilder().input("b", integer()).input("a", integer()).input("b", integer())
                 .input("c", integer()).input("a", integer()).random(1, integer()).build();
         },
         {{"input b is repeated 2 times", 52},
          {"input a is repeated 2 times", 54},
          {"input b is not used", 52},
          {"input a is not used", 54},
          {"input c is not used", 53}}},
        {"InputReadOnlyInAFunctionBodyIsUsed",
         [] {
             // The only read of `a` sits inside function `f`, and that read still counts as a use,
             // so the program has no findings.
             mir_model::model::OperationMap body;
             body.emplace(OperationId(7), mir_model::model::InputReference{.id = OperationId(7), .refers_to = "a",
                                                                    .ty = integer(),
                                                                    .source_ref_index = SourceRefIndex(7)});
             return ProgramBuilder().input("a", integer()).random(1, integer()).function(3, "f", std::move(body)).build();
         },
         {}},
        {"UndefinedInputsTopLevelFirstThenFunctionBodies",
         [] {
             // The function is added before the top-level read, yet the undefined top-level input
             // x (at 9) is reported before y from the function body (at 7).
             mir_model::model::OperationMap body;
             body.emplace(OperationId(7), mir_model::model::InputReference{.id = OperationId(7), .refers_to = "y",
                                                                    .ty = integer(),
                                                                    .source_ref_index = SourceRefIndex(7)});
             return ProgramBuilder().function(3, "f", std::move(body)).read(9, "x", integer()).build();
         },
         {{"input x is used, but it is not defined", 9}, {"input y is used, but it is not defined", 7}}},
        {"OutputOfAnotherUnderlyingType",
         [] { return ProgramBuilder().random(4, boolean()).output("o", 4, integer()).build(); },
         {{"expected `Integer`, found `Boolean`", 4}}},
        {"OutputOfAnotherVisibilityOrCompound",
         [] {
             // Output types are matched by underlying type: a secret integer output over a public
             // integer and an array output over a tuple both pass.
             return ProgramBuilder().random(4, integer()).random(5, tuple(integer(), boolean()))
                 .output("o", 4, secret_integer()).output("p", 5, array(boolean(), 2)).build();
         },
         {}},
        {"FindingsOfEachStepInStepOrder",
         [] {
             // Input findings come first, then output findings, then operation findings. The
             // output gives one finding and the Addition two, one per Boolean operand, all at
             // operation 4 because both operands are 4.
             return ProgramBuilder().input("a", integer()).random(4, boolean()).output("o", 4, integer())
                 .binary<mir_model::model::Addition>(5, 4, 4, integer()).build();
         },
         {{"input a is not used", 50},
          {"expected `Integer`, found `Boolean`", 4},
          {"expected `Integer`, found `Boolean`", 4},
          {"expected `Integer`, found `Boolean`", 4}}},
    }),
    name_of);

// The rules of the operation kinds. Operand 1 and 2 are the operands, 10 the operation.
INSTANTIATE_TEST_SUITE_P(
    OperationRules, ValidationFindings,
    testing::ValuesIn(std::vector<ProgramCase>{
        {"ReferencesAndRandomPassWhateverTheirTypes",
         [] {
             // References and Random are not type-checked: an input read as an empty n-tuple, a
             // literal reference of store-id type naming no declared literal, and a Random of an
             // empty object all pass.
             return ProgramBuilder().input("a", array(secret_boolean(), 0))
                 .read(1, "a", TavexType::make_n_tuple({}))
                 .op(mir_model::model::LiteralReference{.id = OperationId(2), .refers_to = "nothing",
                                                 .ty = TavexType::new_store_id(),
                                                 .source_ref_index = SourceRefIndex(2)})
                 .random(3, TavexType::make_object({})).build();
         },
         {}},
        {"AdditionOfMixedVisibility",
         [] {
             // Operands of one underlying type pass whatever their visibility, even with a public
             // result over a secret operand.
             return ProgramBuilder().random(1, secret_integer()).random(2, integer())
                 .binary<mir_model::model::Addition>(10, 1, 2, integer()).build();
         },
         {}},
        {"AdditionOfAnIntegerAndABoolean",
         [] {
             // Each operand is matched to the result's underlying type, and the finding points at
             // the mismatched operand (2), not at the operation.
             return ProgramBuilder().random(1, integer()).random(2, boolean())
                 .binary<mir_model::model::Addition>(10, 1, 2, integer()).build();
         },
         {{"expected `Integer`, found `Boolean`", 2}}},
        {"MultiplicationChecksBothOperands",
         [] {
             // The expected text names the result type in full, so both operands are reported
             // against SecretInteger, each at its own line.
             return ProgramBuilder().random(1, boolean()).random(2, unsigned_integer())
                 .binary<mir_model::model::Multiplication>(10, 1, 2, secret_integer()).build();
         },
         {{"expected `SecretInteger`, found `Boolean`", 1},
          {"expected `SecretInteger`, found `UnsignedInteger`", 2}}},
        {"DivisionOfBooleans",
         [] {
             // Booleans match the Boolean result but fail the numeric check, once per operand.
             return ProgramBuilder().random(1, boolean()).random(2, boolean())
                 .binary<mir_model::model::Division>(10, 1, 2, boolean()).build();
         },
         {{"invalid type `Boolean` for operation Division", 1},
          {"invalid type `Boolean` for operation Division", 2}}},
        {"ModuloOperandOfAnotherTypeAndNotNumeric",
         [] {
             // One operand can draw two findings: first the mismatch with the result type, then
             // the non-numeric finding, both at operand 1.
             return ProgramBuilder().random(1, secret_boolean()).random(2, integer())
                 .binary<mir_model::model::Modulo>(10, 1, 2, integer()).build();
         },
         {{"expected `Integer`, found `SecretBoolean`", 1},
          {"invalid type `SecretBoolean` for operation Modulo", 1}}},
        {"DivisionOfCompoundOperandsIsNotNumeric",
         [] {
             // Arrays are not numeric; the finding shows the type in its debug form, inner type
             // and size included.
             return ProgramBuilder().random(1, array(integer(), 2)).random(2, array(integer(), 2))
                 .binary<mir_model::model::Division>(10, 1, 2, array(integer(), 2)).build();
         },
         {{"invalid type `Array { inner_type: Integer, size: 2 }` for operation Division", 1},
          {"invalid type `Array { inner_type: Integer, size: 2 }` for operation Division", 2}}},
        {"LessThanOverASecretOperandExpectsASecretBoolean",
         [] {
             // A comparison with a secret operand must return a SecretBoolean; this finding points
             // at the operation (10) rather than at an operand.
             return ProgramBuilder().random(1, secret_integer()).random(2, integer())
                 .binary<mir_model::model::LessThan>(10, 1, 2, boolean()).build();
         },
         {{"expected `SecretBoolean`, found `Boolean`", 10}}},
        {"GreaterThanOfOperandsOfAnotherUnderlyingType",
         [] {
             // Comparison operands must share an underlying type; the right operand (2) is
             // reported against the left operand's type.
             return ProgramBuilder().random(1, integer()).random(2, boolean())
                 .binary<mir_model::model::GreaterThan>(10, 1, 2, boolean()).build();
         },
         {{"expected `Integer`, found `Boolean`", 2}}},
        {"PublicOutputEqualityOverASecretOperandIsPublic",
         [] {
             // PublicOutputEquality returns a public Boolean even when an operand is secret, so
             // this passes.
             return ProgramBuilder().random(1, secret_integer()).random(2, integer())
                 .binary<mir_model::model::PublicOutputEquality>(10, 1, 2, boolean()).build();
         },
         {}},
        {"PublicOutputEqualityWithASecretResult",
         [] {
             // The same equality with a SecretBoolean result is reported at the operation.
             return ProgramBuilder().random(1, secret_integer()).random(2, integer())
                 .binary<mir_model::model::PublicOutputEquality>(10, 1, 2, secret_boolean()).build();
         },
         {{"expected `Boolean`, found `SecretBoolean`", 10}}},
        {"LessThanExpectedTypeInDisplayFoundInDebugText",
         [] {
             // The expected type is written in its short form while the found type is written in
             // its debug form.
             return ProgramBuilder().random(1, integer()).random(2, integer())
                 .binary<mir_model::model::LessThan>(10, 1, 2, array(boolean(), 2)).build();
         },
         {{"expected `Boolean`, found `Array { inner_type: Boolean, size: 2 }`", 10}}},
        {"EqualsOfTwoFamilies",
         [] {
             // Integer and UnsignedInteger operands form an unsupported pair, reported once at the
             // operation.
             return ProgramBuilder().random(1, integer()).random(2, unsigned_integer())
                 .binary<mir_model::model::Equals>(10, 1, 2, secret_boolean()).build();
         },
         {{"equals operation is not supported for the given types", 10}}},
        {"EqualsOfSecretsWithAPublicResult",
         [] {
             // Secret operands of Equals require a secret result.
             return ProgramBuilder().random(1, secret_integer()).random(2, secret_integer())
                 .binary<mir_model::model::Equals>(10, 1, 2, boolean()).build();
         },
         {{"private output equality output type is not secret with private inputs", 10}}},
        {"EqualsOfPublicsWithASecretResult",
         [] {
             // Two public operands of Equals require a public result.
             return ProgramBuilder().random(1, integer()).random(2, integer())
                 .binary<mir_model::model::Equals>(10, 1, 2, secret_boolean()).build();
         },
         {{"private output equality output type is not public with both public inputs", 10}}},
        {"EqualsResultNeedNotBeABoolean",
         [] {
             // The result type of Equals is not required to be a boolean; an Integer result over
             // public integers passes.
             return ProgramBuilder().random(1, integer()).random(2, integer())
                 .binary<mir_model::model::Equals>(10, 1, 2, integer()).build();
         },
         {}},
        {"NotEqualsTexts",
         [] {
             // NotEquals 10 pairs a Boolean with an array, 11 mixes public and secret operands
             // under a public result, and 12 compares public operand 4 with itself under a secret
             // result, giving one finding each.
             return ProgramBuilder().random(1, boolean()).random(2, array(boolean(), 1))
                 .random(3, secret_boolean()).random(4, unsigned_integer())
                 .binary<mir_model::model::NotEquals>(10, 1, 2, boolean())
                 .binary<mir_model::model::NotEquals>(11, 1, 3, boolean())
                 .binary<mir_model::model::NotEquals>(12, 4, 4, secret_boolean()).build();
         },
         {{"not-equals operation is not supported for the given types", 10},
          {"not-equals output type is not secret with private inputs", 11},
          {"not-equals output type is not public with both public inputs", 12}}},
        {"NotRules",
         [] {
             // Of the three Nots, 10 (SecretBoolean to Integer) and 11 (Integer to Integer) pass;
             // only 12, an Integer operand with a Boolean result, is refused.
             return ProgramBuilder().random(1, secret_boolean()).random(2, integer())
                 .unary<mir_model::model::Not>(10, 1, integer())
                 .unary<mir_model::model::Not>(11, 2, integer())
                 .unary<mir_model::model::Not>(12, 2, boolean()).build();
         },
         {{"not operation is not supported for the given type", 12}}},
        {"PowerOfASecretInputReferencePasses",
         [] {
             // A Power whose left operand is an input reference passes.
             return ProgramBuilder().input("a", secret_integer()).read(1, "a", secret_integer())
                 .random(2, integer()).binary<mir_model::model::Power>(10, 1, 2, secret_integer()).build();
         },
         {}},
        {"PowerOfASecretComputedOperand",
         [] {
             // A Power whose left operand is computed by an Addition is refused at the Power (10),
             // and the message names the operand's kind.
             return ProgramBuilder().random(1, secret_integer()).random(2, integer())
                 .binary<mir_model::model::Addition>(3, 1, 2, secret_integer())
                 .binary<mir_model::model::Power>(10, 3, 2, secret_integer()).build();
         },
         {{"Power's left operand is forbidden: Addition operations cannot be used as Power "
           "operands (Allowed operands are: Powers and input)",
           10}}},
        {"RightShiftBySecretOrSignedAmount",
         [] {
             // Of the three shifts, only 12, shifting by a public UnsignedInteger, passes; a
             // secret unsigned amount (10) and a signed amount (11) are refused at the shift with
             // the same message.
             return ProgramBuilder().random(1, secret_integer()).random(2, secret_unsigned_integer())
                 .random(3, integer()).random(4, unsigned_integer())
                 .binary<mir_model::model::RightShift>(10, 1, 2, secret_integer())
                 .binary<mir_model::model::RightShift>(11, 1, 3, secret_integer())
                 .binary<mir_model::model::RightShift>(12, 1, 4, secret_integer()).build();
         },
         {{"right-shift's right operand is forbidden: random operations cannot be used as "
           "right-shift operands (Allowed operands are: right-shifts and input)",
           10},
          {"right-shift's right operand is forbidden: random operations cannot be used as "
           "right-shift operands (Allowed operands are: right-shifts and input)",
           11}}},
        {"LeftShiftChecksOnlyTheLeftOperandsType",
         [] {
             // Only the left operand is matched to the result; the UnsignedInteger amount on the
             // right draws no finding.
             return ProgramBuilder().random(1, boolean()).random(2, unsigned_integer())
                 .binary<mir_model::model::LeftShift>(10, 1, 2, integer()).build();
         },
         {{"expected `Integer`, found `Boolean`", 1}}},
        {"RevealRules",
         [] {
             // Reveal needs a secret input (10 fails) and a public output (11 fails); 12 meets
             // both and passes.
             return ProgramBuilder().random(1, integer()).random(2, secret_integer())
                 .unary<mir_model::model::Reveal>(10, 1, secret_integer())
                 .unary<mir_model::model::Reveal>(11, 2, secret_integer())
                 .unary<mir_model::model::Reveal>(12, 2, integer()).build();
         },
         {{"reveal input type is public: Integer", 10},
          {"reveal output type is not public: SecretInteger", 11}}},
        {"TruncPrLooksOnlyAtItsResult",
         [] {
             // Operands 98 and 99 do not exist, yet validation goes on without a hard error:
             // TruncPr is checked only for a secret result.
             return ProgramBuilder().binary<mir_model::model::TruncPr>(10, 98, 99, secret_integer())
                 .binary<mir_model::model::TruncPr>(11, 98, 99, integer()).build();
         },
         {{"probabilistic truncation output type is not secret (use >> instead)", 11}}},
        {"EcdsaSignRules",
         [] {
             // The result of a signature must be secret (11 is a digest message); 12 swaps key and
             // digest and is refused for its operand types.
             return ProgramBuilder().random(1, TavexType::new_ecdsa_private_key())
                 .random(2, TavexType::new_ecdsa_digest_message())
                 .binary<mir_model::model::EcdsaSign>(10, 1, 2, secret_integer())
                 .binary<mir_model::model::EcdsaSign>(11, 1, 2, TavexType::new_ecdsa_digest_message())
                 .binary<mir_model::model::EcdsaSign>(12, 2, 1, TavexType::new_ecdsa_signature()).build();
         },
         {{"private ecdsa signature output type is not secret", 11},
          {"ecdsa sign operation is not supported for the given types", 12}}},
        {"IfElseRules",
         [] {
             // Builds an IfElse whose condition is `this_` and whose branches are `arg_0` and
             // `arg_1`, with the source ref index equal to the id.
             auto if_else = [](std::int64_t id, std::int64_t condition, std::int64_t first,
                               std::int64_t second, TavexType ty) {
                 return mir_model::model::IfElse{.id = OperationId(id), .this_ = OperationId(condition),
                                          .arg_0 = OperationId(first), .arg_1 = OperationId(second),
                                          .ty = std::move(ty), .source_ref_index = SourceRefIndex(id)};
             };
             // Branch 4 of 12 is a Boolean and is reported at the branch against the result type;
             // 13 has a public Boolean condition over a secret result and passes.
             return ProgramBuilder().random(1, secret_boolean()).random(2, integer())
                 .random(3, secret_integer()).random(4, boolean())
                 .op(if_else(10, 1, 2, 3, integer()))          // public result, secret branch
                 .op(if_else(11, 2, 2, 3, secret_integer()))   // integer condition
                 .op(if_else(12, 1, 4, 2, secret_integer()))   // a boolean branch
                 .op(if_else(13, 4, 2, 3, secret_integer()))   // fine
                 .build();
         },
         {{"if-else: output type is not secret while at least one of its branches is", 10},
          {"if-else: condition type has to be a boolean", 11},
          {"expected `SecretInteger`, found `Boolean`", 4}}},
        {"ArrayAccessorRules",
         [] {
             // Builds an ArrayAccessor reading element `index` of `source`, with the source ref
             // index equal to the id.
             auto accessor = [](std::int64_t id, std::uint64_t index, std::int64_t source, TavexType ty) {
                 return mir_model::model::ArrayAccessor{.id = OperationId(id), .index = index,
                                                 .source = OperationId(source), .ty = std::move(ty),
                                                 .source_ref_index = SourceRefIndex(id)};
             };
             // Valid indices of the three-element array run 0 to 2, so index 3 (10, 11) is out of
             // bounds; 11 also has a Boolean result, so the bounds finding comes before the type
             // finding. 13 reads from an Integer, and 14 passes.
             return ProgramBuilder().random(1, array(integer(), 3)).random(2, integer())
                 .op(accessor(10, 3, 1, integer()))
                 .op(accessor(11, 3, 1, boolean()))
                 .op(accessor(12, 2, 1, boolean()))
                 .op(accessor(13, 0, 2, integer()))
                 .op(accessor(14, 2, 1, integer())).build();
         },
         {{"array accessor out of bounds", 10},
          {"array accessor out of bounds", 11},
          {"invalid array accessor type", 11},
          {"invalid array accessor type", 12},
          {"array accessor does not refer to an array type", 13}}},
        {"TupleAccessorRules",
         [] {
             // Builds a TupleAccessor reading the Left or Right member of `source`, with the
             // source ref index equal to the id.
             auto accessor = [](std::int64_t id, mir_model::model::TupleIndex index, std::int64_t source,
                                TavexType ty) {
                 return mir_model::model::TupleAccessor{.id = OperationId(id), .index = index,
                                                 .source = OperationId(source), .ty = std::move(ty),
                                                 .source_ref_index = SourceRefIndex(id)};
             };
             // 10 reads from an array, 11 expects Integer from the Boolean right member, and 12
             // reads that member correctly and passes.
             return ProgramBuilder().random(1, tuple(integer(), boolean())).random(2, array(integer(), 2))
                 .op(accessor(10, mir_model::model::TupleIndex::Left, 2, integer()))
                 .op(accessor(11, mir_model::model::TupleIndex::Right, 1, integer()))
                 .op(accessor(12, mir_model::model::TupleIndex::Right, 1, boolean())).build();
         },
         {{"tuple accessor does not refer to an tuple type", 10}, {"invalid tuple accessor type", 11}}},
        {"InnerProductRules",
         [] {
             // 10 fails on size (3 against 4) and is not reported for its secret/public mix; 11
             // has arrays as inner types, 12 pairs Integer with Boolean inner types, and 13 has a
             // scalar right operand.
             return ProgramBuilder().random(1, array(secret_integer(), 3)).random(2, array(integer(), 4))
                 .random(3, array(array(integer(), 2), 3)).random(4, array(array(boolean(), 2), 3))
                 .random(5, array(boolean(), 3)).random(6, integer())
                 .binary<mir_model::model::InnerProduct>(10, 1, 2, integer())
                 .binary<mir_model::model::InnerProduct>(11, 3, 4, integer())
                 .binary<mir_model::model::InnerProduct>(12, 1, 5, integer())
                 .binary<mir_model::model::InnerProduct>(13, 1, 6, integer()).build();
         },
         {{"inner product of mismatched array sizes", 10},
          {"inner product of invalid array inner types", 11},
          {"inner product of mismatched array inner types", 12},
          {"inner product is not applied to array types", 13}}},
        {"NewRules",
         [] {
             // Builds a New of type `ty` with the given elements in order, with the source ref
             // index equal to the id.
             auto make = [](std::int64_t id, TavexType ty, std::vector<std::int64_t> elements) {
                 mir_model::model::New operation{.id = OperationId(id), .ty = std::move(ty), .elements = {},
                                          .source_ref_index = SourceRefIndex(id)};
                 for (const std::int64_t element : elements) operation.elements.push_back(OperationId(element));
                 return operation;
             };
             // Array elements are compared with element 0's type rather than with the declared
             // inner type, so 12 reports elements 1 and 3, and 13 passes despite its Boolean inner
             // type and size 1. Of the tuple News, 14 is reported for its element count and 17 for
             // its element types.
             return ProgramBuilder().random(1, integer()).random(2, secret_integer())
                 .random(3, array(boolean(), 2)).random(4, boolean())
                 .op(make(10, integer(), {1}))
                 .op(make(11, array(integer(), 3), {}))
                 .op(make(12, array(integer(), 3), {1, 2, 1, 2}))
                 .op(make(13, array(boolean(), 1), {1, 1}))  // the array's own type is not compared
                 .op(make(14, tuple(integer(), integer()), {1}))
                 .op(make(15, tuple(integer(), boolean()), {1, 4, 99}))
                 .op(make(16, tuple(array(integer(), 5), integer()), {3, 1}))
                 .op(make(17, tuple(integer(), boolean()), {2, 1}))
                 .build();
         },
         {{"malformed new operation: not a compound type", 10},
          {"malformed array new operation: expected at least one element", 11},
          {"malformed array new operation: expected all elements to have type Integer, but "
           "element 1 has type SecretInteger",
           12},
          {"malformed array new operation: expected all elements to have type Integer, but "
           "element 3 has type SecretInteger",
           12},
          {"malformed tuple new operation: expected two elements, got 1", 14},
          {"malformed tuple new operation: expected tuple input types (Integer, Boolean), got "
           "(SecretInteger, Integer)",
           17}}},
    }),
    name_of);

// A program that must end validation, the step text expected before its text form, and the
// expected root cause.
struct HardErrorCase {
    std::string name;
    std::function<ProgramMIR()> program;
    std::string step;  // the context text before the program's text form
    // The last entry of the error chain.
    std::string cause;
};

void PrintTo(const HardErrorCase& test_case, std::ostream* out) { *out << test_case.name; }

class ValidationHardErrors : public testing::TestWithParam<HardErrorCase> {};

// The chain holds two entries: step text, a newline and the whole text form of the program, then
// the cause; `to_string` shows only the first entry.
TEST_P(ValidationHardErrors, EndValidationWithTheStepsContext) {
    const ProgramMIR program = GetParam().program();
    auto context = validate(program);
    ASSERT_FALSE(context);
    const std::vector<std::string> expected = {GetParam().step + "\n" + program.text_repr(),
                                               GetParam().cause};
    EXPECT_EQ(context.error().chain(), expected);
    EXPECT_EQ(context.error().to_string(), expected[0]);
}

// Uses the case name as the test name suffix, as `name_of` does for ProgramCase.
std::string hard_error_name(const testing::TestParamInfo<HardErrorCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ValidationHardErrors,
    testing::ValuesIn(std::vector<HardErrorCase>{
        {"InputAtASourceRefOutOfRange",
         [] {
             // Points the second input at index 500, for which the program has no source ref, so
             // the inputs step ends with a lookup error.
             ProgramMIR program = ProgramBuilder().input("a", integer()).input("a", integer()).build();
             program.inputs[1].source_ref_index = SourceRefIndex(500);
             return program;
         },
         "MIR inputs validation:", "source ref with index 500 not found"},
        {"OutputOfAMissingOperationAfterInputFindings",
         [] { return ProgramBuilder().input("a", integer()).output("o", 9, integer()).build(); },
         "MIR outputs validation:", "operation OperationId(9) not found in program MIR"},
        {"EmptyProgramWithAnOutputFailsAtTheOutputs",
         [] { return ProgramBuilder().output("o", 0, integer()).build(); },
         "MIR outputs validation:", "operation OperationId(0) not found in program MIR"},
        {"MissingOperand",
         [] {
             // Operand 99 names no operation, so the operations step ends instead of reporting a
             // finding.
             return ProgramBuilder().random(1, integer())
                 .binary<mir_model::model::Addition>(10, 1, 99, integer()).build();
         },
         "MIR operations validation:", "operation OperationId(99) not found in program MIR"},
        {"MissingOperandAfterFindingsOfTheSameRule",
         [] {
             // Operand 1 would already draw a type finding, but the missing operand -1, shown as
             // an invalid operation ID, still ends validation with a hard error.
             return ProgramBuilder().random(1, boolean())
                 .binary<mir_model::model::Addition>(10, 1, -1, integer()).build();
         },
         "MIR operations validation:", "operation invalid operation ID not found in program MIR"},
        {"FindingAtASourceRefOutOfRange",
         [] {
             // The program gets ten source refs, indices 0 to 9, so the finding for the public
             // TruncPr result points at index 10, which has no ref.
             ProgramMIR program =
                 ProgramBuilder().binary<mir_model::model::TruncPr>(10, 1, 2, integer()).build();
             program.source_refs.resize(10);
             return program;
         },
         "MIR operations validation:", "source ref with index 10 not found"},
        {"NewOfAnNTuple",
         [] {
             // A New of an n-tuple type is refused as unimplemented rather than reported as a
             // finding.
             return ProgramBuilder().random(1, integer())
                 .op(mir_model::model::New{.id = OperationId(10), .ty = TavexType::make_n_tuple({integer()}),
                                    .elements = {OperationId(1)}, .source_ref_index = SourceRefIndex(10)})
                 .build();
         },
         "MIR operations validation:",
         "compound type (NTuple { types: [Integer] }) is not supported is unimplemented"},
        {"RefusedKindAfterFindingsOfLowerKeys",
         [] {
             // Addition 5 has already drawn a finding, yet BooleanAnd 7 ends validation; its
             // operands 3 and 4 do not exist, and the kind is refused before they are looked up.
             return ProgramBuilder().random(1, integer()).random(2, boolean())
                 .binary<mir_model::model::Addition>(5, 1, 2, integer())
                 .binary<mir_model::model::BooleanAnd>(7, 3, 4, secret_boolean()).build();
         },
         "MIR operations validation:",
         "operation BooleanAnd(BooleanAnd { id: OperationId(7), left: OperationId(3), right: "
         "OperationId(4), ty: SecretBoolean, source_ref_index: SourceRefIndex(7) }) is not "
         "supported"},
    }),
    hard_error_name);

TEST(Validation, EmptyProgramFailsWithItsWholeTextForm) {
    // A program with no operations fails at the operations step, and its context holds the text
    // form with only the section headers.
    auto context = validate(ProgramMIR{});
    ASSERT_FALSE(context);
    const std::string cause =
        "This program has no operations in it. If you need to implement this behaviour you "
        "should use store / retrieve secrets instead";
    // Pins the exact byte length of the cause.
    EXPECT_EQ(cause.size(), 125u);
    const std::vector<std::string> expected = {
        "MIR operations validation:\nParties:\nInputs:\nLiterals:\nOutputs:\nFunctions:\n"
        "Operations:\n",
        cause};
    EXPECT_EQ(context.error().chain(), expected);
    EXPECT_EQ(context.error().root_cause(), cause);
}

// Twenty party lines naming a 64 KiB file: the whole text form passes 1 MiB, and the hard error
// keeps its head and says how much of it was left out.
TEST(Validation, HardErrorCutsALongTextForm) {
    ProgramMIR program;
    program.source_refs.push_back({.file = std::string(1 << 16, 'f'), .lineno = 1});
    for (int party = 0; party < 20; ++party) {
        program.parties.push_back({.name = "p", .source_ref_index = SourceRefIndex(0)});
    }
    // The program has no operations, so it fails at the operations step and carries the oversized
    // text form.
    auto context = validate(program);
    ASSERT_FALSE(context);
    const std::string whole = "MIR operations validation:\n" + program.text_repr();
    ASSERT_GT(whole.size(), basic_types::FAILURE_TEXT_CAP);
    const std::string shown = context.error().to_string();
    // The kept head together with its marker ends at least 4000 bytes below the cap.
    EXPECT_LE(shown.size(), basic_types::FAILURE_TEXT_CAP - 4000);
    // The marker starts where the cut falls: all text before it equals the head of the whole text,
    // and its count is the number of bytes after that point.
    const std::size_t kept = shown.find(" [... ");
    ASSERT_NE(kept, std::string::npos);
    EXPECT_EQ(shown.substr(0, kept), whole.substr(0, kept));
    EXPECT_EQ(shown.substr(kept),
              " [... " + std::to_string(whole.size() - kept) + " bytes left out]");
}

// Each operand of these operations is 99, which does not exist, so a missing-operand error here
// would mean the lookup came before the refusal.
TEST(Validation, EveryUnsupportedKindIsRefusedBeforeItsOperandsAreLookedUp) {
    const OperationId missing(99);
    const TavexType ty = integer();
    const SourceRefIndex at(10);
    const OperationId id(10);
    const std::vector<Operation> refused = {
        mir_model::model::Reduce{id, OperationId(1), missing, missing, ty, at},
        mir_model::model::Map{id, OperationId(1), missing, ty, at},
        mir_model::model::Unzip{id, missing, ty, at},
        mir_model::model::Zip{id, missing, missing, ty, at},
        mir_model::model::LessOrEqualThan{id, missing, missing, ty, at},
        mir_model::model::GreaterOrEqualThan{id, missing, missing, ty, at},
        mir_model::model::Cast{id, ty, missing, ty, at},
        mir_model::model::TavexFunctionArgRef{id, OperationId(1), "a", ty, at},
        mir_model::model::TavexFunctionCall{id, OperationId(1), ty, at, {missing}},
        mir_model::model::BooleanAnd{id, missing, missing, ty, at},
        mir_model::model::BooleanOr{id, missing, missing, ty, at},
        mir_model::model::BooleanXor{id, missing, missing, ty, at},
    };
    // Each kind goes into a program of its own with that one operation, and the cause must embed
    // the operation's debug string.
    for (const Operation& operation : refused) {
        const ProgramMIR program = ProgramBuilder().op(operation).build();
        auto context = validate(program);
        ASSERT_FALSE(context) << operation.debug_string();
        EXPECT_EQ(context.error().root_cause(),
                  "operation " + operation.debug_string() + " is not supported");
    }
}

// Unlike the NewRules lambda, reduces the source ref index modulo kSourceRefs; expected findings
// compute their line number from the id the same way.
mir_model::model::New new_of(std::int64_t id, TavexType ty, const std::vector<std::int64_t>& elements) {
    mir_model::model::New operation{.id = OperationId(id), .ty = std::move(ty), .elements = {},
                             .source_ref_index = SourceRefIndex(id % kSourceRefs)};
    for (const std::int64_t element : elements) operation.elements.push_back(OperationId(element));
    return operation;
}

TavexType n_tuple(std::vector<TavexType> types) {
    return TavexType::make_n_tuple(std::move(types));
}
// `insert_or_assign` keeps the last type given for a repeated member name.
TavexType object(std::vector<std::pair<std::string, TavexType>> members) {
    TavexType::MemberMap map;
    for (auto& [name, ty] : members) map.insert_or_assign(name, std::move(ty));
    return TavexType::make_object(std::move(map));
}

// Array News compare compound element types in the run's type table, which takes in the types
// made here outside any table on their first comparison; the outcome must be that of type
// equality, members of objects in any order.
TEST(Validation, ArrayNewComparesCompoundElementsAsTypeEqualityDoes) {
    struct Pair {
        TavexType first;
        TavexType other;
    };
    std::vector<Pair> pairs;
    // Same members in another order must compare equal, so no finding is expected.
    pairs.push_back({object({{"a", integer()}, {"b", boolean()}}),
                     object({{"b", boolean()}, {"a", integer()}})});
    // Other member name, same type: unequal.
    pairs.push_back({object({{"a", integer()}}), object({{"b", integer()}})});
    // Same names with the types swapped: unequal.
    pairs.push_back({object({{"a", integer()}, {"b", boolean()}}),
                     object({{"a", boolean()}, {"b", integer()}})});
    // Both name pairs join to the same letters, and the objects must still differ.
    pairs.push_back({object({{"ab", integer()}, {"c", integer()}}),
                     object({{"a", integer()}, {"bc", integer()}})});
    pairs.push_back({n_tuple({integer(), boolean()}), n_tuple({boolean(), integer()})});
    // An empty n-tuple and an empty object must differ.
    pairs.push_back({n_tuple({}), object({})});
    pairs.push_back({n_tuple({integer()}), n_tuple({n_tuple({})})});
    pairs.push_back({array(integer(), 3), array(integer(), 4)});
    pairs.push_back({array(array(integer(), 2), 3), array(array(integer(), 2), 3)});
    // Same leaves, nested differently: unequal.
    pairs.push_back({tuple(integer(), tuple(boolean(), integer())),
                     tuple(tuple(integer(), boolean()), integer())});
    pairs.push_back({n_tuple({array(integer(), 2), object({{"x", secret_integer()}})}),
                     n_tuple({array(integer(), 2), object({{"x", secret_integer()}})})});
    // A compound type against a scalar one.
    pairs.push_back({array(integer(), 3), integer()});

    // Every pair twice, in both orders, all in one run.
    ProgramBuilder builder;
    std::vector<Finding> expected;
    // Ids start at 1000, and each pair takes two Randoms followed by three News.
    std::int64_t id = 1000;
    for (const Pair& pair : pairs) {
        const std::int64_t first = id++;
        const std::int64_t other = id++;
        builder.random(first, pair.first).random(other, pair.other);
        // Each New lists elements [a, b, a]; element 2 equals element 0, so a New can only be
        // reported for element 1. The third New repeats the first order after both types have
        // already been compared.
        for (const auto& [a, b] : {std::pair{first, other}, std::pair{other, first},
                                   std::pair{first, other}}) {
            const std::int64_t at = id++;
            builder.op(new_of(at, array(integer(), 2), {a, b, a}));
            // Equal types give no finding for any of the three News.
            if (pair.first == pair.other) continue;
            // The expectation names element 0's type, and the element 1 text names the other type.
            const TavexType& a_type = a == first ? pair.first : pair.other;
            const TavexType& b_type = b == first ? pair.first : pair.other;
            expected.push_back({"malformed array new operation: expected all elements to have "
                                "type " + a_type.to_string() + ", but element 1 has type " +
                                    b_type.to_string(),
                                static_cast<std::uint32_t>(at % kSourceRefs)});
        }
    }
    const ProgramMIR program = builder.build();
    auto context = validate(program);
    ASSERT_TRUE(context) << context.error().root_cause();
    EXPECT_EQ(findings_of(program, std::move(*context)), expected);
}

// A New naming an operation of a large type as thousands of elements records findings up to
// the findings' budget, then one finding counting the rest.
TEST(Validation, ArrayNewFindingsStopAtTheBudget) {
    // A 100-member n-tuple makes each finding line long, so the text budget is reached well before
    // all elements are reported.
    const TavexType large = n_tuple(std::vector<TavexType>(100, integer()));
    std::vector<std::int64_t> ids;
    std::vector<std::size_t> deviating;
    for (std::size_t position = 0; position < 20000; ++position) {
        // Positions divisible by 3 use operation 1 (Integer), the rest operation 2. Position 0 is
        // Integer, so 20000 - 6667 = 13333 positions deviate: 1, 2, 4, 5 and so on.
        const bool same = position % 3 == 0;
        ids.push_back(same ? 1 : 2);
        if (!same) deviating.push_back(position);
    }
    const ProgramMIR program = ProgramBuilder()
                                   .random(1, integer())
                                   .random(2, large)
                                   .op(new_of(10, array(integer(), 1), ids))
                                   .build();
    auto context = validate(program);
    ASSERT_TRUE(context) << context.error().root_cause();
    // Reported plus left-out findings must add up to every deviating element.
    EXPECT_EQ(context->left_out() + context->reports.size(), deviating.size());
    const std::vector<std::string> lines = std::move(*context).into_report_lines();
    const std::string expected =
        "malformed array new operation: expected all elements to have type Integer, but ";
    auto element_line = [&](std::size_t position) {
        return expected + "element " + std::to_string(position) + " has type " + large.to_string();
    };
    ASSERT_GE(lines.size(), 2u);
    // The last line counts the rest, so all lines before it are element findings.
    const std::size_t reported = lines.size() - 1;
    // Each finding takes its line, two quotes and a separator of what the failure text shows.
    std::size_t text = 0;
    for (std::size_t i = 0; i < reported; ++i) {
        ASSERT_EQ(lines[i], element_line(deviating[i]));
        text += lines[i].size() + 4;
    }
    // The reported lines fit in the budget, and adding the next deviating element's line would
    // pass it.
    EXPECT_LE(text, ValidationContext::TEXT_BUDGET);
    EXPECT_GT(text + element_line(deviating[reported]).size() + 4, ValidationContext::TEXT_BUDGET);
    // The closing line gives the count of unreported elements and the position of the first of
    // them.
    EXPECT_EQ(lines.back(), expected + std::to_string(deviating.size() - reported) +
                                " more elements from element " +
                                std::to_string(deviating[reported]) + " on have other types");
}

// Findings past the budget from more than one New, or from a New and any other rule, are
// counted in the one closing finding, which names their first by its place among all findings.
TEST(Validation, FindingsPastTheBudgetFromManyOperationsCloseWithTheirCount) {
    // A 1000-member n-tuple makes each line long enough that the budget runs out inside the 20
    // News.
    const TavexType large = n_tuple(std::vector<TavexType>(1000, integer()));
    const std::size_t elements = 100;
    ProgramBuilder builder;
    builder.random(1, integer()).random(2, large).random(3, boolean());
    // Element 0 is operation 1 (Integer) and the other 99 are operation 2, so each New gives 99
    // findings: 20 × 99 = 1980, plus one for the Not at 40 makes 1981.
    std::vector<std::int64_t> ids(elements, 2);
    ids.front() = 1;
    for (std::int64_t id = 10; id < 30; ++id) builder.op(new_of(id, array(integer(), 1), ids));
    builder.unary<mir_model::model::Not>(40, 2, integer());
    const ProgramMIR program = builder.build();
    auto context = validate(program);
    ASSERT_TRUE(context) << context.error().root_cause();
    const std::size_t kept = context->reports.size();
    const std::uint64_t findings = 20 * (elements - 1) + 1;
    // Fewer than 1980 are kept, so the cut falls inside the News and the Not is among the left-out
    // findings.
    ASSERT_LT(kept, 20 * (elements - 1));
    EXPECT_EQ(context->left_out(), findings - kept);
    EXPECT_FALSE(context->is_successful());
    const std::vector<std::string> lines = std::move(*context).into_report_lines();
    ASSERT_EQ(lines.size(), kept + 1);
    // The closing finding names the first left-out finding by its index among all findings, which
    // equals the number kept.
    EXPECT_EQ(lines.back(), "validation findings fill the failure text, but " +
                                std::to_string(findings - kept) + " more findings from finding " +
                                std::to_string(kept) + " on are left out");
}

TEST(Validation, TheSameProgramGivesTheSameReport) {
    ProgramBuilder builder;
    // Thirteen names each declared twice give 13 repeat and 13 unused findings, 26 in all.
    for (const char* name : {"q", "e", "w", "r", "t", "y", "u", "i", "o", "p", "a", "s", "d"}) {
        builder.input(name, integer()).input(name, integer());
    }
    const ProgramMIR program = builder.random(1, integer()).build();
    auto first = validate(program);
    auto second = validate(program);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Two runs over one program must give contexts that compare equal, and the first line names q,
    // the first name declared.
    EXPECT_EQ(*first, *second);
    ASSERT_EQ(first->reports.size(), 26u);
    EXPECT_EQ(std::move(*first).into_report_lines().front(), "input q is repeated 2 times");
}

}  // namespace
}  // namespace tavex_compiler_backend::validators
