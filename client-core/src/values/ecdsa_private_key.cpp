// EcdsaPrivateKey: a secp256k1 private key, given and read as 32 big-endian bytes. Its text
// is the same fixed text for every key.

#include <sodium.h>

#include "bytes_class.hpp"

namespace zarnel_client_core::values {

namespace {

// Accepts a bytearray of any length. Length and value checks are left to
// EcdsaPrivateKey::from_bytes, and any refusal becomes the single ValueError below, whatever its
// cause.
kit::PyResult<ClearValue> build(PyObject* argument) {
    ZARNEL_TRY(std::vector<std::uint8_t> bytes,
               kit::argument(argument, "value", kit::bytearray_to_vector));
    // from_bytes reads the plain vector, which is a second copy of the secret outside the key
    // object.
    auto key = ecdsa_keypair::EcdsaPrivateKey::from_bytes(bytes);
    // The temporary copy is wiped before the result is tested, so the bytes are cleared on both
    // the accepted and the refused path. Wiping after the early return would leave them behind
    // whenever a key is refused.
    sodium_memzero(bytes.data(), bytes.size());
    if (!key) {
        return kit::Err{kit::value_error(
            "Private key format error. Check your ecdsa secret key is exactly 32 bytes and "
            "different from 0.")};
    }
    // The key moves into the ClearValue without another plain copy made here.
    return ClearValue::new_ecdsa_private_key(std::move(key).value());
}

// Serialises the held key into a temporary buffer, builds the Python bytearray from it, then wipes
// the buffer.
kit::PyResult<kit::PyRef> read(const ClearValue& held) {
    auto bytes = held.as_ecdsa_private_key()->to_bytes();
    // The result is kept aside instead of returned at once, so the wipe below runs whether the
    // conversion succeeded or failed.
    auto result = kit::to_bytearray(bytes);
    sodium_memzero(bytes.data(), bytes.size());
    return result;
}

// Same layout as the other leaf defs. Both flags are true here, where the digest and public key
// defs pass false then true.
constexpr LeafClassDef ecdsa_private_key_def{
    "EcdsaPrivateKey",
    "EcdsaPrivateKey.__new__()",
    "EcdsaPrivateKey(value)\n--\n\n"
    "This is a :py:class:`EcdsaPrivateKey` class used to\n"
    "encode a secret bytearray as an ecdsa private key.\n"
    "\n"
    "Arguments\n"
    "---------\n"
    "value : bytearray\n"
    "    Value of the private ecdsa key as a `bytearray`.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "EcdsaPrivateKey\n"
    "    Instance of the :py:class:`EcdsaPrivateKey` class.\n"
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
    "    import os\n"
    "\n"
    "    first = EcdsaPrivateKey(bytearray(os.urandom(32)))\n"
    "    second = EcdsaPrivateKey(bytearray(os.urandom(32)))\n"
    "    print(\"Are the private keys the same? \", first == second)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Are the private keys the same?  False\n",
    "Getter and setter for the `value` inside a\n"
    ":py:class:`EcdsaPrivateKey` instance.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "bytearray\n"
    "    The value of the private ecdsa key.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    key = EcdsaPrivateKey(bytearray(\"first example key of 32 bytes ..\", \"ascii\"))\n"
    "    print(\"Private key is: \", key.value)\n"
    "    key.value = bytearray(\"other example key, 32 bytes long\", \"ascii\")\n"
    "    print(\"Private key is now: \", key.value)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Private key is:  bytearray(b'first example key of 32 bytes ..')\n"
    "    >>> Private key is now:  bytearray(b'other example key, 32 bytes long')\n",
    "expected ecdsa private key",
    TavexTypeKind::EcdsaPrivateKey,
    true,
    true,
    &build,
    &read,
};

using EcdsaPrivateKeyClass = LeafClass<ecdsa_private_key_def>;

}  // namespace

// Gives this class's TypeHolder for registration and for the instance test in mod.cpp.
kit::TypeHolder& ecdsa_private_key_holder() {
    return EcdsaPrivateKeyClass::holder();
}
// Wraps a moved-in ClearValue holding a private key as an EcdsaPrivateKey object.
kit::PyResult<kit::PyRef> ecdsa_private_key_from_clear(ClearValue&& value) {
    return EcdsaPrivateKeyClass::wrap(std::move(value));
}

}  // namespace zarnel_client_core::values
