/*
 * Checks that protobuf messages from types_v1, operations_v1 and mir_v1 convert into mir_model
 * values through try_into_model and try_operations_proto_to_model. Each test covers both the
 * converted result and which error text wins when a message holds several faults. The small
 * builders leave optional members unset on request, so each "not set" fault can be triggered on
 * purpose. error_of and converted_text turn a result into one string, so the cases fit in tables.
 * The operation tests fix id 7 and source reference 3 through the operation helper. The program
 * tests mutate one fully filled program message to show the order in which fields are checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../../mir-proto/tests/raw_messages.hpp"
#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"
#include "mir_model/proto.hpp"
#include "mir_model/proto_operations.hpp"
#include "tavex_type/lib.hpp"

namespace mir_model::proto {
namespace {

using mir_proto::testing::binary_operation;
using mir_proto::testing::tuple_accessor;
using mir_proto::testing::unary_operation;
using tavex_type::TavexType;
namespace t = types_v1;
namespace o = operations_v1;
namespace m = mir_v1;

// The all-ones 64-bit pattern shows two behaviours: OperationId reads it as signed -1, while
// SourceRefIndex keeps the full unsigned value.
constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

// A message converts into the model types that name it, and into no other.
static_assert(TryIntoModel<m::ProgramMir, ProgramMIR> && TryIntoModel<o::Operation, Operation>);
// A raw 64-bit integer converts into both identifier wrappers.
static_assert(TryIntoModel<std::uint64_t, OperationId> &&
              TryIntoModel<std::uint64_t, SourceRefIndex>);
// A vector of messages converts into a vector of the matching model type, element by element.
static_assert(TryIntoModel<std::vector<m::Party>, std::vector<Party>>);
// The concept is false for pairs with no conversion, so a mismatched pairing is rejected by the
// compiler instead of at run time.
static_assert(!TryIntoModel<m::Party, ProgramMIR> && !TryIntoModel<m::Literal, Input> &&
              !TryIntoModel<m::ProgramMir, OperationKind>);

t::TavexType integer() {
    return {t::TavexType::Integer{}};
}
t::TavexType boolean() {
    return {t::TavexType::Boolean{}};
}
// A TavexType message whose member variant holds nothing; converting it gives tavex_type_not_set.
t::TavexType no_member() {
    return {};
}
t::TavexType of(t::TavexType::Member member) {
    return {std::move(member)};
}
// Passing nullopt leaves contained_type unset, which gives contained_type_not_set. The size is
// passed through as given, so 0 and 4294967295 can both be tested.
t::TavexType array(std::optional<t::TavexType> element, std::uint32_t size) {
    t::Array message{.size = size};
    if (element) message.contained_type = std::move(*element);
    return {std::move(message)};
}
// Either side can be left unset, to trigger left_type_not_set or right_type_not_set.
t::TavexType tuple(std::optional<t::TavexType> left, std::optional<t::TavexType> right) {
    t::Tuple message;
    if (left) message.left = std::move(*left);
    if (right) message.right = std::move(*right);
    return {std::move(message)};
}
// A nullopt type leaves the entry's type unset, which gives type_not_set.
t::ObjectEntry entry(std::string name, std::optional<t::TavexType> type) {
    t::ObjectEntry message{.name = std::move(name)};
    if (type) message.type = std::move(*type);
    return message;
}

// Returns "no error" on success, so a case that expects a failure shows a readable mismatch
// instead of reading the error of a successful result.
template <class Model>
std::string error_of(ProtoResult<Model> result) {
    if (result) return "no error";
    // Uses message() rather than to_string(), so the text is compared against the bare errors
    // constants without the "protobuf parsing error: " prefix.
    return std::string(result.error().message());
}

// to_string puts "protobuf parsing error: " before the constant's message.
TEST(ProtoErrorTest, DisplayText) {
    EXPECT_EQ(ProtoError(errors::contained_type_not_set).to_string(),
              "protobuf parsing error: contained type not set");
}

TEST(ProtoTypeTest, Kinds) {
    // The cases cover every primitive kind, both size limits of an array, an empty ntuple and an
    // empty object. The last case nests an ntuple in an object in a tuple in an array, to show
    // that conversion recurses through each level.
    const std::vector<std::pair<t::TavexType, TavexType>> cases = {
        {integer(), TavexType::new_integer()},
        {{t::TavexType::UnsignedInteger{}}, TavexType::new_unsigned_integer()},
        {boolean(), TavexType::new_boolean()},
        {{t::TavexType::SecretInteger{}}, TavexType::new_secret_integer()},
        {{t::TavexType::SecretUnsignedInteger{}}, TavexType::new_secret_unsigned_integer()},
        {{t::TavexType::SecretBoolean{}}, TavexType::new_secret_boolean()},
        {{t::TavexType::EcdsaPrivateKey{}}, TavexType::new_ecdsa_private_key()},
        {{t::TavexType::EcdsaDigestMessage{}}, TavexType::new_ecdsa_digest_message()},
        {{t::TavexType::EcdsaSignature{}}, TavexType::new_ecdsa_signature()},
        {array(integer(), 4294967295u),
         TavexType::make_array(TavexType::new_integer(), 4294967295u)},
        {array(integer(), 0), TavexType::make_array(TavexType::new_integer(), 0)},
        {{t::Ntuple{}}, TavexType::make_n_tuple({})},
        {{t::Object{}}, TavexType::make_object({})},
        {array(tuple(integer(), of(t::Object{{entry("x", of(t::Ntuple{{boolean(), integer()}}))}})),
               2),
         TavexType::make_array(
             TavexType::make_tuple(
                 TavexType::new_integer(),
                 TavexType::make_object(
                     {{"x", TavexType::make_n_tuple(
                                {TavexType::new_boolean(), TavexType::new_integer()})}})),
             2)},
    };
    for (const auto& [message, expected] : cases) {
        auto converted = try_into_model<TavexType>(message);
        // ASSERT leaves the test on the first failure, so *converted is never read from an error.
        ASSERT_TRUE(converted) << converted.error().to_string();
        EXPECT_EQ(*converted, expected) << expected.debug_string();
    }
}

TEST(ProtoTypeTest, FirstFaultInConversionOrder) {
    // Each case holds several faults, and only the first one reached is reported. An array's
    // contained type is checked for presence before it is converted, a tuple's left side before
    // its right, and ntuple and object members in list order. For example, entries a (valid), b
    // (no type) and c (empty member) report type_not_set from b, not tavex_type_not_set from c.
    const std::vector<std::pair<t::TavexType, std::string_view>> cases = {
        {no_member(), errors::tavex_type_not_set},
        {array(std::nullopt, 3), errors::contained_type_not_set},
        {array(no_member(), 3), errors::tavex_type_not_set},
        {tuple(std::nullopt, std::nullopt), errors::left_type_not_set},
        {tuple(integer(), std::nullopt), errors::right_type_not_set},
        {tuple(std::nullopt, no_member()), errors::left_type_not_set},
        // The left side is converted, nested faults included, before the right is looked at.
        {tuple(array(std::nullopt, 1), std::nullopt), errors::contained_type_not_set},
        {tuple(integer(), tuple(integer(), std::nullopt)), errors::right_type_not_set},
        {{t::Ntuple{{integer(), no_member(), array(std::nullopt, 1)}}}, errors::tavex_type_not_set},
        {{t::Object{{entry("a", integer()), entry("b", std::nullopt), entry("c", no_member())}}},
         errors::type_not_set},
        {{t::Object{{entry("a", array(std::nullopt, 1)), entry("b", std::nullopt)}}},
         errors::contained_type_not_set},
    };
    for (const auto& [message, text] : cases) {
        EXPECT_EQ(error_of(try_into_model<TavexType>(message)), text);
    }
}

// Three entries with two distinct names collapse to two members. "a" stays at index 0 but carries
// the SecretInteger type of its later duplicate, and "b" stays at index 1.
TEST(ProtoTypeTest, ObjectEntriesOfOneNameKeepTheFirstPositionAndTheLastType) {
    auto converted =
        try_into_model<TavexType>(of(t::Object{{entry("a", integer()), entry("b", boolean()),
                                                entry("a", of(t::TavexType::SecretInteger{}))}}));
    ASSERT_TRUE(converted);
    const auto& members = converted->object().types;
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members.entry(0).first, "a");
    EXPECT_EQ(members.entry(0).second, TavexType::new_secret_integer());
    EXPECT_EQ(members.entry(1).first, "b");
}

// The identifier keeps the same 64 bits, read as signed: kMaxU64 becomes -1, which is_valid
// rejects; 1 << 63 becomes the int64 minimum; and 7 stays 7.
TEST(ProtoIdentifierTest, SameBitsAsSigned) {
    EXPECT_EQ(try_into_model<OperationId>(kMaxU64)->value(), -1);
    EXPECT_FALSE(try_into_model<OperationId>(kMaxU64)->is_valid());
    EXPECT_EQ(try_into_model<OperationId>(std::uint64_t{1} << 63)->value(),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(try_into_model<OperationId>(7)->value(), 7);
    EXPECT_EQ(try_into_model<SourceRefIndex>(kMaxU64)->value(), kMaxU64);
}

// ---- operations ----------------------------------------------------------------------------

o::Operation operation(o::Operation::Member member, std::optional<t::TavexType> type = integer()) {
    // Every operation built here has id 7, source reference 3 and, by default, an Integer type.
    // Passing nullopt leaves the type unset.
    return {
        .id = 7, .type = std::move(type), .source_ref_index = 3, .operation = std::move(member)};
}

// Gives either the full error text or the model's debug string, so a wrong success and a wrong
// failure both show up as one string mismatch.
std::string converted_text(o::Operation message) {
    auto converted = try_into_model<Operation>(std::move(message));
    if (!converted) return converted.error().to_string();
    return converted->debug_string();
}

// These match the id and source reference that operation() sets, for building expected models.
constexpr OperationId kId{7};
constexpr SourceRefIndex kSource{3};

// The variant number is used as the index into kinds, so the array lists the expected kind for
// each binary variant 0 through 21 in that order.
TEST(ProtoOperationTest, BinaryVariantsInWireOrder) {
    const OperationKind kinds[] = {OperationKind::Addition,
                                   OperationKind::Subtraction,
                                   OperationKind::Multiplication,
                                   OperationKind::LessThan,
                                   OperationKind::LessOrEqualThan,
                                   OperationKind::GreaterThan,
                                   OperationKind::GreaterOrEqualThan,
                                   OperationKind::PublicOutputEquality,
                                   OperationKind::Equals,
                                   OperationKind::Modulo,
                                   OperationKind::Power,
                                   OperationKind::Division,
                                   OperationKind::LeftShift,
                                   OperationKind::RightShift,
                                   OperationKind::TruncPr,
                                   OperationKind::NotEquals,
                                   OperationKind::BooleanAnd,
                                   OperationKind::BooleanOr,
                                   OperationKind::BooleanXor,
                                   OperationKind::Zip,
                                   OperationKind::InnerProduct,
                                   OperationKind::EcdsaSign};
    // 22 is the length of kinds; variant 22 is rejected as bad_variant in
    // FailuresAndTheirPrecedence.
    for (std::int32_t variant = 0; variant < 22; ++variant) {
        auto converted =
            try_into_model<Operation>(operation(binary_operation(variant, 1, kMaxU64)));
        ASSERT_TRUE(converted);
        EXPECT_EQ(converted->kind(), kinds[variant]) << variant;
        // The operands 1 and kMaxU64 show that incoming ids go through the same signed reading, so
        // kMaxU64 comes out as OperationId(-1).
        EXPECT_EQ(converted->incoming_operations(),
                  (std::vector<OperationId>{OperationId(1), OperationId(-1)}));
        EXPECT_EQ(converted->id(), kId);
        EXPECT_EQ(converted->ty(), TavexType::new_integer());
        EXPECT_EQ(converted->source_ref_index(), kSource);
    }
    // Unary variants 0 to 2 map in this order; variant 3 fails with bad_variant.
    const OperationKind unary[] = {OperationKind::Unzip, OperationKind::Reveal, OperationKind::Not};
    for (std::int32_t variant = 0; variant < 3; ++variant) {
        auto converted = try_into_model<Operation>(operation(unary_operation(variant, 5)));
        ASSERT_TRUE(converted);
        EXPECT_EQ(converted->kind(), unary[variant]);
        EXPECT_EQ(converted->incoming_operations(), std::vector<OperationId>{OperationId(5)});
    }
}

TEST(ProtoOperationTest, MembersIntoTheirKinds) {
    const TavexType ty = TavexType::new_integer();
    // Expected models are compared through debug_string in converted_text. Each member's fields
    // land in the matching model constructor, after the shared id and ahead of the type and source
    // reference.
    const std::vector<std::pair<o::Operation, Operation>> cases = {
        {operation(o::IfElseOperation{1, 2, 3}),
         IfElse{kId, OperationId(1), OperationId(2), OperationId(3), ty, kSource}},
        {operation(o::Operation::Random{}), Random{kId, ty, kSource}},
        {operation(o::InputReference{"a"}), InputReference{kId, "a", ty, kSource}},
        {operation(o::LiteralReference{"l"}), LiteralReference{kId, "l", ty, kSource}},
        {operation(o::TavexFunctionArgRef{4, "x"}),
         TavexFunctionArgRef{kId, OperationId(4), "x", ty, kSource}},
        {operation(o::MapOperation{.fn = 2, .child = 5}),
         Map{kId, OperationId(2), OperationId(5), ty, kSource}},
        {operation(o::ReduceOperation{.fn = 2, .child = 5, .initial = 6}),
         Reduce{kId, OperationId(2), OperationId(5), OperationId(6), ty, kSource}},
        {operation(o::NewOperation{}), New{kId, ty, {}, kSource}},
        {operation(o::NewOperation{{1, kMaxU64}}),
         New{kId, ty, {OperationId(1), OperationId(-1)}, kSource}},
        {operation(o::ArrayAccessor{4294967295u, 9}),
         ArrayAccessor{kId, 4294967295u, OperationId(9), ty, kSource}},
        {operation(tuple_accessor(1, 9)),
         TupleAccessor{kId, TupleIndex::Right, OperationId(9), ty, kSource}},
        {operation(tuple_accessor(0, 9)),
         TupleAccessor{kId, TupleIndex::Left, OperationId(9), ty, kSource}},
        // `to` is the operation's type, whatever `cast_to` holds.
        {operation(o::CastOperation{8, boolean()}), Cast{kId, ty, OperationId(8), ty, kSource}},
        {operation(o::CastOperation{8, std::nullopt}), Cast{kId, ty, OperationId(8), ty, kSource}},
    };
    for (const auto& [message, expected] : cases) {
        EXPECT_EQ(converted_text(message), expected.debug_string());
    }
    // The operation's own id field also goes through the signed reading: kMaxU64 gives -1.
    o::Operation own_id = operation(o::Operation::Random{});
    own_id.id = kMaxU64;
    auto converted = try_into_model<Operation>(own_id);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->id().value(), -1);
}

TEST(ProtoOperationTest, FailuresAndTheirPrecedence) {
    // Precedence shown by the pairs: an unset member wins over a missing type; bad variants and
    // the ntuple and object accessors fail before the type is read; the type's own faults come
    // next; an invalid tuple index (2 or -1) is reported only once the type converts.
    const std::vector<std::pair<o::Operation, std::string_view>> cases = {
        {operation(std::monostate{}, std::nullopt), errors::operation_not_set},
        {operation(std::monostate{}), errors::operation_not_set},
        {operation(binary_operation(22), std::nullopt), errors::bad_variant},
        {operation(binary_operation(-1)), errors::bad_variant},
        {operation(unary_operation(3), std::nullopt), errors::bad_variant},
        {operation(o::NtupleAccessor{}, std::nullopt), errors::ntuple_accessor},
        {operation(o::NtupleAccessor{}), errors::ntuple_accessor},
        {operation(o::ObjectAccessor{}, no_member()), errors::object_accessor},
        {operation(o::BinaryOperation{}, std::nullopt), errors::type_not_set},
        {operation(o::Operation::Random{}, std::nullopt), errors::type_not_set},
        {operation(o::CastOperation{.cast_to = integer()}, std::nullopt), errors::type_not_set},
        {operation(o::InputReference{}, array(std::nullopt, 1)), errors::contained_type_not_set},
        {operation(tuple_accessor(2), std::nullopt), errors::type_not_set},
        {operation(tuple_accessor(2), no_member()), errors::tavex_type_not_set},
        {operation(tuple_accessor(2)), errors::invalid_tuple_index},
        {operation(tuple_accessor(-1)), errors::invalid_tuple_index},
    };
    for (const auto& [message, text] : cases) {
        EXPECT_EQ(error_of(try_into_model<Operation>(message)), text) << text;
    }
}

// A nullopt message leaves the entry's operation unset, which gives operation_value_not_set.
m::OperationMapEntry map_entry(std::uint64_t id, std::optional<o::Operation> message) {
    return {id, std::move(message)};
}

TEST(ProtoOperationMapTest, EntriesByTheirIds) {
    // An empty entry list converts to an empty map, not to an error.
    auto empty = try_operations_proto_to_model({});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    o::Operation first = operation(o::InputReference{"first"});
    o::Operation second = operation(o::InputReference{"second"});
    // Key 5 appears twice, and the later entry ("second") replaces the earlier one. The map is
    // keyed by the entry id, even though every operation carries its own id 7.
    auto converted = try_operations_proto_to_model(
        {map_entry(5, first), map_entry(kMaxU64, first), map_entry(5, second)});
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->size(), 2u);
    // Keys order by signed value, so kMaxU64, read as -1, comes first.
    EXPECT_EQ(converted->begin()->first, OperationId(-1));  // before every id of 0 or more
    const Operation& kept = converted->at(OperationId(5));
    EXPECT_EQ(kept.get_if<InputReference>()->refers_to, "second");
    EXPECT_EQ(kept.id(), kId);  // the operation keeps its own id
}

TEST(ProtoOperationMapTest, FirstFailingEntryWins) {
    // Faults are found in list order, not key order. Entry 2's missing operation is reported
    // before entry 3's unset member, and when entry 3 is listed first, its fault wins.
    EXPECT_EQ(error_of(try_operations_proto_to_model(
                  {map_entry(1, operation(o::Operation::Random{})), map_entry(2, std::nullopt),
                   map_entry(3, operation(std::monostate{}))})),
              errors::operation_value_not_set);
    EXPECT_EQ(error_of(try_operations_proto_to_model(
                  {map_entry(3, operation(std::monostate{})), map_entry(2, std::nullopt)})),
              errors::operation_not_set);
}

// ---- records and the program ---------------------------------------------------------------

m::TavexFunction function_message() {
    // Function 4 takes two arguments. Its one-entry body, with key 0, is also its return
    // operation.
    return {.id = 4,
            .args = {{"a", integer(), 1}, {"b", boolean(), 2}},
            .name = "f",
            .operations = {map_entry(0, operation(o::TavexFunctionArgRef{4, "a"}))},
            .return_operation_id = 0,
            .return_type = integer(),
            .source_ref_index = 5};
}

// Every top-level field is filled once. The source files are listed b.py before a.py to show that
// the model orders them by name, and the output's operation id kMaxU64 shows the signed reading.
m::ProgramMir program_message() {
    return {.functions = {function_message()},
            .parties = {{"alice", 0}},
            .inputs = {{integer(), "alice", "x", "the x", 1}},
            .literals = {{"one", "1", integer()}},
            .outputs = {{"out", kMaxU64, "alice", boolean(), 2}},
            .operations = {map_entry(9, operation(o::InputReference{"x"}))},
            .source_files = {{"b.py", "b"}, {"a.py", "a"}},
            .source_refs = {{"a.py", 1, 2, 3}}};
}

TEST(ProtoProgramTest, EveryField) {
    auto converted = try_into_model<ProgramMIR>(program_message());
    ASSERT_TRUE(converted) << converted.error().to_string();
    const ProgramMIR& program = *converted;
    ASSERT_EQ(program.functions.size(), 1u);
    const TavexFunction& function = program.functions[0];
    EXPECT_EQ(function.id, OperationId(4));
    ASSERT_EQ(function.args.size(), 2u);
    EXPECT_EQ(function.args[1].name, "b");
    EXPECT_EQ(function.args[1].ty, TavexType::new_boolean());
    EXPECT_EQ(function.args[1].source_ref_index, SourceRefIndex(2));
    EXPECT_EQ(function.name, "f");
    EXPECT_EQ(function.operations.at(OperationId(0)).kind(), OperationKind::TavexFunctionArgRef);
    EXPECT_EQ(function.return_operation_id, OperationId(0));
    EXPECT_EQ(function.return_type, TavexType::new_integer());
    EXPECT_EQ(function.source_ref_index, SourceRefIndex(5));
    EXPECT_EQ(program.parties, (std::vector<Party>{{"alice", SourceRefIndex(0)}}));
    ASSERT_EQ(program.inputs.size(), 1u);
    EXPECT_EQ(program.inputs[0].ty, TavexType::new_integer());
    EXPECT_EQ(program.inputs[0].party, "alice");
    EXPECT_EQ(program.inputs[0].name, "x");
    EXPECT_EQ(program.inputs[0].doc, "the x");
    EXPECT_EQ(program.inputs[0].source_ref_index, SourceRefIndex(1));
    ASSERT_EQ(program.literals.size(), 1u);
    EXPECT_EQ(program.literals[0].name, "one");
    EXPECT_EQ(program.literals[0].value, "1");
    ASSERT_EQ(program.outputs.size(), 1u);
    EXPECT_EQ(program.outputs[0].name, "out");
    EXPECT_EQ(program.outputs[0].operation_id, OperationId(-1));
    EXPECT_EQ(program.outputs[0].party, "alice");
    EXPECT_EQ(program.outputs[0].ty, TavexType::new_boolean());
    EXPECT_EQ(program.outputs[0].source_ref_index, SourceRefIndex(2));
    EXPECT_EQ(program.operations.at(OperationId(9)).kind(), OperationKind::InputReference);
    // source_files iterates by name, so "a.py" comes first although the message lists it second.
    EXPECT_EQ(program.source_files.begin()->first, "a.py");
    EXPECT_EQ(program.source_refs, (std::vector<SourceRef>{{"a.py", 1, 2, 3}}));
}

// Each case applies its faults to a fresh program and expects the one found first. Top-level
// operations and a function's body come before its return type, the return type before its
// argument types, then inputs, literals and outputs.
TEST(ProtoProgramTest, FirstFaultInConversionOrder) {
    using Fault = void (*)(m::ProgramMir&);
    // A default entry carries no operation, so it fails with operation_value_not_set.
    const Fault top_level_entry = [](m::ProgramMir& p) { p.operations.push_back({}); };
    const Fault body_entry = [](m::ProgramMir& p) { p.functions[0].operations.push_back({}); };
    const Fault return_type = [](m::ProgramMir& p) { p.functions[0].return_type.reset(); };
    // The return type is present but its member is empty, so the fault comes from inside the type
    // (tavex_type_not_set) rather than return_type_not_set.
    const Fault empty_return_type = [](m::ProgramMir& p) {
        p.functions[0].return_type = no_member();
    };
    const Fault arg_type = [](m::ProgramMir& p) { p.functions[0].args[1].type.reset(); };
    const Fault input_type = [](m::ProgramMir& p) { p.inputs[0].type.reset(); };
    const Fault empty_input_type = [](m::ProgramMir& p) { p.inputs[0].type = no_member(); };
    const Fault literal_type = [](m::ProgramMir& p) {
        p.literals[0].type = array(std::nullopt, 1);
    };
    const Fault output_type = [](m::ProgramMir& p) {
        p.outputs[0].type = tuple(integer(), std::nullopt);
    };
    // The order in the list does not decide the result. return_type is listed last in the first
    // case and still loses to the operations fault.
    const std::vector<std::pair<std::vector<Fault>, std::string_view>> cases = {
        {{top_level_entry, return_type}, errors::operation_value_not_set},
        {{body_entry, return_type}, errors::operation_value_not_set},
        {{return_type, arg_type, input_type}, errors::return_type_not_set},
        {{empty_return_type, arg_type}, errors::tavex_type_not_set},
        {{arg_type, input_type}, errors::type_not_set},
        {{empty_input_type, literal_type}, errors::tavex_type_not_set},
        {{input_type}, errors::type_not_set},
        {{literal_type, output_type}, errors::contained_type_not_set},
        {{output_type}, errors::right_type_not_set},
    };
    for (const auto& [faults, text] : cases) {
        m::ProgramMir message = program_message();
        for (Fault fault : faults) fault(message);
        EXPECT_EQ(error_of(try_into_model<ProgramMIR>(std::move(message))), text);
    }
}

}  // namespace
}  // namespace mir_model::proto
