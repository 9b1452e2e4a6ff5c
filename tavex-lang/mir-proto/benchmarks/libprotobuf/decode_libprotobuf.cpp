// The peer: libprotobuf's generated parser on the same bytes. Built only when libprotobuf is
// found, and never linked into the product.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "../benchmark_program.hpp"
#include "mir.pb.h"

namespace mir_proto::benchmarks {
namespace {

void BM_DecodeProgramLibprotobuf(benchmark::State& state) {
    const std::string& bytes = benchmark_program();
    for (auto _ : state) {
        ::zarnel::tavex::mir::v1::ProgramMir program;
        if (!program.ParseFromString(bytes)) state.SkipWithError("parsing failed");
        benchmark::DoNotOptimize(program);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeProgramLibprotobuf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mir_proto::benchmarks
