/*
 * Tests how ProgramAuditorRequest measures a MIR program, reporting memory cells, instruction
 * counts by name and preprocessing requirements, or fails with a ProgramAuditorError that has a
 * kind, a display text and sometimes a cause. The Program builder makes a ProgramMIR with one
 * party "p", two secret inputs and operations 1 and 2 reading them. Each test adds operations and
 * outputs, then passes the MIR to from_mir, or passes bytes to from_raw_mir. The last test checks
 * how error display texts quote and escape findings.
 */
#include "program_auditor/request.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "math_lib/gmp_memory.hpp"
#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"

namespace {

namespace mir = mir_model;
using program_auditor::InstructionsMap;
using program_auditor::ProgramAuditorError;
using program_auditor::ProgramAuditorRequest;
using Kind = ProgramAuditorError::Kind;
using mpc_vm::requirements::RuntimeRequirementType;
using tavex_type::TavexType;

// Lets tests write operation keys as plain numbers.
mir::OperationId id(std::int64_t value) { return mir::OperationId(value); }

using tavex_compiler_backend::validators::report::FindingText;

// Findings of one issue each, with these texts.
ProgramAuditorError::Findings findings(const std::vector<FindingText>& texts) {
    ProgramAuditorError::Findings context;
    for (const auto& text : texts) {
        // One report whose single issue pairs the text with source reference 0, and whose own
        // reference is 0 as well.
        context.reports.push_back({{{text, mir::SourceRefIndex(0)}}, mir::SourceRefIndex(0)});
    }
    return context;
}

// A program of one party "p" over the secret inputs "a" and "b", one operation by key.
struct Program {
    mir::model::ProgramMIR mir;

    // Operations 1 and 2 are taken by the input references, so tests number their own operations
    // from 3.
    Program() {
        mir.parties.push_back({.name = "p"});
        // Every record points at source reference 0, which findings cite.
        mir.source_files.emplace("main.py", "a + b\n");
        mir.source_refs.push_back({.file = "main.py", .lineno = 1, .offset = 0, .length = 5});
        for (const char* name : {"a", "b"}) {
            mir.inputs.push_back(
                {.ty = TavexType::new_secret_integer(), .party = "p", .name = name});
        }
        op(mir::model::InputReference{.id = id(1), .refers_to = "a", .ty = TavexType::new_secret_integer()});
        op(mir::model::InputReference{.id = id(2), .refers_to = "b", .ty = TavexType::new_secret_integer()});
    }
    Program& op(mir::model::Operation operation) {
        const mir::OperationId key = operation.id();
        // Keyed by the operation's own id, so adding an operation whose id already exists replaces
        // it instead of adding a second one.
        mir.operations.insert_or_assign(key, std::move(operation));
        return *this;
    }
    // Every output belongs to party "p" and names its operation by number; returning *this lets
    // outputs be chained.
    Program& output(std::string name, std::int64_t operation, TavexType ty) {
        mir.outputs.push_back(
            {.name = std::move(name), .operation_id = id(operation), .party = "p", .ty = std::move(ty)});
        return *this;
    }
};

Program secret_addition() {
    Program program;
    program.op(mir::model::Addition{.id = id(3), .left = id(1), .right = id(2),
                             .ty = TavexType::new_secret_integer()});
    program.output("sum", 3, TavexType::new_secret_integer());
    return program;
}

TEST(ProgramAuditorRequest, MeasuresSecretAddition) {
    const auto measured = ProgramAuditorRequest::from_mir(secret_addition().mir);
    ASSERT_TRUE(measured) << measured.error().to_string();
    // The inputs take cells 0 and 1; the addition stands at addr(2).
    EXPECT_EQ(measured->memory_size, 3u);
    EXPECT_EQ(measured->total_instructions, 1u);
    EXPECT_EQ(measured->instructions, (InstructionsMap{{"Addition", 1}}));
    // An addition of two secrets needs no preprocessing elements, so the runtime map stays empty.
    EXPECT_TRUE(measured->preprocessing_requirements.runtime_elements().empty());
}

TEST(ProgramAuditorRequest, CountsInstructionsAndRequirementsByKind) {
    Program program;
    program.op(mir::model::LessThan{.id = id(3), .left = id(1), .right = id(2),
                             .ty = TavexType::new_secret_boolean()});
    program.op(mir::model::LessThan{.id = id(4), .left = id(2), .right = id(1),
                             .ty = TavexType::new_secret_boolean()});
    program.op(mir::model::Addition{.id = id(5), .left = id(1), .right = id(2),
                             .ty = TavexType::new_secret_integer()});
    program.output("x", 3, TavexType::new_secret_boolean())
        .output("y", 4, TavexType::new_secret_boolean())
        .output("z", 5, TavexType::new_secret_integer());
    const auto measured = ProgramAuditorRequest::from_mir(program.mir);
    ASSERT_TRUE(measured) << measured.error().to_string();
    EXPECT_EQ(measured->total_instructions, 3u);
    // Both LessThan operations are counted under the name "LessThanShares", and each adds one
    // Compare element, which gives the 2 below.
    EXPECT_EQ(measured->instructions, (InstructionsMap{{"LessThanShares", 2}, {"Addition", 1}}));
    EXPECT_EQ(measured->preprocessing_requirements.runtime_elements(),
              (mpc_vm::requirements::MPCProgramRequirements::Map{
                  {RuntimeRequirementType::Compare, 2}}));
}

TEST(ProgramAuditorRequest, RawBytesThatAreNoProgram) {
    // A lone 0xff byte fails protobuf decoding, so the error is Unexpected and carries the
    // decoder's message.
    const std::vector<std::uint8_t> bytes{0xff};
    const auto measured = ProgramAuditorRequest::from_raw_mir(bytes);
    ASSERT_FALSE(measured);
    EXPECT_EQ(measured.error().kind(), Kind::Unexpected);
    EXPECT_EQ(measured.error().to_string(),
              "unexpected: error while deserializing MIR protobuf parsing error: protobuf "
              "decoding failed");
}

TEST(ProgramAuditorRequest, EmptyBytesFailTheOperationsStep) {
    // Empty bytes get through decoding and fail at operations validation; the message ends with
    // the text of a default ProgramMIR.
    const auto measured = ProgramAuditorRequest::from_raw_mir({});
    ASSERT_FALSE(measured);
    EXPECT_EQ(measured.error().to_string(),
              "unexpected: error during MIR validation: MIR operations validation:\n" +
                  mir::model::ProgramMIR{}.text_repr());
}

TEST(ProgramAuditorRequest, FindingsAreListedInReportOrder) {
    Program program = secret_addition();
    // This public input is never read by any operation, so validation reports exactly one finding.
    // The quote in its name is escaped in the display text but not in the report lines.
    program.mir.inputs.push_back({.ty = TavexType::new_integer(), .party = "p", .name = "c\"d"});
    const auto measured = ProgramAuditorRequest::from_mir(program.mir);
    ASSERT_FALSE(measured);
    ASSERT_EQ(measured.error().kind(), Kind::InvalidMIR) << measured.error().to_string();
    EXPECT_EQ(ProgramAuditorError::Findings(*measured.error().findings()).into_report_lines(),
              std::vector<std::string>{"input c\"d is not used"});
    EXPECT_EQ(measured.error().to_string(),
              R"(program MIR is not valid: ["input c\"d is not used"])");
}

TEST(ProgramAuditorRequest, InputPassedThroughHasNoProtocol) {
    Program program;
    // Dropping input "b" and its reference leaves input reference 1 as the only operation, and the
    // output names it. The program then has no computing operation and would hand the input
    // straight back, so it is refused as Unexpected.
    program.mir.inputs.pop_back();
    program.mir.operations.erase(id(2));
    program.output("a", 1, TavexType::new_secret_integer());
    const auto measured = ProgramAuditorRequest::from_mir(program.mir);
    ASSERT_FALSE(measured);
    EXPECT_EQ(measured.error().to_string(),
              "unexpected: This program is insecure because it has 0 operations and therefore "
              "leaks the input");
}

TEST(ProgramAuditorRequest, CompilationFailureKeepsTheCompilerErrorAsCause) {
    Program program = secret_addition();
    // Random of a public Integer is not supported by protocol compilation. The error kind is
    // CompilationFailed, and the compiler's message is kept only as the cause, not in to_string.
    program.op(mir::model::Random{.id = id(4), .ty = TavexType::new_integer()});
    program.output("r", 4, TavexType::new_integer());
    const auto measured = ProgramAuditorRequest::from_mir(program.mir);
    ASSERT_FALSE(measured);
    EXPECT_EQ(measured.error().kind(), Kind::CompilationFailed);
    EXPECT_EQ(measured.error().to_string(), "program compilation error");
    const auto cause = measured.error().cause();
    ASSERT_TRUE(cause.has_value());
    EXPECT_EQ(cause->to_string(),
              "protocol compilation failed: operation type Integer not supported for random() is "
              "not supported");
    // The program given is left as it was: it is measured from a copy.
    EXPECT_EQ(program.mir.operations.size(), 4u);
}

// Past the cell limit a program is refused from its types, before validation would look at
// its inputs one by one: here an unread input would be a finding.
TEST(ProgramAuditorRequest, CellsPastTheLimitAreRefusedBeforeValidation) {
    Program program = secret_addition();
    // By Measures::cells this Array takes one cell for itself plus one per element:
    // MAX_MEMORY_CELLS + 1 cells for this input alone, which is past the limit before any other
    // input is counted.
    program.mir.inputs.push_back(
        {.ty = TavexType::make_array(TavexType::new_secret_integer(),
                                     jit_compiler::models::memory::MAX_MEMORY_CELLS),
         .party = "p",
         .name = "unread"});
    const auto measured = ProgramAuditorRequest::from_mir(program.mir);
    ASSERT_FALSE(measured);
    EXPECT_EQ(measured.error().kind(), Kind::CompilationFailed);
    EXPECT_EQ(measured.error().to_string(), "program compilation error");
    EXPECT_EQ(measured.error().cause()->to_string(),
              "bytecode compilation failed: program memory exceeds the limit of 1048576 cells");
}

// Literals as wide as the parser admits are parsed, held and measured with their memory taken
// before GMP runs: GMP allocates nothing of its own, so a shortage is never its abort.
TEST(ProgramAuditorRequest, WideLiteralsLeaveGmpNothingToAllocate) {
    mpz_class widest;
    // widest is 2^1048576 - 1, about 315,653 decimal digits.
    mpz_ui_pow_ui(widest.get_mpz_t(), 2, 1 << 20);
    widest -= 1;
    const std::string digits = widest.get_str(10);
    Program program;
    // Both signs are tried: a negative signed literal and a positive unsigned one. Only "minus" is
    // read, by operation 3.
    program.mir.literals.push_back(
        {.name = "minus", .value = "-" + digits, .ty = TavexType::new_integer()});
    program.mir.literals.push_back(
        {.name = "plus", .value = digits, .ty = TavexType::new_unsigned_integer()});
    program.op(mir::model::LiteralReference{
        .id = id(3), .refers_to = "minus", .ty = TavexType::new_integer()});
    program.op(mir::model::Addition{
        .id = id(4), .left = id(1), .right = id(3), .ty = TavexType::new_secret_integer()});
    program.output("sum", 4, TavexType::new_secret_integer());

    // Snapshots are taken around the call. The test requires served to grow, while unreserved and
    // fell_through stay unchanged.
    const math_lib::gmp_memory::Usage before = math_lib::gmp_memory::usage();
    const auto measured = ProgramAuditorRequest::from_mir(program.mir);
    const math_lib::gmp_memory::Usage after = math_lib::gmp_memory::usage();
    ASSERT_TRUE(measured) << measured.error().to_string();
    EXPECT_GT(after.served, before.served);
    EXPECT_EQ(after.unreserved, before.unreserved);
    EXPECT_EQ(after.fell_through, before.fell_through);
}

TEST(ProgramAuditorRequest, NoProtocolsIsRefusedBeforeMeasuring) {
    // A compiled program with no protocols at all: calculate_program_memory must fail on it, while
    // calculate_instructions_map succeeds with an empty map.
    const mpc_vm::MPCCompiler::Compiled empty{
        {}, jit_compiler::models::protocols::ProtocolsModel<mpc_vm::protocols::MPCProtocol>({}, {})};
    EXPECT_FALSE(ProgramAuditorRequest::calculate_program_memory(empty));
    const auto instructions = ProgramAuditorRequest::calculate_instructions_map(empty);
    ASSERT_TRUE(instructions);
    EXPECT_TRUE(instructions->empty());
}

// A finding naming an Object whose member name needs quoting in the type's text already.
FindingText quoted_member_type() {
    // The member name holds quotes, so quote_debug already escapes them in the Object's debug
    // text. Listing the finding then escapes that text again, so \" becomes \\\" in the expected
    // string at the end of DisplayTexts.
    TavexType::MemberMap members;
    members.insert_or_assign("say \"hi\"", TavexType::new_integer());
    FindingText text = "type ";
    text.append_debug_type(TavexType::make_object(std::move(members)));
    return text;
}

TEST(ProgramAuditorError, DisplayTexts) {
    const std::pair<ProgramAuditorError, std::string> cases[] = {
        {ProgramAuditorError::invalid_program({"max_memory", "too much"}),
         "invalid program: failure in policy max_memory: too much"},
        {ProgramAuditorError::unexpected("oops"), "unexpected: oops"},
        {ProgramAuditorError::invalid_mir({}), "program MIR is not valid: []"},
        {ProgramAuditorError::invalid_mir(
             findings({"a", "tab\there", "back\\slash\nline", std::string("nul\0", 4)})),
         R"(program MIR is not valid: ["a", "tab\there", "back\\slash\nline", "nul\0"])"},
        {ProgramAuditorError::invalid_mir(findings({"\x01\xc2\xa0"})),
         R"(program MIR is not valid: ["\u{1}\u{a0}"])"},
        {ProgramAuditorError::invalid_mir(findings({quoted_member_type()})),
         R"(program MIR is not valid: ["type Object { types: )"
         R"(HashableIndexMap({\"say \\\"hi\\\"\": Integer}) }"])"},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(error.to_string(), text);
        // None of these constructors sets a cause; only compilation failures above carry one.
        EXPECT_FALSE(error.cause().has_value()) << text;
    }
}

}  // namespace
