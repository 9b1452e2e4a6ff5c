/*
 * Finds where in the program's party list the parties named by its inputs and outputs first
 * appear.
 */
#include "mir_model/party_positions.hpp"

namespace mir_model::model {

PartyPositions::PartyPositions(const ProgramMIR& program) {
    for (const Input& input : program.inputs) want(input.party);
    for (const Output& output : program.outputs) want(output.party);
    locate(program.parties);
}

void PartyPositions::locate(const std::vector<Party>& parties) {
    // The scan stops once no name is left missing; a name already located is skipped, so a
    // repeated party name keeps the position of its first occurrence.
    std::size_t missing = first_.size();
    for (std::size_t position = 0; position < parties.size() && missing != 0; ++position) {
        const std::optional<std::size_t> wanted = names_.find(parties[position].name);
        if (!wanted || first_[*wanted] != kNone) continue;
        first_[*wanted] = position;
        --missing;
    }
}

}  // namespace mir_model::model
