// The text form of generated programs of 10^3 to 10^5 operations. Every operation points at
// its own line of one source file, which grows with the program, so the time per operation
// stays flat only when snippets are found without walking the file from its start.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "mir_model/program.hpp"

namespace {

using mir_model::OperationId;
using mir_model::SourceRefIndex;
using tavex_type::TavexType;

mir_model::model::ProgramMIR generated_program(std::int64_t operations) {
    mir_model::model::ProgramMIR program;
    program.inputs.push_back({.ty = TavexType::new_secret_integer(), .party = "dealer",
                              .name = "x", .doc = "", .source_ref_index = SourceRefIndex(0)});
    std::string text;
    std::uint32_t characters = 0;
    for (std::int64_t id = 0; id < operations; ++id) {
        // One line per operation, with a two-byte character so that offsets and bytes differ.
        const std::string source_line = "    v" + std::to_string(id) + " = v\xc3\xa9 + x  ";
        const auto line_characters = static_cast<std::uint32_t>(source_line.size() - 1);
        program.source_refs.push_back({.file = "main.py",
                                       .lineno = static_cast<std::uint32_t>(id + 1),
                                       .offset = characters,
                                       .length = line_characters});
        text += source_line + "\n";
        characters += line_characters + 1;

        const OperationId oid(id);
        const SourceRefIndex where(static_cast<std::uint64_t>(id));
        if (id == 0) {
            program.operations.emplace(oid, mir_model::model::InputReference{
                                                .id = oid, .refers_to = "x",
                                                .ty = TavexType::new_secret_integer(),
                                                .source_ref_index = where});
        } else {
            program.operations.emplace(oid, mir_model::model::Addition{
                                                .id = oid, .left = OperationId(id - 1),
                                                .right = OperationId(0),
                                                .ty = TavexType::new_secret_integer(),
                                                .source_ref_index = where});
        }
    }
    program.source_files.emplace("main.py", std::move(text));
    return program;
}

void BM_TextRepr(benchmark::State& state) {
    const std::int64_t operations = state.range(0);
    const mir_model::model::ProgramMIR program = generated_program(operations);
    for (auto _ : state) benchmark::DoNotOptimize(program.text_repr());
    state.SetItemsProcessed(state.iterations() * operations);
    state.counters["ns_per_operation"] = benchmark::Counter(
        static_cast<double>(operations),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TextRepr)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
