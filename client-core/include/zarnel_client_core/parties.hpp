#pragma once

// PartyId: a party's identity as Python sees it (no constructor; PartyId.from_bytes).
// PartyJar: the shares that came back, one dict of encrypted values per party, turned into
// share trees as they are added (no constructor; made empty by the secret masker).

#include <cstdint>

#include "basic_types/party_id.hpp"
#include "basic_types/party_jar.hpp"
#include "math_lib/modulus.hpp"
#include "zarnel_client_core/kit.hpp"
#include "zarnel_client_core/masking/encrypted_value_conversion.hpp"

namespace zarnel_client_core::parties {

// A new PartyId object holding `party`.
kit::PyResult<kit::PyRef> wrap_party_id(basic_types::PartyId party);
// A copy of the identifier that a PartyId object holds; any other object fails with
// TypeError "'<type>' object cannot be converted to 'PartyId'".
kit::PyResult<basic_types::PartyId> extract_party_id(PyObject* object);

// Registers PartyId.
kit::PyResult<void> add_party_id(PyObject* module);

// One party's element: value name to share tree (the value library's named share trees).
using ShareMap = tavex_value::NamedValues<tavex_value::Encrypted<tavex_value::Encoded>>;
using PartyShareMaps = basic_types::PartyJar<ShareMap>;

// What a PartyJar object holds: the parties' share maps in ascending party order, and the
// tag of the masker's prime that every added share receives.
struct PartyJarContent {
    PartyShareMaps jar;
    math_lib::EncodedModulo modulo;
};

// A new, empty PartyJar object for `party_count` parties.
kit::PyResult<kit::PyRef> new_party_jar(std::uint64_t party_count, math_lib::EncodedModulo modulo);
// The share maps that a PartyJar object holds, borrowed: valid while the object lives and no
// Python code runs. Any other object fails with TypeError "'<type>' object cannot be converted
// to 'PartyJar'".
kit::PyResult<const PartyShareMaps*> party_jar_elements(PyObject* object);

// Registers PartyJar.
kit::PyResult<void> add_party_jar(PyObject* module);

}  // namespace zarnel_client_core::parties
