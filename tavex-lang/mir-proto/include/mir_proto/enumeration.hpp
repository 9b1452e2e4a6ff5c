#pragma once

// The operations every enumeration of the program format has. An enumeration `E` is a scoped
// enum over `std::int32_t` whose values run from 0 without gaps, with a specialisation of
// `EnumNames<E>` listing the value names in order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "basic_types/result.hpp"

namespace mir_proto {

template <class E>
struct EnumNames;

// A number that names no value of the enumeration it was read as.
struct UnknownEnumValue {
    std::int32_t value;

    // "unknown enumeration value {value}"
    std::string to_string() const { return "unknown enumeration value " + std::to_string(value); }
    bool operator==(const UnknownEnumValue&) const = default;
};

template <class E>
constexpr std::int32_t to_i32(E value) noexcept {
    return static_cast<std::int32_t>(value);
}

template <class E>
constexpr bool is_valid(std::int32_t number) noexcept {
    return number >= 0 && static_cast<std::size_t>(number) < EnumNames<E>::names.size();
}

template <class E>
constexpr std::optional<E> from_i32(std::int32_t number) noexcept {
    if (!is_valid<E>(number)) return std::nullopt;
    return static_cast<E>(number);
}

template <class E>
basic_types::Result<E, UnknownEnumValue> try_from_i32(std::int32_t number) {
    if (!is_valid<E>(number)) return basic_types::Err{UnknownEnumValue{number}};
    return static_cast<E>(number);
}

// The value's name in the schema, for instance "LESS_EQ".
template <class E>
constexpr std::string_view as_str_name(E value) noexcept {
    return EnumNames<E>::names[static_cast<std::size_t>(value)];
}

// The value whose schema name is exactly `name` (case-sensitive, no prefix).
template <class E>
constexpr std::optional<E> from_str_name(std::string_view name) noexcept {
    const auto& names = EnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<E>(i);
    }
    return std::nullopt;
}

}  // namespace mir_proto
