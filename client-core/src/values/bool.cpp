// Boolean and SecretBoolean.

#include "value_class.hpp"

namespace zarnel_client_core::values {

namespace {

// The argument is turned into a C++ bool by kit::to_bool, and any conversion error is returned
// before a value is made.
kit::PyResult<ClearValue> build_boolean(PyObject* argument) {
    ZARNEL_TRY(const bool truth, kit::argument(argument, "value", kit::to_bool));
    return ClearValue::new_boolean(truth);
}

// Converted the same way as the public form, but stored as a secret boolean.
kit::PyResult<ClearValue> build_secret_boolean(PyObject* argument) {
    ZARNEL_TRY(const bool truth, kit::argument(argument, "value", kit::to_bool));
    return ClearValue::new_secret_boolean(truth);
}

// Builds a new Python bool from the held payload on each read.
kit::PyResult<kit::PyRef> read_boolean(const ClearValue& held) {
    return kit::to_python_bool(*held.as_boolean());
}

kit::PyResult<kit::PyRef> read_secret_boolean(const ClearValue& held) {
    return kit::to_python_bool(*held.as_secret_boolean());
}

// The value doc is nullptr here, unlike SecretBlob, so this definition gives the value property no
// doc of its own.
constexpr LeafClassDef boolean_def{
    "Boolean",
    "Boolean.__new__()",
    "Boolean(value)\n--\n\n"
    "This is a :py:class:`Boolean` class used to encode a public variable value as an "
    "boolean.\n"
    "\n"
    "Arguments\n"
    "---------\n"
    "value : bool\n"
    "    Value of the public encoded element.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "Boolean\n"
    "    Instance of the :py:class:`Boolean` class.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    yes = Boolean(True)\n"
    "    no = Boolean(False)\n"
    "    print(\"Are the public booleans the same? \", yes == no)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Are the public booleans the same?  False\n",
    nullptr,
    "expected boolean",
    TavexTypeKind::Boolean,
    true,
    true,
    &build_boolean,
    &read_boolean,
};

// Differs from boolean_def only in its texts, its kind and its two functions.
constexpr LeafClassDef secret_boolean_def{
    "SecretBoolean",
    "SecretBoolean.__new__()",
    "SecretBoolean(value)\n--\n\n"
    "This is a :py:class:`SecretBoolean` class used to\n"
    "encode a secret as a boolean.\n"
    "\n"
    "Arguments\n"
    "---------\n"
    "value : bool\n"
    "    Value of the secret encoded element.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "SecretBoolean\n"
    "    Instance of the :py:class:`SecretBoolean` class.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    yes = SecretBoolean(True)\n"
    "    no = SecretBoolean(False)\n"
    "    print(\"Are the secret booleans the same? \", yes == no)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Are the secret booleans the same?  False\n",
    nullptr,
    "expected secret boolean",
    TavexTypeKind::SecretBoolean,
    true,
    true,
    &build_secret_boolean,
    &read_secret_boolean,
};

using BooleanClass = LeafClass<boolean_def>;
using SecretBooleanClass = LeafClass<secret_boolean_def>;

}  // namespace

// Each holder comes from its own LeafClass instantiation, so Boolean and SecretBoolean are two
// separate types.
kit::TypeHolder& boolean_holder() {
    return BooleanClass::holder();
}
kit::TypeHolder& secret_boolean_holder() {
    return SecretBooleanClass::holder();
}
// Wrapping goes through LeafClass with boolean_def, the definition whose kind is Boolean.
kit::PyResult<kit::PyRef> boolean_from_clear(ClearValue&& value) {
    return BooleanClass::wrap(std::move(value));
}
// The secret form wraps through secret_boolean_def, whose kind is SecretBoolean.
kit::PyResult<kit::PyRef> secret_boolean_from_clear(ClearValue&& value) {
    return SecretBooleanClass::wrap(std::move(value));
}

}  // namespace zarnel_client_core::values
