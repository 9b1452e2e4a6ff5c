/*
 * Checks the text form that `ProgramMIR::text_repr` and `write_text_repr` produce. The form has
 * six section headers in a fixed order. Parties, inputs, outputs and functions end in "# " and
 * their source snippet. Operation lines are padded to 100 bytes before their "# " part. A
 * `CappedText` cut yields the exact prefix of the whole text plus a count of the left-out bytes.
 * Writing into a cap visits about as many type nodes as the cap holds, however large the types
 * are.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "basic_types/capped_text.hpp"
#include "mir_model/program.hpp"
#include "tavex_type/type_table.hpp"

namespace mir_model::model {
namespace {

using tavex_type::TavexType;

// Wraps a raw number in an `OperationId`. The tests pass -1 where an operand, function or return
// is meant to name no operation.
OperationId oid(std::int64_t id) { return OperationId(id); }

// `kind_line` padded to 100 bytes, then "# " and `source_info`.
std::string line(std::string kind_line, const std::string& source_info = "") {
    // Pads by bytes, not characters. A kind line of 100 bytes or more is left as is, so "# "
    // follows it directly. For example, a 50-byte line gets 50 blanks.
    if (kind_line.size() < 100) kind_line.resize(100, ' ');
    return kind_line + "# " + source_info;
}

// All six headers appear even when every section is empty, each on its own line and in this order.
TEST(TextForm, EmptyProgram) {
    EXPECT_EQ(ProgramMIR{}.text_repr(),
              "Parties:\nInputs:\nLiterals:\nOutputs:\nFunctions:\nOperations:\n");
}

TEST(TextForm, EverySection) {
    ProgramMIR program;
    // Source references cut their snippet out of this text by offset and length.
    program.source_files.emplace("main.py", "a = 1\nb = a + 2\n");
    // The third reference names a file with no text, so its snippet is empty and only "  ->
    // lib.py:7" follows the "# ".
    program.source_refs = {{.file = "main.py", .lineno = 1, .offset = 0, .length = 5},
                           {.file = "main.py", .lineno = 2, .offset = 6, .length = 9},
                           {.file = "lib.py", .lineno = 7, .offset = 0, .length = 3}};
    // Index 9 is past the three references, so bob's line ends in "# " with nothing after it.
    program.parties = {{.name = "alice", .source_ref_index = SourceRefIndex(0)},
                       {.name = "bob", .source_ref_index = SourceRefIndex(9)}};
    program.inputs.push_back({.ty = TavexType::new_secret_integer(), .party = "alice",
                              .name = "a", .doc = "first", .source_ref_index = SourceRefIndex(1)});
    // No source reference is given here, and the Literals line carries no "#" part at all.
    program.literals.push_back({.name = "l0", .value = "42", .ty = TavexType::new_integer()});
    program.outputs.push_back({.name = "out", .operation_id = oid(3), .party = "bob",
                               .ty = TavexType::new_secret_integer(),
                               .source_ref_index = SourceRefIndex(2)});

    // The header lists the arguments joined by "," without a blank. It is followed by four blanks,
    // not three, before "#".
    TavexFunction f{.id = oid(10),
                    .args = {{.name = "a", .ty = TavexType::new_integer()},
                             {.name = "b", .ty = TavexType::new_boolean()}},
                    .name = "f",
                    .return_operation_id = oid(11),
                    .return_type = TavexType::new_integer(),
                    .source_ref_index = SourceRefIndex(0)};
    // A function's own operations print under its header, indented by four blanks. The 100-byte
    // padding counts only the kind line and excludes that indent.
    f.operations.emplace(oid(11), TavexFunctionArgRef{.id = oid(11), .function_id = oid(10),
                                                      .refers_to = "a",
                                                      .ty = TavexType::new_integer(),
                                                      .source_ref_index = SourceRefIndex(1)});
    program.functions.push_back(std::move(f));
    // With no arguments, `args()` is empty. The return id -1 prints as `roid(-1)`. Index 5 is past
    // the references, so nothing follows "# ".
    program.functions.push_back({.id = oid(12),
                                 .name = "g",
                                 .return_operation_id = oid(-1),
                                 .return_type = TavexType::make_array(TavexType::new_boolean(), 3),
                                 .source_ref_index = SourceRefIndex(5)});

    program.operations.emplace(oid(1), InputReference{.id = oid(1), .refers_to = "a",
                                                      .ty = TavexType::new_secret_integer(),
                                                      .source_ref_index = SourceRefIndex(1)});
    // Both operands name the same operation; each is printed where it appears.
    program.operations.emplace(oid(3), Addition{.id = oid(3), .left = oid(1), .right = oid(1),
                                                .ty = TavexType::new_secret_integer(),
                                                .source_ref_index = SourceRefIndex(2)});

    const std::string expected =
        "Parties:\n"
        "  alice   # a = 1  -> main.py:1\n"
        "  bob   # \n"
        "Inputs:\n"
        "  a: ty(SecretInteger) party(alice) doc(first)   # b = a + 2  -> main.py:2\n"
        "Literals:\n"
        "  l0: ty(Integer) val(42)\n"
        "Outputs:\n"
        "  out: ty(SecretInteger) oid(3) party(bob)   #   -> lib.py:7\n"
        "Functions:\n"
        "  f: args(a: ty(Integer),b: ty(Boolean)) rty(Integer) roid(11)    # a = 1  -> main.py:1\n"
        "    " +
        line("oid(11) rty(Integer) = TavexFunctionArgRef to(a)", "b = a + 2  -> main.py:2") + "\n"
        "  g: args() rty(Array [Boolean:3]) roid(-1)    # \n"
        "Operations:\n" +
        line("oid(1) rty(SecretInteger) = InputReference to(a)", "b = a + 2  -> main.py:2") + "\n" +
        line("oid(3) rty(SecretInteger) = Addition oid(1) oid(1)", "  -> lib.py:7") + "\n";
    EXPECT_EQ(program.text_repr(), expected);
}

// Every case is rendered against an empty program. No source reference resolves there, so each
// line ends in a bare "# " after the padding.
TEST(TextForm, OperationLines) {
    struct Case {
        const char* label;
        Operation operation;
        std::string expected;
    };
    // The prefix "oid(1) rty(Integer) = InputReference to(" is 40 bytes. With 58 name bytes and
    // ")", the kind line is 99 bytes; one more name byte makes it 100.
    const std::string name_58(58, 'n');
    // In the two-byte case, the kind line is 40 + 2 + 1 = 43 bytes and gets 57 blanks, so it
    // reaches 100 bytes but only 99 characters. An id of -1 in `fn` or `initial` prints as
    // "invalid operation ID", while other operands print as `OperationId(n)`.
    const Case cases[] = {
        {"addition: 50 bytes and 50 blanks",
         Addition{.id = oid(7), .left = oid(3), .right = oid(4),
                  .ty = TavexType::new_secret_integer()},
         "oid(7) rty(SecretInteger) = Addition oid(3) oid(4)" + std::string(50, ' ') + "# "},
        {"kind line of 99 bytes gets one blank",
         InputReference{.id = oid(1), .refers_to = name_58},
         "oid(1) rty(Integer) = InputReference to(" + name_58 + ") # "},
        {"kind line of 100 bytes gets none",
         InputReference{.id = oid(1), .refers_to = name_58 + "n"},
         "oid(1) rty(Integer) = InputReference to(" + name_58 + "n)# "},
        {"longer kind line gets none",
         LiteralReference{.id = oid(1), .refers_to = name_58 + "nnn"},
         "oid(1) rty(Integer) = LiteralReference to(" + name_58 + "nnn)# "},
        {"two-byte character: padded to 100 bytes, 99 characters",
         InputReference{.id = oid(1), .refers_to = "\xc3\xa9"},
         "oid(1) rty(Integer) = InputReference to(\xc3\xa9)" + std::string(57, ' ') + "# "},
        {"map naming the invalid function",
         Map{.id = oid(-1), .function_id = oid(-1), .inner = oid(5)},
         line("oid(-1) rty(Integer) = Map fn(invalid operation ID) target(OperationId(5))")},
        {"reduce with the invalid initial",
         Reduce{.id = oid(2), .function_id = oid(1), .inner = oid(5), .initial = oid(-1)},
         line("oid(2) rty(Integer) = Reduce fn(OperationId(1)) target(OperationId(5)) "
              "initial(invalid operation ID)")},
        {"call without arguments", TavexFunctionCall{.id = oid(4), .function_id = oid(1)},
         line("oid(4) rty(Integer) = TavexFunctionCall fn(OperationId(1)) args ()")},
        {"new without elements", New{.id = oid(4), .ty = TavexType::make_tuple({}, {})},
         line("oid(4) rty(Tuple (Integer, Integer)) = New from()")},
        {"cast shows the result type only",
         Cast{.id = oid(4), .to = TavexType::new_boolean(), .target = oid(2),
              .ty = TavexType::new_secret_integer()},
         line("oid(4) rty(SecretInteger) = Cast oid(2)")},
        {"source reference past the list",
         Random{.id = oid(4), .source_ref_index = SourceRefIndex(3)},
         line("oid(4) rty(Integer) = Random")},
    };
    // The program is empty, so the Random case's index 3 finds no reference and prints nothing
    // after "# ".
    const ProgramMIR program;
    // The label is streamed so that a failure names its case.
    for (const Case& c : cases) EXPECT_EQ(c.operation.text_repr(program), c.expected) << c.label;
}

// A capped text form is the whole text form cut at the cap, with the count of what was left
// out, wherever the cut falls: inside a file name, a padded kind line or a section header.
TEST(TextForm, CappedIsAPrefixOfTheWholeText) {
    ProgramMIR program;
    // The 5000-byte file name makes some cuts fall inside it, because all three parties point at
    // it through reference 0.
    const std::string long_file(5000, 'f');
    program.source_files.emplace("main.py", "a = 1\n");
    program.source_refs = {{.file = long_file, .lineno = 1, .offset = 0, .length = 0},
                           {.file = "main.py", .lineno = 1, .offset = 0, .length = 5}};
    for (int party = 0; party < 3; ++party) {
        program.parties.push_back({.name = "p", .source_ref_index = SourceRefIndex(0)});
    }
    for (std::int64_t id = 1; id <= 3; ++id) {
        program.operations.emplace(oid(id), Random{.id = oid(id), .ty = TavexType::new_integer(),
                                                   .source_ref_index = SourceRefIndex(1)});
    }
    const std::string whole = program.text_repr();
    // A step of 97 spreads the cut over many offsets. The bound of `whole.size() + 10` also covers
    // caps at or past the whole length, where nothing is cut.
    for (std::size_t kept = 0; kept < whole.size() + 10; kept += 97) {
        // The capacity adds `MARKER_ROOM` on top of `kept`, so exactly `kept` bytes of text
        // survive before the marker.
        basic_types::CappedText text(kept + basic_types::CappedText::MARKER_ROOM);
        program.write_text_repr(text);
        // For example, with a whole of 6000 bytes and `kept` of 97, the expected text is the first
        // 97 bytes then " [... 5903 bytes left out]".
        const std::string expected =
            kept >= whole.size()
                ? whole
                : whole.substr(0, kept) + " [... " + std::to_string(whole.size() - kept) +
                      " bytes left out]";
        // `finish` is called on an rvalue and yields the final string.
        EXPECT_EQ(std::move(text).finish(), expected) << kept;
    }
}

// Types are written into the capped text as far as it has room: a text form naming a type of
// 2^18 nodes many times over touches about as many type nodes as the cap holds.
TEST(TextForm, CappedMakesNoTypeTextPastTheCap) {
    tavex_type::TypeTable types;
    // The scope is held for the whole test; the check reads `types.visits()` before and after the
    // write.
    const tavex_type::TypeTable::Scope scope(types);
    // A single tuple of 2^18 = 262144 Integer elements. It is named 200 times below, once by each
    // of 100 operations and 100 inputs.
    const TavexType wide =
        TavexType::make_n_tuple(std::vector<TavexType>(1 << 18, TavexType::new_integer()));
    ProgramMIR program;
    for (std::int64_t id = 1; id <= 100; ++id) {
        program.operations.emplace(oid(id), Random{.id = oid(id), .ty = wide});
        program.inputs.push_back({.ty = wide, .party = "p", .name = "a"});
    }
    constexpr std::size_t kCap = 4096;
    const std::uint64_t before = types.visits();
    basic_types::CappedText text(kCap);
    program.write_text_repr(text);
    // Visits are bounded by the 4096-byte cap, not by 200 times the tuple's node count.
    EXPECT_LE(types.visits() - before, kCap);
    // Left out: everything but the kept bytes, counted from the types' measures.
    const std::uint64_t line = wide.measures().text_length;
    // `length()` counts the left-out bytes too. With 200 lines each naming the tuple, the total
    // must exceed 200 times one type text.
    EXPECT_GT(text.length(), 200 * line);
}

}  // namespace
}  // namespace mir_model::model
