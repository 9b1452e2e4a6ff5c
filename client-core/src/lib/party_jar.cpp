#include <utility>
#include <vector>

#include "zarnel_client_core/encrypted_value.hpp"
#include "zarnel_client_core/parties.hpp"

namespace zarnel_client_core::parties {

namespace {

kit::TypeHolder& party_jar_holder();

PartyJarContent& content_of(PyObject* self) {
    return kit::payload<PartyJarContent>(self);
}

using NamedValues = std::vector<std::pair<std::string, encrypted_value::EncryptedTavexValue>>;

// A dict from str to encrypted value objects, as copies of the values.
kit::PyResult<NamedValues> read_values(PyObject* object) {
    ZARNEL_TRY(PyObject * dict, kit::expect_dict(object));
    NamedValues values;
    values.reserve(static_cast<std::size_t>(PyDict_Size(dict)));
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* item = nullptr;
    while (PyDict_Next(dict, &position, &key, &item)) {
        ZARNEL_TRY(std::string name, kit::to_utf8(key));
        ZARNEL_TRY(encrypted_value::EncryptedTavexValue value,
                   encrypted_value::extract_value(item));
        values.emplace_back(std::move(name), std::move(value));
    }
    return values;
}

// Every value is converted before the jar is touched: a failure leaves it as it was.
kit::PyResult<kit::PyRef> add_element(PyObject* self, const kit::CallArgs& call) {
    ZARNEL_TRY(auto args, kit::bind(call, "PartyJar.add_element()", std::array{"party", "values"}));
    ZARNEL_TRY(basic_types::PartyId party, kit::argument(args[0], "party", extract_party_id));
    ZARNEL_TRY(NamedValues values, kit::argument(args[1], "values", read_values));
    const math_lib::EncodedModulo modulo = content_of(self).modulo;
    ShareMap shares;
    shares.reserve(values.size());
    for (auto& [name, value] : values) {
        ZARNEL_TRY(masking::ShareTree tree,
                   masking::share_tree_from_encrypted_value(std::move(value), modulo));
        shares.insert_or_assign(std::move(name), std::move(tree));
    }
    auto added = content_of(self).jar.add_element(std::move(party), std::move(shares));
    if (!added) {
        return kit::Err{
            kit::value_error("adding element into party jar failed: " + added.error().to_string())};
    }
    return kit::PyRef::borrow(Py_None);
}

kit::ClassSpec party_jar_spec() {
    kit::ClassSpec spec = kit::class_of<PartyJarContent>("PartyJar");
    spec.doc = "A jar where every party puts an element.";
    spec.methods = {
        kit::method<&add_element>("add_element", "add_element($self, party, values)\n--\n\n")};
    return spec;
}

kit::TypeHolder& party_jar_holder() {
    static kit::TypeHolder holder(&party_jar_spec);
    return holder;
}

}  // namespace

kit::PyResult<kit::PyRef> new_party_jar(std::uint64_t party_count, math_lib::EncodedModulo modulo) {
    ZARNEL_TRY(PyTypeObject * type, party_jar_holder().get());
    return kit::make_instance(
        type, PartyJarContent{PartyShareMaps(static_cast<std::size_t>(party_count)), modulo});
}

kit::PyResult<const PartyShareMaps*> party_jar_elements(PyObject* object) {
    if (!party_jar_holder().holds(object)) return kit::Err{kit::cannot_convert(object, "PartyJar")};
    return &content_of(object).jar;
}

kit::PyResult<void> add_party_jar(PyObject* module) {
    return kit::add_class(module, party_jar_holder());
}

}  // namespace zarnel_client_core::parties
