// TavexValuesClassification: what a set of clear values amounts to when masked.

#include <array>
#include <cstdint>
#include <string>

#include "values_classification.hpp"
#include "zarnel_client_core/masking.hpp"

namespace zarnel_client_core::masking {

namespace {

// Hands back a reference into the object's own payload, so each getter below reads the counts
// fixed when wrap_classification built the object.
Classification& classification_of(PyObject* self) {
    return kit::payload<Classification>(self);
}

kit::PyResult<kit::PyRef> shares(PyObject* self) {
    return kit::to_python_int(classification_of(self).shares);
}
kit::PyResult<kit::PyRef> public_values(PyObject* self) {
    return kit::to_python_int(classification_of(self).public_values);
}
kit::PyResult<kit::PyRef> ecdsa_private_key_shares(PyObject* self) {
    return kit::to_python_int(classification_of(self).ecdsa_private_key_shares);
}

kit::PyResult<kit::PyRef> repr(PyObject* self) {
    const Classification& counts = classification_of(self);
    // Each count is put in single quotes, so counts 3, 1 and 0 give
    // "TavexValuesClassification(shares='3', public='1', ecdsa_private_key_shares='0')".
    return kit::to_python_str("TavexValuesClassification(shares='" + std::to_string(counts.shares) +
                              "', public='" + std::to_string(counts.public_values) +
                              "', ecdsa_private_key_shares='" +
                              std::to_string(counts.ecdsa_private_key_shares) + "')");
}

kit::ClassSpec classification_spec() {
    kit::ClassSpec spec = kit::class_of<Classification>("TavexValuesClassification");
    spec.doc = "A classification of Tavex values.";
    spec.slot(Py_tp_repr, &kit::unary_entry<&repr>);
    // Python reads public_values under the name "public", the same name the repr uses.
    spec.properties = {
        kit::property<&shares>("shares", "The number of shares"),
        kit::property<&public_values>("public", "The number of public values"),
        kit::property<&ecdsa_private_key_shares>("ecdsa_private_key_shares",
                                                 "The number of ecdsa key shares"),
    };
    return spec;
}

kit::TypeHolder& classification_holder() {
    // A function-local static, so the type is built once on first use and then shared by
    // wrap_classification and module registration.
    static kit::TypeHolder holder(&classification_spec);
    return holder;
}

}  // namespace

kit::PyResult<kit::PyRef> wrap_classification(
    const tavex_value::TavexValuesClassification& counts) {
    // If building the type fails, that error is returned and no instance is made.
    ZARNEL_TRY(PyTypeObject * type, classification_holder().get());
    // The signature share count stays behind: Python does not see it.
    return kit::make_instance(type, Classification{counts.shares(), counts.public_values(),
                                                   counts.ecdsa_private_key_shares()});
}

kit::PyResult<void> add_tavex_values_classification(PyObject* module) {
    // Adds the same type object that wrap_classification makes instances of.
    return kit::add_class(module, classification_holder());
}

}  // namespace zarnel_client_core::masking
