#include <cassert>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basic_types/keyed_hash.hpp"
#include "zarnel_client_core/encrypted_value.hpp"
#include "zarnel_client_core/parties.hpp"

namespace zarnel_client_core::parties {

PartyElement::PartyElement(std::vector<kit::PyRef> names, std::span<const std::string_view> texts,
                           std::vector<masking::ShareTree> trees)
    : names_(std::move(names)), trees_(std::move(trees)) {
    assert(names_.size() == texts.size() && trees_.size() == texts.size());
    shares_.reserve(trees_.size());
    for (std::size_t i = 0; i < trees_.size(); ++i) shares_.push_back({texts[i], &trees_[i]});
}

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

// One item of a values dict, borrowed from the dict.
struct DictEntry {
    PyObject* key;
    std::string_view name;
    const encrypted_value::EncryptedTavexValue* value;
};

// The items of a dict from str to encrypted value objects, in the dict's order, checked but
// not copied: valid while the dict is unchanged and no Python code runs.
kit::PyResult<std::vector<DictEntry>> read_values(PyObject* object) {
    ZARNEL_TRY(PyObject * dict, kit::expect_dict(object));
    std::vector<DictEntry> entries;
    entries.reserve(static_cast<std::size_t>(PyDict_Size(dict)));
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* item = nullptr;
    while (PyDict_Next(dict, &position, &key, &item)) {
        ZARNEL_TRY(std::string_view name, borrow_utf8(key));
        const encrypted_value::EncryptedTavexValue* value = encrypted_value::borrow_value(item);
        if (value == nullptr) return kit::Err{encrypted_value::extract_value(item).error()};
        entries.push_back({key, name, value});
    }
    return entries;
}

// The element of the dict's entries with their converted trees. A str key is kept as it is;
// the text of a str subclass goes into a new str, so that results never hold the caller's
// subclass objects. Only subclasses (with their own equality) can give one text twice: the
// name keeps its first place and its last value, as a map insertion would.
kit::PyResult<PartyElement> element_of(const std::vector<DictEntry>& entries,
                                       std::vector<masking::ShareTree> trees) {
    std::vector<kit::PyRef> names;
    std::vector<std::string_view> texts;
    names.reserve(entries.size());
    texts.reserve(entries.size());
    bool subclassed = false;
    for (const DictEntry& entry : entries) {
        if (PyUnicode_CheckExact(entry.key)) {
            names.push_back(kit::PyRef::borrow(entry.key));
            texts.push_back(entry.name);
            continue;
        }
        subclassed = true;
        ZARNEL_TRY(kit::PyRef name, kit::to_python_str(entry.name));
        ZARNEL_TRY(std::string_view text, borrow_utf8(name.get()));
        names.push_back(std::move(name));
        texts.push_back(text);
    }
    if (!subclassed) return PartyElement(std::move(names), texts, std::move(trees));

    // Texts come from the caller: hashed under the process key.
    std::unordered_map<std::string_view, std::size_t, basic_types::KeyedHash> kept;
    std::vector<kit::PyRef> unique_names;
    std::vector<std::string_view> unique_texts;
    std::vector<masking::ShareTree> unique_trees;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto [found, added] = kept.try_emplace(texts[i], unique_trees.size());
        if (!added) {
            unique_trees[found->second] = std::move(trees[i]);
            continue;
        }
        unique_names.push_back(std::move(names[i]));
        unique_texts.push_back(texts[i]);
        unique_trees.push_back(std::move(trees[i]));
    }
    return PartyElement(std::move(unique_names), unique_texts, std::move(unique_trees));
}

// Every value is converted before the jar is touched: a failure leaves it as it was.
kit::PyResult<kit::PyRef> add_element(PyObject* self, const kit::CallArgs& call) {
    ZARNEL_TRY(auto args, kit::bind(call, "PartyJar.add_element()", std::array{"party", "values"}));
    ZARNEL_TRY(basic_types::PartyId party, kit::argument(args[0], "party", extract_party_id));
    ZARNEL_TRY(std::vector<DictEntry> entries, kit::argument(args[1], "values", read_values));
    const math_lib::EncodedModulo modulo = content_of(self).modulo;
    std::vector<masking::ShareTree> trees;
    trees.reserve(entries.size());
    for (const DictEntry& entry : entries) {
        ZARNEL_TRY(masking::ShareTree tree,
                   masking::share_tree_from_encrypted_value(*entry.value, modulo));
        trees.push_back(std::move(tree));
    }
    ZARNEL_TRY(PartyElement element, element_of(entries, std::move(trees)));
    auto added = content_of(self).jar.add_element(std::move(party), std::move(element));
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
