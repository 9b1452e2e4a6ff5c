/*
 * Hashes a party from its name's bytes followed by its source reference index, the same two fields
 * that party equality compares.
 */
#include "mir_model/records.hpp"

#include <span>

#include "basic_types/keyed_hash.hpp"

std::size_t std::hash<mir_model::Party>::operator()(const mir_model::Party& party) const noexcept {
    basic_types::SipHasher13 hasher = basic_types::keyed_hasher();
    hasher.write(std::span(reinterpret_cast<const std::uint8_t*>(party.name.data()),
                           party.name.size()));
    hasher.write_u64(party.source_ref_index.value());
    return static_cast<std::size_t>(hasher.finish());
}
