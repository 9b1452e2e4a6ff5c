// SecretBlob: a secret byte string of any length.

#include "bytes_class.hpp"

namespace zarnel_client_core::values {

namespace {

// The bytes are copied into a vector and moved into the value. Any length is taken, empty
// included.
kit::PyResult<ClearValue> build(PyObject* argument) {
    ZARNEL_TRY(std::vector<std::uint8_t> bytes,
               kit::argument(argument, "value", kit::bytearray_to_vector));
    return ClearValue::new_secret_blob(std::move(bytes));
}

// Builds a bytearray from the held bytes on each read.
kit::PyResult<kit::PyRef> read(const ClearValue& held) {
    return kit::to_bytearray(*held.as_secret_blob());
}

// In order: the class name, the label used when binding arguments, the class doc, the value
// property doc, the error text, the value kind, two flags, then the builder and the reader.
constexpr LeafClassDef secret_blob_def{
    "SecretBlob",
    "SecretBlob.__new__()",
    "SecretBlob(value)\n--\n\n"
    "This is a :py:class:`SecretBlob` class used to\n"
    "encode a secret as a blob.\n"
    "\n"
    "Arguments\n"
    "---------\n"
    "value : bytearray\n"
    "    Value of the secret blob as a `bytearray`.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "SecretBlob\n"
    "    Instance of the :py:class:`SecretBlob` class.\n"
    "\n"
    "Raises\n"
    "------\n"
    "TypeError\n"
    "    When the argument 'value' is not a `bytearray`.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    gentle_secret = SecretBlob(bytearray(\"gentle\", \"utf-8\"))\n"
    "    loud_secret = SecretBlob(bytearray(\"loud\", \"utf-8\"))\n"
    "    print(\"Are the secret blobs the same? \", gentle_secret == loud_secret)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Are the secret blobs the same?  False\n",
    "Getter and setter for the `value` inside a\n"
    ":py:class:`SecretBlob` instance.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "bytearray\n"
    "    The value of the secret blob.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    secret = SecretBlob(bytearray(\"gentle\", \"utf-8\"))\n"
    "    print(\"Blob is: \", secret.value)\n"
    "    secret.value = bytearray(\"loud\", \"utf-8\")\n"
    "    print(\"Blob is now: \", secret.value)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Blob is:  bytearray(b'gentle')\n"
    "    >>> Blob is now:  bytearray(b'loud')\n",
    "expected secret blob",
    TavexTypeKind::SecretBlob,
    true,
    true,
    &build,
    &read,
};

using SecretBlobClass = LeafClass<secret_blob_def>;

}  // namespace

// The same holder LeafClass uses for both registration and wrapping.
kit::TypeHolder& secret_blob_holder() {
    return SecretBlobClass::holder();
}
// Wrapping is left to LeafClass, which checks the value against this definition.
kit::PyResult<kit::PyRef> secret_blob_from_clear(ClearValue&& value) {
    return SecretBlobClass::wrap(std::move(value));
}

}  // namespace zarnel_client_core::values
