#pragma once

// Insertion-ordered maps: `IndexMap` and its hashable wrapper `HashableIndexMap`, the member
// map of object types.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "basic_types/debug_text.hpp"
#include "basic_types/keyed_hash.hpp"

namespace tavex_type {

namespace detail {

// The splitmix64 finaliser: every input bit reaches every output bit.
constexpr std::uint64_t mix64(std::uint64_t x) noexcept {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// Order-dependent: feeds `value` into `seed`.
constexpr std::uint64_t hash_combine(std::uint64_t seed, std::uint64_t value) noexcept {
    return mix64(seed + 0x9e3779b97f4a7c15ULL + mix64(value));
}

// One map entry, as a term of an order-independent sum.
constexpr std::uint64_t map_entry_hash(std::uint64_t key_hash, std::uint64_t value_hash) noexcept {
    return mix64(hash_combine(key_hash, value_hash));
}

// A map from its entry count and the wrapping sum of its entry hashes: the sum is
// commutative, so maps that are equal whatever their order hash equally.
constexpr std::uint64_t map_hash(std::uint64_t entry_count, std::uint64_t entry_hash_sum) noexcept {
    return hash_combine(mix64(entry_count), entry_hash_sum);
}

}  // namespace detail

// A map that keeps its entries in insertion order. Assigning to a key that is already present
// replaces its value in place: the entry keeps its position. Lookups are constant time (small
// maps scan, larger ones keep an open-addressing index of entry positions).
//
// Iteration is read-only and yields `const std::pair<K, V>&` in insertion order; values are
// changed through `value_at` or `find`, keys never change.
//
// Equality is order-free: the same number of entries and, for every key of one map, an equal
// value under the same key in the other.
template <class K, class V>
class IndexMap {
  public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<K, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    IndexMap() = default;
    IndexMap(std::initializer_list<value_type> entries) {
        reserve(entries.size());
        for (const auto& entry : entries) insert_or_assign(entry.first, entry.second);
    }

    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    void reserve(std::size_t count) { entries_.reserve(count); }

    // Appends (key, value), or replaces the value of `key` where it stands. True when the key
    // was new.
    bool insert_or_assign(K key, V value) {
        const std::uint64_t hash = hash_key(key);
        if (const auto index = index_of(key, hash)) {
            entries_[*index].second = std::move(value);
            return false;
        }
        entries_.emplace_back(std::move(key), std::move(value));
        if (!slots_.empty() && 2 * entries_.size() <= slots_.size()) {
            place_in_index(entries_.size() - 1, hash);
        } else if (entries_.size() > kLinearScanLimit) {
            rebuild_index();
        }
        return true;
    }

    const V* find(const K& key) const {
        const auto index = index_of(key, hash_key(key));
        return index ? &entries_[*index].second : nullptr;
    }
    V* find(const K& key) {
        const auto index = index_of(key, hash_key(key));
        return index ? &entries_[*index].second : nullptr;
    }
    bool contains(const K& key) const { return index_of(key, hash_key(key)).has_value(); }

    // The entry at `index` in insertion order (index < size()).
    const value_type& entry(std::size_t index) const {
        assert(index < entries_.size());
        return entries_[index];
    }
    V& value_at(std::size_t index) {
        assert(index < entries_.size());
        return entries_[index].second;
    }

    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }

    friend bool operator==(const IndexMap& a, const IndexMap& b) {
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a) {
            const V* other = b.find(key);
            if (other == nullptr || !(*other == value)) return false;
        }
        return true;
    }

  private:
    static constexpr std::size_t kLinearScanLimit = 8;

    // The index's own hash, keyed: member names come from peers, and names chosen to collide
    // would make every lookup a scan. The stable `hash()` below is a separate matter.
    static std::uint64_t hash_key(const K& key) { return basic_types::KeyedHash{}(key); }

    std::optional<std::size_t> index_of(const K& key, std::uint64_t hash) const {
        if (slots_.empty()) {
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                if (entries_[i].first == key) return i;
            }
            return std::nullopt;
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = detail::mix64(hash) & mask;; slot = (slot + 1) & mask) {
            const std::size_t stored = slots_[slot];
            if (stored == 0) return std::nullopt;
            if (entries_[stored - 1].first == key) return stored - 1;
        }
    }

    void place_in_index(std::size_t entry_index, std::uint64_t hash) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = detail::mix64(hash) & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = entry_index + 1;
    }

    void rebuild_index() {
        std::size_t capacity = 16;
        while (capacity < 4 * entries_.size()) capacity *= 2;
        slots_.assign(capacity, 0);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            place_in_index(i, hash_key(entries_[i].first));
        }
    }

    std::vector<value_type> entries_;
    // Entry position + 1 per slot, 0 when free; a power-of-two size at most half full. Empty
    // while the map is small enough to scan.
    std::vector<std::size_t> slots_;
};

// An `IndexMap` that can be hashed, so that types holding one (object types) can key hash
// maps. It is made from an `IndexMap` by taking it over and is used as one. The hash agrees
// with the order-free equality: it is the entry count combined with the wrapping sum of the
// entries' hashes, so the insertion order does not change it.
template <class K, class V>
class HashableIndexMap : public IndexMap<K, V> {
  public:
    HashableIndexMap() = default;
    HashableIndexMap(IndexMap<K, V> map) noexcept : IndexMap<K, V>(std::move(map)) {}
    HashableIndexMap(std::initializer_list<typename IndexMap<K, V>::value_type> entries)
        : IndexMap<K, V>(entries) {}

    std::size_t hash() const {
        std::uint64_t sum = 0;
        for (const auto& [key, value] : *this) {
            sum += detail::map_entry_hash(basic_types::KeyedHash{}(key), std::hash<V>{}(value));
        }
        return detail::map_hash(this->size(), sum);
    }

    // "HashableIndexMap({" then the entries as `"name": value` joined by ", ", then "})".
    // Names are quoted by `basic_types::quote_debug`.
    std::string debug_string() const {
        std::string out = "HashableIndexMap({";
        bool first = true;
        for (const auto& [key, value] : *this) {
            if (!first) out += ", ";
            first = false;
            out += basic_types::quote_debug(key);
            out += ": ";
            out += value.debug_string();
        }
        out += "})";
        return out;
    }
};

}  // namespace tavex_type
