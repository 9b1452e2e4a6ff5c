/*
 * Tests ConvertProto<ProgramMIR>::try_decode, which turns protobuf bytes into a ProgramMIR. The
 * bytes are written by hand with Wire, by field number, so messages can be truncated, reordered,
 * mixed with unknown fields or given bad text. One reference program is checked through its
 * text_repr. Any decoding fault collapses into one decoding_failed text, while conversion faults
 * keep their specific text. A table of cases shows that converting while decoding gives the same
 * result as decoding the whole message and then calling try_from_proto.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../../mir-proto/tests/wire_writer.hpp"
#include "mir_model/program.hpp"
#include "mir_model/proto.hpp"

namespace mir_model::proto {
namespace {

using mir_proto::testing::array_type;
using mir_proto::testing::integer_type;
using mir_proto::testing::primitive_type;
using mir_proto::testing::Wire;

// Zero bytes are a valid encoding of a message with nothing set, so decoding succeeds and every
// collection is empty.
TEST(ProtoDecodeTest, EmptyBytesAreTheEmptyProgram) {
    auto program = ConvertProto<ProgramMIR>::try_decode(std::string_view());
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->functions.empty());
    EXPECT_TRUE(program->parties.empty());
    EXPECT_TRUE(program->inputs.empty());
    EXPECT_TRUE(program->literals.empty());
    EXPECT_TRUE(program->outputs.empty());
    EXPECT_TRUE(program->operations.empty());
    EXPECT_TRUE(program->source_files.empty());
    EXPECT_TRUE(program->source_refs.empty());
}

// Entry `id` of the main body holding `operation`.
Wire entry(std::uint64_t id, const Wire& operation) {
    return Wire().uint(1, id).message(2, operation);
}
// Fields 1 to 3 hold the id, the type and the source reference index. The operation's content goes
// in the field numbered by `member`, which selects its kind.
Wire operation(std::uint64_t id, const Wire& type, std::uint64_t source_ref_index,
               std::uint64_t member, const Wire& content) {
    return Wire().uint(1, id).message(2, type).uint(3, source_ref_index).message(member, content);
}

const std::string& program_bytes() {
    // The static is built once and shared by two tests. The top-level operations are written out
    // of id order, and one uses the all-ones id, so the text form's ordering can be checked.
    static const std::string bytes = [] {
        const Wire secret_integer = primitive_type(4);
        const Wire pair =
            Wire().message(11, Wire().message(1, integer_type()).message(2, primitive_type(3)));
        return Wire()
            .message(1,
                     Wire()
                         .uint(1, 100)
                         .message(2, Wire().text(1, "v").message(2, integer_type()).uint(3, 2))
                         .text(3, "double")
                         .message(4, entry(1, operation(1, integer_type(), 2, 10,
                                                        Wire().uint(1, 100).text(2, "v"))))
                         .message(4, entry(2, operation(2, integer_type(), 2, 4,
                                                        Wire().uint(1, 0).uint(2, 1).uint(3, 1))))
                         .uint(5, 2)
                         .message(6, integer_type())
                         .uint(7, 2))
            .message(2, Wire().text(1, "dealer").uint(2, 0))
            .message(3, Wire()
                            .message(1, array_type(secret_integer, 3))
                            .text(2, "dealer")
                            .text(3, "xs")
                            .text(4, "the values")
                            .uint(5, 1))
            .message(4, Wire().text(2, "ten").text(3, "10").message(4, integer_type()))
            .message(5, Wire()
                            .text(1, "total")
                            .uint(2, 6)
                            .text(3, "dealer")
                            .message(4, secret_integer)
                            .uint(5, 9))
            .message(6, entry(3, operation(3, array_type(secret_integer, 3), 1, 8,
                                           Wire().text(1, "xs"))))
            .message(6,
                     entry(6, operation(6, secret_integer, 1, 12,
                                        Wire().uint(1, 100).uint(2, 3).uint(3, ~std::uint64_t{0}))))
            .message(6, entry(~std::uint64_t{0},
                              operation(~std::uint64_t{0}, pair, 0, 13, Wire().packed(1, {4, 5}))))
            .message(6, entry(4, operation(4, integer_type(), 0, 9, Wire().text(1, "ten"))))
            .message(6,
                     entry(5, operation(5, primitive_type(3), 0, 15, Wire().uint(1, 1).uint(2, 4))))
            .message(6, entry(7, operation(7, primitive_type(1), 3, 18,
                                           Wire().uint(1, 6).message(2, primitive_type(3)))))
            .message(
                7,
                Wire()
                    .text(1, "main.py")
                    .text(2,
                          "parties = [dealer]\n  xs = input()\ndef double(v):\n    return v + v\n"))
            .message(8, Wire().text(1, "main.py").uint(2, 1).uint(3, 11).uint(4, 6))
            .message(8, Wire().text(1, "main.py").uint(2, 2).uint(3, 19).uint(4, 15))
            .message(8, Wire().text(1, "main.py").uint(2, 3).uint(3, 34).uint(4, 14))
            .str();
    }();
    return bytes;
}

// Operations appear by signed id, so the all-ones id is printed first as oid(-1). Source reference
// indexes count from 0 into the list. Reference 0 has offset 11 and length 6, which picks "dealer"
// out of "parties = [dealer]". Reference 1 starts at offset 19, past that 19-byte first line, and
// is shown without its leading blanks.
TEST(ProtoDecodeTest, DecodedProgramInItsTextForm) {
    auto program = ConvertProto<ProgramMIR>::try_decode(program_bytes());
    ASSERT_TRUE(program) << program.error().to_string();
    // Lines of operations are filled with blanks to 100 bytes before "# "; the Reduce line is
    // longer and gets none. The output and the cast name source references past the list.
    EXPECT_EQ(
        program->text_repr(),
        "Parties:\n"
        "  dealer   # dealer  -> main.py:1\n"
        "Inputs:\n"
        "  xs: ty(Array [SecretInteger:3]) party(dealer) doc(the values)   # xs = input()  -> "
        "main.py:2\n"
        "Literals:\n"
        "  ten: ty(Integer) val(10)\n"
        "Outputs:\n"
        "  total: ty(SecretInteger) oid(6) party(dealer)   # \n"
        "Functions:\n"
        "  double: args(v: ty(Integer)) rty(Integer) roid(2)    # def double(v):  -> main.py:3\n"
        "    oid(1) rty(Integer) = TavexFunctionArgRef to(v)                                       "
        "              # def double(v):  -> main.py:3\n"
        "    oid(2) rty(Integer) = Addition oid(1) oid(1)                                          "
        "              # def double(v):  -> main.py:3\n"
        "Operations:\n"
        "oid(-1) rty(Tuple (Integer, Boolean)) = New from(oid(4), oid(5))                          "
        "          # dealer  -> main.py:1\n"
        "oid(3) rty(Array [SecretInteger:3]) = InputReference to(xs)                               "
        "          # xs = input()  -> main.py:2\n"
        "oid(4) rty(Integer) = LiteralReference to(ten)                                            "
        "          # dealer  -> main.py:1\n"
        "oid(5) rty(Boolean) = TupleAccessor oid(4) idx(right)                                     "
        "          # dealer  -> main.py:1\n"
        "oid(6) rty(SecretInteger) = Reduce fn(OperationId(100)) target(OperationId(3)) "
        "initial(invalid operation ID)# xs = input()  -> main.py:2\n"
        "oid(7) rty(Integer) = Cast oid(6)                                                         "
        "          # \n");
}

// Truncating at 1 byte, at half, or one byte short always fails with the same generic text.
TEST(ProtoDecodeTest, AnyDecodingFaultIsOneText) {
    const std::string& bytes = program_bytes();
    for (std::size_t length : {std::size_t{1}, bytes.size() / 2, bytes.size() - 1}) {
        auto program =
            ConvertProto<ProgramMIR>::try_decode(std::string_view(bytes).substr(0, length));
        ASSERT_FALSE(program);
        EXPECT_EQ(program.error().to_string(), "protobuf parsing error: protobuf decoding failed");
    }
    // A text field holding a byte that is not valid UTF-8 also counts as a decoding fault, not a
    // conversion fault.
    auto bad_text =
        ConvertProto<ProgramMIR>::try_decode(Wire().message(2, Wire().text(1, "\xff")).str());
    ASSERT_FALSE(bad_text);
    EXPECT_EQ(bad_text.error().message(), errors::decoding_failed);
}

// Bytes that decode cleanly but do not convert keep the specific conversion text. An input with no
// type gives "type not set", and one with an empty type message gives "tavex type not set".
TEST(ProtoDecodeTest, ConversionFaultsAfterDecoding) {
    auto no_type =
        ConvertProto<ProgramMIR>::try_decode(Wire().message(3, Wire().text(3, "x")).str());
    ASSERT_FALSE(no_type);
    EXPECT_EQ(no_type.error().to_string(), "protobuf parsing error: type not set");
    auto empty_type =
        ConvertProto<ProgramMIR>::try_decode(Wire().message(3, Wire().message(1, Wire())).str());
    ASSERT_FALSE(empty_type);
    EXPECT_EQ(empty_type.error().to_string(), "protobuf parsing error: tavex type not set");
}

// `try_decode` converts each element as it is decoded; it must give what converting the whole
// decoded message gives, the same model or the same first fault, whatever order the fields
// come in.
TEST(ProtoDecodeTest, ElementByElementConversionGivesWhatTheWholeMessageGives) {
    const Wire input = Wire().message(1, integer_type()).text(2, "p").text(3, "a");
    const Wire input_without_type = Wire().text(3, "x");           // type not set
    const Wire input_with_empty_type = Wire().message(1, Wire());  // tavex type not set
    const Wire entry_without_operation = Wire().uint(1, 5);        // operation value not set
    const Wire function_without_return_type = Wire().uint(1, 9).text(3, "f");
    // Member 7 with empty content is used as an operation that needs no fields; member 8 carries a
    // referenced name.
    const Wire random = entry(1, operation(1, integer_type(), 0, 7, Wire()));
    const Wire reference = entry(1, operation(1, integer_type(), 0, 8, Wire().text(1, "a")));
    const Wire argument = Wire().text(1, "v").message(2, integer_type()).uint(3, 1);
    const Wire argument_without_type = Wire().text(1, "x");
    // In each case the fields are out of numeric order, so a fault can arrive on the wire before
    // another fault that conversion checks earlier. For example, in InputsBeforeOutputs an output
    // with no type comes first, yet the whole-message path checks inputs before outputs, so the
    // streamed result must also report the input's empty type.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"WellFormed",
         Wire()
             .message(2, Wire().text(1, "p"))
             .message(6, random)
             .message(3, input)
             .message(7, Wire().text(1, "main.py").text(2, "first"))
             .message(4, Wire().text(2, "l").text(3, "5").message(4, integer_type()))
             .message(6, reference)
             .message(5, Wire().text(1, "o").uint(2, 1).text(3, "p").message(4, integer_type()))
             .message(8, Wire().text(1, "main.py").uint(2, 3))
             .message(7, Wire().text(1, "main.py").text(2, "second"))
             .message(1, Wire().uint(1, 9).text(3, "f").message(6, integer_type()))
             .str()},
        {"InputsBeforeOutputs",
         Wire()
             .message(5, Wire().text(1, "o"))
             .message(3, input)
             .message(3, input_with_empty_type)
             .str()},
        {"OperationsBeforeInputs",
         Wire()
             .message(3, input_with_empty_type)
             .message(6, random)
             .message(6, entry_without_operation)
             .str()},
        {"FunctionsBeforeInputs",
         Wire().message(3, input_with_empty_type).message(1, function_without_return_type).str()},
        {"FirstOfOneField",
         Wire().message(3, input_without_type).message(3, input_with_empty_type).str()},
        {"DecodingFaultAfterAConversionFault",
         Wire().message(3, input_with_empty_type).message(2, Wire().text(1, "\xff")).str()},
        {"ConversionFaultAfterAnUnknownField",
         Wire().uint(20, 1).message(4, Wire().text(2, "l")).str()},
        // A function's pieces come in any order; its body outranks its return type, which
        // outranks its arguments.
        {"FunctionWellFormed",
         Wire()
             .message(1, Wire()
                             .message(4, entry(2, operation(2, integer_type(), 0, 7, Wire())))
                             .message(2, argument)
                             .uint(1, 9)
                             .message(6, integer_type())
                             .message(4, entry(1, operation(1, integer_type(), 0, 10,
                                                            Wire().uint(1, 9).text(2, "v"))))
                             .message(2, Wire().text(1, "w").message(2, primitive_type(3))))
             .str()},
        {"FunctionBodyBeforeItsArguments",
         Wire()
             .message(1, Wire()
                             .message(6, integer_type())
                             .message(2, argument_without_type)
                             .message(4, entry_without_operation))
             .str()},
        {"FunctionReturnTypeBeforeItsArguments",
         Wire().message(1, Wire().message(2, argument_without_type).text(3, "f")).str()},
        {"FirstFaultOfTheArguments",
         Wire()
             .message(1, Wire()
                             .message(2, argument)
                             .message(2, Wire().message(2, Wire()))
                             .message(2, argument_without_type)
                             .message(6, integer_type()))
             .str()},
        {"FirstFaultyFunction",
         Wire()
             .message(1, function_without_return_type)
             .message(1, Wire().message(4, entry_without_operation))
             .str()},
        {"FunctionAfterAnInputFault",
         Wire()
             .message(3, input_without_type)
             .message(1, Wire().message(6, integer_type()).message(2, Wire().message(2, Wire())))
             .str()},
        {"OperationAfterAFunctionFault",
         Wire().message(1, function_without_return_type).message(6, entry_without_operation).str()},
    };
    // Both paths must end the same way. If the whole message fails to decode, the streamed result
    // must carry decoding_failed. Otherwise both must succeed or fail together, with equal errors.
    for (const auto& [name, bytes] : cases) {
        auto streamed = ConvertProto<ProgramMIR>::try_decode(bytes);
        auto message = mir_v1::ProgramMir::decode(bytes);
        if (!message) {
            ASSERT_FALSE(streamed) << name;
            EXPECT_EQ(streamed.error().message(), errors::decoding_failed) << name;
            continue;
        }
        auto whole = ConvertProto<ProgramMIR>::try_from_proto(std::move(message).value());
        // ASSERT keeps the comparisons below from reading a value out of a failed result.
        ASSERT_EQ(bool(streamed), bool(whole)) << name;
        if (!whole) {
            EXPECT_EQ(streamed.error(), whole.error()) << name;
            continue;
        }
        // Besides the text form, function ids, argument counts, source files, source references
        // and parties are compared directly.
        EXPECT_EQ(streamed->text_repr(), whole->text_repr()) << name;
        ASSERT_EQ(streamed->functions.size(), whole->functions.size()) << name;
        for (std::size_t i = 0; i < whole->functions.size(); ++i) {
            EXPECT_EQ(streamed->functions[i].id, whole->functions[i].id) << name;
            EXPECT_EQ(streamed->functions[i].args.size(), whole->functions[i].args.size()) << name;
        }
        EXPECT_EQ(streamed->source_files, whole->source_files) << name;
        EXPECT_EQ(streamed->source_refs, whole->source_refs) << name;
        EXPECT_EQ(streamed->parties, whole->parties) << name;
    }
}

}  // namespace
}  // namespace mir_model::proto
