// Writing the text form into a capped text, as a failed validation does for its failure text,
// costs what the text shows, plus the names and source texts it cites once, plus a few steps
// per line: never lines times name length.
//
// Every row builds a program of N lines (parties, inputs, literals, outputs, functions or
// operations) in which something has L bytes: the name of the one file that every line cites,
// the snippet every line shows, or each line's own names. The text form is written into a
// capped text and counted: bytes allocated (every allocation of this executable is counted),
// the text's work meter (bytes kept, a step per piece only counted, names compared and source
// texts indexed) and type nodes visited. The rule, for every row:
//
//     cost(N, L) <= 3 x (cost(N, short) + cost(few, L))
//
// and the text is the whole text form cut at the room, its marker counting every byte left out.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basic_types/capped_text.hpp"
#include "fuzz_support/allocation_counter.hpp"
#include "mir_model/program.hpp"
#include "tavex_type/type_table.hpp"

namespace mir_model::model {
namespace {

using tavex_type::TavexType;

#if defined(NDEBUG)
constexpr std::size_t kLines = std::size_t{1} << 11;
constexpr std::size_t kLong = std::size_t{1} << 13;
#else
// Unoptimised builds, the sanitizers' among them: N x L is still 2^8 times N + L.
constexpr std::size_t kLines = std::size_t{1} << 9;
constexpr std::size_t kLong = std::size_t{1} << 12;
#endif
constexpr std::size_t kFewLines = 2;
constexpr std::size_t kShort = 16;

// The room of the capped text. Callers are shown up to `basic_types::FAILURE_TEXT_CAP`; the same
// code writes any room, and what filling the room costs is a constant of every program. With a
// small room, what each line costs past it stands out.
constexpr std::size_t kRoom = std::size_t{1} << 12;

struct Cost {
    std::uint64_t allocated = 0;
    std::uint64_t work = 0;
    std::uint64_t visits = 0;

    std::uint64_t total() const { return allocated + work + visits; }
};

std::ostream& operator<<(std::ostream& out, const Cost& cost) {
    return out << cost.total() << " (allocated " << cost.allocated << ", work " << cost.work
               << ", type nodes " << cost.visits << ")";
}

Cost write_counted(const ProgramMIR& program, tavex_type::TypeTable& types,
                   std::string& shown) {
    Cost cost;
    const std::uint64_t visits_before = types.visits();
    basic_types::CappedText text(kRoom);
    {
        const fuzz_support::AllocationCounter counter;
        program.write_text_repr(text);
        cost.allocated = counter.count().bytes;
    }
    cost.work = text.work();
    cost.visits = types.visits() - visits_before;
    shown = std::move(text).finish();
    return cost;
}

// The whole text form cut as a capped text of `kRoom` cuts it (plain ASCII, so at a byte).
std::string expected_cut(const std::string& whole) {
    const std::size_t kept = kRoom - basic_types::CappedText::MARKER_ROOM;
    if (whole.size() <= kept) return whole;
    return whole.substr(0, kept) + " [... " + std::to_string(whole.size() - kept) +
           " bytes left out]";
}

// ---- programs --------------------------------------------------------------------------------

// The file that every line cites, by source reference 0; `name` is its name.
ProgramMIR citing(const std::string& name) {
    ProgramMIR program;
    program.source_files.emplace(name, "x = a + b\n");
    program.source_refs.push_back({.file = name, .lineno = 1, .offset = 0, .length = 9});
    return program;
}

Random random(std::int64_t id, const TavexType& type = TavexType::new_secret_integer(),
              SourceRefIndex where = SourceRefIndex(0)) {
    return Random{.id = OperationId(id), .ty = type, .source_ref_index = where};
}

// `lines` functions, each with its header and one body operation.
void add_functions(ProgramMIR& program, std::size_t lines, const std::string& name,
                   const std::string& argument) {
    for (std::size_t i = 0; i < lines; ++i) {
        TavexFunction function{.id = OperationId(static_cast<std::int64_t>(1000 + i)),
                               .args = {{.name = argument, .ty = TavexType::new_integer()}},
                               .name = name,
                               .return_operation_id = OperationId(1),
                               .return_type = TavexType::new_integer()};
        function.operations.emplace(OperationId(1), random(1));
        program.functions.push_back(std::move(function));
    }
}

using Build = std::function<ProgramMIR(std::size_t lines, const std::string& text)>;

struct Row {
    std::string_view name;
    Build build;
};

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        // One file cited by every line: its name is found once, whatever the number of lines.
        {"parties citing one file",
         [](std::size_t lines, const std::string& file) {
             ProgramMIR program = citing(file);
             program.parties.assign(lines, Party{.name = "p"});
             return program;
         }},
        {"inputs citing one file",
         [](std::size_t lines, const std::string& file) {
             ProgramMIR program = citing(file);
             program.inputs.assign(lines, Input{.ty = TavexType::new_secret_integer(),
                                                .party = "p", .name = "a", .doc = "d"});
             return program;
         }},
        {"outputs citing one file",
         [](std::size_t lines, const std::string& file) {
             ProgramMIR program = citing(file);
             program.outputs.assign(lines, Output{.name = "o", .operation_id = OperationId(1),
                                                  .party = "p",
                                                  .ty = TavexType::new_secret_integer()});
             return program;
         }},
        {"functions and their operations citing one file",
         [](std::size_t lines, const std::string& file) {
             ProgramMIR program = citing(file);
             add_functions(program, lines, "f", "a");
             return program;
         }},
        {"operations citing one file",
         [](std::size_t lines, const std::string& file) {
             ProgramMIR program = citing(file);
             for (std::size_t i = 0; i < lines; ++i) {
                 program.operations.emplace(OperationId(static_cast<std::int64_t>(i)),
                                            random(static_cast<std::int64_t>(i)));
             }
             return program;
         }},
        // A file the program lacks, its name all but the last byte of one it has: every
        // comparison of the two reads the whole name.
        {"parties citing a missing file",
         [](std::size_t lines, const std::string& file) {
             ProgramMIR program = citing(file);
             std::string near = file;
             near.back() = 'g';
             program.source_refs[0].file = near;
             program.parties.assign(lines, Party{.name = "p"});
             return program;
         }},
        // One source text of L characters.
        {"operations showing one long snippet",
         [](std::size_t lines, const std::string& text) {
             ProgramMIR program;
             program.source_files.emplace("main.py", text);
             program.source_refs.push_back({.file = "main.py", .lineno = 1, .offset = 0,
                                            .length = static_cast<std::uint32_t>(text.size())});
             for (std::size_t i = 0; i < lines; ++i) {
                 program.operations.emplace(OperationId(static_cast<std::int64_t>(i)),
                                            random(static_cast<std::int64_t>(i)));
             }
             return program;
         }},
        {"parties showing a snippet amid long blank stretches",
         [](std::size_t lines, const std::string& text) {
             ProgramMIR program;
             const std::string blanks(text.size() / 2, ' ');
             program.source_files.emplace("main.py", blanks + "x" + blanks);
             program.source_refs.push_back(
                 {.file = "main.py", .lineno = 1, .offset = 0,
                  .length = static_cast<std::uint32_t>(2 * blanks.size() + 1)});
             program.parties.assign(lines, Party{.name = "p"});
             return program;
         }},
        {"operations citing their own places in one long file",
         [](std::size_t lines, const std::string& text) {
             ProgramMIR program;
             program.source_files.emplace("main.py", text);
             for (std::size_t i = 0; i < lines; ++i) {
                 const auto offset = static_cast<std::uint32_t>(i * text.size() / lines);
                 program.source_refs.push_back(
                     {.file = "main.py", .lineno = 1, .offset = offset, .length = 8});
                 program.operations.emplace(
                     OperationId(static_cast<std::int64_t>(i)),
                     random(static_cast<std::int64_t>(i), TavexType::new_secret_integer(),
                            SourceRefIndex(i)));
             }
             return program;
         }},
        // Each line's own names: shown as far as the room goes, counted by their lengths past it.
        {"parties with long names",
         [](std::size_t lines, const std::string& name) {
             ProgramMIR program = citing("main.py");
             program.parties.assign(lines, Party{.name = name});
             return program;
         }},
        {"inputs with long names, parties and documentation",
         [](std::size_t lines, const std::string& name) {
             ProgramMIR program = citing("main.py");
             program.inputs.assign(lines, Input{.ty = TavexType::new_secret_integer(),
                                                .party = name, .name = name, .doc = name});
             return program;
         }},
        {"literals with long names and values",
         [](std::size_t lines, const std::string& name) {
             ProgramMIR program;
             program.literals.assign(
                 lines, Literal{.name = name, .value = name, .ty = TavexType::new_integer()});
             return program;
         }},
        {"outputs with long names and parties",
         [](std::size_t lines, const std::string& name) {
             ProgramMIR program = citing("main.py");
             program.outputs.assign(lines, Output{.name = name, .operation_id = OperationId(1),
                                                  .party = name,
                                                  .ty = TavexType::new_secret_integer()});
             return program;
         }},
        {"functions with long names and argument names",
         [](std::size_t lines, const std::string& name) {
             ProgramMIR program = citing("main.py");
             add_functions(program, lines, name, name);
             return program;
         }},
        {"input references to long names",
         [](std::size_t lines, const std::string& name) {
             ProgramMIR program = citing("main.py");
             for (std::size_t i = 0; i < lines; ++i) {
                 const OperationId id(static_cast<std::int64_t>(i));
                 program.operations.emplace(
                     id, InputReference{.id = id, .refers_to = name,
                                        .ty = TavexType::new_secret_integer()});
             }
             return program;
         }},
        // One type named by every line, of L / 8 nodes (about L bytes of text).
        {"operations of one large type",
         [](std::size_t lines, const std::string& text) {
             ProgramMIR program = citing("main.py");
             const TavexType wide = TavexType::make_n_tuple(
                 std::vector<TavexType>(text.size() / 8, TavexType::new_integer()));
             for (std::size_t i = 0; i < lines; ++i) {
                 program.operations.emplace(OperationId(static_cast<std::int64_t>(i)),
                                            random(static_cast<std::int64_t>(i), wide));
             }
             return program;
         }},
    };
    return table;
}

TEST(TextFormCost, LinesAndNameLengthsAddUp) {
    const std::string long_text(kLong, 'f');
    const std::string short_text(kShort, 'f');
    for (const Row& row : rows()) {
        SCOPED_TRACE(std::string(row.name));
        tavex_type::TypeTable types;
        const tavex_type::TypeTable::Scope scope(types);
        const struct {
            std::size_t lines;
            const std::string& text;
        } sizes[] = {{kLines, long_text}, {kLines, short_text}, {kFewLines, long_text}};
        Cost costs[3];
        for (std::size_t i = 0; i < 3; ++i) {
            const ProgramMIR program = row.build(sizes[i].lines, sizes[i].text);
            std::string shown;
            costs[i] = write_counted(program, types, shown);
            EXPECT_EQ(shown, expected_cut(program.text_repr())) << "size " << i;
        }
        const Cost& large = costs[0];
        const Cost& many_short = costs[1];
        const Cost& few_long = costs[2];
        EXPECT_LE(large.total(), 3 * (many_short.total() + few_long.total()))
            << "N lines, L bytes: " << large << "\nN lines, short: " << many_short
            << "\nfew lines, L bytes: " << few_long;
    }
}

}  // namespace
}  // namespace mir_model::model
