/*
 * Checks the MIR operation model in two ways. Static asserts pin which record types satisfy each
 * element concept. Runtime tests walk one case per OperationKind, in tag order, through kind(),
 * the variant index, name(), incoming_operations(), the padded one-line text form and set_id. They
 * also check the free element helpers and the debug_string text of each record shape. every_kind
 * must list its cases in the enum's order, because the first test compares each case's position
 * with its kind's numeric value and variant index.
 */
#include "mir_model/operations.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mir_model/program.hpp"

namespace mir_model::model {
namespace {

using tavex_type::TavexType;

// Which types offer which element interface.
static_assert(IdentifiableElement<Addition> && IdentifiableElement<TavexFunctionCall>);
static_assert(NamedElement<Random> && NamedElement<Output> && NamedElement<Party> &&
              NamedElement<Input> && !NamedElement<Literal>);
static_assert(TypedElement<Cast> && TypedElement<TavexFunctionCall> && TypedElement<Output> &&
              TypedElement<TavexFunctionArg> && TypedElement<TavexFunction> &&
              TypedElement<Input> && !TypedElement<Party>);
static_assert(SourceInfo<New> && SourceInfo<Output> && SourceInfo<TavexFunctionArg> &&
              SourceInfo<TavexFunction> && SourceInfo<Party> && SourceInfo<Input> &&
              !SourceInfo<Literal>);
// Map, Cast and New still report incoming operations at run time (see every_kind), so HasOperands
// marks records with operand fields, not every record that reads other operations.
static_assert(HasOperands<Zip> && HasOperands<EcdsaSign> && HasOperands<Not> &&
              HasOperands<IfElse> && !HasOperands<Cast> && !HasOperands<New> &&
              !HasOperands<Map>);
// IfElse reads three operations and Reveal one, so only two-operand records such as
// PublicOutputEquality count as binary.
static_assert(BinaryOperation<PublicOutputEquality> && !BinaryOperation<IfElse> &&
              !BinaryOperation<Reveal>);
// Cast reads one operation through `target`, yet it is not a UnaryOperation, because that concept
// rests on the one-operand record shape.
static_assert(UnaryOperation<Unzip> && UnaryOperation<Reveal> && !UnaryOperation<Cast>);
static_assert(OutputElement<Output> && !OutputElement<Input>);
// An operation reads like its record, but its identity is its own (members `id`, `set_id`).
static_assert(TypedElement<Operation> && NamedElement<Operation> && SourceInfo<Operation> &&
              !IdentifiableElement<Operation> && !HasOperands<Operation>);

// Wraps a raw integer as an OperationId so the case tables stay short; negative values are
// accepted as they are.
OperationId oid(std::int64_t id) { return OperationId(id); }

// Builds a two-operand record of kind K with id 1 and Integer type, because every expected text
// line starts "oid(1) rty(Integer)"; the record converts to Operation on return.
template <OperationKind K>
Operation two_operand(std::int64_t left, std::int64_t right) {
    return TwoOperandRecord<K>{.id = oid(1), .left = oid(left), .right = oid(right),
                               .ty = TavexType::new_integer()};
}

// Same as two_operand for one-operand kinds; the operand goes into `this_`.
template <OperationKind K>
Operation one_operand(std::int64_t operand) {
    return OneOperandRecord<K>{.id = oid(1), .this_ = oid(operand), .ty = TavexType::new_integer()};
}

// One kind's expected results: what name(), incoming_operations() and text_repr() must give for
// `operation`.
struct KindCase {
    Operation operation;
    OperationKind kind;
    const char* word;
    // Raw ids in the order incoming_operations() must return them, duplicates kept (Addition of
    // oid(7) with itself gives {7, 7}).
    std::vector<std::int64_t> incoming;
    const char* kind_line_tail;  // the text-form line after "oid(1) rty(Integer) = "
};

// Returns one case per OperationKind, pushed in the enum's tag order; a missing, extra or swapped
// entry fails the size check or the per-tag checks in EveryKindInTagOrder.
std::vector<KindCase> every_kind() {
    using K = OperationKind;
    std::vector<KindCase> cases;
    // Only `inner` is an incoming operation of a Reduce; `function_id` and `initial` appear in the
    // text form but are not reported as incoming.
    cases.push_back({Reduce{.id = oid(1), .function_id = oid(2), .inner = oid(3),
                            .initial = oid(4)},
                     K::Reduce, "reduce", {3},
                     "Reduce fn(OperationId(2)) target(OperationId(3)) initial(OperationId(4))"});
    cases.push_back({Map{.id = oid(1), .function_id = oid(2), .inner = oid(3)},
                     K::Map, "map", {3},
                     "Map fn(OperationId(2)) target(OperationId(3))"});
    cases.push_back({one_operand<K::Unzip>(5),
                     K::Unzip, "unzip", {5},
                     "Unzip oid(5)"});
    cases.push_back({two_operand<K::Zip>(2, 3),
                     K::Zip, "zip", {2, 3},
                     "Zip oid(2) oid(3)"});
    cases.push_back({two_operand<K::Addition>(7, 7),
                     K::Addition, "Addition", {7, 7},
                     "Addition oid(7) oid(7)"});
    cases.push_back({two_operand<K::Subtraction>(2, 3),
                     K::Subtraction, "Subtraction", {2, 3},
                     "Subtraction oid(2) oid(3)"});
    cases.push_back({two_operand<K::Multiplication>(2, 3),
                     K::Multiplication, "Multiplication", {2, 3},
                     "Multiplication oid(2) oid(3)"});
    cases.push_back({two_operand<K::LessThan>(2, 3),
                     K::LessThan, "less-than", {2, 3},
                     "LessThan oid(2) oid(3)"});
    cases.push_back({two_operand<K::LessOrEqualThan>(2, 3),
                     K::LessOrEqualThan, "less-or-equal-than", {2, 3},
                     "LessOrEqualThan oid(2) oid(3)"});
    cases.push_back({two_operand<K::GreaterThan>(2, 3),
                     K::GreaterThan, "greater-than", {2, 3},
                     "GreaterThan oid(2) oid(3)"});
    cases.push_back({two_operand<K::GreaterOrEqualThan>(2, 3),
                     K::GreaterOrEqualThan, "greater-or-equal-than", {2, 3},
                     "GreaterOrEqualThan oid(2) oid(3)"});
    cases.push_back({two_operand<K::PublicOutputEquality>(2, 3),
                     K::PublicOutputEquality, "public-output-equality", {2, 3},
                     "PublicOutputEquality oid(2) oid(3)"});
    cases.push_back({two_operand<K::Equals>(2, 3),
                     K::Equals, "equals", {2, 3},
                     "Equals oid(2) oid(3)"});
    // The text line shows rty(Integer) from `ty`, not the cast's target type `to`, which the line
    // leaves out.
    cases.push_back({Cast{.id = oid(1), .to = TavexType::new_boolean(), .target = oid(6),
                          .ty = TavexType::new_integer()},
                     K::Cast, "cast", {6},
                     "Cast oid(6)"});
    // References read an input, literal or argument by name, so they have no incoming operations
    // and print "to(name)".
    cases.push_back({InputReference{.id = oid(1), .refers_to = "a"},
                     K::InputReference, "input", {},
                     "InputReference to(a)"});
    cases.push_back({LiteralReference{.id = oid(1), .refers_to = "l"},
                     K::LiteralReference, "literal", {},
                     "LiteralReference to(l)"});
    cases.push_back({TavexFunctionArgRef{.id = oid(1), .function_id = oid(2), .refers_to = "x"},
                     K::TavexFunctionArgRef, "tavex function argument reference", {},
                     "TavexFunctionArgRef to(x)"});
    cases.push_back({two_operand<K::Modulo>(2, 3),
                     K::Modulo, "Modulo", {2, 3},
                     "Modulo oid(2) oid(3)"});
    cases.push_back({two_operand<K::Power>(2, 3),
                     K::Power, "Power", {2, 3},
                     "Power oid(2) oid(3)"});
    cases.push_back({two_operand<K::Division>(2, 3),
                     K::Division, "Division", {2, 3},
                     "Division oid(2) oid(3)"});
    // A call reports no incoming operations even though its arguments appear in the text form; its
    // type comes from the unset return_type, which renders as Integer.
    cases.push_back({TavexFunctionCall{.id = oid(1), .function_id = oid(2),
                                       .args = {oid(3), oid(4), oid(5)}},
                     K::TavexFunctionCall, "tavex function call", {},
                     "TavexFunctionCall fn(OperationId(2)) args (oid(3), oid(4), oid(5))"});
    // The text form puts the source before the index, the reverse of the field order.
    cases.push_back({ArrayAccessor{.id = oid(1), .index = 4, .source = oid(8)},
                     K::ArrayAccessor, "array accessor", {8},
                     "ArrayAccessor oid(8) idx(4)"});
    // The text form writes the tuple index in lower case ("right"), while debug_string writes
    // "Right".
    cases.push_back({TupleAccessor{.id = oid(1), .index = TupleIndex::Right, .source = oid(8)},
                     K::TupleAccessor, "tuple accessor", {8},
                     "TupleAccessor oid(8) idx(right)"});
    // New keeps its elements as given, so the repeated oid(5) shows twice in both the incoming
    // list and the text.
    cases.push_back({New{.id = oid(1), .elements = {oid(5), oid(5), oid(2)}},
                     K::New, "new compound type", {5, 5, 2},
                     "New from(oid(5), oid(5), oid(2))"});
    cases.push_back({Random{.id = oid(1)},
                     K::Random, "random", {},
                     "Random"});
    // IfElse reports its condition `this_` first, then `arg_0` and `arg_1`.
    cases.push_back({IfElse{.id = oid(1), .this_ = oid(2), .arg_0 = oid(3), .arg_1 = oid(4)},
                     K::IfElse, "if-else", {2, 3, 4},
                     "IfElse oid(2) oid(3) oid(4)"});
    cases.push_back({one_operand<K::Reveal>(5),
                     K::Reveal, "reveal", {5},
                     "Reveal oid(5)"});
    cases.push_back({one_operand<K::Not>(5),
                     K::Not, "not", {5},
                     "Not oid(5)"});
    cases.push_back({two_operand<K::LeftShift>(2, 3),
                     K::LeftShift, "left-shift", {2, 3},
                     "LeftShift oid(2) oid(3)"});
    cases.push_back({two_operand<K::RightShift>(2, 3),
                     K::RightShift, "right-shift", {2, 3},
                     "RightShift oid(2) oid(3)"});
    cases.push_back({two_operand<K::TruncPr>(2, 3),
                     K::TruncPr, "trunc-pr", {2, 3},
                     "TruncPr oid(2) oid(3)"});
    cases.push_back({two_operand<K::InnerProduct>(2, 3),
                     K::InnerProduct, "inner-product", {2, 3},
                     "InnerProduct oid(2) oid(3)"});
    cases.push_back({two_operand<K::NotEquals>(2, 3),
                     K::NotEquals, "not-equals", {2, 3},
                     "NotEquals oid(2) oid(3)"});
    cases.push_back({two_operand<K::BooleanAnd>(2, 3),
                     K::BooleanAnd, "boolean-and", {2, 3},
                     "BooleanAnd oid(2) oid(3)"});
    cases.push_back({two_operand<K::BooleanOr>(2, 3),
                     K::BooleanOr, "boolean-or", {2, 3},
                     "BooleanOr oid(2) oid(3)"});
    cases.push_back({two_operand<K::BooleanXor>(2, 3),
                     K::BooleanXor, "boolean-xor", {2, 3},
                     "BooleanXor oid(2) oid(3)"});
    cases.push_back({two_operand<K::EcdsaSign>(2, 3),
                     K::EcdsaSign, "EcdsaSign", {2, 3},
                     "EcdsaSign oid(2) oid(3)"});
    return cases;
}

// Turns raw integers into OperationIds so expected lists compare directly with
// incoming_operations().
std::vector<OperationId> ids(const std::vector<std::int64_t>& values) {
    std::vector<OperationId> out;
    for (std::int64_t value : values) out.push_back(oid(value));
    return out;
}

TEST(Operation, EveryKindInTagOrder) {
    const std::vector<KindCase> cases = every_kind();
    // ASSERT rather than EXPECT, so the loop below runs only on a table with exactly one case per
    // kind.
    ASSERT_EQ(cases.size(), OPERATION_KIND_COUNT);
    for (std::size_t tag = 0; tag < cases.size(); ++tag) {
        const KindCase& c = cases[tag];
        // The kind's name labels each failure, so a broken case can be told apart from the others
        // in the loop.
        const std::string label(kind_name(c.kind));
        EXPECT_EQ(static_cast<std::size_t>(c.kind), tag) << label;
        EXPECT_EQ(c.operation.kind(), c.kind) << label;
        // Holds only if the Operation variant lists its alternatives in the same order as the
        // OperationKind enum.
        EXPECT_EQ(c.operation.variant().index(), tag) << label;
        EXPECT_EQ(c.operation.name(), c.word) << label;
        EXPECT_EQ(c.operation.incoming_operations(), ids(c.incoming)) << label;
        // text_repr pads the line to 100 columns and then adds "# ". For Random, "oid(1)
        // rty(Integer) = Random" is 28 characters, so 72 spaces follow. Every line here is under
        // 100, so resize only pads. The empty ProgramMIR supplies nothing after the marker.
        std::string line = std::string("oid(1) rty(Integer) = ") + c.kind_line_tail;
        line.resize(100, ' ');
        EXPECT_EQ(c.operation.text_repr(ProgramMIR{}), line + "# ") << label;

        // set_id changes the id and nothing else.
        Operation renamed = c.operation;
        renamed.set_id(oid(9));
        EXPECT_EQ(renamed.id(), oid(9)) << label;
        Operation restored = renamed;
        restored.set_id(oid(1));
        EXPECT_EQ(restored.debug_string(), c.operation.debug_string()) << label;
    }
}

TEST(Operation, ElementInterfaces) {
    // Fields not named keep their defaults; operands() returns both sides even when they are the
    // same id.
    const Addition twice{.id = oid(1), .left = oid(7), .right = oid(7)};
    EXPECT_EQ(operands(twice), ids({7, 7}));
    // Of the two comparison records, only PublicOutputEquality is public-output only.
    EXPECT_TRUE(public_output_only(PublicOutputEquality{}));
    EXPECT_FALSE(public_output_only(Equals{}));
    EXPECT_EQ(operand(Reveal{.this_ = oid(4)}), oid(4));
    EXPECT_EQ(operands(IfElse{.this_ = oid(2), .arg_0 = oid(3), .arg_1 = oid(4)}), ids({2, 3, 4}));

    // ty() returns the record's `ty` (Integer), not the cast's `to` (Boolean).
    const Operation cast = Cast{.to = TavexType::new_boolean(), .ty = TavexType::new_integer()};
    EXPECT_EQ(cast.ty(), TavexType::new_integer());
    // For a call, ty() reads return_type, because the call record has no `ty` field of its own.
    const Operation call = TavexFunctionCall{.return_type = TavexType::new_secret_boolean()};
    EXPECT_EQ(call.ty(), TavexType::new_secret_boolean());
    EXPECT_EQ(Operation(New{.source_ref_index = SourceRefIndex(6)}).source_ref_index(),
              SourceRefIndex(6));
    EXPECT_TRUE(Operation(New{}).incoming_operations().empty());

    // to_string gives the lower-case form used in text lines; debug_string gives the capitalised
    // enumerator name.
    EXPECT_EQ(to_string(TupleIndex::Right), "right");
    EXPECT_EQ(debug_string(TupleIndex::Left), "Left");
}

// debug_string writes each record as "Kind(Kind { field: value, ... })", with fields in
// declaration order, so records differ in where `ty` and `source_ref_index` fall.
TEST(Operation, DebugTextOfEachShape) {
    struct Case {
        Operation operation;
        const char* expected;
    };
    const Case cases[] = {
        {BooleanAnd{.id = oid(7), .left = oid(3), .right = oid(4),
                    .ty = TavexType::new_secret_boolean()},
         "BooleanAnd(BooleanAnd { id: OperationId(7), left: OperationId(3), right: "
         "OperationId(4), ty: SecretBoolean, source_ref_index: SourceRefIndex(0) })"},
        {TavexFunctionCall{.id = oid(9), .function_id = oid(1), .return_type = TavexType(),
                           .source_ref_index = SourceRefIndex(2), .args = {oid(3), oid(4)}},
         "TavexFunctionCall(TavexFunctionCall { id: OperationId(9), function_id: "
         "OperationId(1), return_type: Integer, source_ref_index: SourceRefIndex(2), "
         "args: [OperationId(3), OperationId(4)] })"},
        {Not{.id = oid(-1), .this_ = oid(2)},
         "Not(Not { id: OperationId(-1), this: OperationId(2), ty: Integer, source_ref_index: "
         "SourceRefIndex(0) })"},
        {Reduce{.id = oid(1), .function_id = oid(2), .inner = oid(3), .initial = oid(4)},
         "Reduce(Reduce { id: OperationId(1), function_id: OperationId(2), inner: "
         "OperationId(3), initial: OperationId(4), ty: Integer, source_ref_index: "
         "SourceRefIndex(0) })"},
        {Map{.id = oid(1), .function_id = oid(2), .inner = oid(3)},
         "Map(Map { id: OperationId(1), function_id: OperationId(2), inner: OperationId(3), "
         "ty: Integer, source_ref_index: SourceRefIndex(0) })"},
        {Cast{.id = oid(1), .to = TavexType::new_boolean(), .target = oid(2)},
         "Cast(Cast { id: OperationId(1), to: Boolean, target: OperationId(2), ty: Integer, "
         "source_ref_index: SourceRefIndex(0) })"},
        {InputReference{.id = oid(1), .refers_to = "a\"b\\c\n\t\x01"},
         "InputReference(InputReference { id: OperationId(1), refers_to: "
         "\"a\\\"b\\\\c\\n\\t\\u{1}\", ty: Integer, source_ref_index: SourceRefIndex(0) })"},
        {LiteralReference{.id = oid(1), .refers_to = "l"},
         "LiteralReference(LiteralReference { id: OperationId(1), refers_to: \"l\", ty: "
         "Integer, source_ref_index: SourceRefIndex(0) })"},
        {TavexFunctionArgRef{.id = oid(1), .function_id = oid(2), .refers_to = "x"},
         "TavexFunctionArgRef(TavexFunctionArgRef { id: OperationId(1), function_id: "
         "OperationId(2), refers_to: \"x\", ty: Integer, source_ref_index: SourceRefIndex(0) })"},
        {ArrayAccessor{.id = oid(1), .index = 18446744073709551615u, .source = oid(2),
                       .ty = TavexType::make_array(TavexType::new_boolean(), 3)},
         "ArrayAccessor(ArrayAccessor { id: OperationId(1), index: 18446744073709551615, "
         "source: OperationId(2), ty: Array { inner_type: Boolean, size: 3 }, "
         "source_ref_index: SourceRefIndex(0) })"},
        {TupleAccessor{.id = oid(1), .index = TupleIndex::Right, .source = oid(2)},
         "TupleAccessor(TupleAccessor { id: OperationId(1), index: Right, source: "
         "OperationId(2), ty: Integer, source_ref_index: SourceRefIndex(0) })"},
        {New{.id = oid(1), .elements = {}},
         "New(New { id: OperationId(1), ty: Integer, elements: [], source_ref_index: "
         "SourceRefIndex(0) })"},
        {Random{.id = oid(1), .source_ref_index = SourceRefIndex(5)},
         "Random(Random { id: OperationId(1), ty: Integer, source_ref_index: SourceRefIndex(5) })"},
        {IfElse{.id = oid(1), .this_ = oid(2), .arg_0 = oid(3), .arg_1 = oid(4)},
         "IfElse(IfElse { id: OperationId(1), this: OperationId(2), arg_0: OperationId(3), "
         "arg_1: OperationId(4), ty: Integer, source_ref_index: SourceRefIndex(0) })"},
    };
    // Each shape is compared as a whole string, so a change in field order or spacing fails here.
    for (const Case& c : cases) EXPECT_EQ(c.operation.debug_string(), c.expected);
}

}  // namespace
}  // namespace mir_model::model
