#pragma once

// PartyId: a party's identity as Python sees it (no constructor; PartyId.from_bytes).
// PartyJar: the shares that came back, one dict of encrypted values per party, turned into
// share trees (a lone field element into its bytes) as they are added (no constructor; made
// empty by the secret masker).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "basic_types/party.hpp"
#include "basic_types/jar.hpp"
#include "math_lib/modular/modulos.hpp"
#include "tavex_value/encrypted/unmasking.hpp"
#include "zarnel_client_core/kit.hpp"
#include "zarnel_client_core/encrypted_value.hpp"

namespace zarnel_client_core::parties {

// A new PartyId object holding `party`.
kit::PyResult<kit::PyRef> wrap_party_id(basic_types::PartyId party);
// A copy of the identifier that a PartyId object holds; any other object fails with
// TypeError "'<type>' object cannot be converted to 'PartyId'".
kit::PyResult<basic_types::PartyId> extract_party_id(PyObject* object);

// Registers PartyId.
kit::PyResult<void> add_party_id(PyObject* module);

// One party's element: the values of its dict in the dict's order. The names are kept as str
// objects, so that a result can reuse them, and viewed (with the values) for the value
// library's unmasking. A value that is one field element is kept in its share (an encoding
// longer than a share holds in a buffer of its own), any other as a share tree. The views
// point into the element's own buffers and into the strings, so an element is moved, never
// copied.
class PartyElement {
  public:
    // `names` are exact str objects, no text twice; `shares[i]` views the UTF-8 text of
    // `names[i]` (held by that object) and holds its value or views it, in `long_elements` or
    // in `trees`.
    PartyElement(std::vector<kit::PyRef> names, std::vector<tavex_value::NamedShare> shares,
                 std::vector<std::vector<std::uint8_t>> long_elements,
                 std::vector<encrypted_value::ShareTree> trees)
        : names_(std::move(names)),
          long_elements_(std::move(long_elements)),
          trees_(std::move(trees)),
          shares_(std::move(shares)) {}
    PartyElement(PartyElement&&) noexcept = default;
    PartyElement& operator=(PartyElement&&) noexcept = default;
    PartyElement(const PartyElement&) = delete;
    PartyElement& operator=(const PartyElement&) = delete;
    ~PartyElement() = default;

    std::size_t size() const { return names_.size(); }
    // The str object of the name at `position`, borrowed.
    PyObject* name_object(std::size_t position) const { return names_[position].get(); }
    std::span<const tavex_value::NamedShare> shares() const { return shares_; }

  private:
    std::vector<kit::PyRef> names_;
    // Moving a vector keeps its buffer: the views in `shares_` stay valid.
    std::vector<std::vector<std::uint8_t>> long_elements_;
    std::vector<encrypted_value::ShareTree> trees_;
    std::vector<tavex_value::NamedShare> shares_;
};

using PartyElements = basic_types::PartyJar<PartyElement>;

// What a PartyJar object holds: the parties' elements in ascending party order, and the
// tag of the masker's prime that every added share receives.
struct PartyJarContent {
    PartyElements jar;
    math_lib::EncodedModulo modulo;
};

// A new, empty PartyJar object for `party_count` parties.
kit::PyResult<kit::PyRef> new_party_jar(std::uint64_t party_count, math_lib::EncodedModulo modulo);
// The elements that a PartyJar object holds, borrowed: valid while the object lives and no
// Python code runs. Any other object fails with TypeError "'<type>' object cannot be converted
// to 'PartyJar'".
kit::PyResult<const PartyElements*> party_jar_elements(PyObject* object);

// Registers PartyJar.
kit::PyResult<void> add_party_jar(PyObject* module);

}  // namespace zarnel_client_core::parties
