#pragma once

// How many items of each class a named set of values amounts to: the shares each party will
// hold, the public values, the ECDSA private key shares and the ECDSA signature shares.
//
// A value adds what its type counts (`TavexType::elements_count`: an Array counts its element
// type `size` times), except that a value that is itself a secret blob adds the number of
// shares its bytes make. A compound that holds a blob anywhere adds nothing at all: its type
// does not tell the blob's length. Every counter saturates at 2^64 − 1.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "math_lib/modular/modulos.hpp"
#include "tavex_type/lib.hpp"
#include "tavex_value/clear.hpp"
#include "tavex_value/encoders.hpp"
#include "tavex_value/encrypted.hpp"
#include "tavex_value/value.hpp"

namespace tavex_value {

class TavexValuesClassification {
  public:
    // `blob_count(payload)` gives the shares that a blob leaf's payload amounts to.
    template <ValuePrimitiveTypes K, class BlobCount>
    requires std::convertible_to<
        std::invoke_result_t<
            BlobCount&, const typename TavexValue<K>::template Payload<TavexTypeKind::SecretBlob>&>,
        std::uint64_t>
    TavexValuesClassification(const NamedValues<K>& values, BlobCount blob_count) {
        for (const auto& [name, value] : values) {
            if (const auto* blob = value.as_secret_blob()) {
                shares_ = saturating_add(shares_, blob_count(*blob));
                continue;
            }
            add_counted(value.to_type());
        }
    }

    // Clear values as masked over P: a blob of L bytes makes ceil(L / blob_chunk_size) shares.
    template <math_lib::SafePrimeModulus P>
    static TavexValuesClassification new_from_clear(const NamedValues<Clear>& values) {
        return TavexValuesClassification(values, [](const std::vector<std::uint8_t>& bytes) {
            constexpr std::size_t chunk_size = blob_chunk_size<P>();
            return static_cast<std::uint64_t>(bytes.size() / chunk_size +
                                              (bytes.size() % chunk_size != 0 ? 1 : 0));
        });
    }

    // Values in their shared form: a blob makes as many shares as it holds chunk shares.
    static TavexValuesClassification new_from_encrypted(
        const NamedValues<Encrypted<Encoded>>& values);

    std::uint64_t shares() const noexcept { return shares_; }
    std::uint64_t public_values() const noexcept { return public_values_; }
    std::uint64_t ecdsa_private_key_shares() const noexcept { return ecdsa_private_key_shares_; }
    std::uint64_t ecdsa_signature_shares() const noexcept { return ecdsa_signature_shares_; }

    friend bool operator==(const TavexValuesClassification&,
                           const TavexValuesClassification&) = default;

  private:
    // Adds what a value of `type` counts; nothing for a type that holds a blob.
    void add_counted(const tavex_type::TavexType& type);

    static std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept {
        return b > std::numeric_limits<std::uint64_t>::max() - a
                   ? std::numeric_limits<std::uint64_t>::max()
                   : a + b;
    }

    std::uint64_t shares_ = 0;
    std::uint64_t public_values_ = 0;
    std::uint64_t ecdsa_private_key_shares_ = 0;
    std::uint64_t ecdsa_signature_shares_ = 0;
};

}  // namespace tavex_value
