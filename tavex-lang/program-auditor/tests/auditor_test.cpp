/*
 * Tests ProgramAuditor on a hand-built request rather than a compiled program. `measured()` gives
 * fixed figures and `met()` gives limits equal to them. The `audit` helper turns a pass into an
 * empty string and a failure into its text, after checking that the failure is InvalidProgram. The
 * cases pin the policy order, show that limits met exactly pass, show that tightening one limit
 * reports the first violated policy's exact text, and show that a disabled auditor passes.
 */
#include "program_auditor/auditor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using mpc_vm::requirements::MPCProgramRequirements;
using mpc_vm::requirements::RuntimeRequirementType;
using program_auditor::Policy;
using program_auditor::ProgramAuditor;
using program_auditor::ProgramAuditorConfig;
using program_auditor::ProgramAuditorError;
using program_auditor::ProgramAuditorRequest;

// 120 cells, 12 instructions of two names, 3 Compare elements.
ProgramAuditorRequest measured() {
    // The ten MultiplicationShares and two LessThanShares add up to the total of 12, as the
    // request's fields require.
    return {.memory_size = 120,
            .total_instructions = 12,
            .instructions = {{"MultiplicationShares", 10}, {"LessThanShares", 2}},
            .preprocessing_requirements =
                MPCProgramRequirements().with_runtime_requirements(RuntimeRequirementType::Compare, 3)};
}

// Limits that the measured program just meets.
ProgramAuditorConfig met() {
    // The Reveal and Trunc limits of 0 are on a name and a kind the program lacks; the test
    // expects them to pass.
    return {.max_instructions_by_name = {{"MultiplicationShares", 10}, {"Reveal", 0}},
            .max_preprocessing_elements = MPCProgramRequirements()
                                              .with_runtime_requirements(RuntimeRequirementType::Compare, 3)
                                              .with_runtime_requirements(RuntimeRequirementType::Trunc, 0),
            .max_memory = 120,
            .max_instructions = 12};
}

std::string audit(const ProgramAuditorConfig& config) {
    const auto outcome = ProgramAuditor(config).audit(measured());
    // An empty string stands for a pass, so cases compare a single string either way.
    if (outcome) return "";
    // This check is non-fatal, so the text is still returned and compared even when the kind is
    // wrong.
    EXPECT_EQ(outcome.error().kind(), ProgramAuditorError::Kind::InvalidProgram);
    return outcome.error().to_string();
}

TEST(ProgramAuditor, PoliciesInOrder) {
    std::vector<std::string_view> names;
    // The names come from the policies' `name` overloads, so the expected list also fixes the
    // order in which `audit` runs them.
    for (const Policy& policy : Policy::policies()) names.push_back(name(policy));
    EXPECT_EQ(names, (std::vector<std::string_view>{"max_memory", "max_instructions",
                                                    "max_preprocessing_elements"}));
}

TEST(ProgramAuditor, LimitsMetExactlyPass) {
    EXPECT_EQ(audit(met()), "");
    // A limit on a name or kind the program does not have never fails, even at 0.
    ProgramAuditorConfig config = met();
    // EcdsaSign is not among the program's names, so its limit of 0 is never consulted.
    config.max_instructions_by_name.emplace("EcdsaSign", 0);
    EXPECT_EQ(audit(config), "");
}

TEST(ProgramAuditor, FirstViolatedPolicyIsReported) {
    struct Case {
        const char* what;
        void (*tighten)(ProgramAuditorConfig&);
        std::string text;
    };
    const Case cases[] = {
        {"memory one below", [](ProgramAuditorConfig& c) { c.max_memory = 119; },
         "invalid program: failure in policy max_memory: maximum memory limit exceeded for "
         "program, program memory is 120, maximum: 119"},
        {"memory before instructions",
         [](ProgramAuditorConfig& c) {
             // Both memory and the total are now violated, and memory is reported because its
             // policy runs first.
             c.max_memory = 0;
             c.max_instructions = 0;
         },
         "invalid program: failure in policy max_memory: maximum memory limit exceeded for "
         "program, program memory is 120, maximum: 0"},
        {"the total before a name's limit",
         [](ProgramAuditorConfig& c) {
             // 12 is above 11, so the total fails before the per-name limit of 1 on
             // MultiplicationShares is reached.
             c.max_instructions = 11;
             c.max_instructions_by_name["MultiplicationShares"] = 1;
         },
         "invalid program: failure in policy max_instructions: maximum total amount of "
         "instructions exceeded for program, instructions: 12, maximum: 11"},
        {"one name over its limit",
         [](ProgramAuditorConfig& c) { c.max_instructions_by_name["MultiplicationShares"] = 9; },
         "invalid program: failure in policy max_instructions[MultiplicationShares]: maximum "
         "amount exceeded for instruction: MultiplicationShares, actual: 10, maximum: 9"},
        {"a kind over its limit",
         [](ProgramAuditorConfig& c) {
             // The Compare limit drops to 0 against an actual 3, so the bracketed kind name
             // appears in both the policy name and the message.
             c.max_preprocessing_elements = std::move(c.max_preprocessing_elements)
                                                .with_runtime_requirements(RuntimeRequirementType::Compare, 0);
         },
         "invalid program: failure in policy max_preprocessing_elements[Compare]: preprocessing "
         "requirements exceeded for Compare, max: 0, actual: 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from `met()`, so only that case's own tightening is in force.
        ProgramAuditorConfig config = met();
        c.tighten(config);
        EXPECT_EQ(audit(config), c.text);
    }
}

TEST(ProgramAuditor, DisabledPassesWhateverTheLimits) {
    const ProgramAuditor auditor(
        {.max_preprocessing_elements =
             MPCProgramRequirements().with_runtime_requirements(RuntimeRequirementType::Compare, 0),
         .disabled = true});
    // The Compare limit of 0 alone would fail against the 3 Compare elements, yet the disabled
    // auditor still passes.
    EXPECT_TRUE(auditor.audit(measured()));
}

}  // namespace
