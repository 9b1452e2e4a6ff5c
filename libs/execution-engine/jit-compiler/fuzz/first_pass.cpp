// Program bytes from outside, straight into the first pass without validation: translation
// must end in bytecode or a MIR2BytecodeError, within bounded time and memory, whatever the
// program holds (cycles, keys that differ from ids, huge declared sizes, dangling references).

#include <cstddef>
#include <cstdint>
#include <span>

#include "jit_compiler/mir2bytecode.hpp"
#include "mir_model/proto.hpp"
#include "tavex_type/type_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Decoded and compiled under one table, as the auditor does.
    const tavex_type::EnsuredTypeTable types;
    auto program =
        mir_model::proto::ConvertProto<mir_model::model::ProgramMIR>::try_decode(std::span(data, size));
    if (!program) return 0;
    auto bytecode = jit_compiler::mir2bytecode::MIR2Bytecode::transform(*program);
    if (!bytecode) {
        (void)bytecode.error().to_string();
        (void)bytecode.error().debug_string();
        return 0;
    }
    for (const auto& operation : bytecode->operations()) (void)operation.to_string();
    return 0;
}
