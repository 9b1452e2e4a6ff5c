/*
 * Tests ValidationContext, which collects ValidationReports: each report is a list of issue
 * messages plus the source reference it is filed under, and each report becomes one text line. The
 * report_* helpers build a report for a program element after looking up its source references,
 * and add nothing when a lookup fails. record() keeps findings only while their quoted text fits a
 * fixed budget. After the first one left out, every later finding is only counted, and
 * closing_report() sums them up in one more line. Capped output written report by report must
 * equal capping the whole text.
 */
#include "tavex_compiler_backend/validation_report.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "basic_types/capped_text.hpp"
#include "basic_types/debug_text.hpp"
#include "program_builder.hpp"

namespace tavex_compiler_backend::validators::report {
namespace {

using namespace testing_programs;
// The builder cites source reference {id} for the operation {id}.
SourceRefIndex at(std::uint32_t line) { return SourceRefIndex(line); }

TEST(ReportLines, JoinIssuesByWhetherTheyPointSomewhere) {
    struct Case {
        std::vector<IssueMessage> issues;
        std::string line;
    };
    // Messages with a source reference are joined by ": ", and an empty one is skipped, so "" then
    // b gives "b". A message without a reference follows in parentheses after a space, so note
    // alone gives " (note)".
    const std::vector<Case> cases = {
        {{{"only", at(1)}}, "only"},
        {{{"", at(1)}}, ""},
        {{{"a", at(1)}, {"b", at(2)}}, "a: b"},
        {{{"", at(1)}, {"b", at(2)}}, "b"},
        {{{"note", std::nullopt}}, " (note)"},
        {{{"note", std::nullopt}, {"b", at(2)}}, " (note): b"},
        {{{"a", at(1)}, {"b", at(2)}, {"c", std::nullopt}}, "a: b (c)"},
    };
    ValidationContext context;
    std::vector<std::string> expected;
    for (const Case& test_case : cases) {
        // Every report is filed under reference 7, which never appears in the line.
        context.reports.push_back({test_case.issues, at(7)});
        expected.push_back(test_case.line);
    }
    // Any stored report makes the context unsuccessful, even one whose line is empty.
    EXPECT_FALSE(context.is_successful());
    // One line per report in insertion order, including the empty line of the second case.
    EXPECT_EQ(std::move(context).into_report_lines(), expected);
}

TavexType object_of(std::vector<std::pair<std::string, TavexType>> members) {
    TavexType::MemberMap map;
    // insert_or_assign means a repeated member name keeps its last type.
    for (auto& [name, ty] : members) map.insert_or_assign(name, std::move(ty));
    return TavexType::make_object(std::move(map));
}

// Findings naming types whose texts hold member names that quoting escapes again, next to
// names with bytes that are not UTF-8 and characters of several bytes.
ValidationContext findings_naming_types() {
    const TavexType named = object_of({{"say \"hi\"", integer()},
                                       {"tab\tand\\", array(boolean(), 2)},
                                       {"caf\xc3\xa9 \xff", tuple(integer(), boolean())}});
    // named appears inside a tuple and again as the type of an Object member named by a quote, so
    // the same escaped names occur at several depths.
    const TavexType nested = array(tuple(named, object_of({{"\"", named}})), 3);
    ValidationContext context;
    // One finding mixes plain text, a type's display text and its debug text, each appended to the
    // same FindingText.
    FindingText first = "input \xe2\x82 is \xe2\x82\xac ";
    first.append_type(nested);
    first += " and ";
    first.append_debug_type(nested);
    FindingText second;
    second.append_debug_type(named);
    FindingText third = "n=";
    third.append_number(42);
    third.append_type(array(integer(), 7));
    // Three reports: one ending in an unreferenced note, one led by an empty message, and one that
    // reuses second.
    context.reports.push_back({{{first, at(1)}, {second, at(2)}, {"note", std::nullopt}}, at(1)});
    context.reports.push_back({{{"", at(1)}, {third, at(3)}}, at(3)});
    context.reports.push_back({{{second, at(2)}}, at(2)});
    return context;
}

// Under every cap, the written lines are the capped text of the whole lines made first: the
// same prefix and the same count of bytes left out.
TEST(ReportLines, CappedLinesArePrefixesOfTheWholeLines) {
    const ValidationContext context = findings_naming_types();
    // The copy is consumed so that the original stays whole for the loop below, which writes from
    // it.
    const std::vector<std::string> lines = ValidationContext(context).into_report_lines();
    std::string plain;
    std::string quoted;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) quoted += ", ";
        plain += lines[i];
        // Each line is quoted and escaped on its own, then joined by ", ", matching the separator
        // given to write_quoted_lines below.
        quoted += basic_types::quote_debug(lines[i]);
    }
    // Checks that a member-name quote is escaped twice: once in the debug type text and again when
    // the line is quoted.
    ASSERT_NE(quoted.find("\\\"say \\\\\\\"hi"), std::string::npos) << quoted;
    // Tries every cap from 0 to past the full quoted size plus the marker room, so every cut point
    // is tested, including cuts inside an escape or a multi-byte character, as well as the uncut
    // case.
    for (std::size_t cap = 0; cap <= quoted.size() + basic_types::CappedText::MARKER_ROOM + 1;
         ++cap) {
        basic_types::CappedText expected_plain(cap);
        expected_plain += plain;
        basic_types::CappedText written_plain(cap);
        // Writing report by report must cut where capping the joined text cuts, and must report
        // the same count of bytes left out.
        for (const ValidationReport& report : context.reports) report.write_line(written_plain);
        EXPECT_EQ(std::move(written_plain).finish(), std::move(expected_plain).finish()) << cap;

        basic_types::CappedText expected_quoted(cap);
        expected_quoted += quoted;
        basic_types::CappedText written_quoted(cap);
        context.write_quoted_lines(written_quoted, ", ");
        EXPECT_EQ(std::move(written_quoted).finish(), std::move(expected_quoted).finish()) << cap;
    }
}

TEST(ReportLines, EmptyContextIsSuccessfulAndHasNoLines) {
    ValidationContext context;
    EXPECT_TRUE(context.is_successful());
    EXPECT_TRUE(std::move(context).into_report_lines().empty());
}

TEST(ReportOperations, InvalidOperandNamesTheElementThreeTimes) {
    const ProgramMIR program = ProgramBuilder()
                                   .random(1, integer())
                                   .random(2, integer())
                                   .binary<mir_model::model::LeftShift>(10, 1, 2, integer())
                                   .build();
    const auto& shift = *program.operations.at(OperationId(10)).get_if<mir_model::model::LeftShift>();
    ValidationContext context;
    // The operand is operation 2, a Random, reported as the shift's right operand.
    ASSERT_TRUE(report_invalid_operand(context, shift, program.operations.at(OperationId(2)),
                                       "right", program));
    ASSERT_EQ(context.reports.size(), 1u);
    const ValidationReport& report = context.reports[0];
    // Filed under the shift's own reference 10. The second issue points at the operand's reference
    // 2, and the allowed-operands note has none, so it renders in parentheses.
    EXPECT_EQ(report.source_ref, at(10));
    const std::vector<IssueMessage> issues = {
        {"left-shift's right operand is forbidden", at(10)},
        {"random operations cannot be used as left-shift operands", at(2)},
        {"Allowed operands are: left-shifts and input", std::nullopt}};
    EXPECT_EQ(report.issues, issues);
    EXPECT_EQ(std::move(context).into_report_lines(),
              std::vector<std::string>{
                  "left-shift's right operand is forbidden: random operations cannot be used "
                  "as left-shift operands (Allowed operands are: left-shifts and input)"});
}

TEST(ReportOperations, InvalidOperandNamesTheElementsIndexWhenBothAreOutOfRange) {
    ProgramMIR program = ProgramBuilder()
                             .random(1, integer())
                             .binary<mir_model::model::Power>(10, 1, 1, integer())
                             .build();
    // Emptying the list makes both the shift's reference 10 and the operand's reference 1
    // unresolvable; the error names 10.
    program.source_refs.clear();
    const auto& power = *program.operations.at(OperationId(10)).get_if<mir_model::model::Power>();
    ValidationContext context;
    auto reported = report_invalid_operand(context, power, program.operations.at(OperationId(1)),
                                           "left", program);
    ASSERT_FALSE(reported);
    EXPECT_EQ(reported.error().to_string(), "source ref with index 10 not found");
    // The failed report leaves the context with no findings.
    EXPECT_TRUE(context.is_successful());
}

TEST(ReportOperations, IncompatibleTypeLooksUpOnlyTheOperationsSourceRef) {
    ProgramMIR program = ProgramBuilder().random(4, boolean()).output("o", 4, integer()).build();
    // The output's reference points past the list, yet the report succeeds, because only operation
    // 4's reference is looked up.
    program.outputs[0].source_ref_index = SourceRefIndex(1000);
    ValidationContext context;
    ASSERT_TRUE(report_incompatible_type(context, program.outputs[0],
                                         program.operations.at(OperationId(4)), program));
    ASSERT_EQ(context.reports.size(), 1u);
    EXPECT_EQ(context.reports[0].source_ref, at(4));
    // expected comes from the output's Integer type and found from the operation's Boolean type.
    const std::vector<IssueMessage> issues = {{"expected `Integer`, found `Boolean`", at(4)}};
    EXPECT_EQ(context.reports[0].issues, issues);
}

TEST(ReportOperations, UnexpectedTypeShowsExpectedInDisplayAndFoundInDebugText) {
    const ProgramMIR program =
        ProgramBuilder().random(3, tuple(integer(), boolean())).build();
    ValidationContext context;
    ASSERT_TRUE(report_unexpected_type(context, array(integer(), 2),
                                       program.operations.at(OperationId(3)), program));
    // The expected type shows in display form; the found type shows in debug form, with the
    // tuple's field names.
    EXPECT_EQ(std::move(context).into_report_lines(),
              std::vector<std::string>{"expected `Array [Integer:2]`, found `Tuple { left_type: "
                                       "Integer, right_type: Boolean }`"});
}

// A report on an input whose source reference does not exist fails and leaves the context as
// it was.
void expect_unknown_source_ref_fails(ValidationContext& context, const ProgramMIR& program) {
    // Copy taken before the call so the context can be compared afterwards.
    const ValidationContext before = context;
    // Index kSourceRefs, which is 100, is one past the builder's last reference.
    mir_model::Input input{.ty = integer(), .party = "alice", .name = "a", .doc = "",
                           .source_ref_index = SourceRefIndex(kSourceRefs)};
    auto reported = report_error(context, input, "text", program);
    ASSERT_FALSE(reported);
    EXPECT_EQ(reported.error().to_string(), "source ref with index 100 not found");
    EXPECT_EQ(context, before);
}

TEST(ReportOperations, FailedLookupLeavesTheContextUnchanged) {
    const ProgramMIR program = ProgramBuilder().random(3, integer()).build();
    ValidationContext context;
    // An earlier report shows that existing findings also survive a failed lookup.
    context.reports.push_back({{{"earlier", at(1)}}, at(1)});
    expect_unknown_source_ref_fails(context, program);
}

// ---- the findings' budget --------------------------------------------------------------------

// A one-issue finding of `text`.
ValidationReport finding(std::string text, SourceRefIndex source_ref) {
    // The issue and the report cite the same source reference.
    return {{{std::move(text), source_ref}}, source_ref};
}

// The failure text of a caller: the quoted lines in brackets, capped.
std::string failure_text(const ValidationContext& context) {
    // FAILURE_TEXT_CAP bounds the whole text, including the prefix and the brackets.
    basic_types::CappedText text(basic_types::FAILURE_TEXT_CAP);
    text += "program MIR is not valid: [";
    context.write_quoted_lines(text, ", ");
    text += ']';
    return std::move(text).finish();
}

TEST(FindingsBudget, KeepsFindingsUpToTheBudgetAndClosesWithTheCountOfTheRest) {
    // Plain words, words that quoting doubles, and a type whose Object member names quoting
    // escapes again.
    FindingText named = "expected ";
    named.append_debug_type(
        array(object_of({{"say \"hi\"", integer()}, {"back\\slash", boolean()}}), 2));
    // Three texts that grow differently under quoting: plain letters, quotes that escaping
    // doubles, and a debug type whose member names are escaped again.
    for (const FindingText& text :
         {FindingText(std::string(1000, 'f')), FindingText(std::string(500, '"')), named}) {
        // Each finding takes its line as quoting shows it, two quotes and a separator.
        const std::string line = text.to_string();
        // Worked number: 1000 f's give quoted = 1000, so fitting = TEXT_BUDGET / 1004. The 4
        // covers the two quotes and the two-byte separator.
        const std::size_t quoted = basic_types::quote_debug(line).size() - 2;
        const std::size_t fitting = ValidationContext::TEXT_BUDGET / (quoted + 4);
        ValidationContext context;
        for (std::size_t i = 0; i < fitting + 5; ++i) {
            // Kept findings cite reference 1. The five extra ones cite 2 + i % 3, so the first
            // left out, at i = fitting, cites 2 + fitting % 3.
            const auto place = static_cast<std::uint32_t>(i < fitting ? 1 : 2 + i % 3);
            context.record({{{text, at(place)}}, at(place)});
        }
        EXPECT_EQ(context.reports.size(), fitting) << line;
        EXPECT_EQ(context.left_out(), 5u);
        EXPECT_FALSE(context.is_successful());

        // Findings count from 0, so the first one left out has index fitting.
        const std::string closing = "validation findings fill the failure text, but 5 more "
                                    "findings from finding " + std::to_string(fitting) +
                                    " on are left out";
        // The closing finding is about the first finding left out, and the failure text
        // shows it.
        const auto first_left_out = static_cast<std::uint32_t>(2 + fitting % 3);
        EXPECT_EQ(context.closing_report(), finding(closing, at(first_left_out)));
        const std::string shown = failure_text(context);
        // Even with every kept finding plus the closing line, the failure text stays within its
        // cap.
        EXPECT_LE(shown.size(), basic_types::FAILURE_TEXT_CAP);
        // The closing finding appears whole as the last quoted item; only the last 200 characters
        // are printed on failure.
        EXPECT_TRUE(shown.ends_with(", \"" + closing + "\"]")) << shown.substr(shown.size() - 200);

        // The kept lines, then the closing line.
        std::vector<std::string> lines(fitting, line);
        lines.push_back(closing);
        EXPECT_EQ(std::move(context).into_report_lines(), lines);
    }
}

TEST(FindingsBudget, KeepsTheFirstFindingHoweverLongAndCountsEveryOneAfterIt) {
    ValidationContext context;
    // A finding as long as the whole budget is still kept when it comes first.
    context.record(finding(std::string(ValidationContext::TEXT_BUDGET, 'f'), at(1)));
    // Any later finding no longer fits, so this empty one is left out.
    context.record(finding("", at(2)));
    // Once one is left out, so is every later one, however short.
    EXPECT_FALSE(context.keeps(""));
    context.record(finding("", at(3)));
    EXPECT_EQ(context.reports.size(), 1u);
    // Both the empty findings are counted; neither is stored.
    EXPECT_EQ(context.left_out(), 2u);
    const std::string closing =
        "validation findings fill the failure text, but 2 more findings from finding 1 on are "
        "left out";
    // The closing cites reference 2, the first finding left out, which is finding 1.
    EXPECT_EQ(context.closing_report(), finding(closing, at(2)));
}

// A run of like findings left out alone is closed by its own closing finding; with anything
// else left out before or after it, by the count of all.
TEST(FindingsBudget, ARunLeftOutAloneKeepsItsOwnClosingFinding) {
    // Worked example: count 7, noun element and index 3 give "7 more elements from element 3 on",
    // with the plural formed by adding s.
    const FindingText run_closing =
        closing_text("malformed array new operation: expected all elements to have type Integer",
                     7, "element", 3, "have other types");
    EXPECT_EQ(run_closing.to_string(),
              "malformed array new operation: expected all elements to have type Integer, but 7 "
              "more elements from element 3 on have other types");
    struct Case {
        std::string name;
        std::function<void(ValidationContext&)> leave_out;
        std::string closing;
    };
    // leave_out(count, reference, closing) counts a whole run without storing it. A run's own
    // closing stands only when nothing else is left out; otherwise the counts add, 7 + 1 = 8 and 7
    // + 7 = 14.
    const std::vector<Case> cases = {
        {"run alone", [&](ValidationContext& c) { c.leave_out(7, at(4), run_closing); },
         run_closing.to_string()},
        {"run, then a finding",
         [&](ValidationContext& c) {
             c.leave_out(7, at(4), run_closing);
             c.record(finding("later", at(5)));
         },
         "validation findings fill the failure text, but 8 more findings from finding 1 on are "
         "left out"},
        {"a finding, then a run",
         [&](ValidationContext& c) {
             c.record(finding("later", at(5)));
             c.leave_out(7, at(4), run_closing);
         },
         "validation findings fill the failure text, but 8 more findings from finding 1 on are "
         "left out"},
        {"two runs",
         [&](ValidationContext& c) {
             c.leave_out(7, at(4), run_closing);
             c.leave_out(7, at(5), run_closing);
         },
         "validation findings fill the failure text, but 14 more findings from finding 1 on are "
         "left out"},
    };
    for (const Case& test_case : cases) {
        ValidationContext context;
        // Fills the budget so that everything after it is left out.
        context.record(finding(std::string(ValidationContext::TEXT_BUDGET, 'f'), at(1)));
        test_case.leave_out(context);
        const std::optional<ValidationReport> closing = context.closing_report();
        ASSERT_TRUE(closing) << test_case.name;
        // The closing cites whatever was left out first: the run's reference 4, or 5 when the
        // single finding came first.
        EXPECT_EQ(closing->source_ref, at(4 + (test_case.name.starts_with("a finding") ? 1 : 0)))
            << test_case.name;
        EXPECT_EQ(std::move(context).into_report_lines().back(), test_case.closing)
            << test_case.name;
    }
}

TEST(FindingsBudget, AFindingLeftOutStillLooksUpItsSourceRef) {
    const ProgramMIR program = ProgramBuilder().random(3, integer()).build();
    ValidationContext context;
    context.record(finding(std::string(ValidationContext::TEXT_BUDGET, 'f'), at(1)));
    // The report is left out, yet the call succeeds because reference 3 exists.
    ASSERT_TRUE(report_error(context, program.operations.at(OperationId(3)), "kept?", program));
    EXPECT_EQ(context.left_out(), 1u);
    // A left-out report with an unknown reference still fails and leaves the context, including
    // its left-out count of 1, as it was.
    expect_unknown_source_ref_fails(context, program);
}

}  // namespace
}  // namespace tavex_compiler_backend::validators::report
