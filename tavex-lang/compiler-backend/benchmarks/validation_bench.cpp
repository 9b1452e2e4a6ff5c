// Validation and contract time per operation, from 10^3 to 10^5 operations: flat when both
// are linear (up to the logarithm of the name lookups).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "../tests/program_builder.hpp"
#include "tavex_compiler_backend/program_contract.hpp"
#include "tavex_compiler_backend/validation.hpp"

namespace {

using namespace tavex_compiler_backend;
using namespace tavex_compiler_backend::testing_programs;

// A quarter of the operations read inputs (one input per reading, each from its own party);
// the rest add, compare and reveal them, with one output per reveal.
ProgramMIR program_of(std::int64_t operations) {
    // Each reading gets its own party, an input declared for that party, and a read operation with
    // id i. The reads take ids 0 to readings-1.
    ProgramBuilder builder;
    // For 1000 operations this gives 250 readings, ids 0 to 249.
    const std::int64_t readings = operations / 4;
    for (std::int64_t i = 0; i < readings; ++i) {
        const std::string name = "input" + std::to_string(i);
        builder.party("party" + std::to_string(i), 0);
        builder.input(name, secret_integer(), "party" + std::to_string(i));
        builder.read(i, name, secret_integer());
    }
    ProgramMIR program = builder.build();
    // Each step adds three operations: add, compare and reveal. With 1000 operations, i runs from
    // 250 to 997 in steps of 3, giving 250 groups and 750 operations, 1000 in all.
    for (std::int64_t i = readings; i + 3 <= operations; i += 3) {
        // Taken modulo `readings`, so the operands are always read operations. For example, i =
        // 250 gives left = 1750 % 250 = 0 and right = 3250 % 250 = 0.
        const std::int64_t left = (i * 7) % readings;
        const std::int64_t right = (i * 13) % readings;
        // Source references are spread over `kSourceRefs` indices.
        auto at = SourceRefIndex(static_cast<std::uint64_t>(i % kSourceRefs));
        program.operations.emplace(OperationId(i), mir_model::model::Addition{OperationId(i), OperationId(left),
                                                                        OperationId(right),
                                                                        secret_integer(), at});
        // The comparison takes the sum just added and its left operand, so every group depends on
        // the group's first operation.
        program.operations.emplace(OperationId(i + 1),
                                   mir_model::model::LessThan{OperationId(i + 1), OperationId(i),
                                                       OperationId(left), secret_boolean(), at});
        program.operations.emplace(OperationId(i + 2),
                                   mir_model::model::Reveal{OperationId(i + 2), OperationId(i + 1),
                                                     boolean(), at});
        // The output goes to the party of the left reading, which exists because left < readings.
        program.outputs.push_back({"out" + std::to_string(i), OperationId(i + 2),
                                   "party" + std::to_string(left), boolean(), at});
    }
    // Every input is pointed at source reference 0.
    for (mir_model::Input& input : program.inputs) input.source_ref_index = SourceRefIndex(0);
    return program;
}

void BM_Validate(benchmark::State& state) {
    const ProgramMIR program = program_of(state.range(0));
    for (auto _ : state) {
        auto context = validators::validate(program);
        // A failure either way, a missing context or an unsuccessful report, marks the run as an
        // error rather than a timing.
        if (!context || !context->is_successful()) state.SkipWithError("validation failed");
        benchmark::DoNotOptimize(context);
    }
    // Counting `range(0)` items per iteration makes the reported rate a per-operation figure,
    // which should stay flat if validation is linear.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // The operation count is the N that `Complexity()` fits a growth curve against.
    state.SetComplexityN(state.range(0));
}
// Runs at 1,000, 10,000 and 100,000 operations.
BENCHMARK(BM_Validate)->RangeMultiplier(10)->Range(1'000, 100'000)->Complexity();

void BM_ProgramContract(benchmark::State& state) {
    const ProgramMIR program = program_of(state.range(0));
    for (auto _ : state) {
        // The contract is built from the same generated program, so its timings compare directly
        // with validation's.
        auto contract = ProgramContract::from_program_mir(program);
        if (!contract) state.SkipWithError("contract failed");
        benchmark::DoNotOptimize(contract);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // The same N is used as in `BM_Validate`, so the two fitted curves can be compared.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ProgramContract)->RangeMultiplier(10)->Range(1'000, 100'000)->Complexity();

}  // namespace
