#include "jit_compiler/protocols_model_read_counts.hpp"

namespace jit_compiler::models::protocols {

basic_types::Result<void, memory::ProtocolMemoryError> ReadCounts::add_read(
    memory::ProtocolAddress first, std::uint64_t cells) {
    if (cells == 0) return {};
    ZARNEL_TRY(const memory::ProtocolAddress end, first.advance(cells));
    auto& bounds = run_bounds_[static_cast<std::size_t>(first.kind)];
    // A bound that comes back to 0 stays: erasing it would save nothing worth the lookups.
    ++bounds[first.index];
    --bounds[end.index];
    return {};
}

std::uint64_t ReadCounts::reads(memory::ProtocolAddress cell) const {
    const auto& bounds = run_bounds_[static_cast<std::size_t>(cell.kind)];
    std::int64_t open_runs = 0;
    for (auto it = bounds.begin(); it != bounds.end() && it->first <= cell.index; ++it) {
        open_runs += it->second;
    }
    return static_cast<std::uint64_t>(open_runs);
}

}  // namespace jit_compiler::models::protocols
