#pragma once

// Identifiers of a program: `OperationId` names an operation (and a function: both share one
// id space), `SourceRefIndex` a position in the program's list of source references, and
// `OperationIdGenerator` hands out fresh operation ids.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "basic_types/capped_text.hpp"
#include "basic_types/result.hpp"

namespace mir_model {

// A signed 64-bit operation identifier; -1 is the invalid id, meaning "none". Ordered and
// compared as the signed number, so operation maps iterate in ascending signed order. A
// default-made id is the invalid one.
class OperationId {
  public:
    static constexpr std::int64_t INVALID = -1;

    constexpr OperationId() noexcept = default;
    constexpr explicit OperationId(std::int64_t id) noexcept : id_(id) {}
    static constexpr OperationId with_id(std::int64_t id) noexcept { return OperationId(id); }
    static constexpr OperationId invalid() noexcept { return OperationId(INVALID); }

    constexpr std::int64_t value() const noexcept { return id_; }
    constexpr bool is_valid() const noexcept { return id_ != INVALID; }

    // Display text: "invalid operation ID" for -1, otherwise the debug text.
    std::string to_string() const;
    void write_text(basic_types::CappedText& out) const;
    // Debug text: "OperationId(5)", "OperationId(-3)", "OperationId(-1)".
    std::string debug_string() const;
    void write_debug_text(basic_types::CappedText& out) const;

    friend constexpr bool operator==(OperationId, OperationId) noexcept = default;
    friend constexpr std::strong_ordering operator<=>(OperationId, OperationId) noexcept = default;

  private:
    std::int64_t id_ = INVALID;
};

// An unsigned 64-bit position in `ProgramMIR::source_refs`. It may point past the list; the
// lookups say so.
class SourceRefIndex {
  public:
    constexpr SourceRefIndex() noexcept = default;
    constexpr explicit SourceRefIndex(std::uint64_t index) noexcept : index_(index) {}

    constexpr std::uint64_t value() const noexcept { return index_; }

    // Debug text: "SourceRefIndex(3)".
    std::string debug_string() const;

    friend constexpr bool operator==(SourceRefIndex, SourceRefIndex) noexcept = default;

  private:
    std::uint64_t index_ = 0;
};

// The failure of `OperationIdGenerator::next_id` once every id above the start is taken.
class OperationIdsExhausted {
  public:
    // "no fresh operation id left"
    std::string to_string() const;
    friend bool operator==(OperationIdsExhausted, OperationIdsExhausted) noexcept = default;
};

// Hands out consecutive ascending ids, starting at `next`. It never wraps around: after the
// largest 64-bit id it fails, because a wrapped id would name an existing operation. It never
// hands out the invalid id -1 either (it goes from -2 straight to 0). It keeps no record of
// what it has handed out.
class OperationIdGenerator {
  public:
    static constexpr OperationIdGenerator with_next(std::int64_t next) noexcept {
        return OperationIdGenerator(next, false);
    }
    // The generator whose first id is the one after `last` (exhausted when `last` is the
    // largest id).
    static OperationIdGenerator after(OperationId last) noexcept;

    basic_types::Result<OperationId, OperationIdsExhausted> next_id() noexcept;

  private:
    constexpr OperationIdGenerator(std::int64_t next, bool exhausted) noexcept
        : next_(next), exhausted_(exhausted) {}

    std::int64_t next_;
    bool exhausted_;
};

}  // namespace mir_model

template <>
struct std::hash<mir_model::OperationId> {
    std::size_t operator()(mir_model::OperationId id) const noexcept;
};

template <>
struct std::hash<mir_model::SourceRefIndex> {
    std::size_t operator()(mir_model::SourceRefIndex index) const noexcept;
};
