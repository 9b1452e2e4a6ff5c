#pragma once

// The program contract: a program's parties, and its inputs and outputs with the party that
// provides or receives each, as positions in the party list.
//
//     ZARNEL_TRY(ProgramContract contract, ProgramContract::from_program_mir(program));
//
// An input of the pseudo party "literals" (exactly that text) belongs to party 0 and needs no
// party of that name; every other party name must name a program party, the first one of that
// name counting. A contract owns everything it holds and never changes: copies of the program's
// lists, or the lists themselves when the caller gives the program up (`Derived::take_parties`).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ranges>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basic_types/keyed_hash.hpp"
#include "basic_types/result.hpp"
#include "mir_model/input_names.hpp"
#include "mir_model/program.hpp"
#include "mir_model/records.hpp"
#include "tavex_compiler_backend/literal_value.hpp"
#include "tavex_type/lib.hpp"

namespace tavex_compiler_backend::program_contract {

// Display texts:
//   PartyNotFound              "party {name} not found"
//   PartyOutOfBound            "party out of bound"
//   MultiPartiesProgram        "multi-parties programs are not supported"
//   NoParties                  "program is not using any party"
//   LiteralValueParsingFailed  "failed parsing a literal value: " and the inner error's text
// Debug texts: the variant name, with `("name")` for PartyNotFound and the inner error's debug
// text in parentheses for LiteralValueParsingFailed.
class ProgramContractError {
  public:
    enum class Kind : std::uint8_t {
        PartyNotFound,
        PartyOutOfBound,
        MultiPartiesProgram,
        NoParties,
        LiteralValueParsingFailed,
    };

    static ProgramContractError party_not_found(std::string name) {
        ProgramContractError error(Kind::PartyNotFound);
        error.party_name_ = std::move(name);
        return error;
    }
    static ProgramContractError party_out_of_bound() {
        return ProgramContractError(Kind::PartyOutOfBound);
    }
    static ProgramContractError multi_parties_program() {
        return ProgramContractError(Kind::MultiPartiesProgram);
    }
    static ProgramContractError no_parties() { return ProgramContractError(Kind::NoParties); }
    ProgramContractError(literal_value::LiteralValueError error)
        : kind_(Kind::LiteralValueParsingFailed), literal_error_(std::move(error)) {}

    Kind kind() const noexcept { return kind_; }
    // The name that was looked up (PartyNotFound); empty otherwise.
    const std::string& party_name() const noexcept { return party_name_; }
    // The wrapped cause: the literal error of LiteralValueParsingFailed, null otherwise.
    const literal_value::LiteralValueError* source() const noexcept {
        return literal_error_ ? &*literal_error_ : nullptr;
    }

    std::string to_string() const;
    std::string debug_string() const;

    friend bool operator==(const ProgramContractError&, const ProgramContractError&) = default;

  private:
    explicit ProgramContractError(Kind kind) noexcept : kind_(kind) {}

    Kind kind_;
    std::string party_name_;
    std::optional<literal_value::LiteralValueError> literal_error_;
};

// An input of the contract (not the program's record of the same name).
struct Input {
    std::string name;
    tavex_type::TavexType ty;
    std::size_t party = 0;     // position in the contract's parties; 0 for "literals"
    std::size_t readings = 0;  // InputReference operations that read it, bodies included
};

// An output of the contract.
struct Output {
    std::string name;
    tavex_type::TavexType ty;
    std::size_t party = 0;  // position in the contract's parties
};

class ProgramContract {
  public:
    std::vector<mir_model::Party> parties;  // the program's, in its order
    std::vector<Input> inputs;              // in the program's input order
    std::vector<Output> outputs;            // in the program's output order

    // A contract whose inputs and outputs are derived and whose party list is still to come:
    // the program's own list, moved over once nothing else reads it, or a copy of it.
    class Derived {
      public:
        // `parties` must be the list of the program the contract was derived from.
        ProgramContract take_parties(std::vector<mir_model::Party>&& parties) && {
            return ProgramContract{std::move(parties), std::move(inputs_), std::move(outputs_)};
        }

      private:
        friend class ProgramContract;
        Derived(std::vector<Input> inputs, std::vector<Output> outputs) noexcept
            : inputs_(std::move(inputs)), outputs_(std::move(outputs)) {}

        std::vector<Input> inputs_;
        std::vector<Output> outputs_;
    };

    // Inputs first, then outputs, each in list order: the first party name that names no
    // party is the error.
    static basic_types::Result<ProgramContract, ProgramContractError> from_program_mir(
        const mir_model::model::ProgramMIR& program);
    // The same with the program's input names already interned (`names` made from `program`).
    static basic_types::Result<ProgramContract, ProgramContractError> from_program_mir(
        const mir_model::model::ProgramMIR& program, const mir_model::model::InputNames& names);
    // `from_program_mir` without the party list, which the caller hands over later: a caller
    // that gives the program up after reading it moves the program's list in, so the list is
    // held once, and finds the same failures first.
    static basic_types::Result<Derived, ProgramContractError> derive(
        const mir_model::model::ProgramMIR& program, const mir_model::model::InputNames& names);
    // Each input's readings are those of its name in `names`.
    static basic_types::Result<std::vector<Input>, ProgramContractError> build_inputs(
        const mir_model::model::ProgramMIR& program, const std::vector<mir_model::Party>& parties,
        const mir_model::model::InputNames& names);
    static basic_types::Result<std::vector<Output>, ProgramContractError> build_outputs(
        const std::vector<mir_model::model::Output>& outputs,
        const std::vector<mir_model::Party>& parties);
    // The position of the first party named `name` (exactly), or PartyNotFound.
    static basic_types::Result<std::size_t, ProgramContractError> try_party_index(
        const std::vector<mir_model::Party>& parties, std::string_view name);

    std::span<const Input> inputs_iter() const noexcept { return inputs; }
    // The inputs whose type is secret, in list order.
    auto input_secrets_iter() const {
        return std::span<const Input>(inputs) |
               std::views::filter([](const Input& input) { return input.ty.is_secret(); });
    }

    template <class Element>
    using ByPartyName =
        std::unordered_map<std::string_view, std::vector<const Element*>, basic_types::KeyedHash>;

    // The elements listed under the name of their party, each list in element order; parties
    // that share a name share a list. PartyOutOfBound when a party position is past the list.
    template <class Element, class PartyOf>
    basic_types::Result<ByPartyName<Element>, ProgramContractError> group_by_party_name(
        const std::vector<Element>& elements, PartyOf party_of) const {
        ByPartyName<Element> groups;
        for (const Element& element : elements) {
            const std::size_t party = party_of(element);
            if (party >= parties.size()) {
                return basic_types::Err{ProgramContractError::party_out_of_bound()};
            }
            groups[parties[party].name].push_back(&element);
        }
        return groups;
    }

    // The distinct parties (equal by name and source reference) of the elements, in order of
    // first appearance. PartyOutOfBound as above; NoParties when there is no element.
    template <class Element, class PartyOf>
    basic_types::Result<std::vector<const mir_model::Party*>, ProgramContractError>
    collect_parties(const std::vector<Element>& elements, PartyOf party_of) const {
        std::vector<const mir_model::Party*> distinct;
        std::set<std::pair<std::string_view, std::uint64_t>> seen;
        for (const Element& element : elements) {
            const std::size_t position = party_of(element);
            if (position >= parties.size()) {
                return basic_types::Err{ProgramContractError::party_out_of_bound()};
            }
            const mir_model::Party& party = parties[position];
            if (seen.emplace(party.name, party.source_ref_index.value()).second) {
                distinct.push_back(&party);
            }
        }
        if (distinct.empty()) return basic_types::Err{ProgramContractError::no_parties()};
        return distinct;
    }

    basic_types::Result<ByPartyName<Input>, ProgramContractError> inputs_by_party_name() const {
        return group_by_party_name(inputs, [](const Input& input) { return input.party; });
    }
    basic_types::Result<ByPartyName<Output>, ProgramContractError> outputs_by_party_name() const {
        return group_by_party_name(outputs, [](const Output& output) { return output.party; });
    }
    basic_types::Result<std::vector<const mir_model::Party*>, ProgramContractError>
    input_parties() const {
        return collect_parties(inputs, [](const Input& input) { return input.party; });
    }
    basic_types::Result<std::vector<const mir_model::Party*>, ProgramContractError>
    output_parties() const {
        return collect_parties(outputs, [](const Output& output) { return output.party; });
    }

    // Name -> type; a later element of a name replaces the earlier one's type.
    using TypesByName =
        std::unordered_map<std::string, tavex_type::TavexType, basic_types::KeyedHash>;
    TypesByName input_types() const;
    TypesByName output_types() const;
};

}  // namespace tavex_compiler_backend::program_contract

namespace tavex_compiler_backend {
using program_contract::ProgramContract;
using program_contract::ProgramContractError;
}  // namespace tavex_compiler_backend
