/*
 * Records each read as one half-open index run per address kind; a cell's read count is the number
 * of runs of its kind that cover it.
 */
#include "jit_compiler/protocols_model_read_counts.hpp"

namespace jit_compiler::models::protocols {

basic_types::Result<void, memory::ProtocolMemoryError> ReadCounts::add_read(
    memory::ProtocolAddress first, std::uint64_t cells) {
    if (cells == 0) return {};
    // If the end index overflows, the error returns before any run is stored.
    ZARNEL_TRY(const memory::ProtocolAddress end, first.advance(cells));
    runs_[static_cast<std::size_t>(first.kind)].push_back({first.index, end.index});
    return {};
}

std::uint64_t ReadCounts::reads(memory::ProtocolAddress cell) const {
    std::uint64_t count = 0;
    for (const Run& run : runs_[static_cast<std::size_t>(cell.kind)]) {
        if (run.first <= cell.index && cell.index < run.end) ++count;
    }
    return count;
}

}  // namespace jit_compiler::models::protocols
