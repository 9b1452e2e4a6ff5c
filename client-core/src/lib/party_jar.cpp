#include <cassert>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basic_types/keyed_hash.hpp"
#include "zarnel_client_core/encrypted_value.hpp"
#include "zarnel_client_core/parties.hpp"

namespace zarnel_client_core::parties {

PartyElement::PartyElement(std::vector<kit::PyRef> names, std::span<const std::string_view> texts,
                           std::span<const KeptValue> values,
                           std::vector<std::uint8_t> element_bytes,
                           std::vector<masking::ShareTree> trees, math_lib::EncodedModulo modulo)
    : names_(std::move(names)), element_bytes_(std::move(element_bytes)), trees_(std::move(trees)) {
    assert(names_.size() == texts.size() && values.size() == texts.size());
    shares_.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const KeptValue& value = values[i];
        if (!value.element_kind) {
            shares_.push_back({texts[i], &trees_[value.index]});
            continue;
        }
        const std::span<const std::uint8_t> bytes(element_bytes_.data() + value.index, value.size);
        shares_.push_back({texts[i], nullptr, {*value.element_kind, bytes, modulo}});
    }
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

// The kind that a field-element leaf object stands for.
tavex_type::TavexTypeKind element_kind(encrypted_value::ElementLeaf leaf) {
    using encrypted_value::ElementLeaf;
    using tavex_type::TavexTypeKind;
    switch (leaf) {
        case ElementLeaf::ShamirShareInteger:
            return TavexTypeKind::ShamirShareInteger;
        case ElementLeaf::ShamirShareUnsignedInteger:
            return TavexTypeKind::ShamirShareUnsignedInteger;
        case ElementLeaf::ShamirShareBoolean:
            return TavexTypeKind::ShamirShareBoolean;
        case ElementLeaf::PublicInteger:
            return TavexTypeKind::Integer;
        case ElementLeaf::PublicUnsignedInteger:
            return TavexTypeKind::UnsignedInteger;
        case ElementLeaf::PublicBoolean:
            break;
    }
    return TavexTypeKind::Boolean;
}

// One item of a values dict, borrowed from the dict: a field-element leaf object's kind and
// bytes, or another value object's value.
struct DictEntry {
    PyObject* key;
    std::string_view name;
    std::optional<encrypted_value::ElementLeafView> leaf;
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
        if (auto leaf = encrypted_value::borrow_element_leaf(item)) {
            entries.push_back({key, name, leaf, nullptr});
            continue;
        }
        const encrypted_value::EncryptedTavexValue* value = encrypted_value::borrow_value(item);
        if (value == nullptr) return kit::Err{encrypted_value::extract_value(item).error()};
        entries.push_back({key, name, std::nullopt, value});
    }
    return entries;
}

// One party's dict as its element keeps it, in the dict's order: the names (str objects as
// given) and their values.
struct ReadValues {
    std::vector<kit::PyRef> names;
    std::vector<std::string_view> texts;
    std::vector<KeptValue> values;
    std::vector<std::uint8_t> element_bytes;
    std::vector<masking::ShareTree> trees;
    bool subclassed = false;
};

kit::PyResult<ReadValues> convert_values(const std::vector<DictEntry>& entries,
                                         math_lib::EncodedModulo modulo) {
    ReadValues read;
    read.names.reserve(entries.size());
    read.texts.reserve(entries.size());
    read.values.reserve(entries.size());
    std::size_t byte_count = 0;
    for (const DictEntry& entry : entries) {
        if (entry.leaf) byte_count += entry.leaf->bytes.size();
    }
    read.element_bytes.reserve(byte_count);
    for (const DictEntry& entry : entries) {
        if (entry.leaf) {
            const std::span<const std::uint8_t> bytes = entry.leaf->bytes;
            read.values.push_back(
                {element_kind(entry.leaf->kind), read.element_bytes.size(), bytes.size()});
            read.element_bytes.insert(read.element_bytes.end(), bytes.begin(), bytes.end());
        } else {
            ZARNEL_TRY(masking::ShareTree tree,
                       masking::share_tree_from_encrypted_value(*entry.value, modulo));
            read.values.push_back({std::nullopt, read.trees.size(), 0});
            read.trees.push_back(std::move(tree));
        }
        read.names.push_back(kit::PyRef::borrow(entry.key));
        read.texts.push_back(entry.name);
        read.subclassed |= PyUnicode_CheckExact(entry.key) == 0;
    }
    return read;
}

// The element of a dict's values. A str key is kept as it is; the text of a str subclass goes
// into a new str, so that results never hold the caller's subclass objects. Only subclasses
// (with their own equality) can give one text twice: the name keeps its first place and its
// last value, as a map insertion would.
kit::PyResult<PartyElement> element_of(ReadValues read, math_lib::EncodedModulo modulo) {
    if (!read.subclassed) {
        return PartyElement(std::move(read.names), read.texts, read.values,
                            std::move(read.element_bytes), std::move(read.trees), modulo);
    }
    for (std::size_t i = 0; i < read.names.size(); ++i) {
        if (PyUnicode_CheckExact(read.names[i].get())) continue;
        ZARNEL_TRY(kit::PyRef name, kit::to_python_str(read.texts[i]));
        ZARNEL_TRY(read.texts[i], borrow_utf8(name.get()));
        read.names[i] = std::move(name);
    }
    // Texts come from the caller: hashed under the process key.
    std::unordered_map<std::string_view, std::size_t, basic_types::KeyedHash> kept;
    std::vector<kit::PyRef> unique_names;
    std::vector<std::string_view> unique_texts;
    std::vector<KeptValue> unique_values;
    for (std::size_t i = 0; i < read.names.size(); ++i) {
        const auto [found, added] = kept.try_emplace(read.texts[i], unique_values.size());
        if (!added) {
            unique_values[found->second] = read.values[i];
            continue;
        }
        unique_names.push_back(std::move(read.names[i]));
        unique_texts.push_back(read.texts[i]);
        unique_values.push_back(read.values[i]);
    }
    return PartyElement(std::move(unique_names), unique_texts, unique_values,
                        std::move(read.element_bytes), std::move(read.trees), modulo);
}

// Every value is converted before the jar is touched: a failure leaves it as it was.
kit::PyResult<kit::PyRef> add_element(PyObject* self, const kit::CallArgs& call) {
    ZARNEL_TRY(auto args, kit::bind(call, "PartyJar.add_element()", std::array{"party", "values"}));
    ZARNEL_TRY(basic_types::PartyId party, kit::argument(args[0], "party", extract_party_id));
    ZARNEL_TRY(std::vector<DictEntry> entries, kit::argument(args[1], "values", read_values));
    const math_lib::EncodedModulo modulo = content_of(self).modulo;
    ZARNEL_TRY(ReadValues read, convert_values(entries, modulo));
    ZARNEL_TRY(PartyElement element, element_of(std::move(read), modulo));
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
