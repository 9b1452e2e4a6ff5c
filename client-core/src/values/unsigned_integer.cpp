// UnsignedInteger and SecretUnsignedInteger: non-negative integers of any size.

#include "value_class.hpp"

namespace zarnel_client_core::values {

namespace {

// kit::to_big_uint does the conversion, and any refusal of a negative number happens there, not in
// this function. UnsignedInteger(42) stores 42 as a GMP integer.
kit::PyResult<ClearValue> build_unsigned_integer(PyObject* argument) {
    ZARNEL_TRY(mpz_class number, kit::argument(argument, "value", kit::to_big_uint));
    return ClearValue::new_unsigned_integer(tavex_value::TavexUint(std::move(number)));
}

// Uses the same conversion as the public builder. Only the ClearValue constructor differs, and
// that gives the value the SecretUnsignedInteger kind.
kit::PyResult<ClearValue> build_secret_unsigned_integer(PyObject* argument) {
    ZARNEL_TRY(mpz_class number, kit::argument(argument, "value", kit::to_big_uint));
    return ClearValue::new_secret_unsigned_integer(tavex_value::TavexUint(std::move(number)));
}

// Converts the held number back to a Python int through kit::to_python_int.
kit::PyResult<kit::PyRef> read_unsigned_integer(const ClearValue& held) {
    return kit::to_python_int(**held.as_unsigned_integer());
}

// The same read as read_unsigned_integer, through the secret accessor.
kit::PyResult<kit::PyRef> read_secret_unsigned_integer(const ClearValue& held) {
    return kit::to_python_int(**held.as_secret_unsigned_integer());
}

// The fourth field is nullptr, as in the signed integer defs, so no value docstring is given.
constexpr LeafClassDef unsigned_integer_def{
    "UnsignedInteger",
    "UnsignedInteger.__new__()",
    "UnsignedInteger(value)\n--\n\n"
    "This is a :py:class:`UnsignedInteger` class used to\n"
    "encode a public variable value as an unsigned integer.\n"
    "\n"
    "Arguments\n"
    "---------\n"
    "value : int\n"
    "    Value of the public encoded element.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "UnsignedInteger\n"
    "    Instance of the :py:class:`UnsignedInteger` class.\n"
    "\n"
    "Raises\n"
    "------\n"
    "OverflowError: can't convert negative int to unsigned\n"
    "    Raises an error when a negative integer value is used.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    fortytwo = UnsignedInteger(42)\n"
    "    hundred = UnsignedInteger(100)\n"
    "    print(\"Are the public unsigned integers the same? \", fortytwo == hundred)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Are the public unsigned integers the same?  False\n",
    nullptr,
    "expected unsigned integer",
    TavexTypeKind::UnsignedInteger,
    true,
    true,
    &build_unsigned_integer,
    &read_unsigned_integer,
};

// Differs from unsigned_integer_def only in names, texts, kind, builder and reader. The flags
// match.
constexpr LeafClassDef secret_unsigned_integer_def{
    "SecretUnsignedInteger",
    "SecretUnsignedInteger.__new__()",
    "SecretUnsignedInteger(value)\n--\n\n"
    "This is a :py:class:`SecretUnsignedInteger` class used to\n"
    "encode a secret as an unsigned integer.\n"
    "\n"
    "Arguments\n"
    "---------\n"
    "value : int\n"
    "    Value of the secret encoded element.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "SecretUnsignedInteger\n"
    "    Instance of the :py:class:`SecretUnsignedInteger` class.\n"
    "\n"
    "Raises\n"
    "------\n"
    "OverflowError: can't convert negative int to unsigned\n"
    "    Raises an error when a negative integer value is used.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    fortytwo = SecretUnsignedInteger(42)\n"
    "    hundred = SecretUnsignedInteger(100)\n"
    "    print(\"Are the secret unsigned integers the same? \", fortytwo == hundred)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Are the secret unsigned integers the same?  False\n",
    nullptr,
    "expected secret unsigned integer",
    TavexTypeKind::SecretUnsignedInteger,
    true,
    true,
    &build_secret_unsigned_integer,
    &read_secret_unsigned_integer,
};

using UnsignedIntegerClass = LeafClass<unsigned_integer_def>;
using SecretUnsignedIntegerClass = LeafClass<secret_unsigned_integer_def>;

}  // namespace

// Gives the UnsignedInteger TypeHolder, which mod.cpp both tests and registers.
kit::TypeHolder& unsigned_integer_holder() {
    return UnsignedIntegerClass::holder();
}
// Gives the SecretUnsignedInteger TypeHolder, which mod.cpp both tests and registers.
kit::TypeHolder& secret_unsigned_integer_holder() {
    return SecretUnsignedIntegerClass::holder();
}
// Wraps a moved-in ClearValue of kind UnsignedInteger.
kit::PyResult<kit::PyRef> unsigned_integer_from_clear(ClearValue&& value) {
    return UnsignedIntegerClass::wrap(std::move(value));
}
// Wraps a moved-in ClearValue of kind SecretUnsignedInteger.
kit::PyResult<kit::PyRef> secret_unsigned_integer_from_clear(ClearValue&& value) {
    return SecretUnsignedIntegerClass::wrap(std::move(value));
}

}  // namespace zarnel_client_core::values
