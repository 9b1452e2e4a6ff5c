#pragma once

// PartyId: a party's identity as Python sees it (no constructor; PartyId.from_bytes).

#include "basic_types/party_id.hpp"
#include "zarnel_client_core/kit.hpp"

namespace zarnel_client_core::parties {

// A new PartyId object holding `party`.
kit::PyResult<kit::PyRef> wrap_party_id(basic_types::PartyId party);
// A copy of the identifier that a PartyId object holds; any other object fails with
// TypeError "'<type>' object cannot be converted to 'PartyId'".
kit::PyResult<basic_types::PartyId> extract_party_id(PyObject* object);

// Registers PartyId.
kit::PyResult<void> add_party_id(PyObject* module);

}  // namespace zarnel_client_core::parties
