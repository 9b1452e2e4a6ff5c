/*
 * Checks how validation findings are rendered as compiler-style diagnostics.
 * ValidationContext::print turns each report into a header, a file location, the cited source line
 * with coloured carets under each located issue, and a closing note. Diagnostic is also driven
 * directly and written without colour. The expected texts pin column numbers, label order, the
 * fallback for files the program lacks, the closing left-out finding and write failures, and
 * Source::locate is checked on its own.
 */
#include "tavex_compiler_backend/diagnostics.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tavex_compiler_backend/validation_report.hpp"

namespace tavex_compiler_backend::validators::report {
namespace {

using mir_model::SourceRef;
using mir_model::SourceRefIndex;

// ANSI escape sequences that painted text is wrapped in; each painted run in the expected texts
// ends with kReset.
constexpr const char* kRed = "\x1b[31m";
constexpr const char* kCyan = "\x1b[36m";
constexpr const char* kReset = "\x1b[0m";

// The source references the reports below point at, by index.
const std::vector<SourceRef> kSourceRefs = {
    {.file = "main.tx", .lineno = 2, .offset = 10, .length = 1},
    {.file = "main.tx", .lineno = 2, .offset = 18, .length = 6},
    {.file = "main.tx", .lineno = 2, .offset = 23, .length = 1},
    {.file = "main.tx", .lineno = 2, .offset = 0, .length = 3},
    {.file = "main.tx", .lineno = 2, .offset = 10, .length = 3},
    {.file = "/etc/passwd", .lineno = 2, .offset = 0, .length = 1},
};

// Only main.tx and lib.tx have text, so any other file a span names has nothing to show. In
// main.tx the second line starts at position 10, so position 18 is its ninth column, which the
// expected headers print as 2:9.
mir_model::model::ProgramMIR program_with_sources() {
    mir_model::model::ProgramMIR program;
    program.source_files.emplace("main.tx", "let a = 1\nlet c = a << b\n");
    program.source_files.emplace("lib.tx", "\tdef f(x):\n");
    program.source_refs = kSourceRefs;
    return program;
}

SourceRefIndex at(std::uint32_t offset, std::uint32_t length, std::string file = "main.tx") {
    const SourceRef wanted{
        .file = std::move(file), .lineno = 2, .offset = offset, .length = length};
    for (std::size_t index = 0; index < kSourceRefs.size(); ++index) {
        if (kSourceRefs[index] == wanted) return SourceRefIndex(index);
    }
    ADD_FAILURE() << "no source reference at " << offset;
    return SourceRefIndex(kSourceRefs.size());
}

// An issue without a source reference is printed as the report's note rather than as a caret
// label.
IssueMessage issue(std::string message, std::optional<SourceRefIndex> source_ref = std::nullopt) {
    return {std::move(message), source_ref};
}

struct Printed {
    bool ok;
    std::string text;
};

// Prints against a freshly built program on each call, so the context is the only state shared
// between prints.
Printed print(const ValidationContext& context) {
    std::ostringstream out;
    auto result = context.print(program_with_sources(), out);
    return {static_cast<bool>(result), out.str()};
}

// A report with no issues prints nothing, and that still counts as a successful print.
TEST(ValidationContextPrint, NothingToPrint) {
    ValidationContext context;
    EXPECT_EQ(print(context).text, "");
    context.reports.push_back({{}, at(10, 1)});
    const Printed printed = print(context);
    EXPECT_TRUE(printed.ok);
    EXPECT_EQ(printed.text, "");
}

// There are six carets, one per unit of the span's length, and they start after eight spaces,
// matching the column index, following the two-column gutter.
TEST(ValidationContextPrint, OneLabelAtTheReportsSpan) {
    ValidationContext context;
    context.reports.push_back({{issue("expected `Integer`, found `Boolean`", at(18, 6))}, at(18, 6)});
    const Printed printed = print(context);
    EXPECT_TRUE(printed.ok);
    EXPECT_EQ(printed.text, std::string("error[3]: program validation failed\n"
                                        " --> main.tx:2:9\n"
                                        "  |\n"
                                        "2 | let c = a << b\n"
                                        "  |         ") +
                                kRed + "^^^^^^" + kReset + " " + kRed +
                                "expected `Integer`, found `Boolean`" + kReset + "\n");
}

// The shape of an invalid operand report: two located issues and a note.
ValidationReport invalid_operand_report() {
    return {{issue("left-shift's right operand is forbidden", at(18, 6)),
             issue("input operations cannot be used as left-shift operands", at(23, 1)),
             issue("Allowed operands are: left-shifts and input")},
            at(18, 6)};
}

// Each located issue repeats the source line with its own carets, in the issues' order. Position
// 23 lies five characters past the first span's start, hence the deeper indent.
TEST(ValidationContextPrint, LabelsInOrderAndTheNote) {
    ValidationContext context;
    context.reports.push_back(invalid_operand_report());
    const Printed printed = print(context);
    EXPECT_TRUE(printed.ok);
    const std::string red = kRed;
    const std::string reset = kReset;
    EXPECT_EQ(printed.text,
              "error[3]: program validation failed\n"
              " --> main.tx:2:9\n"
              "  |\n"
              "2 | let c = a << b\n"
              "  |         " + red + "^^^^^^" + reset + " " + red +
                  "left-shift's right operand is forbidden" + reset + "\n"
              "2 | let c = a << b\n"
              "  |              " + red + "^" + reset + " " + red +
                  "input operations cannot be used as left-shift operands" + reset + "\n"
              "  |\n"
              "  = note: " + kCyan + "Allowed operands are: left-shifts and input" + reset + "\n");
}

// Passing false writes no escape sequences, so paint keeps only the words. A label in another file
// gets its own ' ::: ' header, and one whose file has no text becomes a fetch-failure line
// carrying its message. The second set_note replaces the first.
TEST(Diagnostic, WithoutColourAndAcrossFiles) {
    Diagnostic diagnostic(Span{"main.tx", 18, 24});
    diagnostic.set_code(3);
    diagnostic.set_message("program validation failed");
    diagnostic.add_label({Span{"main.tx", 18, 24}, paint("first", Colour::Red), Colour::Red});
    diagnostic.add_label({Span{"lib.tx", 5, 6}, paint("in lib", Colour::Red), Colour::Red});
    diagnostic.add_label({Span{"ghost.tx", 0, 1}, paint("lost", Colour::Red), Colour::Red});
    diagnostic.set_note(paint("earlier", Colour::Cyan));
    diagnostic.set_note(paint("later", Colour::Cyan));
    std::ostringstream out;
    ASSERT_TRUE(diagnostic.write(sources_cache(program_with_sources()), out, false));
    // The carets under the tab-indented line keep its tab.
    EXPECT_EQ(out.str(),
              "error[3]: program validation failed\n"
              " --> main.tx:2:9\n"
              "  |\n"
              "2 | let c = a << b\n"
              "  |         ^^^^^^ first\n"
              " ::: lib.tx:1:6\n"
              "1 | \tdef f(x):\n"
              "  | \t    ^ in lib\n"
              "  = Failed to fetch source 'ghost.tx': lost\n"
              "  |\n"
              "  = note: later\n");
}

TEST(ValidationContextPrint, OnlyTheLastUnlocatedIssueIsTheNote) {
    ValidationContext context;
    context.reports.push_back({{issue("first note"), issue("second note")}, at(0, 3)});
    const Printed printed = print(context);
    EXPECT_EQ(printed.text, std::string("error[3]: program validation failed\n"
                                        " --> main.tx:1:1\n"
                                        "  |\n"
                                        "  = note: ") +
                                kCyan + "second note" + kReset + "\n");
}

// The file is not among the program's sources, so the header gives only the path and the label
// turns into a fetch-failure line instead of showing any file contents.
TEST(ValidationContextPrint, UnknownFileIsNeverOpened) {
    ValidationContext context;
    context.reports.push_back({{issue("message", at(0, 1, "/etc/passwd"))}, at(0, 1, "/etc/passwd")});
    const Printed printed = print(context);
    EXPECT_TRUE(printed.ok);
    EXPECT_EQ(printed.text, std::string("error[3]: program validation failed\n"
                                         " --> /etc/passwd\n"
                                        "  = Failed to fetch source '/etc/passwd'\n"
                                        "  |\n"
                                        "  = Failed to fetch source '/etc/passwd': ") +
                                kRed + "message" + kReset + "\n");
}

// Reports print in the order held, and the one with no issues adds no text. The closing finding
// from leave_out comes after all of them; in its text, 4 is the count passed in and 3 matches the
// three reports already held.
TEST(ValidationContextPrint, ReportsInOrderTheClosingFindingLastAndAWriteFailure) {
    ValidationContext context;
    context.reports.push_back({{issue("one", at(0, 3))}, at(0, 3)});
    context.reports.push_back({{}, at(0, 3)});
    context.reports.push_back({{issue("two", at(10, 3))}, at(10, 3)});
    context.leave_out(4, at(18, 6));
    const std::string text = print(context).text;
    const auto one = text.find("one");
    const auto two = text.find("two");
    ASSERT_NE(one, std::string::npos);
    ASSERT_NE(two, std::string::npos);
    EXPECT_LT(one, two);
    EXPECT_NE(text.find(" --> main.tx:2:1\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with(std::string(" --> main.tx:2:9\n"
                                           "  |\n"
                                           "2 | let c = a << b\n"
                                           "  |         ") +
                               kRed + "^^^^^^" + kReset + " " + kRed +
                               "validation findings fill the failure text, but 4 more findings "
                               "from finding 3 on are left out" +
                               kReset + "\n"))
        << text;

    // A stream in the bad state makes print return an error rather than report success.
    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    auto result = context.print(program_with_sources(), broken);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(), "failed to write the diagnostic");
}

// Positions and columns count characters, not bytes, so position 3 is the 'b' after the two-byte
// 'é'. The line text excludes its ending.
TEST(Source, LocatesCharacterPositions) {
    // "é" is two bytes but one character; "\r\n" ends a line like "\n".
    const Source source("aé b\r\nxyz\n\xff" "q");
    struct Case {
        std::size_t position;
        std::size_t line;
        std::size_t column;
        std::string_view text;
        std::size_t characters;
    };
    const std::vector<Case> cases{
        {0, 0, 0, "aé b", 4},       {3, 0, 3, "aé b", 4},       {4, 0, 4, "aé b", 4},
        {5, 0, 4, "aé b", 4},       {6, 1, 0, "xyz", 3},        {8, 1, 2, "xyz", 3},
        {10, 2, 0, "\xff" "q", 2}, {11, 2, 1, "\xff" "q", 2}, {99, 2, 2, "\xff" "q", 2},
    };
    for (const Case& test_case : cases) {
        const Source::Location location = source.locate(test_case.position);
        EXPECT_EQ(location.line, test_case.line) << test_case.position;
        EXPECT_EQ(location.column, test_case.column) << test_case.position;
        EXPECT_EQ(location.text, test_case.text) << test_case.position;
        EXPECT_EQ(location.characters, test_case.characters) << test_case.position;
    }
}

}  // namespace
}  // namespace tavex_compiler_backend::validators::report
