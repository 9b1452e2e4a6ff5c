#include "tavex_compiler_backend/literal_value.hpp"

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "basic_types/debug_text.hpp"
#include "math_lib/gmp_memory.hpp"

namespace tavex_compiler_backend::literal_value {

namespace {

using basic_types::Err;
using tavex_type::TavexTypeKind;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The most significant digits a number below 2^max_literal_bits can have: 2^(2^20) has
// floor(2^20 log10 2) + 1 = 315653 of them.
constexpr std::size_t kMaxLiteralDigits = 315653;
static_assert(max_literal_bits == std::uint64_t{1} << 20, "kMaxLiteralDigits follows the bound");

// The number that `text` spells, or nothing. GMP only ever sees digits that this function
// checked, never more than the bound allows, and the memory for them is taken before it runs
// (gmp_memory.hpp): a shortage is std::bad_alloc, as for any other allocation of the
// compilation, never an abort inside GMP.
std::optional<mpz_class> parse_decimal(std::string_view text, bool allow_minus) {
    bool negative = false;
    if (allow_minus && text.starts_with('-') && !text.substr(1).starts_with('+')) {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.starts_with('+') && !text.substr(1).starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() == '_') return std::nullopt;

    // Leading zeros add nothing to the width, so they are not kept.
    std::vector<unsigned char> digits;
    for (const char c : text) {
        if (is_ascii_digit(c)) {
            if (digits.empty() && c == '0') continue;
            if (digits.size() == kMaxLiteralDigits) return std::nullopt;
            digits.push_back(static_cast<unsigned char>(c - '0'));
        } else if (c != '_') {
            return std::nullopt;
        }
    }
    mpz_class number;
    math_lib::gmp_memory::or_bad_alloc(math_lib::gmp_memory::assign_decimal_digits(number, digits));
    if (mpz_sizeinbase(number.get_mpz_t(), 2) > max_literal_bits) return std::nullopt;
    if (negative) mpz_neg(number.get_mpz_t(), number.get_mpz_t());
    return number;
}

// Only ASCII upper-case letters lower-case by the Unicode rules into the letters of "true" and
// "false" (every other character lower-cases to something non-ASCII, or to "k" or "i"), so an
// ASCII case-insensitive comparison takes exactly the texts that the Unicode rule takes.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

}  // namespace

std::string LiteralValueError::to_string() const {
    switch (kind_) {
        case Kind::ParsingFailed:
            return "failed to parse " + value_ + " as a " + type_name_ + " literal value";
        case Kind::Unimplemented:
            return "not implemented: " + unimplemented_->to_string();
    }
    return {};
}

std::string LiteralValueError::debug_string() const {
    switch (kind_) {
        case Kind::ParsingFailed:
            return "ParsingFailed(" + basic_types::quote_debug(value_) + ", " +
                   basic_types::quote_debug(type_name_) + ")";
        case Kind::Unimplemented:
            return "Unimplemented(" + unimplemented_->debug_string() + ")";
    }
    return {};
}

basic_types::Result<LiteralValue, LiteralValueError> LiteralValueExt::from_str(
    std::string_view text, const tavex_type::TavexType& ty) {
    switch (ty.to_type_kind()) {
        case TavexTypeKind::Integer:
            if (auto number = parse_decimal(text, true)) {
                return LiteralValue::new_integer(tavex_value::TavexInt(std::move(*number)));
            }
            return Err{LiteralValueError::parsing_failed(std::string(text), "integer")};
        case TavexTypeKind::UnsignedInteger:
            if (auto number = parse_decimal(text, false)) {
                return LiteralValue::new_unsigned_integer(
                    tavex_value::TavexUint(std::move(*number)));
            }
            return Err{LiteralValueError::parsing_failed(std::string(text), "unsigned integer")};
        case TavexTypeKind::Boolean:
            if (equals_ignoring_ascii_case(text, "true")) return LiteralValue::new_boolean(true);
            if (equals_ignoring_ascii_case(text, "false")) return LiteralValue::new_boolean(false);
            return Err{LiteralValueError::parsing_failed(std::string(text), "boolean")};
        default:
            return Err{LiteralValueError(
                basic_types::UnimplementedError("literal of type " + ty.debug_string()))};
    }
}

}  // namespace tavex_compiler_backend::literal_value
