// The conversion between value objects and clear values, and the registration of the
// thirteen classes.

#include "value_class.hpp"

namespace zarnel_client_core::values {

namespace {

// Pairs a class's holder accessor with its wrapper, one row per class, in the extraction table.
struct ClassEntry {
    // Returns the class's TypeHolder, whose holds() decides whether an object belongs to the
    // class.
    kit::TypeHolder& (*holder)();
    // Wraps a moved-in ClearValue as an object of this class.
    kit::PyResult<kit::PyRef> (*from_clear)(ClearValue&& value);
};

// The order in which an object is tried against the classes.
const ClassEntry extraction_order[] = {
    {&integer_holder, &integer_from_clear},
    {&secret_integer_holder, &secret_integer_from_clear},
    {&unsigned_integer_holder, &unsigned_integer_from_clear},
    {&secret_unsigned_integer_holder, &secret_unsigned_integer_from_clear},
    {&boolean_holder, &boolean_from_clear},
    {&secret_boolean_holder, &secret_boolean_from_clear},
    {&secret_blob_holder, &secret_blob_from_clear},
    {&ecdsa_private_key_holder, &ecdsa_private_key_from_clear},
    {&ecdsa_digest_message_holder, &ecdsa_digest_message_from_clear},
    {&ecdsa_public_key_holder, &ecdsa_public_key_from_clear},
    {&ecdsa_signature_holder, &ecdsa_signature_from_clear},
    {&store_id_holder, &store_id_from_clear},
    {&array_holder, &array_from_clear},
};

// The module's registration order.
kit::TypeHolder& (*const registration_order[])() = {
    &secret_unsigned_integer_holder,
    &secret_integer_holder,
    &secret_boolean_holder,
    &array_holder,
    &secret_blob_holder,
    &unsigned_integer_holder,
    &integer_holder,
    &boolean_holder,
    &ecdsa_private_key_holder,
    &ecdsa_digest_message_holder,
    &ecdsa_public_key_holder,
    &ecdsa_signature_holder,
    &store_id_holder,
};

// Maps a type kind to its wrapper function. Thirteen kinds have one, and any other kind gives
// nullptr, which tavex_value_clear_to_pyobject turns into a ValueError.
kit::PyResult<kit::PyRef> (*from_clear_of(TavexTypeKind kind))(ClearValue&&) {
    switch (kind) {
        case TavexTypeKind::Integer:
            return &integer_from_clear;
        case TavexTypeKind::SecretInteger:
            return &secret_integer_from_clear;
        case TavexTypeKind::UnsignedInteger:
            return &unsigned_integer_from_clear;
        case TavexTypeKind::SecretUnsignedInteger:
            return &secret_unsigned_integer_from_clear;
        case TavexTypeKind::Boolean:
            return &boolean_from_clear;
        case TavexTypeKind::SecretBoolean:
            return &secret_boolean_from_clear;
        case TavexTypeKind::SecretBlob:
            return &secret_blob_from_clear;
        case TavexTypeKind::EcdsaPrivateKey:
            return &ecdsa_private_key_from_clear;
        case TavexTypeKind::EcdsaDigestMessage:
            return &ecdsa_digest_message_from_clear;
        case TavexTypeKind::EcdsaPublicKey:
            return &ecdsa_public_key_from_clear;
        case TavexTypeKind::EcdsaSignature:
            return &ecdsa_signature_from_clear;
        case TavexTypeKind::StoreId:
            return &store_id_from_clear;
        case TavexTypeKind::Array:
            return &array_from_clear;
        default:
            return nullptr;  // Tuple, NTuple, Object; the share variants never occur
    }
}

// The elements a copy of `value` makes.
std::uint64_t copy_size(const ClearValue& value) {
    // Counts each node once and adds size/32 for each secret blob. For example, a 100-byte blob
    // counts 1 + 3 = 4, and an array holding two integers counts 3.
    std::uint64_t elements = 0;
    // Walks with an explicit stack, so nesting depth does not grow the C++ call stack.
    std::vector<const ClearValue*> pending{&value};
    while (!pending.empty()) {
        const ClearValue& node = *pending.back();
        pending.pop_back();
        ++elements;
        if (const auto* blob = node.as_secret_blob()) elements += blob->size() / 32;
        for (std::size_t i = 0; i < node.child_count(); ++i) pending.push_back(&node.child(i));
    }
    return elements;
}

}  // namespace

kit::PyResult<const ClearValue*> pyany_to_tavex_value_clear(PyObject* object,
                                                            kit::ExpansionBudget& budget) {
    // Tries the classes in extraction_order and stops at the first holder that accepts the object.
    // An object that no holder accepts gives a ValueError.
    for (const ClassEntry& entry : extraction_order) {
        if (!entry.holder().holds(object)) continue;
        // Refers to the object's own payload without copying it. The returned pointer stays valid
        // only while the object lives.
        const ClearValue& held = kit::payload<ClearValue>(object);
        // A leaf of fixed size costs the same however often it comes up: it is not looked up.
        if (!held.is_compound() && held.as_secret_blob() == nullptr) {
            // Each fixed-size leaf is charged 1, whatever its content.
            budget.credit(1);
            return &held;
        }
        // Compound values and blobs are handed to budget.copy with the object and a callable that
        // computes copy_size. A refusal returns its error before any pointer is handed out.
        ZARNEL_TRY_VOID(budget.copy(object, [&held] { return copy_size(held); }));
        return &held;
    }
    return kit::Err{kit::value_error(unsupported_variant)};
}

kit::PyResult<ClearValues> pydict_to_tavex_values_clear(PyObject* dict) {
    ClearValues values;
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* item = nullptr;
    // The dict holds its values during both walks: no Python code runs in them. Every copy is
    // charged before any is made, so a refused call copies nothing.
    kit::ExpansionBudget budget;
    std::vector<std::pair<std::string, const ClearValue*>> held;
    // PyDict_Next yields borrowed key and value references in dict order.
    while (PyDict_Next(dict, &position, &key, &item)) {
        // A key that to_utf8 rejects ends the call with that error, and nothing has been copied
        // yet.
        ZARNEL_TRY(std::string name, kit::to_utf8(key));
        ZARNEL_TRY(const ClearValue* value, pyany_to_tavex_value_clear(item, budget));
        held.emplace_back(std::move(name), value);
    }
    // Second walk: every check has passed, so the copies are made only now.
    values.reserve(held.size());
    // insert_or_assign copies *value into the map. If two keys give the same UTF-8 name, the later
    // one replaces the earlier.
    for (auto& [name, value] : held) values.insert_or_assign(std::move(name), *value);
    return values;
}

kit::PyResult<kit::PyRef> tavex_value_clear_to_pyobject(ClearValue&& value) {
    // The kind decides the class, so a ClearValue built as SecretInteger comes back as a
    // SecretInteger object.
    const auto from_clear = from_clear_of(value.to_type_kind());
    if (from_clear == nullptr) return kit::Err{kit::value_error(unsupported_variant)};
    return from_clear(std::move(value));
}

kit::PyResult<void> add_module(PyObject* module) {
    // Adds the classes in registration_order. The first failure stops the loop, and classes added
    // before it stay in the module.
    for (auto holder : registration_order) ZARNEL_TRY_VOID(kit::add_class(module, holder()));
    return {};
}

}  // namespace zarnel_client_core::values
