/*
 * Turns operation ids and source reference indices into text, hands out fresh operation ids, and
 * hashes both identifier types. Operation id texts are built in a `CappedText`: the plain text of
 * a valid id is its debug form, and an invalid one gets a fixed phrase. The generator counts
 * upward, never hands out -1, and gives the largest 64-bit value once before it reports
 * exhaustion. Hashing feeds the 64-bit value into a keyed SipHash-1-3 hasher.
 */
#include "mir_model/identifiers.hpp"

#include <limits>
#include <utility>

#include "basic_types/keyed_hash.hpp"

namespace mir_model {

std::string OperationId::to_string() const {
    basic_types::CappedText text;
    write_text(text);
    return std::move(text).finish();
}

void OperationId::write_text(basic_types::CappedText& out) const {
    // A valid id reads the same in both texts, e.g. "OperationId(7)".
    if (is_valid()) {
        write_debug_text(out);
    } else {
        out += "invalid operation ID";
    }
}

std::string OperationId::debug_string() const {
    basic_types::CappedText text;
    write_debug_text(text);
    return std::move(text).finish();
}

void OperationId::write_debug_text(basic_types::CappedText& out) const {
    out += "OperationId(";
    basic_types::append_decimal(out, id_);
    out += ')';
}

std::string SourceRefIndex::debug_string() const {
    return "SourceRefIndex(" + std::to_string(index_) + ")";
}

std::string OperationIdsExhausted::to_string() const { return "no fresh operation id left"; }

OperationIdGenerator OperationIdGenerator::after(OperationId last) noexcept {
    // Past the largest id there is nothing left to give, so the generator starts exhausted and its
    // first `next_id` already fails.
    if (last.value() == std::numeric_limits<std::int64_t>::max()) return {0, true};
    return with_next(last.value() + 1);
}

basic_types::Result<OperationId, OperationIdsExhausted> OperationIdGenerator::next_id() noexcept {
    // Exhaustion is final: every later call fails too.
    if (exhausted_) return basic_types::Err{OperationIdsExhausted{}};
    // -1 reads as "no operation", so it is never handed out.
    if (next_ == OperationId::INVALID) next_ = 0;
    const OperationId id(next_);
    // The largest value is still handed out, but incrementing past it would overflow, so the flag
    // ends the sequence instead; with `next_` at the maximum, this call returns it and the next
    // call fails.
    if (next_ == std::numeric_limits<std::int64_t>::max()) {
        exhausted_ = true;
    } else {
        ++next_;
    }
    return id;
}

}  // namespace mir_model

std::size_t std::hash<mir_model::OperationId>::operator()(
    mir_model::OperationId id) const noexcept {
    basic_types::SipHasher13 hasher = basic_types::keyed_hasher();
    // The cast keeps the bits, so a negative id hashes as its two's-complement value, -1 as 2^64 -
    // 1.
    hasher.write_u64(static_cast<std::uint64_t>(id.value()));
    return static_cast<std::size_t>(hasher.finish());
}

std::size_t std::hash<mir_model::SourceRefIndex>::operator()(
    mir_model::SourceRefIndex index) const noexcept {
    basic_types::SipHasher13 hasher = basic_types::keyed_hasher();
    hasher.write_u64(index.value());
    return static_cast<std::size_t>(hasher.finish());
}
