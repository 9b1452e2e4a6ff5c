#pragma once

// `PartyPositions`: where in a program's party list the first party of each wanted name stands.
//
//     PartyPositions parties;
//     for (const Input& input : program.inputs) parties.want(input.party);
//     parties.locate(program.parties);
//     if (const auto position = parties.find(input.party)) ...
//
// Only the wanted names (those that inputs and outputs name) are indexed, and the party list is
// then walked once, in order: P parties cost P hashes into a table of the wanted names, however
// many parties there are and whether their names repeat or differ.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "basic_types/name_table.hpp"
#include "mir_model/program.hpp"
#include "mir_model/records.hpp"

namespace mir_model::model {

class PartyPositions {
  public:
    PartyPositions() = default;
    // Every party name that the program's inputs and outputs name, located in its parties.
    explicit PartyPositions(const ProgramMIR& program);

    // Names to look up later; all before `locate`.
    void want(std::string_view name) {
        if (names_.intern(name).second) first_.push_back(kNone);
    }
    // Finds the first party of each wanted name.
    void locate(const std::vector<Party>& parties);

    // The position of the first party named `name`, a wanted name; none when no party bears it.
    std::optional<std::size_t> find(std::string_view name) const noexcept {
        const std::optional<std::size_t> wanted = names_.find(name, likely_);
        if (!wanted || first_[*wanted] == kNone) return std::nullopt;
        // Inputs and outputs mostly name the party the one before named.
        likely_ = *wanted;
        return first_[*wanted];
    }

  private:
    static constexpr std::size_t kNone = SIZE_MAX;

    basic_types::NameTable names_;
    std::vector<std::size_t> first_;  // by name position
    mutable std::size_t likely_ = 0;
};

}  // namespace mir_model::model
