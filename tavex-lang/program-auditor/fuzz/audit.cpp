// Program bytes from outside, measured end to end: decoding, validation, both compiler passes
// and the counts must end in figures or a ProgramAuditorError, within bounded time and memory,
// whatever the bytes. Measured figures must agree with each other.

#include <cstddef>
#include <cstdint>
#include <span>

#include "program_auditor/request.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto measured =
        program_auditor::ProgramAuditorRequest::from_raw_mir(std::span(data, size));
    if (!measured) {
        (void)measured.error().to_string();
        if (const auto cause = measured.error().cause()) (void)cause->to_string();
        return 0;
    }
    std::uint64_t counted = 0;
    for (const auto& [name, count] : measured->instructions) counted += count;
    if (counted != measured->total_instructions || measured->total_instructions == 0 ||
        measured->memory_size == 0) {
        __builtin_trap();
    }
    return 0;
}
