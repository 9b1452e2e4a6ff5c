// Program bytes from outside: decoding and conversion into the model must end in a program or
// a ProtoError, within bounded time and memory, whatever the bytes.

#include <cstddef>
#include <cstdint>
#include <span>

#include "mir_model/proto.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto program =
        mir_model::proto::ConvertProto<mir_model::model::ProgramMIR>::try_decode(std::span(data, size));
    if (!program) (void)program.error().to_string();
    return 0;
}
