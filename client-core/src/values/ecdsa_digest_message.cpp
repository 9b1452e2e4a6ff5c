// EcdsaDigestMessage: the 32-byte digest of a message to be signed.

#include "bytes_class.hpp"

namespace zarnel_client_core::values {

namespace {

// Binds the length 32 and this class's error text to the shared fixed-size conversion, so
// kit::argument can use it as a one-argument converter. A 31- or 33-byte bytearray gives a
// ValueError with that text.
kit::PyResult<std::array<std::uint8_t, 32>> to_32_byte_array(PyObject* value) {
    return to_byte_array<32>(value, "Message digest must be exactly 32 bytes long");
}

// Builds the held value from the constructor argument named "value". Any conversion error returns
// before a ClearValue is made. The 32 bytes are stored as given, with no hashing.
kit::PyResult<ClearValue> build(PyObject* argument) {
    ZARNEL_TRY(auto digest, kit::argument(argument, "value", to_32_byte_array));
    return ClearValue::new_ecdsa_digest_message(digest);
}

// Gives the stored 32 bytes back as a new bytearray. This reader and the builder above are the
// pair the class def hands to LeafClass.
kit::PyResult<kit::PyRef> read(const ClearValue& held) {
    return kit::to_bytearray(*held.as_ecdsa_digest_message());
}

// Fields in the order given: class name, the __new__ label, class and value docstrings, the
// "expected ..." text, type kind, two flags, then builder and reader.
constexpr LeafClassDef ecdsa_digest_message_def{
    "EcdsaDigestMessage",
    "EcdsaDigestMessage.__new__()",
    "EcdsaDigestMessage(value)\n--\n\n"
    "This is a :py:class:`EcdsaDigestMessage` class used to\n"
    "encode a secret as a message digest.\n"
    "\n"
    "Arguments\n"
    "---------\n"
    "value : bytearray\n"
    "    Value of the secret message digest as a `bytearray`.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "EcdsaDigestMessage\n"
    "    Instance of the :py:class:`EcdsaDigestMessage` class.\n"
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
    "    first = EcdsaDigestMessage(bytearray(32))\n"
    "    second = EcdsaDigestMessage(bytearray([1] * 32))\n"
    "    print(\"Are the digests the same? \", first == second)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Are the digests the same?  False\n",
    "Getter and setter for the `value` inside a\n"
    ":py:class:`EcdsaDigestMessage` instance.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "bytearray\n"
    "    The value of the message digest.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    digest = EcdsaDigestMessage(bytearray(32))\n"
    "    print(\"Digest is: \", digest.value)\n"
    "    digest.value = bytearray([1] * 32)\n"
    "    print(\"Digest is now: \", digest.value)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Digest is:  bytearray(b'\\x00\\x00...')\n"
    "    >>> Digest is now:  bytearray(b'\\x01\\x01...')\n",
    "expected ecdsa digest message",
    TavexTypeKind::EcdsaDigestMessage,
    false,
    true,
    &build,
    &read,
};

using EcdsaDigestMessageClass = LeafClass<ecdsa_digest_message_def>;

}  // namespace

// Gives the TypeHolder that mod.cpp tests objects against and registers in the module.
kit::TypeHolder& ecdsa_digest_message_holder() {
    return EcdsaDigestMessageClass::holder();
}
// Wraps a moved-in ClearValue as an EcdsaDigestMessage object. mod.cpp picks this wrapper for the
// EcdsaDigestMessage kind.
kit::PyResult<kit::PyRef> ecdsa_digest_message_from_clear(ClearValue&& value) {
    return EcdsaDigestMessageClass::wrap(std::move(value));
}

}  // namespace zarnel_client_core::values
