// Program bytes from outside, measured end to end: decoding, validation, both compiler passes
// and the counts must end in figures or a ProgramAuditorError, within bounded time and memory,
// whatever the bytes. Measured figures must agree with each other, and a failure's text as
// callers are shown it stays within the failure-text cap.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "basic_types/capped_text.hpp"
#include "program_auditor/request.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto measured =
        program_auditor::ProgramAuditorRequest::from_raw_mir(std::span(data, size));
    if (!measured) {
        basic_types::CappedText text(basic_types::FAILURE_TEXT_CAP);
        measured.error().write_text(text);
        if (std::move(text).finish().size() > basic_types::FAILURE_TEXT_CAP) __builtin_trap();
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
