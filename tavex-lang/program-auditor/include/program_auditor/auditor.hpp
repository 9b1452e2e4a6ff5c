#pragma once

// `ProgramAuditor`: compares a measured program with configured limits and refuses it with
// the first violated limit.
//
//     const ProgramAuditor auditor(ProgramAuditorConfig{.max_memory = 1000, ...});
//     ZARNEL_TRY_VOID(auditor.audit(measured));   // InvalidProgram with a PolicyViolation
//
// The policies run in the order of `Policy::policies()`: memory, instructions (the total
// before the per-name limits), preprocessing elements. Within one map the entry met first in
// its hash order is reported. All comparisons are unsigned; a limit equal to the figure passes.

#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

#include "basic_types/result.hpp"
#include "mir_model/elements.hpp"
#include "mpc_vm/requirements.hpp"
#include "program_auditor/error.hpp"
#include "program_auditor/request.hpp"

namespace program_auditor {

struct ProgramAuditorConfig {
    // Per protocol name; a name without an entry is not limited.
    std::unordered_map<std::string, std::uint64_t> max_instructions_by_name{};
    // Per kind; a kind without an entry is not limited.
    mpc_vm::requirements::MPCProgramRequirements max_preprocessing_elements{};
    std::uint64_t max_memory = 0;
    std::uint64_t max_instructions = 0;
    // True turns every check off.
    bool disabled = false;
};

class ProgramAuditor {
  public:
    explicit ProgramAuditor(ProgramAuditorConfig config) : config_(std::move(config)) {}

    const ProgramAuditorConfig& config() const noexcept { return config_; }

    // Success when disabled or when every policy passes; otherwise the first violation.
    basic_types::Result<void, ProgramAuditorError> audit(
        const ProgramAuditorRequest& request) const;

  private:
    ProgramAuditorConfig config_;
};

using PolicyOutcome = basic_types::Result<void, ProgramAuditorError>;

// A policy `P`: `P::run(auditor, request)` gives success or InvalidProgram.
template <class P>
concept PolicyRunner =
    requires(const P& policy, const ProgramAuditor& auditor, const ProgramAuditorRequest& request) {
        { policy.run(auditor, request) } -> std::same_as<PolicyOutcome>;
    };

// "max_memory": memory_size against max_memory.
struct MaxMemoryPolicy {
    PolicyOutcome run(const ProgramAuditor& auditor, const ProgramAuditorRequest& request) const;
};
// "max_instructions": total_instructions against max_instructions, then each name's count
// against its limit ("max_instructions[MultiplicationShares]").
struct MaxInstructionsPolicy {
    PolicyOutcome run(const ProgramAuditor& auditor, const ProgramAuditorRequest& request) const;
};
// "max_preprocessing_elements": each limited kind's count ("max_preprocessing_elements[Compare]").
struct MaxPreprocessingPolicy {
    PolicyOutcome run(const ProgramAuditor& auditor, const ProgramAuditorRequest& request) const;
};

std::string_view name(const MaxMemoryPolicy&) noexcept;
std::string_view name(const MaxInstructionsPolicy&) noexcept;
std::string_view name(const MaxPreprocessingPolicy&) noexcept;

// One of the three policies; `run` and `name` go to the one it holds.
class Policy {
  public:
    template <class P>
        requires std::is_constructible_v<std::variant<MaxMemoryPolicy, MaxInstructionsPolicy,
                                                      MaxPreprocessingPolicy>,
                                         P>
    constexpr Policy(P policy) noexcept : policy_(policy) {}

    // Memory, instructions, preprocessing elements.
    static std::array<Policy, 3> policies() noexcept {
        return {MaxMemoryPolicy{}, MaxInstructionsPolicy{}, MaxPreprocessingPolicy{}};
    }

    PolicyOutcome run(const ProgramAuditor& auditor, const ProgramAuditorRequest& request) const {
        return std::visit([&](const auto& policy) { return policy.run(auditor, request); },
                          policy_);
    }
    friend std::string_view name(const Policy& policy) noexcept {
        return std::visit([](const auto& held) { return name(held); }, policy.policy_);
    }

  private:
    std::variant<MaxMemoryPolicy, MaxInstructionsPolicy, MaxPreprocessingPolicy> policy_;
};

static_assert(PolicyRunner<MaxMemoryPolicy> && PolicyRunner<MaxInstructionsPolicy> &&
              PolicyRunner<MaxPreprocessingPolicy> && PolicyRunner<Policy>);
static_assert(mir_model::NamedElement<MaxMemoryPolicy> &&
              mir_model::NamedElement<MaxInstructionsPolicy> &&
              mir_model::NamedElement<MaxPreprocessingPolicy> && mir_model::NamedElement<Policy>);

}  // namespace program_auditor
