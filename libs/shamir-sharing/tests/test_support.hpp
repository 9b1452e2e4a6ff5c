#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "basic_types/party.hpp"
#include "math_lib/random.hpp"

namespace shamir_sharing::testing {

inline basic_types::PartyId id(std::vector<std::uint8_t> bytes) {
    return basic_types::PartyId(std::move(bytes));
}

// `count` distinct parties, not in ascending order.
inline std::vector<basic_types::PartyId> parties(std::size_t count) {
    std::vector<basic_types::PartyId> out;
    out.reserve(count);
    for (std::size_t i = count; i-- > 0;) out.push_back(basic_types::PartyId::from_u64(i * 7919));
    return out;
}

// A uniformly shuffled copy, from the library's generator.
template <class T>
std::vector<T> shuffled(std::vector<T> items) {
    auto& rng = math_lib::thread_rng();
    for (std::size_t i = items.size(); i > 1; --i) {
        std::swap(items[i - 1], items[rng.next_u64() % i]);
    }
    return items;
}

}  // namespace shamir_sharing::testing
