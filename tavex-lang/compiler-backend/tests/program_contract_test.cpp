/*
 * Tests how ProgramContract::from_program_mir turns a program model into a contract. Inputs and
 * outputs are copied with their party name replaced by its position in the party list, and each
 * input counts the InputReference operations that read it, including those inside function bodies.
 * Party names match exactly and the first match wins. The name literals gives position 0 for
 * inputs only, even with no parties at all. Further tests cover grouping and party queries on a
 * hand-built contract, errors for positions past the party list, and the texts of
 * ProgramContractError.
 */
#include "tavex_compiler_backend/program_contract.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_builder.hpp"

namespace tavex_compiler_backend {
namespace {

using namespace testing_programs;
using program_contract::Input;
using program_contract::Output;

// An Integer read of the named input at source reference 0, for tests where only the read's target
// matters.
mir_model::model::InputReference reading(std::int64_t id, std::string name) {
    return {.id = OperationId(id), .refers_to = std::move(name), .ty = integer(),
            .source_ref_index = SourceRefIndex(0)};
}

TEST(ProgramContract, InputsCarryTheirPartyAndEveryReadingBodiesIncluded) {
    mir_model::model::OperationMap body;
    // The body's read of x uses id 1, like a top-level read. The expected count of 3 shows that
    // reads in bodies are added to the two top-level ones.
    body.emplace(OperationId(1), reading(1, "x"));
    const ProgramMIR program = ProgramBuilder()
                                   .party("p0")
                                   .party("p1")
                                   .input("x", secret_integer(), "p1")
                                   .input("unread", boolean(), "p0")
                                   .op(reading(1, "x"))
                                   .op(reading(2, "x"))
                                   .function(5, "f", std::move(body))
                                   .random(3, integer())
                                   .output("o", 3, integer(), "p1")
                                   .build();
    auto contract = ProgramContract::from_program_mir(program);
    ASSERT_TRUE(contract) << contract.error().to_string();
    EXPECT_EQ(contract->parties, program.parties);
    ASSERT_EQ(contract->inputs.size(), 2u);
    EXPECT_EQ(contract->inputs[0].name, "x");
    EXPECT_EQ(contract->inputs[0].ty, secret_integer());
    // x belongs to p1, the second party, so its position is 1.
    EXPECT_EQ(contract->inputs[0].party, 1u);
    EXPECT_EQ(contract->inputs[0].readings, 3u);
    EXPECT_EQ(contract->inputs[1].party, 0u);
    // An input that no operation reads is still listed, with zero readings.
    EXPECT_EQ(contract->inputs[1].readings, 0u);
    ASSERT_EQ(contract->outputs.size(), 1u);
    EXPECT_EQ(contract->outputs[0].name, "o");
    EXPECT_EQ(contract->outputs[0].party, 1u);

    std::vector<std::string> secrets;
    // Only x qualifies: it is secret_integer, while unread is a public boolean.
    for (const Input& input : contract->input_secrets_iter()) secrets.push_back(input.name);
    EXPECT_EQ(secrets, std::vector<std::string>{"x"});
    // inputs_iter, unlike the secrets view, covers both inputs.
    EXPECT_EQ(contract->inputs_iter().size(), 2u);
}

TEST(ProgramContract, PartyLookups) {
    struct Case {
        std::string name;
        std::vector<std::string> parties;
        std::string input_party;
        std::string output_party;  // empty: no output
        // Expected position for the input, and for the output when there is one; nullopt in the
        // failing cases.
        std::optional<std::size_t> input_position;
        std::string error;  // when the contract fails
    };
    // literals resolves to 0 whether or not parties exist, but Literals does not. The repeated a
    // resolves to its first position, 1. When both the input and the output party are unknown, the
    // input's error is the one reported.
    const std::vector<Case> cases = {
        {"LiteralsIsPartyZero", {"a", "b"}, "literals", "", 0, ""},
        {"LiteralsWithoutAnyParty", {}, "literals", "", 0, ""},
        {"LiteralsIsCaseSensitive", {"a"}, "Literals", "", std::nullopt, "party Literals not found"},
        {"OutputsHaveNoLiteralsParty", {"a"}, "a", "literals", 0, "party literals not found"},
        {"FirstOfTwoPartiesWithOneName", {"x", "a", "a"}, "a", "a", 1, ""},
        {"InputErrorBeforeOutputError", {"a"}, "nobody", "noone", std::nullopt,
         "party nobody not found"},
    };
    for (const Case& test_case : cases) {
        ProgramBuilder builder;
        for (const std::string& party : test_case.parties) builder.party(party);
        // Operation 1 exists so the optional output has an operation to point at.
        builder.input("i", integer(), test_case.input_party).random(1, integer());
        if (!test_case.output_party.empty()) builder.output("o", 1, integer(), test_case.output_party);
        const ProgramMIR program = builder.build();
        auto contract = ProgramContract::from_program_mir(program);
        if (test_case.error.empty()) {
            ASSERT_TRUE(contract) << test_case.name << ": " << contract.error().to_string();
            EXPECT_EQ(contract->inputs[0].party, test_case.input_position) << test_case.name;
            if (!test_case.output_party.empty()) {
                // Each case that has an output gives it the same party name as the input, so one
                // expected position serves both.
                EXPECT_EQ(contract->outputs[0].party, test_case.input_position) << test_case.name;
            }
        } else {
            ASSERT_FALSE(contract) << test_case.name;
            EXPECT_EQ(contract.error().kind(), ProgramContractError::Kind::PartyNotFound);
            EXPECT_EQ(contract.error().to_string(), test_case.error) << test_case.name;
        }
    }
}

TEST(ProgramContract, TryPartyIndexFindsTheFirstExactName) {
    const std::vector<mir_model::Party> parties = {
        {"a", SourceRefIndex(0)}, {"b", SourceRefIndex(1)}, {"b", SourceRefIndex(2)}};
    // Two entries are named b; the first one, at position 1, is returned.
    auto found = ProgramContract::try_party_index(parties, "b");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, 1u);
    // Matching is case-sensitive, so B is not found, and the error carries the name as it was
    // searched.
    auto missing = ProgramContract::try_party_index(parties, "B");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), ProgramContractError::party_not_found("B"));
    EXPECT_EQ(missing.error().debug_string(), "PartyNotFound(\"B\")");
}

TEST(ProgramContract, WithoutInputsAndOutputs) {
    const ProgramMIR program = ProgramBuilder().party("a").random(1, integer()).build();
    auto contract = ProgramContract::from_program_mir(program);
    ASSERT_TRUE(contract);
    EXPECT_EQ(contract->parties, program.parties);
    EXPECT_TRUE(contract->inputs.empty());
    EXPECT_TRUE(contract->outputs.empty());
    // With no inputs, input_parties fails with the no-parties error instead of returning an empty
    // list, even though party a exists.
    auto parties = contract->input_parties();
    ASSERT_FALSE(parties);
    EXPECT_EQ(parties.error().to_string(), "program is not using any party");
    // Unlike input_parties, grouping by name succeeds on no inputs and gives an empty map.
    auto groups = contract->inputs_by_party_name();
    ASSERT_TRUE(groups);
    EXPECT_TRUE(groups->empty());
}

TEST(ProgramContract, GroupsAndPartiesOfItsElements) {
    // Built by hand so positions and duplicate parties can be set freely. In each input the third
    // value is the party position and the last is the readings count.
    ProgramContract contract;
    contract.parties = {{"a", SourceRefIndex(0)}, {"b", SourceRefIndex(1)}, {"a", SourceRefIndex(0)},
                        {"a", SourceRefIndex(5)}};
    contract.inputs = {{"i0", integer(), 1, 0}, {"i1", integer(), 0, 0}, {"i2", boolean(), 2, 0},
                       {"i3", integer(), 3, 0}, {"i1", boolean(), 1, 0}};
    auto groups = contract.inputs_by_party_name();
    ASSERT_TRUE(groups);
    // Grouping goes by party name, not position: positions 0, 2 and 3 all name a, so i1, i2 and i3
    // fall under a and i0 alone under b.
    ASSERT_EQ(groups->size(), 2u);
    const std::vector<const Input*> under_a = {&contract.inputs[1], &contract.inputs[2],
                                               &contract.inputs[3]};
    // Within a group the inputs keep their order in the contract.
    EXPECT_EQ(groups->at("a"), under_a);

    // Parties come in the order the inputs first use them, and i0 uses b first. A party equal to
    // one already listed is not listed again.
    auto parties = contract.input_parties();
    ASSERT_TRUE(parties);
    // Parties 0 and 2 are equal values; party 3 shares the name only.
    const std::vector<const mir_model::Party*> distinct = {&contract.parties[1], &contract.parties[0],
                                                           &contract.parties[3]};
    EXPECT_EQ(*parties, distinct);

    // Keyed by input name: the two inputs named i1 give four entries, and the later, boolean one
    // wins.
    const auto types = contract.input_types();
    EXPECT_EQ(types.size(), 4u);
    EXPECT_EQ(types.at("i1"), boolean());
}

TEST(ProgramContract, PartyPositionPastTheList) {
    // A "literals" input of a program without parties.
    const ProgramMIR program = ProgramBuilder().input("i", integer(), "literals").build();
    auto contract = ProgramContract::from_program_mir(program);
    ASSERT_TRUE(contract);
    // literals gives position 0, which is past the empty party list, so both queries that turn
    // positions into parties fail with party_out_of_bound.
    for (const auto& error : {contract->inputs_by_party_name().error(), contract->input_parties().error()}) {
        EXPECT_EQ(error, ProgramContractError::party_out_of_bound());
        EXPECT_EQ(error.to_string(), "party out of bound");
    }
    // Position 4 is past the list too, so both output queries fail as well.
    contract->outputs.push_back({"o", integer(), 4});
    EXPECT_FALSE(contract->outputs_by_party_name());
    EXPECT_FALSE(contract->output_parties());
}

TEST(ProgramContractError, Texts) {
    // A contract error built from a literal value error shows that error in both texts and returns
    // it from source().
    const auto literal = ProgramContractError(literal_value::LiteralValueError::parsing_failed("12a", "integer"));
    EXPECT_EQ(literal.to_string(),
              "failed parsing a literal value: failed to parse 12a as a integer literal value");
    EXPECT_EQ(literal.debug_string(),
              "LiteralValueParsingFailed(ParsingFailed(\"12a\", \"integer\"))");
    ASSERT_NE(literal.source(), nullptr);
    EXPECT_EQ(*literal.source(), literal_value::LiteralValueError::parsing_failed("12a", "integer"));
    EXPECT_EQ(ProgramContractError::multi_parties_program().to_string(),
              "multi-parties programs are not supported");
    // NoParties carries nothing, so its debug text is the bare kind name.
    EXPECT_EQ(ProgramContractError::no_parties().debug_string(), "NoParties");
    EXPECT_EQ(ProgramContractError::party_not_found("literals").to_string(),
              "party literals not found");
    // Kinds built without a cause return null from source().
    EXPECT_EQ(ProgramContractError::party_out_of_bound().source(), nullptr);
}

}  // namespace
}  // namespace tavex_compiler_backend
