/*
 * Checks the bytecode records and the `Operation` variant that wraps them. It covers their text
 * forms, re-addressing through `with_address`, checked conversion with `try_into`, and the free
 * element functions (`address`, `ty`, `name`, `source_ref_index`). Compile-time asserts pin which
 * element concepts each record meets. Each test builds values by hand and compares them with fixed
 * strings or fields.
 */
#include "jit_compiler/bytecode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

using jit_compiler::models::memory::AddressType;
using jit_compiler::models::SourceRefIndex;
using namespace jit_compiler::models::bytecode;
using tavex_type::TavexType;

// Heap addresses print as `addr(i)`, while Input and Literals addresses print as `iaddr` and
// `laddr`.
BytecodeAddress addr(std::uint64_t i) { return {i, AddressType::Heap}; }
TavexType secret() { return TavexType::new_secret_integer(); }

// Each text reads `<address> rty(<type>) = <Kind> <operands>`. Records built without `.address`,
// such as Reveal, IfElse, Random and Cast, print `addr(0)`.
TEST(Bytecode, TextForms) {
    const TavexType array = TavexType::make_array(secret(), 3);
    struct Case {
        Operation operation;
        std::string text;
    };
    // For Cast, the expected `rty` is the `.to` type and the trailing `ty(...)` is `.ty`, so the
    // line reads `rty(Integer) ... ty(SecretInteger)`.
    const std::vector<Case> cases = {
        {Addition{.ty = secret(), .left = addr(1), .right = addr(3), .address = addr(4)},
         "addr(4) rty(SecretInteger) = Addition addr(1) addr(3)"},
        {TruncPr{.ty = secret(), .left = addr(0), .right = addr(2), .address = addr(5)},
         "addr(5) rty(SecretInteger) = TruncPr addr(0) addr(2)"},
        {Not{.ty = TavexType::new_secret_boolean(), .operand = addr(2), .address = addr(3)},
         "addr(3) rty(SecretBoolean) = Not addr(2)"},
        {Reveal{.ty = TavexType::new_integer(), .operand = addr(2)},
         "addr(0) rty(Integer) = Reveal addr(2)"},
        {IfElse{.ty = secret(), .cond = addr(1), .left = addr(2), .right = addr(3)},
         "addr(0) rty(SecretInteger) = IfElse addr(1) addr(2) addr(3)"},
        {Load{.ty = secret(), .input_address = {2, AddressType::Input}, .address = addr(2)},
         "addr(2) rty(SecretInteger) = Load iaddr(2)"},
        {Get{.ty = secret(), .source = addr(1), .address = addr(6)},
         "addr(6) rty(SecretInteger) = Get addr(1)"},
        {LiteralRef{.ty = TavexType::new_integer(), .literal_address = {2, AddressType::Literals}},
         "addr(0) rty(Integer) = LiteralRef laddr(2)"},
        {New{.ty = array, .address = addr(7)}, "addr(7) rty(Array [SecretInteger:3]) = New"},
        {Random{.ty = secret()}, "addr(0) rty(SecretInteger) = Random"},
        {Cast{.ty = secret(), .to = TavexType::new_integer(), .target = addr(1)},
         "addr(0) rty(Integer) = Cast addr(1), ty(SecretInteger)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.operation.to_string(), c.text);
}

TEST(Bytecode, ElementTextForms) {
    // A new Input starts at `iaddr(0)`. Its placement is set afterwards by writing `address`
    // directly.
    Input input(1, "a", secret(), SourceRefIndex{3});
    EXPECT_EQ(input.address.to_string(), "iaddr(0)");
    input.address = {4, AddressType::Input};
    EXPECT_EQ(input.to_string(), "iaddr(4) rty(SecretInteger) = Input(a)");

    const Output output(0, "out", addr(9), secret(), {});
    EXPECT_EQ(output.to_string(), "oaddr(0) rty(SecretInteger) = Output(out) addr(9)");

    struct Case {
        Literal literal;
        std::string text;
    };
    // Literals print no address part, which matches `!AddressedElement<Literal>` below.
    const std::vector<Case> cases = {
        {{"minus", LiteralValue::new_integer(mpz_class(-3)), TavexType::new_integer()},
         "rty(Integer) = Literal(minus) val(Integer(-3))"},
        {{"seven", LiteralValue::new_unsigned_integer(mpz_class(7)),
          TavexType::new_unsigned_integer()},
         "rty(UnsignedInteger) = Literal(seven) val(UnsignedInteger(7))"},
        {{"yes", LiteralValue::new_boolean(true), TavexType::new_boolean()},
         "rty(Boolean) = Literal(yes) val(Boolean(true))"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.literal.to_string(), c.text);
}

TEST(Bytecode, WithAddressKeepsVariantAndFields) {
    const Operation cast = Cast{.ty = secret(), .to = TavexType::new_integer(), .target = addr(1)};
    // `with_address` is applied to a copy, so `cast` keeps its default `addr(0)`, as the last
    // check confirms. The kind, type and Cast-only fields must survive the move to `addr(8)`.
    const Operation placed = Operation(cast).with_address(addr(8));
    EXPECT_EQ(placed.kind(), OperationKind::Cast);
    EXPECT_EQ(placed.address(), addr(8));
    EXPECT_EQ(placed.ty(), secret());
    EXPECT_EQ(placed.get_if<Cast>()->to, TavexType::new_integer());
    EXPECT_EQ(placed.get_if<Cast>()->target, addr(1));
    EXPECT_EQ(cast.address(), addr(0));
}

// Takes the variant's alternatives as a pack through `std::type_identity`, so no variant value is
// built. It folds with `&&` to require that every record is addressed and typed but not named.
template <class... Records>
constexpr bool every_record_is_an_element(std::type_identity<std::variant<Records...>>) {
    return ((AddressedElement<Records> && mir_model::TypedElement<Records> &&
             !mir_model::NamedElement<Records>) &&
            ...);
}
static_assert(every_record_is_an_element(std::type_identity<Operation::Variant>{}));
static_assert(AddressedElement<Operation> && mir_model::TypedElement<Operation>);
// Input and Output also carry a name, unlike the operation records.
static_assert(AddressedElement<Input> && mir_model::TypedElement<Input> &&
              mir_model::NamedElement<Input>);
static_assert(AddressedElement<Output> && mir_model::TypedElement<Output> &&
              mir_model::NamedElement<Output>);
static_assert(!AddressedElement<Literal>);

// The free functions work on a bare record and on the `Operation` wrapper alike. `with_address`
// changes only the address and leaves every other field in place.
TEST(Bytecode, ElementInterfacesReadTheFields) {
    const Cast cast{.ty = secret(), .to = TavexType::new_integer(), .target = addr(1),
                    .source_ref_index = SourceRefIndex{6}};
    const Cast placed = with_address(cast, addr(8));
    EXPECT_EQ(address(placed), addr(8));
    EXPECT_EQ(address(cast), addr(0));
    EXPECT_EQ(ty(placed), secret());
    EXPECT_EQ(placed.to, TavexType::new_integer());
    EXPECT_EQ(placed.target, addr(1));
    EXPECT_EQ(source_ref_index(placed), SourceRefIndex{6});

    const Operation operation = with_address(Operation(cast), addr(3));
    EXPECT_EQ(address(operation), addr(3));
    EXPECT_EQ(ty(operation), secret());

    const Output output(1, "out", addr(2), secret(), SourceRefIndex{4});
    // An Output keeps its name, `inner` value, party index and source reference when moved to
    // Output address 5.
    const Output moved = with_address(output, BytecodeAddress(5, AddressType::Output));
    EXPECT_EQ(address(moved), BytecodeAddress(5, AddressType::Output));
    EXPECT_EQ(name(moved), "out");
    EXPECT_EQ(moved.inner, addr(2));
    EXPECT_EQ(moved.party_index, 1u);
    EXPECT_EQ(source_ref_index(moved), SourceRefIndex{4});
}

TEST(Bytecode, TryInto) {
    Operation literal = LiteralRef{.ty = TavexType::new_integer(), .address = addr(2)};
    // Converts a copy, so `literal` stays usable in the failing cases below.
    const auto record = Operation(literal).try_into<LiteralRef>();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->address, addr(2));

    struct Case {
        std::string text;
        std::string expected;
    };
    // Each case is a mismatch, so `.error()` is always valid here. A LiteralRef reports itself as
    // `Literal` in these texts.
    const std::vector<Case> cases = {
        {Operation(Addition{}).try_into<LiteralRef>().error().to_string(),
         "Tried to convert variant Addition to Literal"},
        {Operation(literal).try_into<Not>().error().to_string(),
         "Tried to convert variant Literal to Not"},
        {Operation(Addition{}).try_into<Not>().error().to_string(),
         "Tried to convert variant Addition to Not"},
        {Operation(Not{}).try_into<EcdsaSign>().error().to_string(),
         "Tried to convert variant Not to EcdsaSign"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
    // `kind_of` maps a record type to its kind without needing a value. LiteralRef maps to
    // `OperationKind::Literal`.
    EXPECT_EQ(Operation::kind_of<EcdsaSign>(), OperationKind::EcdsaSign);
    EXPECT_EQ(Operation::kind_of<LiteralRef>(), OperationKind::Literal);
}

}  // namespace
