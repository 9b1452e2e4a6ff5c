#pragma once

// The common shape of the clear value classes: the object holds one ClearValue of the
// class's own variant; construction and assignment take one argument `value`, converted by
// the class's `build`; `==`/`!=` compare held values within one class (ordering is refused
// and, having equality without a hash, objects are unhashable); `__repr__` is the value's
// clear text form where the class shows one.

#include <string>

#include "zarnel_client_core/values.hpp"

namespace zarnel_client_core::values {

using tavex_type::TavexTypeKind;

struct LeafClassDef {
    const char* name;
    const char* qualified_new;  // "<name>.__new__()"
    const char* doc;            // "<name>(value)\n--\n\n<docstring>"
    const char* value_doc;      // the property's docstring, or null
    const char* expected;       // the variant test text: "expected integer"
    TavexTypeKind::Value kind;
    bool shows_text;  // __repr__ is the clear text form
    bool writable;    // `value` can be assigned
    // The argument `value` to a held value; the binding layer's conversion of the argument
    // runs under kit::argument(argument, "value", ...), so its TypeError names the argument.
    kit::PyResult<ClearValue> (*build)(PyObject* argument);
    // The held value's payload as a new Python object (the variant is already checked).
    kit::PyResult<kit::PyRef> (*read)(const ClearValue& held);
};

inline const char* unsupported_variant =
    "Unsupported TavexValue variant for conversion to PyObject";

template <const LeafClassDef& Def>
class LeafClass {
  public:
    static kit::TypeHolder& holder() {
        static kit::TypeHolder type_holder(&spec);
        return type_holder;
    }

    static kit::PyResult<kit::PyRef> wrap(ClearValue&& value) {
        if (value.to_type_kind() != Def.kind) return kit::Err{kit::value_error(Def.expected)};
        ZARNEL_TRY(PyTypeObject * type, holder().get());
        return kit::make_exact_instance_from<ClearValue>(
            type, [&]() noexcept { return std::move(value); });
    }

  private:
    static ClearValue& held(PyObject* self) { return kit::payload<ClearValue>(self); }

    static kit::PyResult<kit::PyRef> construct(PyTypeObject* type, const kit::CallArgs& call) {
        ZARNEL_TRY(auto args, kit::bind(call, Def.qualified_new, std::array{"value"}));
        ZARNEL_TRY(ClearValue value, Def.build(args[0]));
        return kit::make_instance(type, std::move(value));
    }

    static kit::PyResult<kit::PyRef> get_value(PyObject* self) {
        const ClearValue& value = held(self);
        if (value.to_type_kind() != Def.kind) return kit::Err{kit::value_error(Def.expected)};
        return Def.read(value);
    }

    // Converts first: a failure leaves the held value as it was.
    static kit::PyResult<void> set_value(PyObject* self, PyObject* argument) {
        ZARNEL_TRY(ClearValue value, Def.build(argument));
        held(self) = std::move(value);
        return {};
    }

    static kit::PyResult<kit::PyRef> repr(PyObject* self) {
        return kit::to_python_str(tavex_value::to_string(held(self)));
    }

    static kit::PyResult<kit::PyRef> compare(PyObject* self, PyObject* other, int op) {
        if (!holder().holds(other)) return kit::not_implemented();
        return kit::equality_result(held(self) == held(other), op);
    }

    static kit::ClassSpec spec() {
        kit::ClassSpec spec = kit::class_of<ClearValue>(Def.name);
        spec.doc = Def.doc;
        spec.slot(Py_tp_new, &kit::new_entry<&construct>);
        spec.slot(Py_tp_richcompare, &kit::compare_entry<&compare>);
        if (Def.shows_text) spec.slot(Py_tp_repr, &kit::unary_entry<&repr>);
        if (Def.writable) {
            spec.properties = {kit::property<&get_value, &set_value>("value", Def.value_doc)};
        } else {
            spec.properties = {kit::property<&get_value>("value", Def.value_doc)};
        }
        return spec;
    }
};

// The classes, one holder each (defined in the family files).
kit::TypeHolder& integer_holder();
kit::TypeHolder& secret_integer_holder();
kit::TypeHolder& unsigned_integer_holder();
kit::TypeHolder& secret_unsigned_integer_holder();
kit::TypeHolder& boolean_holder();
kit::TypeHolder& secret_boolean_holder();
kit::TypeHolder& secret_blob_holder();
kit::TypeHolder& ecdsa_private_key_holder();
kit::TypeHolder& ecdsa_digest_message_holder();
kit::TypeHolder& ecdsa_public_key_holder();
kit::TypeHolder& ecdsa_signature_holder();
kit::TypeHolder& store_id_holder();
kit::TypeHolder& array_holder();

// Conversions from a clear value of the class's own variant (ValueError with the class's
// variant test text for any other).
kit::PyResult<kit::PyRef> integer_from_clear(ClearValue&& value);
kit::PyResult<kit::PyRef> secret_integer_from_clear(ClearValue&& value);
kit::PyResult<kit::PyRef> unsigned_integer_from_clear(ClearValue&& value);
kit::PyResult<kit::PyRef> secret_unsigned_integer_from_clear(ClearValue&& value);
kit::PyResult<kit::PyRef> boolean_from_clear(ClearValue&& value);
kit::PyResult<kit::PyRef> secret_boolean_from_clear(ClearValue&& value);
kit::PyResult<kit::PyRef> secret_blob_from_clear(ClearValue&& value);
kit::PyResult<kit::PyRef> ecdsa_private_key_from_clear(ClearValue&& value);
kit::PyResult<kit::PyRef> ecdsa_digest_message_from_clear(ClearValue&& value);
kit::PyResult<kit::PyRef> ecdsa_public_key_from_clear(ClearValue&& value);
kit::PyResult<kit::PyRef> ecdsa_signature_from_clear(ClearValue&& value);
kit::PyResult<kit::PyRef> store_id_from_clear(ClearValue&& value);
kit::PyResult<kit::PyRef> array_from_clear(ClearValue&& value);

}  // namespace zarnel_client_core::values
