/*
 * Tests the tally of runtime requirements: the requirement kinds with their names and stream
 * output, the builders that set one kind's count, and combine_all, which sums many tallies kind by
 * kind. Builders are rvalue-qualified and each returns the updated tally, so a kept tally is
 * copied into a temporary before being built on. Setting a kind replaces its count, and a kind
 * never set reads as zero. combine_all gives an expected-style result that holds an error when any
 * kind's sum would exceed 64 bits.
 */
#include "mpc_vm/requirements.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <limits>
#include <sstream>
#include <vector>

namespace {

using mpc_vm::requirements::MPCProgramRequirements;
using mpc_vm::requirements::RuntimeRequirement;
using mpc_vm::requirements::RuntimeRequirementType;
using Kind = RuntimeRequirementType;
using Map = MPCProgramRequirements::Map;

// The largest count a kind can hold, used to test the edge of overflow.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// The kinds are numbered 0 to 9 in this order, and to_string and debug_string both give the same
// name.
TEST(RuntimeRequirementType, NamesInValueOrder) {
    const char* const names[] = {"Compare",       "DivisionIntegerSecret", "EqualsIntegerSecret",
                                 "Modulo",        "PublicOutputEquality",  "TruncPr",
                                 "Trunc",         "RandomInteger",         "RandomBoolean",
                                 "EcdsaAuxInfo"};
    // Casting each raw value checks the numbering as well as the names.
    for (std::uint8_t value = 0; value < 10; ++value) {
        const auto kind = static_cast<Kind>(value);
        EXPECT_EQ(to_string(kind), names[value]);
        EXPECT_EQ(debug_string(kind), names[value]);
    }
}

// Streaming a kind pads its name to the width set, right-aligned by default and left-aligned after
// std::left.
TEST(RuntimeRequirementType, DisplayHonoursWidthAndAlignment) {
    std::ostringstream out;
    out << std::setw(10) << Kind::Trunc << '|' << std::left << std::setw(10) << Kind::Modulo << '|';
    EXPECT_EQ(out.str(), "     Trunc|Modulo    |");
}

// A later setting of Compare replaces the count instead of adding to it.
TEST(MPCProgramRequirements, SettingReplacesAndMissingKindsCountZero) {
    const auto tally = MPCProgramRequirements().with_compare_elements(2);
    EXPECT_EQ(tally.runtime_requirement(Kind::Compare), 2u);
    EXPECT_EQ(tally.runtime_requirement(Kind::Trunc), 0u);
    EXPECT_TRUE(MPCProgramRequirements().runtime_elements().empty());

    // The copy is needed because builders only run on temporaries.
    const auto replaced = MPCProgramRequirements(tally).with_runtime_requirements(Kind::Compare, 5);
    EXPECT_EQ(replaced.runtime_elements(), (Map{{Kind::Compare, 5}}));

    // When a kind appears twice in the list, the later pair wins: Trunc ends at 3, not 4.
    const RuntimeRequirement pairs[] = {{Kind::Trunc, 1}, {Kind::Trunc, 3}};
    EXPECT_EQ(MPCProgramRequirements(pairs).runtime_elements(), (Map{{Kind::Trunc, 3}}));

    // with_ecdsa_aux_info records a count of one.
    EXPECT_EQ(MPCProgramRequirements().with_random_boolean_elements(9).with_ecdsa_aux_info()
                  .runtime_elements(),
              (Map{{Kind::RandomBoolean, 9}, {Kind::EcdsaAuxInfo, 1}}));
    // It also overwrites an earlier count, here 7, with 1.
    EXPECT_EQ(MPCProgramRequirements()
                  .with_runtime_requirements(Kind::EcdsaAuxInfo, 7)
                  .with_ecdsa_aux_info()
                  .runtime_requirement(Kind::EcdsaAuxInfo),
              1u);
}

TEST(MPCProgramRequirements, BuildersSetTheirOwnKind) {
    using Builder = MPCProgramRequirements (MPCProgramRequirements::*)(std::uint64_t) &&;
    const struct {
        Builder builder;
        Kind kind;
    } cases[] = {
        {&MPCProgramRequirements::with_compare_elements, Kind::Compare},
        {&MPCProgramRequirements::with_division_integer_secret_elements,
         Kind::DivisionIntegerSecret},
        {&MPCProgramRequirements::with_equals_integer_secret_elements, Kind::EqualsIntegerSecret},
        {&MPCProgramRequirements::with_modulo_elements, Kind::Modulo},
        {&MPCProgramRequirements::with_trunc_elements, Kind::Trunc},
        {&MPCProgramRequirements::with_truncpr_elements, Kind::TruncPr},
        {&MPCProgramRequirements::with_public_output_equality_elements,
         Kind::PublicOutputEquality},
        {&MPCProgramRequirements::with_random_integer_elements, Kind::RandomInteger},
        {&MPCProgramRequirements::with_random_boolean_elements, Kind::RandomBoolean},
    };
    for (const auto& c : cases) {
        // Each builder is called on an empty tally, and the result must hold only its own kind.
        const auto tally = (MPCProgramRequirements().*c.builder)(4);
        EXPECT_EQ(tally.runtime_elements(), (Map{{c.kind, 4}})) << to_string(c.kind);
    }
}

// Compare sums to 1 + 1 = 2, TruncPr to 1, and an empty tally adds nothing.
TEST(MPCProgramRequirements, CombineAllSumsKindByKind) {
    const std::vector<MPCProgramRequirements> tallies = {
        MPCProgramRequirements().with_compare_elements(1),
        MPCProgramRequirements().with_compare_elements(1).with_truncpr_elements(1),
        MPCProgramRequirements(),
    };
    const auto total = MPCProgramRequirements::combine_all(tallies);
    ASSERT_TRUE(total);
    EXPECT_EQ(total->runtime_elements(), (Map{{Kind::Compare, 2}, {Kind::TruncPr, 1}}));

    // An empty list is a success with an empty tally, not an error.
    const auto nothing = MPCProgramRequirements::combine_all({});
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->runtime_elements().empty());
}

// kMax + 1 fails, and the error message names the kind.
TEST(MPCProgramRequirements, CombineAllFailsOnOverflow) {
    const std::vector<MPCProgramRequirements> overflowing = {
        MPCProgramRequirements().with_modulo_elements(kMax),
        MPCProgramRequirements().with_modulo_elements(1),
    };
    const auto total = MPCProgramRequirements::combine_all(overflowing);
    ASSERT_FALSE(total);
    EXPECT_EQ(total.error().to_string(), "Modulo elements overflow");

    // kMax - 1 + 1 lands exactly on the limit and is accepted.
    const std::vector<MPCProgramRequirements> at_limit = {
        MPCProgramRequirements().with_modulo_elements(kMax - 1),
        MPCProgramRequirements().with_modulo_elements(1),
    };
    const auto full = MPCProgramRequirements::combine_all(at_limit);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->runtime_requirement(Kind::Modulo), kMax);
}

}  // namespace
