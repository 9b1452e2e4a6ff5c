/*
 * Tests PartyPositions, which maps a party name to the position of the first party bearing it.
 * Only names that an input or output refers to are mapped, or names asked for with want() and then
 * found by locate() in a party list. program_of builds a ProgramMIR that has only party names,
 * input parties and output parties set.
 */
#include "mir_model/party_positions.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace mir_model::model {
namespace {

// Builds a program whose parties, inputs and outputs carry only the given names, in the given
// order.
ProgramMIR program_of(const std::vector<std::string>& parties,
                      const std::vector<std::string>& input_parties,
                      const std::vector<std::string>& output_parties) {
    ProgramMIR program;
    for (const std::string& name : parties) program.parties.push_back({.name = name});
    for (const std::string& party : input_parties) program.inputs.push_back({.party = party});
    for (const std::string& party : output_parties) program.outputs.push_back({.party = party});
    return program;
}

TEST(PartyPositions, TheFirstPartyOfEachNameThatInputsAndOutputsName) {
    // Party "a" stands at positions 0 and 2, so find gives 0. The empty name is an ordinary name
    // and is found at position 3.
    const PartyPositions positions(program_of({"a", "b", "a", "", "c"}, {"a", "c", "x"}, {"", "b"}));
    EXPECT_EQ(positions.find("a"), std::optional<std::size_t>(0));
    EXPECT_EQ(positions.find("b"), std::optional<std::size_t>(1));
    EXPECT_EQ(positions.find(""), std::optional<std::size_t>(3));
    EXPECT_EQ(positions.find("c"), std::optional<std::size_t>(4));
    // Named by an input, borne by no party.
    EXPECT_EQ(positions.find("x"), std::nullopt);
}

TEST(PartyPositions, NamesNoInputOrOutputNamesAreNotFound) {
    const PartyPositions positions(program_of({"a", "b"}, {"b"}, {}));
    EXPECT_EQ(positions.find("b"), std::optional<std::size_t>(1));
    EXPECT_EQ(positions.find("a"), std::nullopt);
    // A default-constructed PartyPositions finds no name.
    EXPECT_EQ(PartyPositions().find("a"), std::nullopt);
}

TEST(PartyPositions, WantedNamesLocatedInAnyList) {
    PartyPositions positions;
    // Names must be wanted before locate() runs; the order of the want() calls does not matter.
    positions.want("q");
    positions.want("p");
    // The repeated "q" keeps its first position, 1.
    positions.locate({{.name = "p"}, {.name = "q"}, {.name = "q"}});
    EXPECT_EQ(positions.find("p"), std::optional<std::size_t>(0));
    EXPECT_EQ(positions.find("q"), std::optional<std::size_t>(1));
}

}  // namespace
}  // namespace mir_model::model
