/*
 * Checks a measured request against the auditor's configured limits. `audit` passes at once when
 * the config is disabled; otherwise it runs the policies in the order `Policy::policies()` gives
 * them and stops at the first one that fails. Each policy's `run` reads `auditor.config()` and
 * returns either an empty outcome or an InvalidProgram error built by `violation`. That error is
 * named after `name()`, with the item in square brackets for a per-name or per-kind limit.
 */
#include "program_auditor/auditor.hpp"

#include "mpc_vm/requirements.hpp"

namespace program_auditor {

namespace {

// Packs the policy name and message into a PolicyViolation, so every refusal from these policies
// has the InvalidProgram kind.
PolicyOutcome violation(std::string policy, std::string message) {
    return basic_types::Err{
        ProgramAuditorError::invalid_program({std::move(policy), std::move(message)})};
}

}  // namespace

std::string_view name(const MaxMemoryPolicy&) noexcept { return "max_memory"; }
std::string_view name(const MaxInstructionsPolicy&) noexcept { return "max_instructions"; }
std::string_view name(const MaxPreprocessingPolicy&) noexcept {
    return "max_preprocessing_elements";
}

basic_types::Result<void, ProgramAuditorError> ProgramAuditor::audit(
    const ProgramAuditorRequest& request) const {
    // A disabled config passes without looking at the request at all, whatever its limits.
    if (config_.disabled) return {};
    for (const Policy& policy : Policy::policies()) {
        // The first failing policy's error is returned as is, and later policies do not run, so
        // only one violation is ever reported.
        ZARNEL_TRY_VOID(policy.run(*this, request));
    }
    return {};
}

PolicyOutcome MaxMemoryPolicy::run(const ProgramAuditor& auditor,
                                   const ProgramAuditorRequest& request) const {
    const std::uint64_t limit = auditor.config().max_memory;
    // Equality passes: memory 120 against a limit of 120 is accepted, and 119 refuses it.
    if (request.memory_size <= limit) return {};
    return violation(std::string(name(*this)),
                     "maximum memory limit exceeded for program, program memory is " +
                         std::to_string(request.memory_size) +
                         ", maximum: " + std::to_string(limit));
}

PolicyOutcome MaxInstructionsPolicy::run(const ProgramAuditor& auditor,
                                         const ProgramAuditorRequest& request) const {
    const ProgramAuditorConfig& config = auditor.config();
    // The total is checked before any per-name limit, so a program over both is reported under the
    // plain policy name, not a bracketed one.
    if (request.total_instructions > config.max_instructions) {
        return violation(std::string(name(*this)),
                         "maximum total amount of instructions exceeded for program, "
                         "instructions: " +
                             std::to_string(request.total_instructions) +
                             ", maximum: " + std::to_string(config.max_instructions));
    }
    // The loop walks the program's names, not the configured ones. If several names exceed their
    // limits, which one is reported follows the unordered map's iteration order.
    for (const auto& [instruction, count] : request.instructions) {
        const auto limit = config.max_instructions_by_name.find(instruction);
        // Names without a configured limit are skipped, and a configured name the program never
        // uses is never looked up, so even a limit of 0 on it passes.
        if (limit == config.max_instructions_by_name.end() || count <= limit->second) continue;
        return violation(std::string(name(*this)) + "[" + instruction + "]",
                         "maximum amount exceeded for instruction: " + instruction +
                             ", actual: " + std::to_string(count) +
                             ", maximum: " + std::to_string(limit->second));
    }
    return {};
}

PolicyOutcome MaxPreprocessingPolicy::run(const ProgramAuditor& auditor,
                                          const ProgramAuditorRequest& request) const {
    // Only the configured kinds are checked; a kind with no entry in the config has no limit.
    for (const auto& [kind, limit] : auditor.config().max_preprocessing_elements) {
        const std::uint64_t count = request.preprocessing_requirements.runtime_requirement(kind);
        if (count <= limit) continue;
        const std::string kind_text = mpc_vm::requirements::debug_string(kind);
        return violation(std::string(name(*this)) + "[" + kind_text + "]",
                         "preprocessing requirements exceeded for " + kind_text +
                             ", max: " + std::to_string(limit) +
                             ", actual: " + std::to_string(count));
    }
    return {};
}

}  // namespace program_auditor
