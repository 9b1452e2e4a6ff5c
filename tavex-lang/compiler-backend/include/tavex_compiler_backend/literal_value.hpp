#pragma once

// Program literals: the text of a literal parsed by its declared type.
//
//     auto value = LiteralValueExt::from_str(literal.value, literal.ty);
//
// Only Integer, UnsignedInteger and Boolean literals exist. Numbers are decimal: an optional
// sign ("-" for Integer only, "+" for both), then ASCII digits, with underscores allowed
// anywhere after the first digit ("1_000", "1_"). Nothing else is taken: no blanks, no
// prefixes, no exponents. A number whose magnitude is wider than `max_literal_bits` is not
// taken either (leading zeros do not count). Booleans are "true" or "false" in any letter case.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "basic_types/result.hpp"
#include "basic_types/unimplemented_error.hpp"
#include "tavex_type/lib.hpp"
#include "tavex_value/literal.hpp"

namespace tavex_compiler_backend::literal_value {

using LiteralValue = tavex_value::TavexValue<tavex_value::LiteralPrimitiveTypes>;

// The widest magnitude of a number literal, in bits: the bound that the value classes put on
// the integers given to them. A wider literal fails as ParsingFailed.
inline constexpr std::uint64_t max_literal_bits = std::uint64_t{1} << 20;

// Display texts:
//   ParsingFailed   "failed to parse {value} as a {type} literal value", type being "integer",
//                   "unsigned integer" or "boolean"
//   Unimplemented   "not implemented: " and the inner error's display text
// Debug texts: `ParsingFailed("12a", "integer")`, `Unimplemented(UnimplementedError("..."))`.
class LiteralValueError {
  public:
    enum class Kind : std::uint8_t { ParsingFailed, Unimplemented };

    static LiteralValueError parsing_failed(std::string value, std::string type_name) {
        return LiteralValueError(std::move(value), std::move(type_name));
    }
    LiteralValueError(basic_types::UnimplementedError error)
        : kind_(Kind::Unimplemented), unimplemented_(std::move(error)) {}

    Kind kind() const noexcept { return kind_; }
    // The literal's text as given and the type word; empty for `Unimplemented`.
    const std::string& value() const noexcept { return value_; }
    const std::string& type_name() const noexcept { return type_name_; }
    // The wrapped cause: the inner error of `Unimplemented`, null for `ParsingFailed` (the
    // reason why a text did not parse is not kept).
    const basic_types::UnimplementedError* source() const noexcept {
        return unimplemented_ ? &*unimplemented_ : nullptr;
    }

    std::string to_string() const;
    std::string debug_string() const;

    friend bool operator==(const LiteralValueError&, const LiteralValueError&) = default;

  private:
    LiteralValueError(std::string value, std::string type_name)
        : kind_(Kind::ParsingFailed), value_(std::move(value)), type_name_(std::move(type_name)) {}

    Kind kind_;
    std::string value_;
    std::string type_name_;
    std::optional<basic_types::UnimplementedError> unimplemented_;
};

struct LiteralValueExt {
    // The value of the literal text `text` of type `ty`. Any type other than Integer,
    // UnsignedInteger and Boolean is `Unimplemented` ("literal of type {ty debug text}"),
    // whatever the text; a text that does not follow its type's syntax is `ParsingFailed`.
    static basic_types::Result<LiteralValue, LiteralValueError> from_str(
        std::string_view text, const tavex_type::TavexType& ty);
};

}  // namespace tavex_compiler_backend::literal_value
