#pragma once

// One element per party, kept contiguous and in ascending party order.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <ranges>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "basic_types/party.hpp"
#include "basic_types/result.hpp"

namespace basic_types {

// A second element offered for a party that already has one.
class DuplicatePartyShare {
  public:
    explicit DuplicatePartyShare(PartyId party) : party_(std::move(party)) {}

    const PartyId& party() const { return party_; }
    std::string to_string() const {
        return "party " + party_.to_string() + " already provided element";
    }
    std::string debug_string() const {
        return "DuplicatePartyShare(" + party_.debug_string() + ")";
    }

    friend bool operator==(const DuplicatePartyShare&, const DuplicatePartyShare&) = default;

  private:
    PartyId party_;
};

template <class T>
class PartyJar {
  public:
    using Entry = std::pair<PartyId, T>;

    // An empty jar with room for `party_count` elements. The count is what the jar was made
    // for; adding never compares against it.
    explicit PartyJar(std::size_t party_count) : party_count_(party_count) {
        elements_.reserve(party_count);
    }

    // Inserts at the one position that keeps parties strictly ascending. A party that is
    // already present leaves the jar unchanged and the offered element is dropped.
    Result<void, DuplicatePartyShare> add_element(PartyId party, T element) {
        // Parties usually arrive in ascending order: appending needs no search.
        if (elements_.empty() || elements_.back().first < party) {
            elements_.emplace_back(std::move(party), std::move(element));
            return {};
        }
        const auto position = std::ranges::lower_bound(elements_, party, {}, &Entry::first);
        if (position->first == party) return Err{DuplicatePartyShare(std::move(party))};
        elements_.emplace(position, std::move(party), std::move(element));
        return {};
    }

    // A jar of all (party, element) pairs of a sized range (a list of pairs, a map from party
    // to element, a view that maps parties to pairs), walked in its own order. The first
    // repeated party fails the whole call. Elements are moved out of an owning range passed
    // as an rvalue and out of views that yield pairs by value; otherwise they are copied.
    template <std::ranges::sized_range R>
    static Result<PartyJar, DuplicatePartyShare> new_with_elements(R&& pairs) {
        using Reference = std::ranges::range_reference_t<R>;
        constexpr bool take_over =
            !std::is_lvalue_reference_v<Reference> ||
            (!std::is_lvalue_reference_v<R> && !std::ranges::view<std::remove_cvref_t<R>>);
        PartyJar jar(static_cast<std::size_t>(std::ranges::size(pairs)));
        for (auto&& entry : pairs) {
            if constexpr (take_over) {
                ZARNEL_TRY_VOID(jar.add_element(std::move(entry.first), std::move(entry.second)));
            } else {
                ZARNEL_TRY_VOID(jar.add_element(entry.first, entry.second));
            }
        }
        jar.party_count_ = jar.elements_.size();
        return jar;
    }

    // The element of `party`, or null.
    const T* find(const PartyId& party) const {
        const auto position = std::ranges::lower_bound(elements_, party, {}, &Entry::first);
        if (position == elements_.end() || position->first != party) return nullptr;
        return &position->second;
    }

    std::span<const Entry> elements() const { return elements_; }
    std::vector<Entry> into_elements() && { return std::move(elements_); }

    std::size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    std::size_t party_count() const { return party_count_; }

    friend bool operator==(const PartyJar&, const PartyJar&) = default;

  private:
    std::vector<Entry> elements_;
    std::size_t party_count_;
};

}  // namespace basic_types
