#pragma once

// Preprocessing requirements: the kinds of element that the parties prepare before a program
// runs, and the tally of how many of each a compiled program consumes.
//
// Every protocol declares a fixed list of (kind, count) pairs; the tally of a program is the
// kind-by-kind sum over its protocols. A kind that no protocol needs has no entry at all, so the
// tally of a program of additions is empty rather than a map of zeros.

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "basic_types/result.hpp"

namespace mpc_vm::requirements {

// One kind of preprocessing element. The numeric values are fixed.
enum class RuntimeRequirementType : std::uint8_t {
    Compare = 0,
    DivisionIntegerSecret = 1,
    EqualsIntegerSecret = 2,
    Modulo = 3,
    PublicOutputEquality = 4,
    TruncPr = 5,
    Trunc = 6,
    RandomInteger = 7,
    RandomBoolean = 8,
    EcdsaAuxInfo = 9,
};

// The variant name, for example "DivisionIntegerSecret"; both the display and the debug text.
std::string_view name(RuntimeRequirementType kind) noexcept;
std::string to_string(RuntimeRequirementType kind);
std::string debug_string(RuntimeRequirementType kind);
// Writes the name, honouring the stream's width and alignment.
std::ostream& operator<<(std::ostream& out, RuntimeRequirementType kind);

// One entry of a protocol's fixed list of needs.
using RuntimeRequirement = std::pair<RuntimeRequirementType, std::uint64_t>;

// The only failure of a tally: a count that no longer fits in 64 bits.
// Text: the kind's debug text followed by " elements overflow", e.g. "Compare elements overflow".
class RequirementsOverflowError {
  public:
    explicit RequirementsOverflowError(RuntimeRequirementType kind) noexcept : kind_(kind) {}
    RuntimeRequirementType kind() const noexcept { return kind_; }
    std::string to_string() const;

    friend bool operator==(const RequirementsOverflowError&,
                           const RequirementsOverflowError&) = default;

  private:
    RuntimeRequirementType kind_;
};

class MPCProgramRequirements {
  public:
    using Map = std::unordered_map<RuntimeRequirementType, std::uint64_t>;

    MPCProgramRequirements() = default;
    // Applies `with_runtime_requirements` pair by pair, so of two pairs of one kind the later
    // count wins.
    explicit MPCProgramRequirements(std::span<const RuntimeRequirement> pairs);

    // Given the program type, the sum of the needs of every protocol of its model, walked in
    // ascending protocol address order. The program type is any compiled program whose model
    // holds protocols answering `runtime_requirements()`.
    template <class CompiledProgram>
    static basic_types::Result<MPCProgramRequirements, RequirementsOverflowError> from_program(
        const CompiledProgram& program);

    // The kind-by-kind sum of `tallies`, in order; the first count that overflows fails and
    // the partial sum is given up. The sum of nothing is the empty tally.
    static basic_types::Result<MPCProgramRequirements, RequirementsOverflowError> combine_all(
        std::span<const MPCProgramRequirements> tallies);

    // Sets (replaces, never adds to) the count of one kind.
    MPCProgramRequirements with_runtime_requirements(RuntimeRequirementType kind,
                                                     std::uint64_t count) &&;
    // The count of one kind, 0 when the tally has no entry for it.
    std::uint64_t runtime_requirement(RuntimeRequirementType kind) const noexcept;
    const Map& runtime_elements() const noexcept { return runtime_elements_; }

    MPCProgramRequirements with_compare_elements(std::uint64_t count) &&;
    MPCProgramRequirements with_division_integer_secret_elements(std::uint64_t count) &&;
    MPCProgramRequirements with_equals_integer_secret_elements(std::uint64_t count) &&;
    MPCProgramRequirements with_modulo_elements(std::uint64_t count) &&;
    MPCProgramRequirements with_trunc_elements(std::uint64_t count) &&;
    MPCProgramRequirements with_truncpr_elements(std::uint64_t count) &&;
    MPCProgramRequirements with_public_output_equality_elements(std::uint64_t count) &&;
    MPCProgramRequirements with_random_integer_elements(std::uint64_t count) &&;
    MPCProgramRequirements with_random_boolean_elements(std::uint64_t count) &&;
    // Always exactly one auxiliary-information element.
    MPCProgramRequirements with_ecdsa_aux_info() &&;

    // The (kind, count) entries in the map's (hash) order.
    Map::const_iterator begin() const noexcept { return runtime_elements_.begin(); }
    Map::const_iterator end() const noexcept { return runtime_elements_.end(); }

    friend bool operator==(const MPCProgramRequirements&, const MPCProgramRequirements&) = default;

  private:
    // Adds `count` to the entry of `kind`, creating it; fails without a change on overflow.
    basic_types::Result<void, RequirementsOverflowError> add(RuntimeRequirementType kind,
                                                             std::uint64_t count);

    Map runtime_elements_;
};

template <class CompiledProgram>
basic_types::Result<MPCProgramRequirements, RequirementsOverflowError>
MPCProgramRequirements::from_program(const CompiledProgram& program) {
    // Summed straight into one total: since a protocol's list names each kind at most once,
    // this is the sum of one tally per protocol, without building a map per protocol.
    MPCProgramRequirements total;
    for (const auto& [address, protocol] : program.model.protocols) {
        for (const RuntimeRequirement& requirement : protocol.runtime_requirements()) {
            ZARNEL_TRY_VOID(total.add(requirement.first, requirement.second));
        }
    }
    return total;
}

}  // namespace mpc_vm::requirements
