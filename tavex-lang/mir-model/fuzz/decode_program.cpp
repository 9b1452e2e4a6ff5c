// Program bytes from outside: decoding and conversion into the model must end in a program or
// a ProtoError, within bounded time and memory, whatever the bytes. Memory is bounded by 24
// times the input's size: a decoded program holds nothing that the bytes did not spell, and no
// record is more than 24 times the smallest bytes that spell it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_support/allocation_bound.hpp"
#include "mir_model/proto.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz_support::AllocationBound bound(size, 24, std::size_t{16} << 20);
    auto program =
        mir_model::proto::ConvertProto<mir_model::model::ProgramMIR>::try_decode(std::span(data, size));
    if (!program) (void)program.error().to_string();
    return 0;
}
