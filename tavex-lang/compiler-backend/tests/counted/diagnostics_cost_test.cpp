// Rendering N findings as diagnostics against the program's source files costs what it writes
// plus each source text once, not N times each text. Counted: bytes allocated while printing
// (every allocation of this executable is counted), the written text's own growth included.
// For every row:
//
//     cost(N findings, L-byte sources) <= 3 x (cost(N, short sources) + cost(few, L-byte sources))

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support/allocation_counter.hpp"
#include "mir_model/program.hpp"
#include "tavex_compiler_backend/validation_report.hpp"

namespace tavex_compiler_backend::validators::report {
namespace {

using mir_model::Party;
using mir_model::SourceRefIndex;
using mir_model::model::ProgramMIR;

#if defined(NDEBUG)
constexpr std::size_t kFindings = std::size_t{1} << 11;
constexpr std::size_t kLong = std::size_t{1} << 16;
#else
constexpr std::size_t kFindings = std::size_t{1} << 9;
constexpr std::size_t kLong = std::size_t{1} << 14;
#endif
constexpr std::size_t kFewFindings = 2;
constexpr std::size_t kShort = 16;

// Source lines of two characters: a long text is many lines, which a prepared source indexes.
std::string lines_of(std::size_t bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes / 2; ++i) text += "x\n";
    return text;
}

// A program whose source files hold about `source_bytes` bytes; every finding points at the
// first line of "main.tx".
using Build = std::function<ProgramMIR(std::size_t source_bytes)>;

struct Row {
    std::string_view name;
    Build build;
};

const std::vector<Row> kRows = {
    {"findings in a long file",
     [](std::size_t bytes) {
         ProgramMIR program;
         program.source_files.emplace("main.tx", lines_of(bytes));
         program.source_refs.push_back({.file = "main.tx", .lineno = 1, .offset = 0, .length = 1});
         return program;
     }},
    {"findings beside a long file nothing cites",
     [](std::size_t bytes) {
         ProgramMIR program;
         program.source_files.emplace("main.tx", "x\n");
         program.source_files.emplace("other.tx", lines_of(bytes));
         program.source_refs.push_back({.file = "main.tx", .lineno = 1, .offset = 0, .length = 1});
         return program;
     }},
};

std::uint64_t print_counted(const ProgramMIR& program, std::size_t findings) {
    ValidationContext context;
    const Party party{.name = "p", .source_ref_index = SourceRefIndex(0)};
    for (std::size_t i = 0; i < findings; ++i) {
        EXPECT_TRUE(report_error(context, party, "a finding", program));
    }
    std::ostringstream out;
    const fuzz_support::AllocationCounter counter;
    EXPECT_TRUE(context.print(program, out));
    return counter.count().bytes;
}

TEST(DiagnosticsCost, FindingsAndSourceSizesAddUp) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(row.name));
        const ProgramMIR long_sources = row.build(kLong);
        const ProgramMIR short_sources = row.build(kShort);
        const std::uint64_t large = print_counted(long_sources, kFindings);
        const std::uint64_t many_short = print_counted(short_sources, kFindings);
        const std::uint64_t few_long = print_counted(long_sources, kFewFindings);
        EXPECT_LE(large, 3 * (many_short + few_long))
            << "N findings, long sources: " << large << "; N, short: " << many_short
            << "; few, long: " << few_long;
    }
}

}  // namespace
}  // namespace tavex_compiler_backend::validators::report
