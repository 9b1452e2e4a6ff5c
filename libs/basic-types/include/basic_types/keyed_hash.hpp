#pragma once

// A hash for maps whose keys come from outside (value names, object member names, party sets):
// SipHash-1-3 under a key drawn at random once per process, so that nobody who does not know
// the key can choose keys that collide, and a map of n such keys costs O(n) whatever they are.
// The values differ from run to run: nothing may depend on the order of such a map.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "basic_types/party.hpp"
#include "basic_types/sip_hasher.hpp"

namespace basic_types {

// The process's key, 128 bits from the operating system's entropy source on first use.
struct HashKey {
    std::uint64_t k0;
    std::uint64_t k1;
};
const HashKey& process_hash_key();

// A SipHash-1-3 hasher under the process key.
inline SipHasher13 keyed_hasher() {
    const HashKey& key = process_hash_key();
    return SipHasher13(key.k0, key.k1);
}

// The hash functor of such maps: `std::unordered_map<std::string, V, KeyedHash>`.
struct KeyedHash {
    std::size_t operator()(std::string_view text) const noexcept {
        SipHasher13 hasher = keyed_hasher();
        hasher.write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        return static_cast<std::size_t>(hasher.finish());
    }
    // A list of small numbers, such as positions of parties.
    std::size_t operator()(std::span<const std::uint16_t> numbers) const noexcept {
        SipHasher13 hasher = keyed_hasher();
        for (const std::uint16_t number : numbers) {
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(number),
                                           static_cast<std::uint8_t>(number >> 8)};
            hasher.write(bytes);
        }
        return static_cast<std::size_t>(hasher.finish());
    }
    std::size_t operator()(const PartyId& party) const noexcept {
        SipHasher13 hasher = keyed_hasher();
        party.hash_into(hasher);
        return static_cast<std::size_t>(hasher.finish());
    }
};

}  // namespace basic_types
