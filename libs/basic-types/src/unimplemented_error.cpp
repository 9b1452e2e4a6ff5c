/*
 * Wraps the debug-quoted text in "UnimplementedError(...)".
 */
#include "basic_types/unimplemented_error.hpp"

#include "basic_types/debug_text.hpp"

namespace basic_types {

std::string UnimplementedError::debug_string() const {
    return "UnimplementedError(" + quote_debug(text_) + ")";
}

}  // namespace basic_types
