/*
 * Indexes the input names of a program. Each distinct name is interned once, with the index of its
 * last declaring input and how many inputs declare it, and each input records its name's position.
 * Then each `InputReference` in the program body and in every function body adds one reading to
 * its name. Names that are read but never declared are interned after the declared ones, so
 * positions from `declared_` onward are exactly those.
 */
#include "mir_model/input_names.hpp"

#include <array>
#include <cstdint>

namespace mir_model::model {

namespace {

// The total length of all names, passed so the name table can size its storage once.
std::size_t name_bytes(const std::vector<Input>& inputs) noexcept {
    std::size_t bytes = 0;
    for (const Input& input : inputs) bytes += input.name.size();
    return bytes;
}

}  // namespace

InputNames::InputNames(const ProgramMIR& program)
    : names_(program.inputs.size(), name_bytes(program.inputs)) {
    of_input_.reserve(program.inputs.size());
    // Hashed a few inputs ahead, so that the index's memory is fetched while earlier names
    // are interned.
    constexpr std::size_t AHEAD = 16;
    // A ring of hashes: slot `input % 16` holds the hash of `input`. That hash is read by `intern`
    // before `look_ahead(input + 16)` overwrites the same slot, so input 3's hash is used and only
    // then replaced by input 19's.
    std::array<std::uint64_t, AHEAD> hashes{};
    const auto look_ahead = [&](std::size_t input) {
        if (input >= program.inputs.size()) return;
        hashes[input % AHEAD] = basic_types::NameTable::hash(program.inputs[input].name);
        names_.prefetch(hashes[input % AHEAD]);
    };
    for (std::size_t input = 0; input < AHEAD; ++input) look_ahead(input);
    for (std::size_t input = 0; input < program.inputs.size(); ++input) {
        const auto [position, fresh] =
            names_.intern(program.inputs[input].name, hashes[input % AHEAD]);
        look_ahead(input + AHEAD);
        // `declarations_` is indexed by name position, so it relies on fresh names getting
        // positions in the order they are interned.
        if (fresh) {
            declarations_.push_back({input, 1});
        } else {
            declarations_[position].last = input;
            ++declarations_[position].count;
        }
        of_input_.push_back(position);
    }
    // Only declared names get a reading counter here; `count_readings` appends counters for any it
    // adds.
    declared_ = names_.size();
    readings_.assign(declared_, 0);
    count_readings(program.operations);
    for (const TavexFunction& function : program.functions) count_readings(function.operations);
}

void InputNames::count_readings(const OperationMap& operations) {
    // The position after the last match is passed to `find` as a hint for the next lookup.
    std::size_t likely = 0;
    for (const auto& [key, operation] : operations) {
        const InputReference* reference = operation.get_if<InputReference>();
        if (reference == nullptr) continue;
        std::optional<std::size_t> position = names_.find(reference->refers_to, likely);
        if (!position) {
            // An undeclared name gets a new position and its own zeroed counter, so `readings_`
            // stays as long as the name table.
            position = names_.intern(reference->refers_to).first;
            readings_.push_back(0);
        }
        ++readings_[*position];
        likely = *position + 1;
    }
}

}  // namespace mir_model::model
