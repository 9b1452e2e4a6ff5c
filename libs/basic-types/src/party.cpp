/*
 * Builds identifiers from integers and hexadecimal text, orders them byte-wise and shows them as
 * lowercase hexadecimal.
 */
#include "basic_types/party.hpp"

#include <algorithm>
#include <cstring>

#include "basic_types/hex.hpp"

namespace basic_types {

PartyId PartyId::from_u64(std::uint64_t value) {
    std::vector<std::uint8_t> bytes(8);
    // The value 1 becomes 01 00 00 00 00 00 00 00, so these identifiers do not order like their
    // numbers.
    for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return PartyId(std::move(bytes));
}

Result<PartyId, InvalidPartyId> PartyId::from_hex(std::string_view text) {
    auto decoded = hex_decode(text);
    if (!decoded) return Err{InvalidPartyId(decoded.error().to_string())};
    return PartyId(std::move(decoded).value());
}

std::strong_ordering operator<=>(const PartyId& a, const PartyId& b) {
    const std::size_t common = std::min(a.bytes_.size(), b.bytes_.size());
    // memcmp is skipped when either side is empty, since `data()` may then be null; lengths alone
    // decide.
    if (common != 0) {
        // memcmp compares as unsigned char, which is the identifier order.
        const int c = std::memcmp(a.bytes_.data(), b.bytes_.data(), common);
        if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    // With an equal common prefix the shorter identifier comes first, as in 0a < 0a00.
    return a.bytes_.size() <=> b.bytes_.size();
}

std::string PartyId::to_string() const {
    return hex_encode(bytes_);
}

}  // namespace basic_types
