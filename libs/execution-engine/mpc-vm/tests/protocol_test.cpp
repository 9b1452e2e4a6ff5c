/*
 * Checks the MPCProtocol family of records in two stages: first at compile time against the jit
 * compiler's Protocol, ProtocolDependencies and ProtocolFactory concepts, then at run time.
 * one_of_each_kind builds one default record per variant alternative, so a test can sweep every
 * kind. The name list is compared with those records, and each record's runtime requirement and
 * execution-line flag are checked against tables. Sample records with their operands set check the
 * text rendering and dependency order. Two tests show that an address given with with_address is
 * read back from the same record, whether the record stands alone or inside MPCProtocol.
 */
#include "mpc_vm/protocol.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "jit_compiler/protocols_model_protocol.hpp"
#include "mpc_vm/protocol_factory.hpp"

namespace {

using jit_compiler::models::memory::AddressType;
using mpc_vm::protocols::MPCProtocol;
using mpc_vm::protocols::ProtocolAddress;
using mpc_vm::protocols::RuntimeRequirement;
using mpc_vm::protocols::RuntimeRequirementType;
using mpc_vm::protocols::SourceRefIndex;
using tavex_type::TavexType;
namespace p = mpc_vm::protocols;

using jit_compiler::models::protocols::Protocol;
using jit_compiler::models::protocols::ProtocolDependencies;

static_assert(Protocol<MPCProtocol>);
static_assert(ProtocolDependencies<MPCProtocol>);
// Every record answers the interfaces itself, whatever its shape.
template <class... Records>
constexpr bool every_record_is_a_protocol(std::type_identity<std::variant<Records...>>) {
    // The alternatives are deduced from a type_identity tag, so no variant object is built; the
    // fold is true only when each alternative meets both concepts on its own.
    return ((Protocol<Records> && ProtocolDependencies<Records>) && ...);
}
// Pins the family at 35 kinds; adding or removing an alternative also changes the count the
// name-list test expects.
static_assert(std::variant_size_v<MPCProtocol::Record> == 35);
static_assert(every_record_is_a_protocol(std::type_identity<MPCProtocol::Record>{}));
static_assert(Protocol<p::Addition> && ProtocolDependencies<p::Addition>);
static_assert(jit_compiler::bytecode2protocol::ProtocolFactory<
              mpc_vm::bytecode2protocol::MPCProtocolFactory, MPCProtocol>);

// Helpers for addresses that render as addr(n) for heap cells and iaddr(n) for input cells.
ProtocolAddress heap(std::uint64_t index) { return {index, AddressType::Heap}; }
ProtocolAddress input_cell(std::uint64_t index) { return {index, AddressType::Input}; }

// One record of every kind, in declaration order, with no operands set.
std::vector<MPCProtocol> one_of_each_kind() {
    std::vector<MPCProtocol> protocols;
    // An immediately invoked template lambda expands indices 0 to 34 and emplaces a
    // value-initialised alternative for each, so the vector follows declaration order and every
    // alternative must be default-constructible.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (protocols.emplace_back(std::variant_alternative_t<I, MPCProtocol::Record>{}), ...);
    }(std::make_index_sequence<std::variant_size_v<MPCProtocol::Record>>{});
    return protocols;
}

// list() places IfElsePublicCond and IfElsePublicBranches right after IfElse, at 8 and 9, while in
// declaration order position 9 holds DivisionIntegerPublic and IfElsePublicCond sits at 28.
TEST(MPCProtocol, ListsThirtyFiveNamesWithTheChoicesAfterIfElse) {
    const auto names = MPCProtocol::list();
    ASSERT_EQ(names.size(), 35u);
    EXPECT_EQ(names[7], "IfElse");
    EXPECT_EQ(names[8], "IfElsePublicCond");
    EXPECT_EQ(names[9], "IfElsePublicBranches");
    EXPECT_EQ(names[10], "RandomInteger");
    EXPECT_EQ(names[34], "EcdsaSign");

    // The same names as the kinds, each once; the order differs only by the two choices.
    std::vector<std::string_view> declared;
    for (const MPCProtocol& protocol : one_of_each_kind()) declared.push_back(protocol.name());
    // A set of size 35 shows the names are distinct, and the multiset match shows list() and the
    // records name the same kinds.
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 35u);
    EXPECT_EQ(std::multiset<std::string_view>(names.begin(), names.end()),
              std::multiset<std::string_view>(declared.begin(), declared.end()));
    EXPECT_EQ(declared[0], "Addition");
    EXPECT_EQ(declared[9], "DivisionIntegerPublic");
    EXPECT_EQ(declared[28], "IfElsePublicCond");
}

TEST(MPCProtocol, RequirementsAndExecutionLinesByKind) {
    using R = RuntimeRequirementType;
    // Kinds absent from this table must report no requirement; those in it report exactly one,
    // with count 1. Both secret-divisor kinds share DivisionIntegerSecret, and both kinds with a
    // secret dividend and public divisor share Modulo.
    const std::map<std::string_view, RuntimeRequirementType> needs = {
        {"LessThanShares", R::Compare},
        {"DivisionIntegerSecretDivisor", R::DivisionIntegerSecret},
        {"ModuloIntegerSecretDivisor", R::DivisionIntegerSecret},
        {"EqualsSecret", R::EqualsIntegerSecret},
        {"DivisionIntegerSecretDividendPublicDivisor", R::Modulo},
        {"ModuloIntegerSecretDividendPublicDivisor", R::Modulo},
        {"PublicOutputEquality", R::PublicOutputEquality},
        {"TruncPr", R::TruncPr},
        {"RightShiftShares", R::Trunc},
        {"RandomInteger", R::RandomInteger},
        {"RandomBoolean", R::RandomBoolean},
        {"EcdsaSign", R::EcdsaAuxInfo},
    };
    // Only these kinds report an execution line; every other record, Addition among them, must
    // return false.
    const std::set<std::string_view> with_execution_line = {
        "MultiplicationShares", "InnerProductShares", "DivisionIntegerSecretDividendPublicDivisor",
        "DivisionIntegerSecretDivisor", "ModuloIntegerSecretDividendPublicDivisor",
        "ModuloIntegerSecretDivisor", "LessThanShares", "EqualsSecret", "PublicOutputEquality",
        "RightShiftShares", "TruncPr", "IfElse", "Reveal", "RandomInteger", "RandomBoolean",
        "EcdsaSign"};
    for (const MPCProtocol& protocol : one_of_each_kind()) {
        const auto requirements = protocol.runtime_requirements();
        const auto need = needs.find(protocol.name());
        if (need == needs.end()) {
            EXPECT_TRUE(requirements.empty()) << protocol.name();
        } else {
            // The ASSERT inside the loop ends the whole test at the first kind with a wrong count,
            // before requirements[0] is read.
            ASSERT_EQ(requirements.size(), 1u) << protocol.name();
            EXPECT_EQ(requirements[0], (RuntimeRequirement{need->second, 1})) << protocol.name();
        }
        EXPECT_EQ(protocol.execution_line(), with_execution_line.contains(protocol.name()))
            << protocol.name();
    }
}

TEST(MPCProtocol, TextLinesAndDependenciesByShape) {
    const TavexType share = TavexType::new_shamir_share_integer();
    // Each case pairs a record with the addresses dependencies() must return, in operand order,
    // and its full text line.
    const struct {
        MPCProtocol protocol;
        std::vector<ProtocolAddress> dependencies;
        std::string line;
    } cases[] = {
        {p::Addition{{share, heap(2), input_cell(0), input_cell(1), {}}},
         {input_cell(0), input_cell(1)},
         R"(addr(2) - rty(ShamirShareInteger) = "ADD" iaddr(0) iaddr(1))"},
        {p::Reveal{{TavexType::new_integer(), heap(3), heap(2), {}}},
         {heap(2)},
         R"(addr(3) - rty(Integer) = "REV" addr(2))"},
        {p::IfElse{{share, heap(6), heap(3), heap(4), heap(5), {}}},
         {heap(3), heap(4), heap(5)},
         R"(addr(6) - rty(ShamirShareInteger) = "IFELSE" addr(3) addr(4) addr(5))"},
        {p::RandomBoolean{{TavexType::new_shamir_share_boolean(), heap(4), {}}},
         {},
         "addr(4) - rty(ShamirShareBoolean) = RANDOM-BOOLEAN"},
        {p::RandomInteger{{share, heap(0), {}}},
         {},
         "addr(0) - rty(ShamirShareInteger) = RANDOM-INTEGER"},
        {p::NewArray{{std::vector{heap(5), heap(6)}, TavexType::make_array(share, 2), heap(7), {}}},
         {heap(5), heap(6)},
         R"x(addr(7) - rty(Array [ShamirShareInteger:2]) = NEWA ["addr(5)", "addr(6)"])x"},
        {p::NewArray{
             {std::vector<ProtocolAddress>{}, TavexType::make_array(share, 0), heap(1), {}}},
         {},
         "addr(1) - rty(Array [ShamirShareInteger:0]) = NEWA []"},
        {p::NewTuple{{TavexType::make_tuple(share, TavexType::new_integer()), heap(9), heap(7),
                      input_cell(1), {}}},
         {heap(7), input_cell(1)},
         "addr(9) - rty(Tuple (ShamirShareInteger, Integer)) = NEWT (addr(7), iaddr(1))"},
        {p::EcdsaSign{{TavexType::new_ecdsa_signature(), heap(2), input_cell(0), input_cell(1),
                       {}}},
         {input_cell(0), input_cell(1)},
         R"(addr(2) - rty(EcdsaSignature) = "EcdsaSign" iaddr(0) iaddr(1))"},
    };
    // Random records have no operands, so their dependencies are empty and their text carries an
    // unquoted mnemonic; an empty NewArray renders as NEWA [] with no dependencies.
    for (const auto& c : cases) {
        EXPECT_EQ(c.protocol.to_string(), c.line);
        EXPECT_EQ(c.protocol.dependencies(), c.dependencies) << c.line;
    }
}

TEST(ProtocolRecord, AnswersTheInterfaceWithoutTheFamilyType) {
    // A default ProtocolAddress reads back as heap(0), and with_address changes the record in
    // place. The record answers every call without being wrapped in MPCProtocol, and wrapping it
    // keeps the same text.
    p::IfElse record{{TavexType::new_shamir_share_integer(), ProtocolAddress{}, heap(3), heap(4),
                      input_cell(0), SourceRefIndex{2}}};
    EXPECT_EQ(record.name(), "IfElse");
    EXPECT_TRUE(record.execution_line());
    // IfElse runs an execution line yet needs no preprocessed element.
    EXPECT_TRUE(record.runtime_requirements().empty());
    EXPECT_EQ(record.dependencies(), (std::vector{heap(3), heap(4), input_cell(0)}));
    EXPECT_EQ(record.address(), heap(0));
    record.with_address(heap(6));
    EXPECT_EQ(record.address(), heap(6));
    EXPECT_EQ(record.source_ref_index(), SourceRefIndex{2});
    EXPECT_EQ(record.to_string(),
              R"(addr(6) - rty(ShamirShareInteger) = "IFELSE" addr(3) addr(4) iaddr(0))");
    EXPECT_EQ(MPCProtocol(record).to_string(), record.to_string());

    const p::LessThanShares compared{
        {TavexType::new_shamir_share_boolean(), heap(1), heap(2), heap(3), SourceRefIndex{0}}};
    EXPECT_EQ(compared.name(), "LessThanShares");
    ASSERT_EQ(compared.runtime_requirements().size(), 1u);
    EXPECT_EQ(compared.runtime_requirements()[0],
              RuntimeRequirement(RuntimeRequirementType::Compare, 1));
}

TEST(MPCProtocol, ReceivesItsAddressInPlace) {
    MPCProtocol protocol = p::TruncPr{{TavexType::new_shamir_share_integer(), ProtocolAddress{},
                                       input_cell(0), heap(1), SourceRefIndex{7}}};
    EXPECT_EQ(protocol.address(), heap(0));
    EXPECT_EQ(protocol.to_string(),
              R"(addr(0) - rty(ShamirShareInteger) = "TruncPr" iaddr(0) addr(1))");
    protocol.with_address(heap(12));
    EXPECT_EQ(protocol.address(), heap(12));
    // get_if on the TruncPr alternative sees the new address, so with_address reached the stored
    // record; get_if on any other alternative gives nullptr.
    EXPECT_EQ(protocol.get_if<p::TruncPr>()->address(), heap(12));
    EXPECT_EQ(protocol.to_string().substr(0, 9), "addr(12) ");
    // Reassigning the address leaves the source reference index and the type as constructed.
    EXPECT_EQ(protocol.source_ref_index(), SourceRefIndex{7});
    EXPECT_EQ(protocol.ty(), TavexType::new_shamir_share_integer());
    EXPECT_EQ(protocol.get_if<p::Addition>(), nullptr);
}

}  // namespace
