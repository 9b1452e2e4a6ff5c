// EcdsaSignature: the scalars r and s, given and read as big-endian bytearrays; s is kept as
// given (no low-s normalisation). Its text is the same fixed text for every signature.

#include <string>

#include "bytes_class.hpp"

namespace zarnel_client_core::values {

namespace {

using ecdsa_keypair::NonZero;
using ecdsa_keypair::Scalar;

// At most 32 big-endian bytes (fewer read as if padded on the left), below the group order
// and not zero.
kit::PyResult<NonZero<Scalar>> parse_scalar(const std::vector<std::uint8_t>& bytes,
                                            const char* name) {
    // When from_be_bytes yields nothing, the group-order text is used. The name "r" or "s" in the
    // message tells the caller which tuple element failed.
    auto scalar = Scalar::from_be_bytes(bytes);
    if (!scalar) {
        return kit::Err{kit::value_error(
            std::string("Ecdsa signature parameter ") + name +
            " format error as the encoded integer is larger than group order. Note that byte "
            "representation should be in big-endian format.")};
    }
    // Zero gets past the range step and is caught only here. For example, r = bytearray(32) gives
    // "Ecdsa signature parameter r cannot be 0."
    auto non_zero = NonZero<Scalar>::from(std::move(scalar).value());
    if (!non_zero) {
        return kit::Err{
            kit::value_error(std::string("Ecdsa signature parameter ") + name + " cannot be 0.")};
    }
    return std::move(*non_zero);
}

// Expects a tuple of exactly two bytearrays. The tuple test and the length test both come before
// either element is looked at.
kit::PyResult<ClearValue> build(PyObject* argument) {
    ZARNEL_TRY(PyObject * pair, kit::argument(argument, "value", kit::expect_tuple));
    // The length is checked after the tuple test, so () and (r, s, t) both give this ValueError.
    if (PyTuple_Size(pair) != 2) {
        return kit::Err{kit::value_error("Expected a tuple with exactly two elements.")};
    }
    // Both element types are tested before either number.
    PyObject* r_object = PyTuple_GetItem(pair, 0);
    // PyTuple_GetItem returns borrowed references. They stay valid here because the tuple holds
    // them and is only read until both are copied into vectors.
    PyObject* s_object = PyTuple_GetItem(pair, 1);
    ZARNEL_TRY(std::vector<std::uint8_t> r_bytes, kit::bytearray_to_vector(r_object));
    ZARNEL_TRY(std::vector<std::uint8_t> s_bytes, kit::bytearray_to_vector(s_object));
    // r is parsed before s, so when both are out of range or zero, the message names r.
    ZARNEL_TRY(NonZero<Scalar> r, parse_scalar(r_bytes, "r"));
    ZARNEL_TRY(NonZero<Scalar> s, parse_scalar(s_bytes, "s"));
    // Both scalars move into the signature unchanged.
    return ClearValue::new_ecdsa_signature(
        ecdsa_keypair::EcdsaSignature{std::move(r), std::move(s)});
}

// Builds the pair (r, s) as two new bytearrays from the scalars' big-endian bytes.
kit::PyResult<kit::PyRef> read(const ClearValue& held) {
    const ecdsa_keypair::EcdsaSignature& signature = *held.as_ecdsa_signature();
    // If r's bytearray fails, the function returns before building s. If s fails, r's PyRef drops
    // its object on return.
    ZARNEL_TRY(kit::PyRef r, kit::to_bytearray(signature.r.get().to_be_bytes()));
    ZARNEL_TRY(kit::PyRef s, kit::to_bytearray(signature.s.get().to_be_bytes()));
    // PyTuple_Pack takes its own references to both items, so r and s can drop theirs at scope
    // end. A null from PyTuple_Pack goes through kit::checked.
    return kit::checked(PyTuple_Pack(2, r.get(), s.get()));
}

// The second flag is false here and true in every other def in these files. The value docstring
// describes only a getter.
constexpr LeafClassDef ecdsa_signature_def{
    "EcdsaSignature",
    "EcdsaSignature.__new__()",
    "EcdsaSignature(value)\n--\n\n"
    "This is a :py:class:`EcdsaSignature` class used to\n"
    "encode a secret ecdsa signature.\n"
    "\n"
    "Arguments\n"
    "---------\n"
    "value : tuple(bytearray, bytearray)\n"
    "    The signature scalars r and s, each a `bytearray` in big-endian order.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "EcdsaSignature\n"
    "    Instance of the :py:class:`EcdsaSignature` class.\n"
    "\n"
    "Raises\n"
    "------\n"
    "TypeError\n"
    "    When the argument 'value' is not a tuple, or one of its two elements is not a\n"
    "    `bytearray`.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    import os\n"
    "\n"
    "    r = bytearray(os.urandom(32))\n"
    "    s = bytearray(os.urandom(32))\n"
    "    signature = EcdsaSignature((r, s))\n",
    "Getter for the `value` inside a\n"
    ":py:class:`EcdsaSignature` instance.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "tuple(bytearray, bytearray)\n"
    "    The signature scalars r and s, big-endian, 32 bytes each.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    import os\n"
    "\n"
    "    signature = EcdsaSignature((bytearray(os.urandom(32)), bytearray(os.urandom(32))))\n"
    "    print(\"Signature is: \", signature.value)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Signature is:  (bytearray(b'\\x8f\\x1e...'), bytearray(b'\\xa4\\x07...'))\n",
    "expected ecdsa signature",
    TavexTypeKind::EcdsaSignature,
    true,
    false,
    &build,
    &read,
};

using EcdsaSignatureClass = LeafClass<ecdsa_signature_def>;

}  // namespace

// Gives this class's TypeHolder for registration and for the instance test in mod.cpp.
kit::TypeHolder& ecdsa_signature_holder() {
    return EcdsaSignatureClass::holder();
}
// Wraps a moved-in ClearValue holding a signature as an EcdsaSignature object.
kit::PyResult<kit::PyRef> ecdsa_signature_from_clear(ClearValue&& value) {
    return EcdsaSignatureClass::wrap(std::move(value));
}

}  // namespace zarnel_client_core::values
