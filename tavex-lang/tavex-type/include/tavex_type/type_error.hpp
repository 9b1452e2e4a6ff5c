#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "basic_types/unimplemented_error.hpp"

namespace tavex_type {

// The greatest depth (a primitive type counting 1) that the depth-limited constructors of types
// and values accept.
inline constexpr std::uint64_t MAX_RECURSION_DEPTH = 100;

// The error of type and value construction. Display texts:
//   NonEmptyVecOnly            "only a non-empty vector is allowed"
//   HomogeneousVecOnly         "only a vector with homogeneous types (same type variant) is
//   allowed" MaxRecursionDepthExceeded  "maximum recursion depth of 100 exceeded" ZeroValue
//   "providing zero is not possible" Unimplemented              the text followed by " is
//   unimplemented"
// The debug text is the variant name, and `Unimplemented("text")` for the last one.
class TypeError {
  public:
    enum class Kind : std::uint8_t {
        NonEmptyVecOnly,
        HomogeneousVecOnly,
        MaxRecursionDepthExceeded,
        ZeroValue,
        Unimplemented,
    };

    static TypeError non_empty_vec_only() { return TypeError(Kind::NonEmptyVecOnly); }
    static TypeError homogeneous_vec_only() { return TypeError(Kind::HomogeneousVecOnly); }
    static TypeError max_recursion_depth_exceeded() {
        return TypeError(Kind::MaxRecursionDepthExceeded);
    }
    static TypeError zero_value() { return TypeError(Kind::ZeroValue); }
    static TypeError unimplemented(std::string text) {
        return TypeError(basic_types::UnimplementedError(std::move(text)));
    }
    TypeError(basic_types::UnimplementedError error)
        : kind_(Kind::Unimplemented), unimplemented_(std::move(error)) {}

    Kind kind() const noexcept { return kind_; }
    // The wrapped error of an `Unimplemented` error; null for the other kinds.
    const basic_types::UnimplementedError* unimplemented_error() const noexcept {
        return unimplemented_ ? &*unimplemented_ : nullptr;
    }

    std::string to_string() const;
    std::string debug_string() const;

    friend bool operator==(const TypeError&, const TypeError&) = default;

  private:
    explicit TypeError(Kind kind) noexcept : kind_(kind) {}

    Kind kind_;
    std::optional<basic_types::UnimplementedError> unimplemented_;
};

}  // namespace tavex_type
