#pragma once

// What a TavexValuesClassification object holds, and how SecretMasker.classify_values makes
// one.

#include <cstdint>

#include "tavex_value/classification.hpp"
#include "zarnel_client_core/kit.hpp"

namespace zarnel_client_core::masking {

struct Classification {
    std::uint64_t shares;
    std::uint64_t public_values;
    std::uint64_t ecdsa_private_key_shares;
};

// A new TavexValuesClassification object with the three counts that Python sees.
kit::PyResult<kit::PyRef> wrap_classification(const tavex_value::TavexValuesClassification& counts);

}  // namespace zarnel_client_core::masking
