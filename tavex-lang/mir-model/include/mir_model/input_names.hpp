#pragma once

// `InputNames`: the input names of one program, interned once for a whole compilation.
//
//     const InputNames names(program);
//     ZARNEL_TRY_VOID(validate(program, names));       // validation, the contract and the first
//     ... MIR2Bytecode::transform(program, names) ...  // pass all look names up here
//
// Every name that an input declares or an InputReference reads has a position: the declared
// names first, in order of first declaration, then the names that are read but declared by
// no input, in order of first reading (top-level operations by key, then each function body).
// Each stage keeps what it knows per name in a vector indexed by position, so a program of n
// inputs costs one probe of this table per input and per reference, whatever the names, and
// no map keyed by text.
//
// The table holds copies of the names and the counts below, nothing of the program itself: it
// stays right for the program it was made from when that program is moved or copied.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "basic_types/name_table.hpp"
#include "mir_model/program.hpp"

namespace mir_model::model {

class InputNames {
  public:
    InputNames() = default;
    explicit InputNames(const ProgramMIR& program);

    // Names declared or read.
    std::size_t size() const noexcept { return names_.size(); }
    // Names that some input declares: the positions [0, declared()).
    std::size_t declared() const noexcept { return declared_; }
    std::string_view name(std::size_t position) const noexcept { return names_.name(position); }
    // The position of `name`, trying `likely` first (`basic_types::NameTable::find`): a walk
    // over references in about the order of the declarations passes the position after the
    // last one found.
    std::optional<std::size_t> find(std::string_view name, std::size_t likely = 0) const noexcept {
        return names_.find(name, likely);
    }

    // The position of the name of the program's input at `input` (a position in its inputs).
    std::size_t of_input(std::size_t input) const noexcept { return of_input_[input]; }
    // The inputs that declare the name at `position`, and the position in the input list of
    // the last of them (0 for a name that no input declares).
    std::size_t declarations(std::size_t position) const noexcept {
        return position < declared_ ? declarations_[position].count : 0;
    }
    std::size_t last_declaration(std::size_t position) const noexcept {
        return position < declared_ ? declarations_[position].last : 0;
    }
    // The InputReference operations reading the name at `position`, top level and function
    // bodies together.
    std::size_t readings(std::size_t position) const noexcept { return readings_[position]; }

  private:
    struct Declarations {
        std::size_t last = 0;
        std::size_t count = 0;
    };

    void count_readings(const OperationMap& operations);

    basic_types::NameTable names_;
    std::size_t declared_ = 0;
    std::vector<std::size_t> of_input_;
    std::vector<Declarations> declarations_;  // by position, for the declared names
    std::vector<std::size_t> readings_;       // by position
};

}  // namespace mir_model::model
