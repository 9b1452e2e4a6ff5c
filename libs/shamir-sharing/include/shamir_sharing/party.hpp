#pragma once

// Which abscissa each party holds over one field: the parties, sorted by identifier bytes,
// hold 1, 2, ..., n in that order, so the smallest identifier holds abscissa 1. Beside the
// mapper, the errors of building one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "basic_types/error_ref.hpp"
#include "basic_types/party.hpp"
#include "basic_types/result.hpp"
#include "math_lib/fields/field.hpp"

namespace shamir_sharing {

// The field has too few abscissas for the parties: "too many parties".
struct TooManyParties {
    std::string to_string() const { return "too many parties"; }
    std::string debug_string() const { return "TooManyParties"; }
    friend bool operator==(const TooManyParties&, const TooManyParties&) = default;
};

// A party list names the same party twice: "party 0a0b appears more than once". Refused
// because the abscissas 1 to n would otherwise skip a value and hand parties wrong shares.
class DuplicateParty {
  public:
    explicit DuplicateParty(basic_types::PartyId party) : party_(std::move(party)) {}

    const basic_types::PartyId& party() const { return party_; }
    std::string to_string() const {
        return "party " + party_.to_string() + " appears more than once";
    }
    std::string debug_string() const { return "DuplicateParty(" + party_.debug_string() + ")"; }
    friend bool operator==(const DuplicateParty&, const DuplicateParty&) = default;

  private:
    basic_types::PartyId party_;
};

// Why a party mapper cannot be built; shows the held error's text.
class PartyMapperError {
  public:
    PartyMapperError(TooManyParties error) : error_(error) {}
    PartyMapperError(DuplicateParty error) : error_(std::move(error)) {}

    const std::variant<TooManyParties, DuplicateParty>& error() const { return error_; }
    std::string to_string() const {
        return std::visit([](const auto& e) { return e.to_string(); }, error_);
    }
    // Neither held error has a cause.
    std::optional<basic_types::ErrorRef> cause() const { return std::nullopt; }
    friend bool operator==(const PartyMapperError&, const PartyMapperError&) = default;

  private:
    std::variant<TooManyParties, DuplicateParty> error_;
};

template <math_lib::Field F>
class PartyMapper {
  public:
    using Inner = typename F::Inner;

    // Fails with TooManyParties when the field has fewer than n + 1 inner values (GF(256)
    // takes at most 254 parties), and with DuplicateParty for the first party listed twice.
    static basic_types::Result<PartyMapper, PartyMapperError> create(
        std::vector<basic_types::PartyId> parties) {
        std::ranges::sort(parties);
        const std::size_t n = parties.size();
        if (n >= std::numeric_limits<std::uint32_t>::max())
            return basic_types::Err{TooManyParties{}};
        auto inner_values = F::inner_elements(static_cast<std::uint32_t>(n + 1));
        if (!inner_values) return basic_types::Err{TooManyParties{}};
        const auto repeated = std::ranges::adjacent_find(parties);
        if (repeated != parties.end())
            return basic_types::Err{DuplicateParty(std::move(*repeated))};

        // No party holds abscissa 0.
        std::vector<Inner> abscissas = std::move(inner_values).value();
        abscissas.erase(abscissas.begin());
        return PartyMapper(std::move(parties), std::move(abscissas));
    }

    std::size_t party_count() const { return parties_.size(); }
    // Ascending by identifier bytes.
    std::span<const basic_types::PartyId> parties() const { return parties_; }
    // Ascending; the k-th belongs to the k-th party.
    std::span<const Inner> abscissas() const { return abscissas_; }

    // The abscissa of `party`, or null when it is not mapped.
    const Inner* abscissa(const basic_types::PartyId& party) const {
        const auto it = std::ranges::lower_bound(parties_, party);
        if (it == parties_.end() || *it != party) return nullptr;
        return &abscissas_[static_cast<std::size_t>(it - parties_.begin())];
    }

    // The party holding abscissa `x`, or null when none does.
    const basic_types::PartyId* party(const Inner& x) const {
        const auto it = std::ranges::lower_bound(abscissas_, x);
        if (it == abscissas_.end() || !(*it == x)) return nullptr;
        return &parties_[static_cast<std::size_t>(it - abscissas_.begin())];
    }

  private:
    PartyMapper(std::vector<basic_types::PartyId> parties, std::vector<Inner> abscissas)
        : parties_(std::move(parties)), abscissas_(std::move(abscissas)) {}

    std::vector<basic_types::PartyId> parties_;
    std::vector<Inner> abscissas_;
};

}  // namespace shamir_sharing
