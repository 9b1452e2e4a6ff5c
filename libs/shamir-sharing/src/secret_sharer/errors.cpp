/*
 * Builds the display and debug texts of a share-generation failure. The display text prefixes the
 * wrapped error's text or the message. The debug text mirrors the variant name with its payload in
 * parentheses or braces.
 */
#include "shamir_sharing/secret_sharer/errors.hpp"

#include "basic_types/debug_text.hpp"

namespace shamir_sharing {

std::string GenerateSharesError::to_string() const {
    switch (kind_) {
        case ShareGeneration:
            return "share generation failed: " + share_generation()->to_string();
        case AbscissaMapping:
            return "abscissa mapping failed";
        case InvalidOperation:
            return "invalid operation: " + *msg();
    }
    return {};
}

std::string GenerateSharesError::debug_string() const {
    switch (kind_) {
        case ShareGeneration:
            return "ShareGeneration(" + share_generation()->debug_string() + ")";
        case AbscissaMapping:
            return "AbscissaMapping";
        case InvalidOperation:
            // quote_debug wraps the message in quotes and escapes inner quotes, so the message a
            // "b" prints as "a \"b\"".
            return "InvalidOperation { msg: " + basic_types::quote_debug(*msg()) + " }";
    }
    return {};
}

}  // namespace shamir_sharing
