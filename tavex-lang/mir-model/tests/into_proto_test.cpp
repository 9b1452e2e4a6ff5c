/*
 * Tests conversion of MIR model values (programs, operation maps, single operations and types)
 * into their message form. A full program holding every operation kind that has a message form is
 * converted, turned into bytes by the tests' own encoder, decoded again and compared by its text
 * form. Smaller tests check the members written for single kinds, the key order of operation-map
 * entries, how wide indices and sizes are narrowed, and the errors for types and operations that
 * have no message form.
 */
#include "mir_model/into_proto.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "../../mir-proto/tests/raw_messages.hpp"
#include "message_bytes.hpp"
#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"
#include "mir_model/proto.hpp"
#include "tavex_type/lib.hpp"

namespace mir_model::proto {
namespace {

using tavex_type::TavexType;

// ---- model values ---------------------------------------------------------------------------

TavexType integer() { return TavexType::new_integer(); }

// Builds any record kind with left and right operands; every record built here cites source
// reference 0.
template <class Record>
Operation two(std::int64_t id, std::int64_t left, std::int64_t right, TavexType ty = integer()) {
    return Record{.id = OperationId(id), .left = OperationId(left), .right = OperationId(right),
                  .ty = std::move(ty), .source_ref_index = SourceRefIndex(0)};
}

// Builds any single-operand record kind; every record built here cites source reference 1.
template <class Record>
Operation one(std::int64_t id, std::int64_t operand, TavexType ty = integer()) {
    return Record{.id = OperationId(id), .this_ = OperationId(operand), .ty = std::move(ty),
                  .source_ref_index = SourceRefIndex(1)};
}

// The fold adds one record per listed kind under consecutive keys starting at `next`, each with
// operands 0 and 1, and leaves `next` one past the last key used.
template <class... Records>
void add_two_operand_kinds(OperationMap& operations, std::int64_t& next) {
    ((operations.emplace(OperationId(next), two<Records>(next, 0, 1)), ++next), ...);
}

// Every kind that has a message form, with every record of the program.
ProgramMIR full_program() {
    ProgramMIR program;
    program.source_files = {{"main.tx", "a = 1\nb = a + 2\n"}, {"lib.tx", "def f(x): x"}};
    // The references cover exact parts of the texts: offset 0, length 5 is "a = 1"; offset 6,
    // length 9 is "b = a + 2" after the newline at 5; and length 11 is the whole of lib.tx.
    program.source_refs = {{"main.tx", 1, 0, 5}, {"main.tx", 2, 6, 9}, {"lib.tx", 1, 0, 11}};
    program.parties = {{"alice", SourceRefIndex(0)}, {"bob", SourceRefIndex(1)}};
    program.inputs = {{.ty = TavexType::make_array(TavexType::new_secret_integer(), 3),
                       .party = "alice",
                       .name = "v",
                       .doc = "the values",
                       .source_ref_index = SourceRefIndex(0)}};
    program.literals = {{"two", "2", TavexType::new_unsigned_integer()}};
    TavexType::MemberMap members;
    members.insert_or_assign("k", TavexType::new_ecdsa_private_key());
    members.insert_or_assign("d", TavexType::new_ecdsa_digest_message());
    // The output type nests an object, a tuple and an n-tuple so that every composite type kind
    // and the key, digest and signature types pass through the conversion.
    program.outputs = {{.name = "out",
                        .operation_id = OperationId(-1),
                        .party = "bob",
                        .ty = TavexType::make_n_tuple(
                            {TavexType::make_object(std::move(members)),
                             TavexType::make_tuple(TavexType::new_secret_boolean(),
                                                   TavexType::new_ecdsa_signature())}),
                        .source_ref_index = SourceRefIndex(2)}};
    auto& ops = program.operations;
    std::int64_t next = 0;
    // The 22 kinds listed take keys 0 to 21, so `next` ends at 22 and the later operations start
    // at key 30, clear of them.
    add_two_operand_kinds<Zip, Addition, Subtraction, Multiplication, LessThan, LessOrEqualThan,
                          GreaterThan, GreaterOrEqualThan, PublicOutputEquality, Equals, Modulo,
                          Power, Division, LeftShift, RightShift, TruncPr, InnerProduct, NotEquals,
                          BooleanAnd, BooleanOr, BooleanXor, EcdsaSign>(ops, next);
    ops.emplace(OperationId(30), one<Unzip>(30, 2));
    ops.emplace(OperationId(31), one<Reveal>(31, 2));
    ops.emplace(OperationId(32), one<Not>(32, 2, TavexType::new_boolean()));
    // The condition is the Not result at key 32, and the branches are the operations at keys 1 and
    // 2.
    ops.emplace(OperationId(33), IfElse{.id = OperationId(33), .this_ = OperationId(32),
                                        .arg_0 = OperationId(1), .arg_1 = OperationId(2),
                                        .ty = integer()});
    ops.emplace(OperationId(34), Random{.id = OperationId(34), .ty = integer()});
    ops.emplace(OperationId(35), InputReference{.id = OperationId(35), .refers_to = "v",
                                                .ty = program.inputs[0].ty});
    ops.emplace(OperationId(36), LiteralReference{.id = OperationId(36), .refers_to = "two",
                                                  .ty = TavexType::new_unsigned_integer()});
    // Map and Reduce name function 100, the one function added at the end, and read the input
    // reference at key 35.
    ops.emplace(OperationId(37), Map{.id = OperationId(37), .function_id = OperationId(100),
                                     .inner = OperationId(35), .ty = program.inputs[0].ty});
    ops.emplace(OperationId(38), Reduce{.id = OperationId(38), .function_id = OperationId(100),
                                        .inner = OperationId(35), .initial = OperationId(34),
                                        .ty = integer()});
    ops.emplace(OperationId(39), New{.id = OperationId(39),
                                     .ty = TavexType::make_array(integer(), 3),
                                     .elements = {OperationId(1), OperationId(1), OperationId(0)}});
    ops.emplace(OperationId(40), ArrayAccessor{.id = OperationId(40), .index = 2,
                                               .source = OperationId(35), .ty = integer()});
    ops.emplace(OperationId(41), TupleAccessor{.id = OperationId(41), .index = TupleIndex::Right,
                                               .source = OperationId(33), .ty = integer()});
    ops.emplace(OperationId(42), Cast{.id = OperationId(42), .to = TavexType::new_boolean(),
                                      .target = OperationId(1), .ty = TavexType::new_boolean()});
    // The body has its own keys: key 1 adds argument reference 0 to itself and is the function's
    // return operation.
    OperationMap body;
    body.emplace(OperationId(0), TavexFunctionArgRef{.id = OperationId(0),
                                                     .function_id = OperationId(100),
                                                     .refers_to = "x", .ty = integer()});
    body.emplace(OperationId(1), two<Addition>(1, 0, 0));
    program.functions.push_back({.id = OperationId(100),
                                 .args = {{"x", integer(), SourceRefIndex(2)}},
                                 .name = "f",
                                 .operations = std::move(body),
                                 .return_operation_id = OperationId(1),
                                 .return_type = integer(),
                                 .source_ref_index = SourceRefIndex(2)});
    return program;
}

TEST(IntoProto, RoundTripThroughBytesKeepsTheTextForm) {
    ProgramMIR program = full_program();
    // The text form is taken before the program is moved into the conversion.
    const std::string before = program.text_repr();
    auto message = into_proto(std::move(program));
    ASSERT_TRUE(message) << message.error().to_string();
    auto decoded = ConvertProto<ProgramMIR>::try_decode(testing::program_bytes(*message));
    ASSERT_TRUE(decoded) << decoded.error().to_string();
    EXPECT_EQ(decoded->text_repr(), before);
    // 35 operations: the 22 two-operand kinds at keys 0 to 21 plus the 13 at keys 30 to 42.
    EXPECT_EQ(decoded->operations.size(), 35);
    EXPECT_EQ(decoded->source_refs.size(), 3);
}

TEST(IntoProto, EntriesInKeyOrderUnderTheirKeys) {
    OperationMap map;
    // Keys go in as 9, 2 and 5, and the record under key 2 has its own id 8, so the checks below
    // show that entries come in ascending key order and carry the map key, not the record's id.
    for (std::int64_t key : {9, 2, 5}) map.emplace(OperationId(key), one<Not>(key == 2 ? 8 : key, 0));
    auto entries = operation_map_to_proto(std::move(map));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3);
    EXPECT_EQ((*entries)[0].id, 2);
    EXPECT_EQ((*entries)[0].operation->id, 8);
    EXPECT_EQ((*entries)[1].id, 5);
    EXPECT_EQ((*entries)[2].id, 9);
}

TEST(IntoProto, MembersOfTheKinds) {
    struct Case {
        Operation operation;
        operations_v1::Operation::Member member;
    };
    using V = operations_v1::BinaryOperationVariant;
    using U = operations_v1::UnaryOperationVariant;
    // Every binary case uses operands 3 and 4 with id 7, so the expected messages differ only in
    // their variant number.
    const auto binary = [](V variant) {
        return mir_proto::testing::binary_operation(mir_proto::to_i32(variant), 3, 4);
    };
    std::vector<Case> cases;
    cases.push_back({two<Addition>(7, 3, 4), binary(V::ADDITION)});
    cases.push_back({two<Zip>(7, 3, 4), binary(V::ZIP)});
    cases.push_back({two<EcdsaSign>(7, 3, 4), binary(V::ECDSA_SIGN)});
    cases.push_back(
        {one<Reveal>(7, 3), mir_proto::testing::unary_operation(mir_proto::to_i32(U::REVEAL), 3)});
    // The right element of a tuple is expected as index 1.
    cases.push_back({TupleAccessor{.id = OperationId(7), .index = TupleIndex::Right,
                                   .source = OperationId(3), .ty = integer()},
                     mir_proto::testing::tuple_accessor(1, 3)});
    // New with no elements is expected as an empty NewOperation.
    cases.push_back({New{.id = OperationId(7), .ty = integer()}, operations_v1::NewOperation{}});
    // The expected message keeps only 5 of an index of 2^32 + 5, and carries source -1 as the
    // largest 64-bit value.
    cases.push_back({ArrayAccessor{.id = OperationId(7), .index = (1ULL << 32) + 5,
                                   .source = OperationId(-1), .ty = integer()},
                     operations_v1::ArrayAccessor{
                         .index = 5, .source = std::numeric_limits<std::uint64_t>::max()}});
    // Each operation is moved out of its case, which is why the cases are not const.
    for (Case& test_case : cases) {
        auto message = into_proto(std::move(test_case.operation));
        ASSERT_TRUE(message);
        EXPECT_EQ(message->operation, test_case.member) << message->operation.index();
        EXPECT_EQ(message->id, 7);
    }
}

// Random has no operands: everything it carries lies in the fields that every operation message
// shares.
TEST(IntoProto, RandomCarriesOnlyTheCommonFields) {
    auto message = into_proto(Operation(Random{.id = OperationId(4),
                                               .ty = TavexType::new_secret_integer(),
                                               .source_ref_index = SourceRefIndex(6)}));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->id, 4);
    EXPECT_EQ(message->source_ref_index, 6);
    EXPECT_EQ(message->type, types_v1::TavexType{types_v1::TavexType::SecretInteger{}});
    EXPECT_TRUE(std::holds_alternative<operations_v1::Operation::Random>(message->operation));
}

// The expected cast_to equals the message type, which comes from `ty` (an unsigned integer) and
// not from `to` (a boolean).
TEST(IntoProto, CastWritesItsResultTypeTwice) {
    auto message = into_proto(Operation(Cast{.id = OperationId(1),
                                             .to = TavexType::new_boolean(),
                                             .target = OperationId(0),
                                             .ty = TavexType::new_unsigned_integer()}));
    ASSERT_TRUE(message);
    const auto& cast = std::get<operations_v1::CastOperation>(message->operation);
    EXPECT_EQ(cast.cast_to, message->type);
    EXPECT_EQ(message->type, types_v1::TavexType{types_v1::TavexType::UnsignedInteger{}});
}

// A Shamir-shared boolean is expected as SecretBoolean, and an array of 2^32 elements has an
// expected size of 0.
TEST(IntoProto, Types) {
    auto shamir = into_proto(TavexType::new_shamir_share_boolean());
    ASSERT_TRUE(shamir);
    EXPECT_EQ(*shamir, types_v1::TavexType{types_v1::TavexType::SecretBoolean{}});
    auto wide = into_proto(TavexType::make_array(integer(), 1ULL << 32));
    ASSERT_TRUE(wide);
    EXPECT_EQ(std::get<types_v1::Array>(wide->tavex_type).size, 0);
    // Deep trees are walked without recursion.
    TavexType deep = integer();
    // 1000 levels of arrays nest the integer, deep enough that the conversion must go without
    // recursion.
    for (int i = 0; i < 1000; ++i) deep = TavexType::make_array(std::move(deep), 2);
    EXPECT_TRUE(into_proto(deep));
}

TEST(IntoProto, ThingsWithoutAMessageForm) {
    // The third type holds its public key inside a tuple, so the check must reach nested members,
    // and all three types fail with the same text.
    for (const TavexType& type :
         {TavexType::new_secret_blob(), TavexType::new_store_id(),
          TavexType::make_tuple(integer(), TavexType::new_ecdsa_public_key())}) {
        auto message = into_proto(type);
        ASSERT_FALSE(message);
        EXPECT_EQ(message.error().to_string(),
                  "SecretBlob, EcdsaPublicKey and StoreId are not valid types in MIR");
    }
    auto call = into_proto(Operation(TavexFunctionCall{.id = OperationId(1)}));
    ASSERT_FALSE(call);
    EXPECT_EQ(call.error().to_string(), "This doesn't exist anymore in the MIR model");
    ProgramMIR program;
    // A single such operation inside a program makes the conversion of the whole program fail.
    program.operations.emplace(OperationId(1), TavexFunctionCall{.id = OperationId(1)});
    EXPECT_FALSE(into_proto(std::move(program)));
}

}  // namespace
}  // namespace mir_model::proto
