/*
 * Turns a MIR program into a contract that lists each input and output with its name, type and the
 * position of its party in a party list. `derive` resolves party names through one
 * `PartyPositions` built from the whole program and returns the inputs and outputs.
 * `from_program_mir` then attaches a copy of the program's parties to that result. `build_inputs`
 * and `build_outputs` instead resolve only the names their own elements use, located in a party
 * list the caller passes. Contract errors render either as user text or as debug text, and the
 * contract can give back its input and output types keyed by name.
 */
#include "tavex_compiler_backend/program_contract.hpp"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "basic_types/debug_text.hpp"
#include "mir_model/party_positions.hpp"

namespace tavex_compiler_backend::program_contract {

namespace {

using basic_types::Err;

using mir_model::model::PartyPositions;

// Turns a name the lookup does not know into a PartyNotFound error that carries the name, so the
// caller can report which party was missing.
basic_types::Result<std::size_t, ProgramContractError> party_position(
    const PartyPositions& parties, std::string_view name) {
    const std::optional<std::size_t> found = parties.find(name);
    if (!found) return Err{ProgramContractError::party_not_found(std::string(name))};
    return *found;
}

basic_types::Result<std::vector<Input>, ProgramContractError> inputs_of(
    const mir_model::model::ProgramMIR& program, const PartyPositions& parties,
    const mir_model::model::InputNames& names) {
    std::vector<Input> inputs;
    inputs.reserve(program.inputs.size());
    for (std::size_t position = 0; position < program.inputs.size(); ++position) {
        const mir_model::Input& input = program.inputs[position];
        std::size_t party = 0;
        // Inputs of the "literals" party are never looked up and keep position 0, the same
        // position an input of the first party gets.
        if (input.party != "literals") {
            ZARNEL_TRY(party, party_position(parties, input.party));
        }
        // The readings are the count recorded for the input's name, found from the input's
        // position through `names`.
        inputs.push_back({input.name, input.ty, party, names.readings(names.of_input(position))});
    }
    return inputs;
}

basic_types::Result<std::vector<Output>, ProgramContractError> outputs_of(
    const std::vector<mir_model::model::Output>& outputs, const PartyPositions& parties) {
    std::vector<Output> contract_outputs;
    contract_outputs.reserve(outputs.size());
    for (const mir_model::model::Output& output : outputs) {
        // The first output that names an unknown party ends the build with that party's name, and
        // no later output is looked at.
        ZARNEL_TRY(const std::size_t party, party_position(parties, output.party));
        contract_outputs.push_back({output.name, output.ty, party});
    }
    return contract_outputs;
}

}  // namespace

std::string ProgramContractError::to_string() const {
    switch (kind_) {
        case Kind::PartyNotFound:
            return "party " + party_name_ + " not found";
        case Kind::PartyOutOfBound:
            return "party out of bound";
        case Kind::MultiPartiesProgram:
            return "multi-parties programs are not supported";
        case Kind::NoParties:
            return "program is not using any party";
        case Kind::LiteralValueParsingFailed:
            return "failed parsing a literal value: " + literal_error_->to_string();
    }
    // Reached only when `kind_` holds none of the listed kinds; the text is then empty.
    return {};
}

std::string ProgramContractError::debug_string() const {
    switch (kind_) {
        case Kind::PartyNotFound:
            return "PartyNotFound(" + basic_types::quote_debug(party_name_) + ")";
        case Kind::PartyOutOfBound:
            return "PartyOutOfBound";
        case Kind::MultiPartiesProgram:
            return "MultiPartiesProgram";
        case Kind::NoParties:
            return "NoParties";
        case Kind::LiteralValueParsingFailed:
            return "LiteralValueParsingFailed(" + literal_error_->debug_string() + ")";
    }
    return {};
}

basic_types::Result<ProgramContract, ProgramContractError> ProgramContract::from_program_mir(
    const mir_model::model::ProgramMIR& program) {
    // With no names given, the input names are built from the program itself.
    return from_program_mir(program, mir_model::model::InputNames(program));
}

basic_types::Result<ProgramContract, ProgramContractError> ProgramContract::from_program_mir(
    const mir_model::model::ProgramMIR& program, const mir_model::model::InputNames& names) {
    ZARNEL_TRY(Derived derived, derive(program, names));
    // The party list is copied out of the program, because `program` is only borrowed, and is
    // handed to the derived inputs and outputs.
    return std::move(derived).take_parties(std::vector<mir_model::Party>(program.parties));
}

basic_types::Result<ProgramContract::Derived, ProgramContractError> ProgramContract::derive(
    const mir_model::model::ProgramMIR& program, const mir_model::model::InputNames& names) {
    // One position lookup serves both the inputs and the outputs, so both resolve a party name to
    // the same position.
    const PartyPositions parties(program);
    ZARNEL_TRY(std::vector<Input> inputs, inputs_of(program, parties, names));
    ZARNEL_TRY(std::vector<Output> outputs, outputs_of(program.outputs, parties));
    return Derived(std::move(inputs), std::move(outputs));
}

basic_types::Result<std::vector<Input>, ProgramContractError> ProgramContract::build_inputs(
    const mir_model::model::ProgramMIR& program, const std::vector<mir_model::Party>& parties,
    const mir_model::model::InputNames& names) {
    PartyPositions positions;
    // Only the parties that the inputs name are wanted, and they are located in `parties` before
    // any input looks its party up.
    for (const mir_model::Input& input : program.inputs) positions.want(input.party);
    positions.locate(parties);
    return inputs_of(program, positions, names);
}

basic_types::Result<std::vector<Output>, ProgramContractError> ProgramContract::build_outputs(
    const std::vector<mir_model::model::Output>& outputs, const std::vector<mir_model::Party>& parties) {
    PartyPositions positions;
    for (const mir_model::model::Output& output : outputs) positions.want(output.party);
    positions.locate(parties);
    return outputs_of(outputs, positions);
}

// Linear search: when names repeat, the first party with the name wins, so a duplicate resolves to
// its lowest position.
basic_types::Result<std::size_t, ProgramContractError> ProgramContract::try_party_index(
    const std::vector<mir_model::Party>& parties, std::string_view name) {
    for (std::size_t position = 0; position < parties.size(); ++position) {
        if (parties[position].name == name) return position;
    }
    return Err{ProgramContractError::party_not_found(std::string(name))};
}

namespace {

template <class Element>
ProgramContract::TypesByName types_by_name(const std::vector<Element>& elements) {
    ProgramContract::TypesByName types;
    // With repeated names, insert_or_assign lets the last element's type win.
    for (const Element& element : elements) types.insert_or_assign(element.name, element.ty);
    return types;
}

}  // namespace

ProgramContract::TypesByName ProgramContract::input_types() const {
    return types_by_name(inputs);
}

ProgramContract::TypesByName ProgramContract::output_types() const {
    return types_by_name(outputs);
}

}  // namespace tavex_compiler_backend::program_contract
