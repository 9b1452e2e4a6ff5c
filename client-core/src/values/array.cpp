// Array: a non-empty, homogeneous sequence of clear values, nested at most 100 deep.

#include <string>
#include <vector>

#include "value_class.hpp"

namespace zarnel_client_core::values {

namespace {

// Declared ahead because compare needs the type to recognise other Arrays before holder is defined
// below.
kit::TypeHolder& holder();

ClearValue& held(PyObject* self) {
    return kit::payload<ClearValue>(self);
}

kit::PyResult<kit::PyRef> construct(PyTypeObject* type, const kit::CallArgs& call) {
    ZARNEL_TRY(auto args, kit::bind(call, "Array.__new__()", std::array{"value"}));
    // The argument becomes a list of objects first; then each item converts, first to last.
    ZARNEL_TRY(std::vector<kit::PyRef> items, kit::argument(args[0], "value", kit::to_item_list));
    // Every copy is charged before any is made, so a refused call copies nothing.
    std::vector<const ClearValue*> held;
    held.reserve(items.size());
    // One budget covers every item in the call, so the limit applies to the array as a whole and
    // not to each element.
    kit::ExpansionBudget budget;
    for (const kit::PyRef& item : items) {
        ZARNEL_TRY(const ClearValue* value, pyany_to_tavex_value_clear(item.get(), budget));
        held.push_back(value);
    }
    // Copies are made only after every item has converted, while `items` still holds each argument
    // object.
    std::vector<ClearValue> elements;
    elements.reserve(held.size());
    for (const ClearValue* value : held) elements.push_back(*value);
    // The empty check comes after conversion, so Array([]) reaches here with nothing converted and
    // raises ValueError.
    if (elements.empty()) return kit::Err{kit::value_error("Array must have at least one element")};
    auto array = ClearValue::new_array_non_empty(std::move(elements));
    // Any other refusal by new_array_non_empty comes back to Python as a ValueError built from its
    // error.
    if (!array) return kit::Err{kit::value_error_from(array.error())};
    return kit::make_instance(type, std::move(array).value());
}

kit::PyResult<kit::PyRef> get_value(PyObject* self) {
    // A payload that is not an array raises ValueError rather than returning an empty list.
    const ClearValue::Array* array = held(self).as_array();
    if (array == nullptr) return kit::Err{kit::value_error("expected array")};
    ZARNEL_TRY(kit::PyRef list,
               kit::checked(PyList_New(static_cast<Py_ssize_t>(array->values.size()))));
    for (std::size_t i = 0; i < array->values.size(); ++i) {
        // Each element is copied into a temporary before conversion, so the array held by `self`
        // is left unchanged.
        ZARNEL_TRY(kit::PyRef element, tavex_value_clear_to_pyobject(ClearValue(array->values[i])));
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), element.release());
    }
    return list;
}

kit::PyResult<Py_ssize_t> length(PyObject* self) {
    const ClearValue::Array* array = held(self).as_array();
    // An object whose payload is not an array reports length 0 instead of raising.
    return static_cast<Py_ssize_t>(array == nullptr ? 0 : array->values.size());
}

// "[" + the elements' clear texts joined by ", " + "]".
kit::PyResult<kit::PyRef> to_text(PyObject* self) {
    // For elements 1 and 2 this gives "[" then "1", ", ", "2" and "]"; the separator is empty only
    // for the first element.
    std::string text = "[";
    if (const ClearValue::Array* array = held(self).as_array()) {
        const char* separator = "";
        for (const ClearValue& element : array->values) {
            text += separator;
            text += tavex_value::to_string(element);
            separator = ", ";
        }
    }
    text += "]";
    return kit::to_python_str(text);
}

kit::PyResult<kit::PyRef> repr(PyObject* self) {
    return kit::to_python_str(tavex_value::to_string(held(self)));
}

kit::PyResult<kit::PyRef> compare(PyObject* self, PyObject* other, int op) {
    // A right-hand side that is not an Array gives NotImplemented, so Python tries its own
    // fallback.
    if (!holder().holds(other)) return kit::not_implemented();
    // The answer comes only from payload equality, which equality_result maps onto the operator in
    // `op`.
    return kit::equality_result(held(self) == held(other), op);
}

constexpr const char* class_doc =
    "Array(value)\n--\n\n"
    "This is a :py:class:`Array` class used to\n"
    "encode a secret array of elements.\n"
    "\n"
    "Note: `__len__` method is implemented to allow\n"
    "getting the length of the array.\n"
    "\n"
    "Arguments\n"
    "---------\n"
    "value : list\n"
    "    List of secret encoded elements.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "Array\n"
    "    Instance of the :py:class:`Array` class.\n"
    "\n"
    "Raises\n"
    "------\n"
    "ValueError\n"
    "    When a public element is included among the elements of a secret array.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    secret_array = Array([SecretInteger(1), SecretInteger(2)])\n"
    "    print(\"The length of the array is: \", len(secret_array))\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> The length of the array is:  2\n";

constexpr const char* value_doc =
    "Getter method for the `value` inside a\n"
    ":py:class:`Array` instance.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "list\n"
    "    List of secret encoded elements.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    secret_array = Array([SecretInteger(1), SecretInteger(2)])\n"
    "    print(\"My array: \", secret_array.value)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> My array:  [SecretInteger(1), SecretInteger(2)]\n";

// str and repr differ: str joins the elements' own texts, while repr is the whole value's text.
kit::ClassSpec spec() {
    kit::ClassSpec spec = kit::class_of<ClearValue>("Array");
    spec.doc = class_doc;
    spec.slot(Py_tp_new, &kit::new_entry<&construct>);
    spec.slot(Py_tp_richcompare, &kit::compare_entry<&compare>);
    spec.slot(Py_tp_repr, &kit::unary_entry<&repr>);
    spec.slot(Py_tp_str, &kit::unary_entry<&to_text>);
    spec.slot(Py_sq_length, &kit::size_entry<&length>);
    spec.properties = {kit::property<&get_value>("value", value_doc)};
    return spec;
}

// A function-local static, so the Array type is built once and shared by array_holder,
// array_from_clear and compare.
kit::TypeHolder& holder() {
    static kit::TypeHolder type_holder(&spec);
    return type_holder;
}

}  // namespace

kit::TypeHolder& array_holder() {
    return holder();
}

kit::PyResult<kit::PyRef> array_from_clear(ClearValue&& value) {
    // A value that is not an array is refused before the type is looked up.
    if (!value.is_array()) return kit::Err{kit::value_error("expected array")};
    ZARNEL_TRY(PyTypeObject * type, holder().get());
    return kit::make_instance(type, std::move(value));
}

}  // namespace zarnel_client_core::values
