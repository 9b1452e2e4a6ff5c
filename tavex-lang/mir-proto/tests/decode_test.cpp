/*
 * Tests ProgramMir::decode and decode_into on bytes built with testing::Wire. Most checks live in
 * one table: each Case pairs a name and bytes with the program they must decode to, or with none
 * when decoding must fail, and ByteLevelCases runs every row in one loop. Further tests cut one
 * full program at every length, check the text of a failure path, read 100,000 one-element packed
 * runs, refuse a huge announced length, and use a recording sink to check the counts handed over
 * first and the order in which elements follow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "mir_proto/debug_text.hpp"
#include "mir_proto/program.hpp"
#include "raw_messages.hpp"
#include "wire_writer.hpp"

namespace mir_proto {
namespace {

using testing::array_type;
using testing::integer_type;
using testing::nested_array_type;
using testing::primitive_type;
using testing::Wire;
namespace types = zarnel::tavex::types::v1;
namespace ops = zarnel::tavex::operations::v1;
namespace mir = zarnel::tavex::mir::v1;

// The expected type with the Integer member set; cases compare it against the bytes that
// integer_type() writes.
types::TavexType integer() {
    return {types::TavexType::Integer{}};
}
// The size is a uint32, so byte cases that send a larger size are expected to keep its low 32 bits
// (see the case at 793).
types::TavexType array_of(types::TavexType element, std::uint32_t size) {
    return {types::Array{std::move(element), size}};
}
// `depth` arrays of size 2 around Integer, as `testing::nested_array_type` writes them.
types::TavexType nested_array(int depth) {
    // Built from the inside out: depth 0 gives Integer alone, depth 2 an array of arrays of
    // Integer.
    types::TavexType type = integer();
    for (int i = 0; i < depth; ++i) type = array_of(std::move(type), 2);
    return type;
}

// A program with one Input whose only set member is its type; nullopt leaves even that unset.
mir::ProgramMir with_input_type(std::optional<types::TavexType> type) {
    mir::ProgramMir program;
    program.inputs.push_back(mir::Input{.type = std::move(type)});
    return program;
}
// entry_id defaults to 0, matching bytes that never send the entry's field 1.
mir::ProgramMir with_operation(ops::Operation operation, std::uint64_t entry_id = 0) {
    mir::ProgramMir program;
    program.operations.push_back(mir::OperationMapEntry{entry_id, std::move(operation)});
    return program;
}
// The bytes of a program whose one top-level operation entry holds `operation`.
Wire operation_entry(const Wire& operation) {
    // Field 6 of the program holds the entry, and field 2 of the entry holds the operation.
    return Wire().message(6, Wire().message(2, operation));
}

// SCOPED_TRACE prints `name` when a check on this row fails.
struct Case {
    const char* name;
    Wire bytes;
    std::optional<mir::ProgramMir> expected;  // none: the decode fails
};

std::vector<Case> cases() {
    std::vector<Case> table;
    // Both helpers append to `table`, captured by reference, so rows come out in the order they
    // are written.
    auto ok = [&](const char* name, Wire bytes, mir::ProgramMir expected) {
        table.push_back({name, std::move(bytes), std::move(expected)});
    };
    auto fails = [&](const char* name, Wire bytes) {
        table.push_back({name, std::move(bytes), std::nullopt});
    };

    // With no bytes the read loop never runs, and the default program results.
    ok("empty input", Wire(), {});

    // Unknown fields and groups are skipped on every wire type.
    mir::ProgramMir one_party;
    one_party.parties.push_back({"alice", 3});
    // The name goes in field 1 and the value 3 in field 2, matching {"alice", 3}.
    const Wire party = Wire().message(2, Wire().text(1, "alice").uint(2, 3));
    // Unknown numbers 9 to 12 and 99 cover varint, fixed64, length-delimited and fixed32; raw()
    // appends the party's bytes unchanged, so they stay a top-level field 2.
    ok("unknown fields of every wire type",
       Wire().uint(9, 1).fixed64(10, 2).text(11, "x").fixed32(12, 3).raw(party.str()).uint(99, 7),
       one_party);
    // Fixed64 number 7, which Party does not know, sits between its two known fields and is
    // skipped on the Party level.
    ok("unknown field inside a message",
       Wire().message(2, Wire().text(1, "alice").fixed64(7, 1).uint(2, 3)), one_party);
    // Group 9 holds group 2, so the skipper's stack holds 9 and then 2, and each end group must
    // match the innermost open number.
    ok("groups skipped, nested groups included",
       Wire().group(9, Wire().uint(1, 5).group(2, Wire().text(3, "x"))).raw(party.str()),
       one_party);
    mir::ProgramMir literal;
    literal.literals.push_back({.name = "l", .value = "1", .type = integer()});
    // The varint 42 at number 1 leaves no trace in the expected Literal, while the other fields
    // still land.
    ok("the unused number 1 of Literal",
       Wire().message(4, Wire().uint(1, 42).text(2, "l").text(3, "1").message(4, integer_type())),
       literal);

    // Keys.
    fails("field number 0", Wire().key(0, Wire::kVarint).varint(1));
    // Wire types 6 and 7 fit in the three low bits of a key, yet both are refused before any
    // schema lookup.
    fails("wire type 6", Wire().key(9, 6).varint(1));
    fails("wire type 7", Wire().key(9, 7).varint(1));
    // As a key, 2^32 would mean number 2^29 with wire type 0, but it fails the 32-bit limit first.
    fails("key above 32 bits", Wire().varint(std::uint64_t{1} << 32).varint(1));
    fails("lone end group", Wire().key(9, Wire::kEndGroup));
    // Group 9 is opened and then closed with number 8.
    fails("end group of another number", Wire().key(9, Wire::kStartGroup).key(8, Wire::kEndGroup));
    // The input ends after the varint field while group 9 is still open.
    fails("group without its end", Wire().key(9, Wire::kStartGroup).uint(1, 1));
    // Inside Party the end group reaches skip_field, which refuses it just as it does at top
    // level.
    fails("end group inside a message", Wire().message(2, Wire().key(9, Wire::kEndGroup)));

    // Varints.
    std::string ten_bytes(9, '\xff');
    // Nine 0xff bytes carry 63 one bits, and the tenth byte 0x01 sets bit 63, giving ~0 as the
    // party's value.
    ten_bytes += '\x01';
    mir::ProgramMir top_bit;
    top_bit.parties.push_back({"", ~std::uint64_t{0}});
    ok("ten-byte varint with bit 63",
       Wire().message(2, Wire().key(2, Wire::kVarint).raw(ten_bytes)), top_bit);
    std::string beyond = ten_bytes;
    // A tenth byte of 0x02 would set bit 64.
    beyond.back() = '\x02';
    fails("varint beyond 64 bits", Wire().message(2, Wire().key(2, Wire::kVarint).raw(beyond)));
    // The tenth byte is 0x80, above 1, so the varint fails there before an eleventh byte is read.
    std::string eleven_bytes(10, '\x80');
    eleven_bytes += '\x00';
    fails("eleven-byte varint", Wire().message(2, Wire().key(2, Wire::kVarint).raw(eleven_bytes)));
    // The continuation byte 0x80 is the party's last byte, so the varint runs into the end of that
    // message.
    fails("input ends inside a varint",
          Wire().message(2, Wire().key(2, Wire::kVarint).raw("\x80")));

    // Wire types of known fields.
    fails("uint64 field as length-delimited", Wire().message(2, Wire().text(2, "")));
    fails("string field as varint", Wire().message(2, Wire().uint(1, 0)));
    fails("message field as varint", Wire().uint(2, 0));
    // A start group at a known message number counts as a wire-type mismatch, not as a group to
    // skip.
    fails("message field as group", Wire().group(2, Wire()));
    fails("oneof member as varint", operation_entry(Wire().uint(4, 0)));
    fails("map field as varint", Wire().uint(7, 0));
    // Only varints are accepted for a uint32, so fixed32 fails although its four bytes are
    // present.
    fails("uint32 field as fixed32", Wire().message(8, Wire().fixed32(2, 1)));
    fails("enumeration field as fixed64", operation_entry(Wire().message(4, Wire().fixed64(1, 1))));

    // Lengths and texts.
    fails("length beyond the input", Wire().key(2, Wire::kLengthDelimited).varint(5).raw("abc"));
    // The party's length of 2 covers only the inner key and its length 3, so the inner length is
    // checked against the party's end and fails even though "abc" follows in the input.
    fails("nested field running past its length", Wire()
                                                      .key(2, Wire::kLengthDelimited)
                                                      .varint(2)
                                                      .key(1, Wire::kLengthDelimited)
                                                      .varint(3)
                                                      .raw("abc"));
    // Skipped fields are bounded too: the one byte this field announces is missing.
    fails("unknown length-delimited field beyond the input",
          Wire().key(9, Wire::kLengthDelimited).varint(1));
    // Seven bytes of eight here, and three of four in the next case.
    fails("fixed64 beyond the input", Wire().key(9, Wire::kFixed64).raw("1234567"));
    fails("fixed32 beyond the input", Wire().key(9, Wire::kFixed32).raw("123"));
    mir::ProgramMir texts;
    // Multi-byte sequences, a quote and a newline must all come back byte for byte.
    texts.parties.push_back({"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x99\x82 \"q\"\n", 0});
    ok("multi-byte UTF-8", Wire().message(2, Wire().text(1, texts.parties[0].name)), texts);
    // One text for each way valid_utf8 refuses: a lead outside every range, the overlong lead
    // 0xc0, a second byte below 0xa0 after 0xe0, above 0x9f after 0xed and above 0x8f after 0xf4,
    // sequences cut off at the end, and a continuation byte with no lead.
    for (const char* bad : {"\xff", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                            "abc\xc3", "\xe6\x97", "\x80"}) {
        fails("text that is not UTF-8", Wire().message(2, Wire().text(1, bad)));
    }

    // Scalars: the last occurrence wins; uint32 keeps the low 32 bits.
    mir::ProgramMir refs;
    refs.source_refs.push_back({"b", 5, 7, 0});
    // Field 1 sent as "a" then "b" keeps "b", field 3 sent as 1 then 7 keeps 7, and 2^32 + 5 in
    // field 2 keeps 5; the fourth member is never sent and stays 0.
    ok("last scalar wins, uint32 truncated",
       Wire().message(8, Wire()
                             .text(1, "a")
                             .uint(2, (std::uint64_t{1} << 32) | 5)
                             .uint(3, 1)
                             .text(1, "b")
                             .uint(3, 7)),
       refs);

    // Singular messages merge; oneof members replace or merge.
    ok("Input.type merges into the array set first",
       Wire().message(3, Wire()
                             .message(1, array_type(integer_type(), 3))
                             .message(1, Wire().message(10, Wire().uint(2, 5)))),
       with_input_type(array_of(integer(), 5)));
    // Integer followed by primitive_type(3), which is expected as Boolean: a second occurrence of
    // another oneof member resets the type instead of merging into it.
    ok("Input.type of another member replaces",
       Wire().message(3, Wire().message(1, integer_type()).message(1, primitive_type(3))),
       with_input_type(types::TavexType{types::TavexType::Boolean{}}));
    // Both members sit in one type message, and the SecretInteger written later replaces the
    // array.
    ok("an array member replaced by SecretInteger",
       Wire().message(
           3, Wire().message(
                  1, Wire().raw(array_type(integer_type(), 3).str()).raw(primitive_type(4).str()))),
       with_input_type(types::TavexType{types::TavexType::SecretInteger{}}));
    // Of (7 << 32) | 9, only the low 32 bits, 9, are kept.
    ok("array size beyond 32 bits keeps the low 32",
       Wire().message(3,
                      Wire().message(1, array_type(integer_type(), (std::uint64_t{7} << 32) | 9))),
       with_input_type(array_of(integer(), 9)));
    // An empty type message sets no member.
    ok("a type without member", Wire().message(3, Wire().message(1, Wire())),
       with_input_type(types::TavexType{}));
    // The Integer member's message carries fields 1 and 2, which it does not know; they are
    // skipped and the member is still Integer.
    ok("a primitive member with content",
       Wire().message(3, Wire().message(1, Wire().message(1, Wire().uint(1, 9).text(2, "x")))),
       with_input_type(integer()));
    // The two Ntuple occurrences merge, and their repeated field list grows from one type to two.
    ok("Ntuple sent twice appends its fields",
       Wire().message(3, Wire().message(1, Wire()
                                               .message(12, Wire().message(1, integer_type()))
                                               .message(12, Wire().message(1, primitive_type(3))))),
       with_input_type(types::TavexType{
           types::Ntuple{{integer(), types::TavexType{types::TavexType::Boolean{}}}}}));
    // Object entries form a list, not a map, so two entries named "a" are both kept and the second
    // has no type.
    ok("Object entries of one name both kept",
       Wire().message(
           3, Wire().message(1, Wire().message(13, Wire()
                                                       .message(1, Wire().text(1, "a").message(
                                                                       2, integer_type()))
                                                       .message(1, Wire().text(1, "a"))))),
       with_input_type(types::TavexType{types::Object{{{"a", integer()}, {"a", {}}}}}));

    // The second Binary sets only field 3, so 3 and 1 stay and 2 becomes 9.
    ok("Binary sent twice merges",
       operation_entry(Wire()
                           .message(4, Wire().uint(1, 3).uint(2, 1).uint(3, 2))
                           .message(4, Wire().uint(3, 9))),
       with_operation({.operation = testing::binary_operation(3, 1, 9)}));
    // Unary replaces Binary and takes nothing over from it, so the first value of the expected
    // Unary is 0.
    ok("Binary then Unary leaves Unary",
       operation_entry(
           Wire().message(4, Wire().uint(1, 3).uint(2, 1)).message(5, Wire().uint(2, 4))),
       with_operation({.operation = testing::unary_operation(0, 4)}));
    // An enumeration keeps any 32-bit value as it is.
    ok("variant out of range kept", operation_entry(Wire().message(4, Wire().uint(1, 22))),
       with_operation({.operation = testing::binary_operation(22)}));
    // The low 32 bits of ~0 are all ones, which read as -1 in an int32.
    ok("negative variant kept",
       operation_entry(Wire().message(4, Wire().uint(1, ~std::uint64_t{0}))),
       with_operation({.operation = testing::binary_operation(-1)}));
    // Random's content is an unknown field and is skipped, while the member stays set.
    ok("Random with content", operation_entry(Wire().uint(1, 5).message(7, Wire().uint(1, 1))),
       with_operation({.id = 5, .operation = ops::Operation::Random{}}));
    ok("operation without type", operation_entry(Wire().uint(1, 5)), with_operation({.id = 5}));
    // Packed {3, 4}, a single 5, an empty run and {2^20, 6} are joined in that order; 2^20 takes
    // three varint bytes.
    ok("New elements packed and single, mixed",
       operation_entry(Wire().message(
           13, Wire().packed(1, {3, 4}).uint(1, 5).packed(1, {}).packed(1, {1u << 20, 6}))),
       with_operation({.operation = ops::NewOperation{{3, 4, 5, 1u << 20, 6}}}));
    ok("New without elements", operation_entry(Wire().message(13, Wire())),
       with_operation({.operation = ops::NewOperation{}}));
    // In the run, 0x03 is a whole varint and 0x80 starts another that the end of the run cuts off.
    fails("packed run ending inside a varint",
          operation_entry(Wire().message(13, Wire().text(1, "\x03\x80"))));
    ok("Cast holding its own type",
       operation_entry(Wire().message(18, Wire().uint(1, 2).message(2, integer_type()))),
       with_operation({.operation = ops::CastOperation{2, integer()}}));

    // The map: the later entry of a key wins; missing parts are empty; unknown parts skipped.
    mir::ProgramMir files;
    files.source_files = {{"", "only value"}, {"a", "second"}, {"b", ""}};
    // Key "a" appears twice, and "second" replaces "first" even though its value comes before its
    // key; "b" has only an unknown field 5, so its value is empty; the entry with only a value
    // gets the empty key.
    ok("map entries",
       Wire()
           .message(7, Wire().text(1, "a").text(2, "first"))
           .message(7, Wire().text(1, "b").uint(5, 1))
           .message(7, Wire().text(2, "only value"))
           .message(7, Wire().text(2, "second").text(1, "a")),
       files);
    // The key is a string, so a varint key fails like any known field sent with another wire type.
    fails("map key as varint", Wire().message(7, Wire().uint(1, 1)));

    // The nesting budget: 100 for the top-level fields, one less per message level.
    auto main_body_type = [](int depth) {
        // The entry, the operation and the type are read with budgets 99, 98 and 97, and each
        // array takes two levels: its Array message and its element type.
        return operation_entry(Wire().message(2, nested_array_type(depth)));
    };
    // The same type, one level deeper, inside function field 4: function 99, entry 98, operation
    // 97, type 96.
    auto function_body_type = [](int depth) {
        return Wire().message(
            1, Wire().message(4, Wire().message(2, Wire().message(2, nested_array_type(depth)))));
    };
    // The input is read with budget 99 and its type with 98.
    auto input_type = [](int depth) {
        return Wire().message(3, Wire().message(1, nested_array_type(depth)));
    };
    // From 97, 48 arrays leave 1 for the innermost type and 0 for its Integer, which has no fields
    // to read.
    ok("48 arrays in a main-body operation type", main_body_type(48),
       with_operation({.type = nested_array(48)}));
    // The Array message of the 49th array is read with budget 0 and cannot open its element type.
    fails("49 arrays in a main-body operation type", main_body_type(49));
    mir::ProgramMir function_body;
    function_body.functions.push_back(
        {.operations = {mir::OperationMapEntry{0, ops::Operation{.type = nested_array(47)}}}});
    // From 96, 47 arrays leave 2 for the innermost type, while 48 leave 0, so its Integer cannot
    // be opened.
    ok("47 arrays in a function-body operation type", function_body_type(47), function_body);
    fails("48 arrays in a function-body operation type", function_body_type(48));
    // From 98, 48 arrays leave 2, while 49 leave 0 for the innermost type and its Integer member
    // fails.
    ok("48 arrays in an input type", input_type(48), with_input_type(nested_array(48)));
    fails("49 arrays in an input type", input_type(49));
    // With 48 arrays the innermost empty message is read with budget 0, the type around it
    // with budget 1: an unknown field fails in the first and is skipped in the second.
    fails("unknown field where the budget is spent",
          operation_entry(
              Wire().message(2, nested_array_type(48, Wire().message(1, Wire().uint(5, 1))))));
    ok("unknown field one level higher",
       operation_entry(
           Wire().message(2, nested_array_type(48, Wire().uint(20, 1).raw(integer_type().str())))),
       with_operation({.type = nested_array(48)}));
    // A group on the level with budget 1 gets level 0 inside it, so the varint field within it
    // fails.
    fails("field of a group where the budget is spent",
          operation_entry(
              Wire().message(2, nested_array_type(48, Wire().group(20, Wire().uint(1, 1))))));
    // The empty group meets its end group before any field, so the level is never checked.
    ok("empty group one level higher",
       operation_entry(Wire().message(
           2, nested_array_type(48, Wire().group(20, Wire()).raw(integer_type().str())))),
       with_operation({.type = nested_array(48)}));
    return table;
}

// Failing rows check only that decoding fails, not which error it gives; passing rows print the
// error text, or the debug text of the decoded program when it differs from the expected one.
TEST(DecodeTest, ByteLevelCases) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        auto decoded = mir::ProgramMir::decode(c.bytes.span());
        if (!c.expected) {
            EXPECT_FALSE(decoded.has_value());
            continue;
        }
        ASSERT_TRUE(decoded.has_value()) << decoded.error().to_string();
        EXPECT_EQ(*decoded, *c.expected) << debug_string(*decoded);
    }
}

// One top-level field holding a program with every kind of field: every shorter prefix but the
// empty one ends inside it.
TEST(DecodeTest, TruncationAtEveryPosition) {
    // One function with a two-byte varint (300), a ten-byte varint (~0), an argument with an array
    // type, a UTF-8 name, a body operation with a packed run, and an unknown group of fixed-width
    // fields.
    const Wire function =
        Wire()
            .uint(1, 300)
            .message(2, Wire().text(1, "x").message(2, array_type(integer_type(), 3)).uint(3, 1))
            .text(3, "f\xc3\xa9")
            .message(4, Wire().uint(1, 1).message(
                            2, Wire()
                                   .uint(1, 1)
                                   .message(2, primitive_type(4))
                                   .message(13, Wire().packed(1, {1, 200, 70000}).uint(1, 2))))
            .group(15, Wire().fixed64(1, 1).fixed32(2, 2))
            .uint(5, ~std::uint64_t{0})
            .message(6, integer_type());
    // The outer key and length cover every other byte, so any shorter prefix either ends inside
    // the length varint or announces more bytes than remain.
    const std::string bytes = Wire().message(1, function).str();
    ASSERT_TRUE(mir::ProgramMir::decode(bytes).has_value());
    // The loop starts at 1 because the empty prefix is a valid empty program.
    for (std::size_t length = 1; length < bytes.size(); ++length) {
        EXPECT_FALSE(mir::ProgramMir::decode(std::string_view(bytes).substr(0, length)).has_value())
            << length;
    }
}

// Operation's field 1 is sent as text, not as a varint; the path is gathered innermost first, and
// decode_into reverses it so the text reads from the top level down.
TEST(DecodeTest, FailureNamesTheLevelsDownToTheField) {
    const Wire bytes = Wire().message(1, Wire().message(4, Wire().message(2, Wire().text(1, "x"))));
    auto decoded = mir::ProgramMir::decode(bytes.span());
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().to_string(),
              "known field with another wire type at ProgramMir.functions / "
              "TavexFunction.operations / OperationMapEntry.operation / Operation.id");
}

// Writers may send every element of a list as a packed run of its own: a list of 10^5 such
// runs is read in one pass, not by growing the list one run at a time.
TEST(DecodeTest, ManyOneElementPackedRunsInOneList) {
    // Each run is a length-delimited field 1 of its own with one element; since the list's
    // capacity at least doubles when it grows, the total work stays linear.
    constexpr std::uint64_t kRuns = 100'000;
    Wire runs;
    for (std::uint64_t i = 0; i < kRuns; ++i) runs.packed(1, {i});
    auto decoded = mir::ProgramMir::decode(operation_entry(Wire().message(13, runs)).span());
    ASSERT_TRUE(decoded.has_value()) << decoded.error().to_string();
    // The entry's operation holds the New member.
    const auto& elements =
        std::get<ops::NewOperation>(decoded->operations.at(0).operation->operation).elements;
    ASSERT_EQ(elements.size(), kRuns);
    for (std::uint64_t i = 0; i < kRuns; ++i) ASSERT_EQ(elements[i], i);
}

TEST(DecodeTest, NothingReservedForAnAnnouncedLength) {
    // Five bytes that announce a text of nearly 4 GiB fail at once.
    const Wire bytes = Wire().key(1, Wire::kLengthDelimited).varint(0xfffffff0);
    // read_length compares the announced length with the bytes left, here none, and fails before
    // any allocation.
    EXPECT_FALSE(mir::ProgramMir::decode(bytes.span()).has_value());
}

// Writes down what a sink is handed: the counts first, then each element by its field name.
class RecordingSink final : public mir::ProgramMirSink {
  public:
    // (all, with room for a type), fields 1 to 8
    using Counts = std::vector<std::pair<std::size_t, std::size_t>>;
    // Filled by expect, with one entry in function_counts for each begin_function, and with
    // `elements` in the order of the calls.
    Counts counts;
    std::vector<Counts> function_counts;
    std::vector<std::string> elements;

    // Index 0 is skipped, so element 0 of the result is field 1.
    static Counts listed(const ElementCounts& given) {
        Counts out;
        for (std::size_t field = 1; field < given.size(); ++field) {
            out.emplace_back(given[field].all, given[field].room_for_a_type);
        }
        return out;
    }
    void expect(const ElementCounts& given) override { counts = listed(given); }
    void begin_function(const ElementCounts& given) override {
        function_counts.push_back(listed(given));
        elements.push_back("function begins");
    }
    void take_argument(mir::TavexFunctionArg argument) override {
        elements.push_back("argument " + argument.name);
    }
    void take_body_operation(mir::OperationMapEntry entry) override {
        elements.push_back("body operation " + std::to_string(entry.id));
    }
    void take(mir::TavexFunction function) override {
        // Arguments and body operations are handed over one at a time, so the function itself must
        // arrive with both lists empty.
        EXPECT_TRUE(function.args.empty() && function.operations.empty());
        elements.push_back("function " + function.name);
    }
    void take(mir::Party) override { elements.push_back("party"); }
    void take(mir::Input input) override { elements.push_back("input " + input.name); }
    void take(mir::Literal) override { elements.push_back("literal"); }
    void take(mir::Output) override { elements.push_back("output"); }
    void take(mir::OperationMapEntry) override { elements.push_back("operation"); }
    void take_source_file(std::string name, std::string) override {
        elements.push_back("source file " + name);
    }
    void take(mir::SourceRef) override { elements.push_back("source ref"); }
};

TEST(DecodeInto, CountsEachFieldThenHandsOverTheElementsInOrder) {
    const Wire typed_argument = Wire().text(1, "a").message(2, Wire().message(1, Wire()));
    // Unknown varint 30 and group 31 sit at top level, and the Input inside group 31 is neither
    // counted nor handed over.
    const Wire bytes = Wire()
                           .message(3, Wire())
                           .message(8, Wire().text(1, "main.py"))
                           .uint(30, 7)
                           .message(3, Wire().text(3, "a"))
                           .group(31, Wire().message(3, Wire().text(3, "in a group")))
                           .message(7, Wire().text(1, "main.py").text(2, "x"))
                           .message(2, Wire())
                           .message(1, Wire()
                                           .message(4, Wire().uint(1, 5))
                                           .message(2, typed_argument)
                                           .text(3, "f")
                                           .message(2, Wire().text(1, "b"))
                                           .message(4, Wire().uint(1, 6)))
                           .message(6, Wire())
                           .message(3, Wire().text(3, "long name"));
    RecordingSink sink;
    ASSERT_TRUE(mir::ProgramMir::decode_into(bytes.span(), sink));
    using Counts = RecordingSink::Counts;
    // Of the three inputs in field 3, only the 11-byte "long name" one reaches kSmallestTypeField,
    // while the empty one and the 3-byte "a" do not; the 12-byte map entry and the 9-byte source
    // reference reach it too.
    EXPECT_EQ(sink.counts,
              (Counts{{1, 1}, {1, 0}, {3, 1}, {0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1}}));
    // Within the function, the 7-byte typed argument reaches kSmallestTypeField and the 3-byte "b"
    // does not; field 3 has one name and field 4 has two entries.
    EXPECT_EQ(
        sink.function_counts,
        (std::vector<Counts>{{{0, 0}, {2, 1}, {1, 0}, {2, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}));
    // Elements come in byte order, and the function's arguments and entries fall between its begin
    // and the function itself; the name "f" shows only in that final take.
    EXPECT_EQ(sink.elements,
              (std::vector<std::string>{"input ", "source ref", "input a", "source file main.py",
                                        "party", "function begins", "body operation 5",
                                        "argument a", "argument b", "body operation 6",
                                        "function f", "operation", "input long name"}));

    // The counts read keys and lengths alone; nothing from the fault on is handed over.
    RecordingSink failed;
    // An input with invalid text sits between two empty parties.
    const Wire broken =
        Wire().message(2, Wire()).message(3, Wire().text(3, "\xff")).message(2, Wire());
    EXPECT_FALSE(mir::ProgramMir::decode_into(broken.span(), failed));
    // counts[1] is field 2; both parties are counted even though the decode fails between them.
    EXPECT_EQ(failed.counts[1], (std::pair<std::size_t, std::size_t>{2, 0}));
    EXPECT_EQ(failed.elements, std::vector<std::string>{"party"});
    RecordingSink failed_in_function;
    const Wire broken_function =
        Wire().message(1, Wire().message(2, Wire()).text(3, "\xff").message(4, Wire()));
    EXPECT_FALSE(mir::ProgramMir::decode_into(broken_function.span(), failed_in_function));
    // Neither the function nor the entry after the invalid name is taken.
    EXPECT_EQ(failed_in_function.elements,
              (std::vector<std::string>{"function begins", "argument "}));
}

}  // namespace
}  // namespace mir_proto
