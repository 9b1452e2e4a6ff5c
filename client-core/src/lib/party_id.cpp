/*
 * Exposes `basic_types::PartyId` to Python as the class PartyId, whose instances carry a PartyId
 * payload. Objects are made by the static `from_bytes` or by `wrap_party_id`, and read back by
 * `extract_party_id`, which accepts only objects the holder recognises. Equality and hash both go
 * through the payload, so equal payloads compare equal and hash alike. The class is built by a
 * function-local holder on its first use, whether wrapping or registration.
 */
#include <string>

#include "basic_types/sip_hasher.hpp"
#include "zarnel_client_core/parties.hpp"

namespace zarnel_client_core::parties {

namespace {

// Declared ahead because `compare` needs it before the spec that defines the class.
kit::TypeHolder& party_id_holder();

basic_types::PartyId& party_of(PyObject* self) {
    return kit::payload<basic_types::PartyId>(self);
}

kit::PyResult<kit::PyRef> from_bytes(PyObject*, const kit::CallArgs& call) {
    ZARNEL_TRY(auto args, kit::bind(call, "PartyId.from_bytes()", std::array{"bytes"}));
    ZARNEL_TRY(auto bytes, kit::argument(args[0], "bytes", kit::bytes_to_vector));
    return wrap_party_id(basic_types::PartyId(std::move(bytes)));
}

kit::PyResult<kit::PyRef> repr(PyObject* self) {
    // The result has the form PartyId('…'), with the payload's `to_string` text inside the quotes.
    return kit::to_python_str("PartyId('" + party_of(self).to_string() + "')");
}

// SipHash-1-3 with zero keys over the length (8 bytes, little-endian) and the bytes: the
// same in every process, and equal to the interpreter's hash of that message when its hash
// randomisation is off.
Py_hash_t hash(PyObject* self) noexcept {
    basic_types::SipHasher13 hasher(0, 0);
    party_of(self).hash_into(hasher);
    const auto value = static_cast<Py_hash_t>(hasher.finish());
    return value == -1 ? -2 : value;  // -1 is the interpreter's error indicator
}

kit::PyResult<kit::PyRef> compare(PyObject* self, PyObject* other, int op) {
    // Any operand that is not a PartyId gives NotImplemented, so `PartyId == 5` falls back to
    // identity and yields False.
    if (!party_id_holder().holds(self) || !party_id_holder().holds(other)) {
        return kit::not_implemented();
    }
    return kit::equality_result(party_of(self) == party_of(other), op);
}

kit::ClassSpec party_id_spec() {
    kit::ClassSpec spec = kit::class_of<basic_types::PartyId>("PartyId");
    spec.doc = "Represents a party identifier.";
    spec.slot(Py_tp_repr, &kit::unary_entry<&repr>);
    spec.slot(Py_tp_hash, &hash);
    spec.slot(Py_tp_richcompare, &kit::compare_entry<&compare>);
    // The "name(args)\n--\n\n" head is the text-signature form that `inspect` reads as the
    // method's signature.
    spec.methods = {kit::static_method<&from_bytes>("from_bytes", "from_bytes(bytes)\n--\n\n")};
    return spec;
}

kit::TypeHolder& party_id_holder() {
    // A function-local static: the holder is made on the first call, and the class itself only on
    // the first `get`.
    static kit::TypeHolder holder(&party_id_spec);
    return holder;
}

}  // namespace

kit::PyResult<kit::PyRef> wrap_party_id(basic_types::PartyId party) {
    // Building the class here lets wrapping work before the module has registered it.
    ZARNEL_TRY(PyTypeObject * type, party_id_holder().get());
    return kit::make_instance(type, std::move(party));
}

kit::PyResult<basic_types::PartyId> extract_party_id(PyObject* object) {
    // A str argument yields the TypeError "'str' object cannot be converted to 'PartyId'".
    if (!party_id_holder().holds(object)) return kit::Err{kit::cannot_convert(object, "PartyId")};
    return party_of(object);
}

kit::PyResult<void> add_party_id(PyObject* module) {
    return kit::add_class(module, party_id_holder());
}

}  // namespace zarnel_client_core::parties
