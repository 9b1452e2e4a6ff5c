/*
 * Implements the interning table. `slot_of` probes linearly from the hash's low bits, and `intern`
 * appends a new name to the shared buffer and stores its tag with position + 1 in the free slot
 * found. When the index would pass half full, `reserve_slots` grows it and reinserts every name.
 */
#include "basic_types/name_table.hpp"

#include "basic_types/keyed_hash.hpp"

namespace basic_types {

NameTable::NameTable(std::size_t expected_names, std::size_t expected_bytes) {
    chars_.reserve(expected_bytes);
    ends_.reserve(expected_names);
    // Even with nothing expected the index starts at 16 slots, so the masks in `slot_of` and
    // `prefetch` never see an empty vector.
    reserve_slots(expected_names);
}

std::size_t NameTable::slot_of(std::string_view name, std::uint64_t hash) const noexcept {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t wanted = tag(hash);
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t stored = slots_[slot];
        // The probe ends only because `intern` keeps the index at most half full, so a free slot
        // always exists.
        if (stored == 0) return slot;
        if (stored >> POSITION_BITS == wanted &&
            this->name(static_cast<std::size_t>((stored & POSITION_MASK) - 1)) == name) {
            return slot;
        }
    }
}

void NameTable::reserve_slots(std::size_t names) {
    std::size_t capacity = 16;
    while (capacity / 2 < names) capacity *= 2;
    if (capacity <= slots_.size()) return;
    slots_.assign(capacity, 0);
    for (std::size_t position = 0; position < size(); ++position) {
        const std::uint64_t name_hash = hash(this->name(position));
        slots_[slot_of(this->name(position), name_hash)] =
            tag(name_hash) << POSITION_BITS | (position + 1);
    }
}

std::uint64_t NameTable::hash(std::string_view name) noexcept { return KeyedHash{}(name); }

std::pair<std::size_t, bool> NameTable::intern(std::string_view name, std::uint64_t hash) {
    std::size_t slot = slot_of(name, hash);
    if (slots_[slot] != 0) return {static_cast<std::size_t>((slots_[slot] & POSITION_MASK) - 1), false};
    // With 8 names in 16 slots, the ninth calls reserve_slots(18), which grows the index to 64
    // slots. The slot is then looked up again, since the old index is gone.
    if (size() + 1 > slots_.size() / 2) {
        reserve_slots(2 * (size() + 1));
        slot = slot_of(name, hash);
    }
    const std::size_t position = size();
    chars_.append(name);
    ends_.push_back(chars_.size());
    slots_[slot] = tag(hash) << POSITION_BITS | (position + 1);
    return {position, true};
}

std::optional<std::size_t> NameTable::find(std::string_view name) const noexcept {
    const std::uint64_t stored = slots_[slot_of(name, hash(name))];
    if (stored == 0) return std::nullopt;
    return static_cast<std::size_t>((stored & POSITION_MASK) - 1);
}

}  // namespace basic_types
