#pragma once

// The identifier of one participant: an arbitrary byte string, never interpreted.
// Identifiers order byte-wise (unsigned, shorter prefix first), and that order fixes every
// per-party order of the system: party jars and the Shamir abscissas 1, 2, ... follow it.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basic_types/result.hpp"
#include "basic_types/stable_hasher.hpp"

namespace basic_types {

// A UUID as its 16 bytes, in the order its text form writes them.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};
};

// Why a hexadecimal text does not read as an identifier.
class InvalidPartyId {
  public:
    explicit InvalidPartyId(std::string reason) : reason_(std::move(reason)) {}

    const std::string& reason() const { return reason_; }
    std::string to_string() const { return "invalid party id: " + reason_; }

    friend bool operator==(const InvalidPartyId&, const InvalidPartyId&) = default;

  private:
    std::string reason_;
};

class PartyId {
  public:
    // The empty identifier (zero bytes).
    PartyId() = default;
    // Takes the bytes over.
    explicit PartyId(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    static PartyId from_bytes(std::span<const std::uint8_t> bytes) {
        return PartyId(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    static PartyId from_uuid(const Uuid& uuid) { return from_bytes(uuid.bytes); }
    // The 8 bytes of `value`, least significant first.
    static PartyId from_u64(std::uint64_t value);
    // Both cases of digits are read; the reason of a failure is the hex decoder's text.
    static Result<PartyId, InvalidPartyId> from_hex(std::string_view text);

    std::span<const std::uint8_t> bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

    friend bool operator==(const PartyId&, const PartyId&) = default;
    friend std::strong_ordering operator<=>(const PartyId& a, const PartyId& b);

    // Feeds a hasher the byte count as one u64 word, then the bytes. Every hasher that keys
    // identifiers (in-process maps, the Python hash) relies on this exact sequence.
    // `Hasher` needs `write_u64(std::uint64_t)` and `write(std::span<const std::uint8_t>)`.
    template <class Hasher>
    void hash_into(Hasher& hasher) const {
        hasher.write_u64(static_cast<std::uint64_t>(bytes_.size()));
        hasher.write(std::span<const std::uint8_t>(bytes_));
    }

    // Lowercase hexadecimal; the empty identifier shows as the empty text.
    std::string to_string() const;
    // "PartyId(" display text ")".
    std::string debug_string() const { return "PartyId(" + to_string() + ")"; }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace basic_types

template <>
struct std::hash<basic_types::PartyId> {
    std::size_t operator()(const basic_types::PartyId& party) const noexcept {
        basic_types::StableHasher hasher;
        party.hash_into(hasher);
        return static_cast<std::size_t>(hasher.finish());
    }
};
