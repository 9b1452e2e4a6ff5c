#pragma once

// Lets GoogleTest show types by their debug texts.

#include <ostream>

#include "tavex_type/tavex_type.hpp"

namespace tavex_type {
inline void PrintTo(const TavexType& type, std::ostream* out) {
    *out << type.debug_string();
}
}  // namespace tavex_type
