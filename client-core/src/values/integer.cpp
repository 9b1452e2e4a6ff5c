// Integer and SecretInteger: signed integers of any size.

#include "value_class.hpp"

namespace zarnel_client_core::values {

namespace {

// The "value" argument becomes a GMP integer through kit::to_big_int, and any range rule lives
// there, since no bound is added here. For example, Integer(-5) and Integer(2**200) both reach
// this constructor.
kit::PyResult<ClearValue> build_integer(PyObject* argument) {
    ZARNEL_TRY(mpz_class number, kit::argument(argument, "value", kit::to_big_int));
    return ClearValue::new_integer(tavex_value::TavexInt(std::move(number)));
}

// Uses the same conversion as build_integer. Only the ClearValue constructor differs, and that
// choice gives the value the SecretInteger kind, which from_clear_of later routes to
// SecretInteger.
kit::PyResult<ClearValue> build_secret_integer(PyObject* argument) {
    ZARNEL_TRY(mpz_class number, kit::argument(argument, "value", kit::to_big_int));
    return ClearValue::new_secret_integer(tavex_value::TavexInt(std::move(number)));
}

// Converts the held number back to a Python int through kit::to_python_int.
kit::PyResult<kit::PyRef> read_integer(const ClearValue& held) {
    return kit::to_python_int(**held.as_integer());
}

// The same read as read_integer, through the secret accessor.
kit::PyResult<kit::PyRef> read_secret_integer(const ClearValue& held) {
    return kit::to_python_int(**held.as_secret_integer());
}

// The value docstring field is nullptr here, where the byte-array classes pass one.
constexpr LeafClassDef integer_def{
    "Integer",
    "Integer.__new__()",
    "Integer(value)\n--\n\n"
    "This is a :py:class:`Integer` class used to\n"
    "encode a public variable value as an integer.\n"
    "\n"
    "Arguments\n"
    "---------\n"
    "value : int\n"
    "    Value of the public encoded element.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "Integer\n"
    "    Instance of the :py:class:`Integer` class.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    fortytwo = Integer(42)\n"
    "    hundred = Integer(100)\n"
    "    print(\"Are the public integers the same? \", fortytwo == hundred)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Are the public integers the same?  False\n",
    nullptr,
    "expected integer",
    TavexTypeKind::Integer,
    true,
    true,
    &build_integer,
    &read_integer,
};

// Differs from integer_def only in names, texts, kind, builder and reader. The two flags match.
constexpr LeafClassDef secret_integer_def{
    "SecretInteger",
    "SecretInteger.__new__()",
    "SecretInteger(value)\n--\n\n"
    "This is a :py:class:`SecretInteger` class used to encode a secret as an integer.\n"
    "\n"
    "Arguments\n"
    "---------\n"
    "value : int\n"
    "    Value of the secret encoded element.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "SecretInteger\n"
    "    Instance of the :py:class:`SecretInteger` class.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    fortytwo = SecretInteger(42)\n"
    "    hundred = SecretInteger(100)\n"
    "    print(\"Are the secret integers the same? \", fortytwo == hundred)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Are the secret integers the same?  False\n",
    nullptr,
    "expected secret integer",
    TavexTypeKind::SecretInteger,
    true,
    true,
    &build_secret_integer,
    &read_secret_integer,
};

using IntegerClass = LeafClass<integer_def>;
using SecretIntegerClass = LeafClass<secret_integer_def>;

}  // namespace

// Gives the Integer TypeHolder, which mod.cpp both tests and registers.
kit::TypeHolder& integer_holder() {
    return IntegerClass::holder();
}
// Gives the SecretInteger TypeHolder, which mod.cpp both tests and registers.
kit::TypeHolder& secret_integer_holder() {
    return SecretIntegerClass::holder();
}
// Wraps a moved-in ClearValue of kind Integer.
kit::PyResult<kit::PyRef> integer_from_clear(ClearValue&& value) {
    return IntegerClass::wrap(std::move(value));
}
// Wraps a moved-in ClearValue of kind SecretInteger.
kit::PyResult<kit::PyRef> secret_integer_from_clear(ClearValue&& value) {
    return SecretIntegerClass::wrap(std::move(value));
}

}  // namespace zarnel_client_core::values
