#pragma once

// Lets GoogleTest show types by their debug texts, and builds compound types in few words.

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tavex_type/lib.hpp"

namespace tavex_type {
inline void PrintTo(const TavexType& type, std::ostream* out) {
    *out << type.debug_string();
}

namespace test_types {
inline TavexType array_of(TavexType inner, std::uint64_t size) {
    return TavexType::make_array(std::move(inner), size);
}
inline TavexType tuple_of(TavexType left, TavexType right) {
    return TavexType::make_tuple(std::move(left), std::move(right));
}
inline TavexType n_tuple_of(std::vector<TavexType> types) {
    return TavexType::make_n_tuple(std::move(types));
}
inline TavexType object_of(std::vector<std::pair<std::string, TavexType>> members) {
    TavexType::MemberMap map;
    for (auto& [name, type] : members) map.insert_or_assign(name, std::move(type));
    return TavexType::make_object(std::move(map));
}
}  // namespace test_types
}  // namespace tavex_type
