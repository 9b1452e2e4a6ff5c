#pragma once

// The masking classes of the module: TavexValuesClassification and SecretMasker. The
// module's start-up adds them, in this order, right after PartyId and PartyJar.

#include "zarnel_client_core/kit.hpp"

namespace zarnel_client_core::masking {

kit::PyResult<void> add_tavex_values_classification(PyObject* module);
kit::PyResult<void> add_secret_masker(PyObject* module);

}  // namespace zarnel_client_core::masking
