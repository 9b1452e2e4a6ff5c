/*
 * Tests ProgramMIR: lookups of operations, source refs and functions; source snippets counted in
 * characters and trimmed of white space; the source_info text; counts of input readings and the
 * InputNames numbering; and the function recursion check. The helpers random_op, input_ref and
 * calling build operations and function bodies. The recursion tests cover which error is reported,
 * how detect_recursion uses the caller's path and cleared sets, and that very long chains and
 * graphs with exponentially many call paths are checked to the end.
 */
#include "mir_model/program.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "mir_model/input_names.hpp"

namespace mir_model::model {
namespace {

using tavex_type::TavexType;

// An operation that reads no other operation and calls no function, used as filler.
Operation random_op(std::int64_t id) {
    return Random{.id = OperationId(id), .ty = {}, .source_ref_index = SourceRefIndex(0)};
}

// An operation that reads the input named `name`, typed as a secret integer.
Operation input_ref(std::int64_t id, std::string name) {
    return InputReference{.id = OperationId(id),
                          .refers_to = std::move(name),
                          .ty = TavexType::new_secret_integer(),
                          .source_ref_index = SourceRefIndex(0)};
}

// operation() looks only in the program's own operations map, not in function bodies.
TEST(ProgramMIR, OperationLookup) {
    ProgramMIR program;
    program.operations.emplace(OperationId(3), random_op(3));
    TavexFunction function;
    function.operations.emplace(OperationId(12), random_op(12));
    program.functions.push_back(std::move(function));

    auto found = program.operation(OperationId(3));
    ASSERT_TRUE(found);
    // A successful lookup holds a reference wrapper, so the operation is reached through get().
    EXPECT_EQ(found->get().id(), OperationId(3));

    // Function bodies are not searched.
    auto missing = program.operation(OperationId(12));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().to_string(), "operation OperationId(12) not found in program MIR");
    // Id -1 is written as "invalid operation ID" in this error text, while debug_string prints it
    // as OperationId(-1).
    EXPECT_EQ(program.operation(OperationId(-1)).error().to_string(),
              "operation invalid operation ID not found in program MIR");
}

// source_ref() indexes source_refs by position and checks bounds, even for the largest index,
// which the error prints in full.
TEST(ProgramMIR, SourceRefLookup) {
    ProgramMIR program;
    EXPECT_EQ(program.source_ref(SourceRefIndex(0)).error().to_string(),
              "source ref with index 0 not found");
    program.source_refs.push_back({.file = "f", .lineno = 1, .offset = 0, .length = 0});
    program.source_refs.push_back({.file = "g", .lineno = 2, .offset = 0, .length = 0});
    auto second = program.source_ref(SourceRefIndex(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->get().file, "g");
    EXPECT_EQ(program.source_ref(SourceRefIndex(2)).error().to_string(),
              "source ref with index 2 not found");
    EXPECT_EQ(program.source_ref(SourceRefIndex(UINT64_MAX)).error().to_string(),
              "source ref with index 18446744073709551615 not found");
}

// function() returns a pointer to the first function with the id, or nullptr; duplicate ids are
// not rejected.
TEST(ProgramMIR, FunctionFindsTheFirstWithTheId) {
    ProgramMIR program;
    program.functions.push_back({.id = OperationId(1), .name = "a"});
    program.functions.push_back({.id = OperationId(2), .name = "b"});
    program.functions.push_back({.id = OperationId(1), .name = "c"});
    ASSERT_NE(program.function(OperationId(1)), nullptr);
    EXPECT_EQ(program.function(OperationId(1))->name, "a");
    EXPECT_EQ(program.function(OperationId(3)), nullptr);
}

// snippet() counts offset and length in characters and clips the range at the end of the text. It
// then trims leading and trailing white space and keeps inner line breaks. For "abcdef", offset 4
// with length 100 gives "ef".
TEST(ProgramMIR, Snippet) {
    struct Case {
        const char* label;
        std::string text;
        std::uint32_t offset;
        std::uint32_t length;
        std::string expected;
    };
    // 200 spaces, "x", 70 newlines, "yz" and 300 tabs: 573 characters, so blank runs span several
    // blocks of the character index.
    const std::string long_text = std::string(200, ' ') + std::string("x").append(70, '\n').append("yz") +
                                  std::string(300, '\t');
    // In the last case, offset 150 with length 122 covers characters 150 to 271: 50 spaces, "x",
    // 70 newlines and "y". The "z" at 272 falls outside, and trimming removes the spaces.
    const Case cases[] = {
        {"length 0", "abc", 1, 0, ""},
        {"outer blanks trimmed, inner line break kept", "  abc\ndef  ", 0, 11, "abc\ndef"},
        {"offset counts characters", "\xc3\xa9" "bc", 1, 1, "b"},
        {"multi-byte characters kept whole", "a\xe2\x82\xac\xf0\x9f\x98\x80z", 1, 2,
         "\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"end past the text", "abcdef", 4, 100, "ef"},
        {"start at the end", "abc", 3, 1, ""},
        {"start past the end", "abc", 9, 1, ""},
        {"only white space", " \t\n ", 0, 4, ""},
        {"unicode white space trimmed", "\xc2\xa0\xe3\x80\x80" "a b\xe2\x80\xa8\xc2\x85", 0, 6,
         "a b"},
        {"zero width space is no white space", "\xe2\x80\x8b" "a", 0, 2, "\xe2\x80\x8b" "a"},
        {"bytes outside UTF-8 count one each", "\xff\xfe" "ab", 2, 1, "a"},
        {"truncated sequence at the end", "ab\xe2\x82", 2, 5, "\xe2\x82"},
        {"long blank stretches across blocks", long_text, 0, 600,
         std::string("x").append(70, '\n').append("yz")},
        {"cut inside a long blank stretch", long_text, 10, 150, ""},
        {"stretch ending in a later block", long_text, 150, 122, std::string("x").append(70, '\n').append("y")},
    };
    for (const Case& c : cases) {
        ProgramMIR program;
        // The snippet is read from the source file named by the ref's `file`, here "f".
        program.source_files.emplace("f", c.text);
        auto snippet = program.snippet({.file = "f", .lineno = 1, .offset = c.offset,
                                        .length = c.length});
        ASSERT_TRUE(snippet) << c.label;
        EXPECT_EQ(snippet.value(), c.expected) << c.label;
    }
}

// Texts made of known characters, cut and trimmed one character at a time, against snippets
// of every size across many blocks of the character index.
TEST(ProgramMIR, SnippetAgreesWithACharacterByCharacterCut) {
    // One character's bytes, and whether snippet() must trim it as white space.
    struct Piece {
        const char* bytes;
        bool white;
    };
    // The first four pieces are white space and the last four are not; the draw below relies on
    // that split.
    const Piece pieces[] = {{" ", true},           {"\n", true}, {"\xe3\x80\x80", true},
                            {"\xc2\x85", true},     {"a", false},  {"\xc3\xa9", false},
                            {"\xf0\x9f\x98\x80", false}, {"\xff", false}};
    // A fixed seed makes every round repeatable, so a failure can be reproduced from its round
    // number.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        // Mostly blank texts, so that whole blocks are blank.
        const std::size_t length = random() % 400;
        std::vector<Piece> characters;
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            // About 15 in 16 characters are white space.
            const bool blank = random() % 16 != 0;
            const Piece& piece = blank ? pieces[random() % 4] : pieces[4 + random() % 4];
            characters.push_back(piece);
            text += piece.bytes;
        }
        ProgramMIR program;
        program.source_files.emplace("f", text);
        for (int cut = 0; cut < 20; ++cut) {
            // Offsets and counts reach up to length + 9, so ranges that start or end past the text
            // are covered too.
            const auto offset = static_cast<std::uint32_t>(random() % (length + 10));
            const auto count = static_cast<std::uint32_t>(random() % (length + 10));
            // Reference cut: clip the end to the text, then trim white characters from both ends.
            // When the offset lies past the text, first exceeds end and the expected text stays
            // empty.
            std::size_t first = offset;
            std::size_t end = std::min<std::size_t>(length, std::size_t{offset} + count);
            while (first < end && characters[first].white) ++first;
            while (end > first && characters[end - 1].white) --end;
            std::string expected;
            for (std::size_t i = first; i < end; ++i) expected += characters[i].bytes;

            auto snippet =
                program.snippet({.file = "f", .lineno = 1, .offset = offset, .length = count});
            ASSERT_TRUE(snippet);
            ASSERT_EQ(snippet.value(), expected) << "round " << round << " offset " << offset
                                                 << " length " << count;
        }
    }
}

// source_info gives "snippet  -> file:line". Offset 4 with length 5 in "x = a + b\n" covers
// characters 4 to 8, "a + b".
TEST(ProgramMIR, SourceInfo) {
    ProgramMIR program;
    program.source_files.emplace("main.py", "x = a + b\n");
    program.source_refs.push_back({.file = "main.py", .lineno = 4, .offset = 4, .length = 5});
    program.source_refs.push_back({.file = "f", .lineno = 3, .offset = 0, .length = 2});
    program.source_refs.push_back({.file = "main.py", .lineno = 9, .offset = 0, .length = 0});
    EXPECT_EQ(program.source_info(SourceRefIndex(0)), "a + b  -> main.py:4");
    // The file "f" is not among source_files, so the snippet part is empty but the location is
    // still written.
    EXPECT_EQ(program.source_info(SourceRefIndex(1)), "  -> f:3");
    EXPECT_EQ(program.source_info(SourceRefIndex(2)), "  -> main.py:9");
    // An index past source_refs gives an empty string, not an error.
    EXPECT_EQ(program.source_info(SourceRefIndex(3)), "");
    // A missing file is an empty snippet, not an error.
    auto missing = program.snippet(program.source_refs[1]);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing.value(), "");
}

// count_inputs_readings counts InputReference operations per name, in the program and in function
// bodies. "a" is read twice in the program and once in the function, giving 3.
TEST(ProgramMIR, CountInputsReadings) {
    ProgramMIR program;
    program.inputs.push_back({.ty = {}, .party = "p", .name = "unread", .doc = ""});
    program.operations.emplace(OperationId(1), input_ref(1, "a"));
    program.operations.emplace(OperationId(2), input_ref(2, "a"));
    program.operations.emplace(OperationId(3), random_op(3));
    program.operations.emplace(OperationId(4), input_ref(4, "undeclared"));
    TavexFunction function;
    function.operations.emplace(OperationId(1), input_ref(1, "a"));
    program.functions.push_back(std::move(function));

    const InputReadings readings = program.count_inputs_readings();
    // The declared but unread input is absent, and the undeclared name is still counted.
    EXPECT_EQ(readings, (InputReadings{{"a", 3}, {"undeclared", 1}}));
}

// Declared names take the first positions in order of first declaration, names only read
// follow in order of first reading; readings count function bodies too.
TEST(InputNames, NumbersDeclaredNamesFirstThenNamesOnlyRead) {
    ProgramMIR program;
    for (const char* name : {"b", "a", "b", "unread", "b"}) {
        program.inputs.push_back({.ty = {}, .party = "p", .name = name, .doc = ""});
    }
    program.operations.emplace(OperationId(1), input_ref(1, "a"));
    program.operations.emplace(OperationId(2), input_ref(2, "undeclared"));
    program.operations.emplace(OperationId(3), random_op(3));
    program.operations.emplace(OperationId(4), input_ref(4, "b"));
    TavexFunction function;
    function.operations.emplace(OperationId(1), input_ref(1, "a"));
    function.operations.emplace(OperationId(2), input_ref(2, "in body only"));
    program.functions.push_back(std::move(function));

    const InputNames names(program);
    // Three distinct declared names (b, a, unread) and two names only read, one of them only
    // inside the function body.
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names.declared(), 3u);
    const std::vector<std::string_view> expected{"b", "a", "unread", "undeclared", "in body only"};
    for (std::size_t position = 0; position < expected.size(); ++position) {
        EXPECT_EQ(names.name(position), expected[position]);
        EXPECT_EQ(names.find(expected[position]), position);
    }
    EXPECT_EQ(names.find("c"), std::nullopt);
    // of_input maps each input's position to its name's position: inputs b, a, b, unread, b give
    // 0, 1, 0, 2, 0.
    EXPECT_EQ((std::vector{names.of_input(0), names.of_input(1), names.of_input(2),
                           names.of_input(3), names.of_input(4)}),
              (std::vector<std::size_t>{0, 1, 0, 2, 0}));
    // Declarations per name position: "b" is declared three times, "a" and "unread" once each, and
    // "undeclared" never.
    EXPECT_EQ((std::vector{names.declarations(0), names.declarations(1), names.declarations(2),
                           names.declarations(3)}),
              (std::vector<std::size_t>{3, 1, 1, 0}));
    // last_declaration gives the position of the last input declaring the name: "b" is last
    // declared by input 4, "unread" by input 3.
    EXPECT_EQ(names.last_declaration(0), 4u);
    EXPECT_EQ(names.last_declaration(2), 3u);
    // Readings per name: "b" once (operation 4), "a" twice (program and function), "unread" never,
    // and each read-only name once.
    EXPECT_EQ((std::vector{names.readings(0), names.readings(1), names.readings(2),
                           names.readings(3), names.readings(4)}),
              (std::vector<std::size_t>{1, 2, 0, 1, 1}));
}

// A function `name` with id `id` whose body calls each of `callees`, by a Map, a Reduce and a
// call in turn.
TavexFunction calling(std::int64_t id, std::string name, std::vector<std::int64_t> callees) {
    // Each callee takes two consecutive keys: filler at the even key, then the calling operation
    // at the odd key chosen by key % 3. Key 1 gives a Reduce, key 3 a Map and key 5 a call, and
    // the pattern then repeats.
    TavexFunction function{.id = OperationId(id), .name = std::move(name)};
    std::int64_t key = 0;
    for (std::int64_t callee : callees) {
        function.operations.emplace(OperationId(key), random_op(key));  // calls nothing
        ++key;
        switch (key % 3) {
            case 0:
                function.operations.emplace(
                    OperationId(key),
                    Map{.id = OperationId(key), .function_id = OperationId(callee)});
                break;
            case 1:
                function.operations.emplace(
                    OperationId(key),
                    Reduce{.id = OperationId(key), .function_id = OperationId(callee)});
                break;
            default:
                function.operations.emplace(
                    OperationId(key),
                    TavexFunctionCall{.id = OperationId(key), .function_id = OperationId(callee)});
        }
        ++key;
    }
    return function;
}

// A recursion error names the function met again on the current call path. A call to an id with no
// function gives MissingFunction.
TEST(ProgramMIR, RecursionCheck) {
    struct Case {
        const char* label;
        std::vector<TavexFunction> functions;
        std::string expected;  // debug text of the error, empty for success
    };
    // In the last case, f2's call to id 1 resolves through the first function with that id, f,
    // whose body is empty, so no cycle is found.
    const Case cases[] = {
        {"no functions", {}, ""},
        {"self call", {calling(1, "f", {1})}, "FunctionRecursion(\"f\")"},
        {"mutual, f first", {calling(1, "f", {2}), calling(2, "g", {1})},
         "FunctionRecursion(\"f\")"},
        {"mutual, g first", {calling(2, "g", {1}), calling(1, "f", {2})},
         "FunctionRecursion(\"g\")"},
        {"diamond",
         {calling(1, "f", {2, 3}), calling(2, "g", {4}), calling(3, "h", {4}), calling(4, "k", {})},
         ""},
        {"missing callee", {calling(1, "f", {}), calling(2, "g", {9})}, "MissingFunction"},
        {"cycle met deeper down the chain",
         {calling(1, "f", {2}), calling(2, "g", {3}), calling(3, "h", {2})},
         "FunctionRecursion(\"g\")"},
        {"first error in body order wins", {calling(1, "f", {7, 1})}, "MissingFunction"},
        {"duplicate id: the first function's body decides",
         {calling(1, "f", {}), calling(1, "f2", {1})}, ""},
    };
    for (const Case& c : cases) {
        ProgramMIR program;
        program.functions = c.functions;
        auto result = program.check_function_recursion();
        // Empty expected text means the check must succeed.
        EXPECT_EQ(result ? "" : result.error().debug_string(), c.expected) << c.label;
    }
}

// detect_recursion takes the caller's path of functions being walked and the set of functions
// already proven free of cycles. It returns with the path as it was given and the cleared set
// grown.
TEST(TavexFunction, DetectRecursionKeepsTheCallersSets) {
    ProgramMIR program;
    program.functions = {calling(1, "f", {2}), calling(2, "g", {3}), calling(3, "k", {}),
                         calling(4, "h", {9})};
    const TavexFunction& f = program.functions[0];
    const TavexFunction& g = program.functions[1];
    const TavexFunction& h = program.functions[3];

    OperationIdSet path;
    OperationIdSet cleared;
    // Walking g clears g (id 2) and k (id 3) and leaves the path empty again.
    EXPECT_TRUE(g.detect_recursion(program, path, cleared));
    EXPECT_EQ(cleared, (OperationIdSet{OperationId(2), OperationId(3)}));
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(f.detect_recursion(program, path, cleared));
    EXPECT_EQ(cleared, (OperationIdSet{OperationId(1), OperationId(2), OperationId(3)}));

    // A function on the caller's path is met again; a cleared one is not walked again.
    OperationIdSet on_path{OperationId(3)};
    OperationIdSet none_cleared;
    auto again = g.detect_recursion(program, on_path, none_cleared);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().debug_string(), "FunctionRecursion(\"k\")");
    OperationIdSet h_cleared{OperationId(4)};
    // h's id is already cleared, so h is not walked and its call to the missing id 9 goes
    // unreported; with nothing cleared it fails.
    EXPECT_TRUE(h.detect_recursion(program, path, h_cleared));
    EXPECT_FALSE(h.detect_recursion(program, path, none_cleared));
}

// The to_string text omits the function's name, while debug_string includes it.
TEST(ProgramMIR, RecursionErrorTexts) {
    EXPECT_EQ(utils::MIRProgramMalformed::function_recursion("f").to_string(),
              "program malformed: recursion is not allowed");
    EXPECT_EQ(utils::MIRProgramMalformed::missing_function().to_string(),
              "program malformed: missing called function");
}

// Function i calls function i + 1, making a chain of 100000 calls that the check must walk to the
// end.
TEST(ProgramMIR, RecursionCheckWalksALongChain) {
    constexpr std::int64_t LENGTH = 100'000;
    ProgramMIR program;
    for (std::int64_t i = 0; i < LENGTH - 1; ++i) {
        program.functions.push_back(calling(i, std::string("f").append(std::to_string(i)), {i + 1}));
    }
    program.functions.push_back(calling(LENGTH - 1, "last", {}));
    EXPECT_TRUE(program.check_function_recursion());

    // Closing the chain into a loop reports the chain's first function.
    program.functions.back() = calling(LENGTH - 1, "last", {0});
    auto result = program.check_function_recursion();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().debug_string(), "FunctionRecursion(\"f0\")");
}

// Layers of two functions, each calling both functions of the next layer: 2^64 call paths,
// so the check only ends when each function's calls are explored once.
TEST(ProgramMIR, RecursionCheckExploresEachFunctionOnce) {
    // Layer n holds ids 2n and 2n + 1; both call the two functions of layer n + 1, and the last
    // layer calls nothing.
    constexpr std::int64_t LAYERS = 64;
    ProgramMIR program;
    for (std::int64_t layer = 0; layer < LAYERS; ++layer) {
        for (std::int64_t side = 0; side < 2; ++side) {
            std::vector<std::int64_t> callees;
            if (layer + 1 < LAYERS) callees = {2 * (layer + 1), 2 * (layer + 1) + 1};
            program.functions.push_back(calling(2 * layer + side, "f", callees));
        }
    }
    // Succeeds only because cleared functions are not walked again.
    EXPECT_TRUE(program.check_function_recursion());
}

}  // namespace
}  // namespace mir_model::model
