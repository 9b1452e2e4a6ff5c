#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basic_types/keyed_hash.hpp"
#include "zarnel_client_core/encrypted_value.hpp"
#include "zarnel_client_core/parties.hpp"

namespace zarnel_client_core::parties {

namespace {

kit::TypeHolder& party_jar_holder();

PartyJarContent& content_of(PyObject* self) {
    return kit::payload<PartyJarContent>(self);
}

// The UTF-8 text of a str object, held by the object: valid while it lives.
kit::PyResult<std::string_view> borrow_utf8(PyObject* object) {
    if (!PyUnicode_Check(object)) return kit::Err{kit::cannot_convert(object, "PyString")};
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(object, &size);
    if (data == nullptr) return kit::Err{kit::Error::fetch()};
    return std::string_view(data, static_cast<std::size_t>(size));
}

// One party's dict as its element will keep it, read in one pass: the names as given, and
// per name its text and its value. A lone field element is copied into its share at once
// (an encoding longer than a share holds into `long_elements`); other values become trees
// only after the whole dict is checked, in `tree_values`, so that a dict with an object of
// another class fails with that TypeError whatever stands before it.
struct ReadValues {
    std::vector<kit::PyRef> names;
    std::vector<tavex_value::NamedShare> shares;
    std::vector<std::vector<std::uint8_t>> long_elements;
    std::vector<std::pair<std::size_t, const encrypted_value::EncryptedTavexValue*>> tree_values;
    bool subclassed = false;
};

// `reference` is an element already in the jar, or null. Parties usually give the names that
// the masker handed to every party, the same str objects in the same order: a name that is
// the reference's object at the same position takes its text from there.
kit::PyResult<ReadValues> read_values(PyObject* object, const PartyElement* reference,
                                      math_lib::EncodedModulo modulo) {
    ZARNEL_TRY(PyObject * dict, kit::expect_dict(object));
    ReadValues read;
    const auto size = static_cast<std::size_t>(PyDict_Size(dict));
    read.names.reserve(size);
    read.shares.reserve(size);
    const std::size_t reference_size = reference != nullptr ? reference->size() : 0;
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* item = nullptr;
    for (std::size_t k = 0; PyDict_Next(dict, &position, &key, &item); ++k) {
        std::string_view name;
        if (k < reference_size && reference->name_object(k) == key) {
            name = reference->shares()[k].name;
        } else {
            ZARNEL_TRY(name, borrow_utf8(key));
            read.subclassed |= PyUnicode_CheckExact(key) == 0;
        }
        if (const auto leaf = encrypted_value::borrow_element_leaf(item)) {
            std::span<const std::uint8_t> bytes = leaf->bytes;
            if (bytes.size() > tavex_value::ElementShare::inline_capacity) {
                bytes = read.long_elements.emplace_back(bytes.begin(), bytes.end());
            }
            read.shares.push_back(
                {name, nullptr, {encrypted_value::element_leaf_kind(leaf->kind), bytes, modulo}});
        } else {
            const encrypted_value::EncryptedTavexValue* value = encrypted_value::borrow_value(item);
            if (value == nullptr) return kit::Err{encrypted_value::extract_value(item).error()};
            read.tree_values.emplace_back(k, value);
            read.shares.push_back({name, nullptr});
        }
        read.names.push_back(kit::PyRef::borrow(key));
    }
    return read;
}

// The element of a dict's values: the other values turned into trees, the views of the
// elements set. A str key is kept as it is; the text of a str subclass goes into a new str,
// so that results never hold the caller's subclass objects. Only subclasses (with their own
// equality) can give one text twice: the name keeps its first place and its last value, as a
// map insertion would.
kit::PyResult<PartyElement> element_of(ReadValues read, math_lib::EncodedModulo modulo) {
    std::vector<encrypted_value::ShareTree> trees;
    trees.reserve(read.tree_values.size());
    for (const auto& [position, value] : read.tree_values) {
        ZARNEL_TRY(encrypted_value::ShareTree tree,
                   encrypted_value::EncryptedTavexValue(*value).into_tavex_value(modulo));
        trees.push_back(std::move(tree));
    }
    for (std::size_t t = 0; t < trees.size(); ++t) {
        read.shares[read.tree_values[t].first].tree = &trees[t];
    }
    if (!read.subclassed) {
        return PartyElement(std::move(read.names), std::move(read.shares),
                            std::move(read.long_elements), std::move(trees));
    }

    for (std::size_t i = 0; i < read.names.size(); ++i) {
        if (PyUnicode_CheckExact(read.names[i].get())) continue;
        ZARNEL_TRY(kit::PyRef name, kit::to_python_str(read.shares[i].name));
        ZARNEL_TRY(read.shares[i].name, borrow_utf8(name.get()));
        read.names[i] = std::move(name);
    }
    // Texts come from the caller: hashed under the process key.
    std::unordered_map<std::string_view, std::size_t, basic_types::KeyedHash> kept;
    std::vector<kit::PyRef> unique_names;
    std::vector<tavex_value::NamedShare> unique_shares;
    for (std::size_t i = 0; i < read.names.size(); ++i) {
        const tavex_value::NamedShare& share = read.shares[i];
        const auto [found, added] = kept.try_emplace(share.name, unique_shares.size());
        if (!added) {
            tavex_value::NamedShare& first = unique_shares[found->second];
            first.tree = share.tree;
            first.element = share.element;
            continue;
        }
        unique_names.push_back(std::move(read.names[i]));
        unique_shares.push_back(share);
    }
    return PartyElement(std::move(unique_names), std::move(unique_shares),
                        std::move(read.long_elements), std::move(trees));
}

// Every value is converted before the jar is touched: a failure leaves it as it was.
kit::PyResult<kit::PyRef> add_element(PyObject* self, const kit::CallArgs& call) {
    ZARNEL_TRY(auto args, kit::bind(call, "PartyJar.add_element()", std::array{"party", "values"}));
    ZARNEL_TRY(basic_types::PartyId party, kit::argument(args[0], "party", extract_party_id));
    PartyJarContent& content = content_of(self);
    const math_lib::EncodedModulo modulo = content.modulo;
    const auto present = content.jar.elements();
    const PartyElement* reference = present.empty() ? nullptr : &present.front().second;
    ZARNEL_TRY(ReadValues read, kit::argument(args[1], "values", [&](PyObject* object) {
                   return read_values(object, reference, modulo);
               }));
    ZARNEL_TRY(PartyElement element, element_of(std::move(read), modulo));
    auto added = content.jar.add_element(std::move(party), std::move(element));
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
        type, PartyJarContent{PartyElements(static_cast<std::size_t>(party_count)), modulo});
}

kit::PyResult<const PartyElements*> party_jar_elements(PyObject* object) {
    if (!party_jar_holder().holds(object)) return kit::Err{kit::cannot_convert(object, "PartyJar")};
    return &content_of(object).jar;
}

kit::PyResult<void> add_party_jar(PyObject* module) {
    return kit::add_class(module, party_jar_holder());
}

}  // namespace zarnel_client_core::parties
