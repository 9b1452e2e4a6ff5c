/*
 * Gives each TypeError kind a display message and a debug name; Unimplemented takes its text from
 * the value it holds, and a kind outside the switch yields an empty string.
 */
#include "tavex_type/type_error.hpp"

#include "basic_types/debug_text.hpp"

namespace tavex_type {

std::string TypeError::to_string() const {
    switch (kind_) {
        case Kind::NonEmptyVecOnly:
            return "only a non-empty vector is allowed";
        case Kind::HomogeneousVecOnly:
            return "only a vector with homogeneous types (same type variant) is allowed";
        case Kind::MaxRecursionDepthExceeded:
            return "maximum recursion depth of " + std::to_string(MAX_RECURSION_DEPTH) +
                   " exceeded";
        case Kind::ZeroValue:
            return "providing zero is not possible";
        case Kind::Unimplemented:
            // Only this kind reads `unimplemented_`, so an Unimplemented error must hold one.
            return unimplemented_->to_string();
    }
    return {};
}

std::string TypeError::debug_string() const {
    switch (kind_) {
        case Kind::NonEmptyVecOnly:
            return "NonEmptyVecOnly";
        case Kind::HomogeneousVecOnly:
            return "HomogeneousVecOnly";
        case Kind::MaxRecursionDepthExceeded:
            return "MaxRecursionDepthExceeded";
        case Kind::ZeroValue:
            return "ZeroValue";
        case Kind::Unimplemented:
            return "Unimplemented(" + basic_types::quote_debug(unimplemented_->text()) + ")";
    }
    return {};
}

}  // namespace tavex_type
