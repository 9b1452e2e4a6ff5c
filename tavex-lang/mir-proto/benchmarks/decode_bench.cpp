// Decoding throughput of a large program. With libprotobuf installed the same program is also
// parsed by libprotobuf's generated parser in the same run (libprotobuf/decode_libprotobuf.cpp).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "../tests/wire_writer.hpp"
#include "benchmark_program.hpp"
#include "mir_proto/program.hpp"

namespace mir_proto::benchmarks {

using testing::array_type;
using testing::integer_type;
using testing::primitive_type;
using testing::Wire;

// The lambda runs once, on the first call, to initialise the function-local static; every later
// call returns the same string. The field numbers of operations follow operations.hpp: 2 is the
// type, 3 the source reference index, and alternative k of the oneof is field k + 3.
const std::string& benchmark_program() {
    static const std::string bytes = [] {
        constexpr std::uint64_t kOperations = 100'000;
        // These type messages are built once and reused by every input, operation and output
        // below.
        const Wire secret_integer = primitive_type(4);
        const Wire secret_array = array_type(secret_integer, 16);
        Wire program;
        program.message(2, Wire().text(1, "dealer").uint(2, 0));
        // Eight inputs alternate between the two secret types, with odd `i` taking the integer
        // type. They are named "input_0" to "input_7".
        for (int i = 0; i < 8; ++i) {
            program.message(3, Wire()
                                   .message(1, i % 2 ? secret_integer : secret_array)
                                   .text(2, "dealer")
                                   .text(3, "input_" + std::to_string(i))
                                   .text(4, "an input of the benchmark program")
                                   .uint(5, 1));
        }
        for (std::uint64_t id = 0; id < kOperations; ++id) {
            // Operations cycle through eight shapes by `id % 8`; each uses `id` as its own id
            // field.
            Wire operation = Wire().uint(1, id);
            switch (id % 8) {
                case 0:
                    // Field 8 is InputReference. Since `id % 8` is 0 here, it always refers to
                    // "input_0".
                    operation.message(2, secret_integer)
                        .message(8, Wire().text(1, "input_" + std::to_string(id % 8)));
                    break;
                case 1:
                case 2:
                case 3:
                    // Field 4 is BinaryOperation. `id % 22` runs over all 22 variant numbers
                    // because ids 1, 2 and 3 mod 8 cover both parities.
                    operation.message(2, secret_integer)
                        .message(4, Wire().uint(1, id % 22).uint(2, id - 1).uint(3, id - 2));
                    break;
                case 4:
                    // Field 5 is UnaryOperation, with variant number 2 and operand `id - 1`.
                    operation.message(2, primitive_type(6))
                        .message(5, Wire().uint(1, 2).uint(2, id - 1));
                    break;
                case 5:
                    // Field 13 is NewOperation. Its four elements are sent as one packed run.
                    operation.message(2, secret_array)
                        .message(13, Wire().packed(1, {id - 5, id - 4, id - 3, id - 2}));
                    break;
                case 6:
                    // Field 14 is ArrayAccessor: element 3 of operation `id - 1`.
                    operation.message(2, secret_integer)
                        .message(14, Wire().uint(1, 3).uint(2, id - 1));
                    break;
                default:
                    // Field 18 is CastOperation: the target `id - 1` and a cast to the integer
                    // type.
                    operation.message(2, integer_type())
                        .message(18, Wire().uint(1, id - 1).message(2, integer_type()));
                    break;
            }
            // Source reference indices 0 to 999 fall within the 1000 references written at the
            // end.
            operation.uint(3, id % 1000);
            // Each operation goes into a map entry whose key equals its id.
            program.message(6, Wire().uint(1, id).message(2, operation));
        }
        // The single output names the last operation, `kOperations - 1`.
        program.message(5, Wire()
                               .text(1, "result")
                               .uint(2, kOperations - 1)
                               .text(3, "dealer")
                               .message(4, integer_type())
                               .uint(5, 2));
        program.message(7, Wire().text(1, "main.py").text(2, std::string(4000, 'x')));
        // The 1000 references of 4 bytes each, at offset 4 × line, tile exactly the 4000-byte
        // source text.
        for (std::uint32_t line = 0; line < 1000; ++line) {
            program.message(8,
                            Wire().text(1, "main.py").uint(2, line).uint(3, 4 * line).uint(4, 4));
        }
        return program.str();
    }();
    return bytes;
}

namespace {

void BM_DecodeProgram(benchmark::State& state) {
    const std::string& bytes = benchmark_program();
    // Each iteration decodes the whole program from scratch. A failed decode marks the run as
    // errored instead of reporting a time.
    for (auto _ : state) {
        auto program = zarnel::tavex::mir::v1::ProgramMir::decode(bytes);
        if (!program) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(program);
    }
    // Bytes processed turns the timing into throughput over the full program size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeProgram)->Unit(benchmark::kMillisecond);

// One list sent as `state.range(0)` packed runs of one element each: the time per element
// stays flat as the list grows.
void BM_DecodeOneElementPackedRuns(benchmark::State& state) {
    // The run count comes from the range below: 1000, 10000 and 100000.
    const auto runs_count = static_cast<std::uint64_t>(state.range(0));
    Wire runs;
    // Each call emits a separate packed run of field 1 holding one element. The decoder must
    // append every run to the same list.
    for (std::uint64_t i = 0; i < runs_count; ++i) runs.packed(1, {i});
    // The runs are nested as map entry (6), then operation (2), then NewOperation (13). The entry
    // carries no key.
    const std::string bytes =
        Wire().message(6, Wire().message(2, Wire().message(13, runs))).str();
    for (auto _ : state) {
        auto program = zarnel::tavex::mir::v1::ProgramMir::decode(bytes);
        if (!program) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(program);
    }
    // Items processed are the elements, so the reported rate is per element.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * runs_count));
}
BENCHMARK(BM_DecodeOneElementPackedRuns)->RangeMultiplier(10)->Range(1'000, 100'000);

}  // namespace
}  // namespace mir_proto::benchmarks
