// EcdsaPublicKey: 33 bytes meant as a compressed point, never decoded here.

#include "bytes_class.hpp"

namespace zarnel_client_core::values {

namespace {

// Fixes the length at 33 with this class's error text. For example, bytearray([2] + [1] * 32) has
// 33 bytes and passes, while bytearray(32) gives a ValueError.
kit::PyResult<std::array<std::uint8_t, 33>> to_33_byte_array(PyObject* value) {
    return to_byte_array<33>(value, "Ecdsa public key must be exactly 33 bytes long");
}

// Only the length is tested in this function. The 33 bytes reach EcdsaPublicKeyArray as they are,
// so an all-zero bytearray(33) passes this step.
kit::PyResult<ClearValue> build(PyObject* argument) {
    ZARNEL_TRY(auto key, kit::argument(argument, "value", to_33_byte_array));
    return ClearValue::new_ecdsa_public_key(ecdsa_keypair::EcdsaPublicKeyArray(key));
}

// Returns the stored 33 bytes as a new bytearray. Changing that bytearray in Python leaves the
// held key unchanged.
kit::PyResult<kit::PyRef> read(const ClearValue& held) {
    return kit::to_bytearray(held.as_ecdsa_public_key()->bytes());
}

// Same layout as the other leaf defs, with the flags false then true as in the digest and store id
// defs.
constexpr LeafClassDef ecdsa_public_key_def{
    "EcdsaPublicKey",
    "EcdsaPublicKey.__new__()",
    "EcdsaPublicKey(value)\n--\n\n"
    "This is a :py:class:`EcdsaPublicKey` class used to\n"
    "encode an ecdsa public key.\n"
    "\n"
    "Arguments\n"
    "---------\n"
    "value : bytearray\n"
    "    Value of the ecdsa public key as a `bytearray`.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "EcdsaPublicKey\n"
    "    Instance of the :py:class:`EcdsaPublicKey` class.\n"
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
    "    first = EcdsaPublicKey(bytearray([2] + [1] * 32))\n"
    "    second = EcdsaPublicKey(bytearray([3] + [1] * 32))\n"
    "    print(\"Are the public keys the same? \", first == second)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Are the public keys the same?  False\n",
    "Getter and setter for the `value` inside a\n"
    ":py:class:`EcdsaPublicKey` instance.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "bytearray\n"
    "    The value of the ecdsa public key.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    key = EcdsaPublicKey(bytearray([2] + [1] * 32))\n"
    "    print(\"Public key is: \", key.value)\n"
    "    key.value = bytearray([3] + [1] * 32)\n"
    "    print(\"Public key is now: \", key.value)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Public key is:  bytearray(b'\\x02\\x01...')\n"
    "    >>> Public key is now:  bytearray(b'\\x03\\x01...')\n",
    "expected ecdsa public key",
    TavexTypeKind::EcdsaPublicKey,
    false,
    true,
    &build,
    &read,
};

using EcdsaPublicKeyClass = LeafClass<ecdsa_public_key_def>;

}  // namespace

// Gives this class's TypeHolder for registration and for the instance test in mod.cpp.
kit::TypeHolder& ecdsa_public_key_holder() {
    return EcdsaPublicKeyClass::holder();
}
// Wraps a moved-in ClearValue holding a public key as an EcdsaPublicKey object.
kit::PyResult<kit::PyRef> ecdsa_public_key_from_clear(ClearValue&& value) {
    return EcdsaPublicKeyClass::wrap(std::move(value));
}

}  // namespace zarnel_client_core::values
