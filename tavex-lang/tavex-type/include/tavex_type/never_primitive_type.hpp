#pragma once

#include <string>

namespace tavex_type {

// A type without values: the value model's payload for the variants that a value kind cannot
// hold (share variants of clear values, clear secret variants of shared values), so that such
// values cannot be built. Copy, equality and the debug text only complete the value model's
// operations; no call can reach them.
class NeverPrimitiveType {
  public:
    NeverPrimitiveType() = delete;

    std::string debug_string() const { return "NeverPrimitiveType"; }
    friend bool operator==(const NeverPrimitiveType&, const NeverPrimitiveType&) = default;
};

}  // namespace tavex_type
