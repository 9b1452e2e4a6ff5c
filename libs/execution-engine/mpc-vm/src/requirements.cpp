/*
 * Names the kinds of runtime requirement and keeps a tally of how many elements of each kind a
 * program needs. A tally maps kinds to counts. add accumulates one count with an overflow check,
 * combine_all sums many tallies into a new one, and the rvalue with_ builders overwrite one count
 * and hand the object on, so they chain on a temporary. A kind never recorded reads as zero.
 */
#include "mpc_vm/requirements.hpp"

#include <array>
#include <ostream>

namespace mpc_vm::requirements {

namespace {

// Indexed by the kind's enumerator value, so this order has to follow the order of
// RuntimeRequirementType.
constexpr std::array<std::string_view, 10> kNames = {
    "Compare",   "DivisionIntegerSecret", "EqualsIntegerSecret", "Modulo",
    "PublicOutputEquality", "TruncPr", "Trunc", "RandomInteger",
    "RandomBoolean", "EcdsaAuxInfo",
};

}  // namespace

std::string_view name(RuntimeRequirementType kind) noexcept {
    return kNames[static_cast<std::size_t>(kind)];
}

std::string to_string(RuntimeRequirementType kind) { return std::string(name(kind)); }

std::string debug_string(RuntimeRequirementType kind) { return std::string(name(kind)); }

std::ostream& operator<<(std::ostream& out, RuntimeRequirementType kind) {
    // Through a string so that setw and the alignment flags apply to the whole name.
    return out << std::string(name(kind));
}

std::string RequirementsOverflowError::to_string() const {
    // The message names the kind that overflowed, for example "Compare elements overflow".
    return debug_string(kind_) + " elements overflow";
}

// Assigns rather than adds, so of two pairs for one kind the later wins: Compare 2 then Compare 5
// leaves 5.
MPCProgramRequirements::MPCProgramRequirements(std::span<const RuntimeRequirement> pairs) {
    for (const auto& [kind, count] : pairs) runtime_elements_[kind] = count;
}

basic_types::Result<MPCProgramRequirements, RequirementsOverflowError>
MPCProgramRequirements::combine_all(std::span<const MPCProgramRequirements> tallies) {
    MPCProgramRequirements total;
    for (const MPCProgramRequirements& tally : tallies) {
        for (const auto& [kind, count] : tally.runtime_elements_) {
            // The first overflow returns its error and drops the partial sum; an empty span gives
            // a default-constructed tally.
            ZARNEL_TRY_VOID(total.add(kind, count));
        }
    }
    return total;
}

basic_types::Result<void, RequirementsOverflowError> MPCProgramRequirements::add(
    RuntimeRequirementType kind, std::uint64_t count) {
    // An absent kind gets an entry here that starts at zero, and it stays even if the addition
    // below fails.
    std::uint64_t& entry = runtime_elements_[kind];
    std::uint64_t sum = 0;
    // For example, an entry of 2^64 - 1 plus a count of 1 wraps, so the error is returned and the
    // entry keeps its old value.
    if (__builtin_add_overflow(entry, count, &sum)) {
        return basic_types::Err{RequirementsOverflowError(kind)};
    }
    entry = sum;
    return {};
}

MPCProgramRequirements MPCProgramRequirements::with_runtime_requirements(
    RuntimeRequirementType kind, std::uint64_t count) && {
    // Overwrites any earlier count instead of adding to it.
    runtime_elements_[kind] = count;
    return std::move(*this);
}

std::uint64_t MPCProgramRequirements::runtime_requirement(
    RuntimeRequirementType kind) const noexcept {
    const auto found = runtime_elements_.find(kind);
    return found == runtime_elements_.end() ? 0 : found->second;
}

MPCProgramRequirements MPCProgramRequirements::with_compare_elements(std::uint64_t count) && {
    return std::move(*this).with_runtime_requirements(RuntimeRequirementType::Compare, count);
}
MPCProgramRequirements MPCProgramRequirements::with_division_integer_secret_elements(
    std::uint64_t count) && {
    return std::move(*this).with_runtime_requirements(
        RuntimeRequirementType::DivisionIntegerSecret, count);
}
MPCProgramRequirements MPCProgramRequirements::with_equals_integer_secret_elements(
    std::uint64_t count) && {
    return std::move(*this).with_runtime_requirements(RuntimeRequirementType::EqualsIntegerSecret,
                                                      count);
}
MPCProgramRequirements MPCProgramRequirements::with_modulo_elements(std::uint64_t count) && {
    return std::move(*this).with_runtime_requirements(RuntimeRequirementType::Modulo, count);
}
MPCProgramRequirements MPCProgramRequirements::with_trunc_elements(std::uint64_t count) && {
    return std::move(*this).with_runtime_requirements(RuntimeRequirementType::Trunc, count);
}
MPCProgramRequirements MPCProgramRequirements::with_truncpr_elements(std::uint64_t count) && {
    return std::move(*this).with_runtime_requirements(RuntimeRequirementType::TruncPr, count);
}
MPCProgramRequirements MPCProgramRequirements::with_public_output_equality_elements(
    std::uint64_t count) && {
    return std::move(*this).with_runtime_requirements(RuntimeRequirementType::PublicOutputEquality,
                                                      count);
}
MPCProgramRequirements MPCProgramRequirements::with_random_integer_elements(
    std::uint64_t count) && {
    return std::move(*this).with_runtime_requirements(RuntimeRequirementType::RandomInteger, count);
}
MPCProgramRequirements MPCProgramRequirements::with_random_boolean_elements(
    std::uint64_t count) && {
    return std::move(*this).with_runtime_requirements(RuntimeRequirementType::RandomBoolean, count);
}
MPCProgramRequirements MPCProgramRequirements::with_ecdsa_aux_info() && {
    // EcdsaAuxInfo is recorded as a count of one, however many times this is called.
    return std::move(*this).with_runtime_requirements(RuntimeRequirementType::EcdsaAuxInfo, 1);
}

}  // namespace mpc_vm::requirements
