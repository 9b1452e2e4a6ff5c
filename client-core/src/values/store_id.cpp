// StoreId: a 16-byte store identifier, opaque.

#include "bytes_class.hpp"

namespace zarnel_client_core::values {

namespace {

// Fixes the length at 16 with this class's error text. For example, bytearray(15) gives "Store id
// must be exactly 16 bytes long", and a bytes object gives a TypeError from the vector conversion.
kit::PyResult<std::array<std::uint8_t, 16>> to_16_byte_array(PyObject* value) {
    return to_byte_array<16>(value, "Store id must be exactly 16 bytes long");
}

// Converts the "value" argument and stores the 16 bytes unchanged. Any error returns before a
// ClearValue exists.
kit::PyResult<ClearValue> build(PyObject* argument) {
    ZARNEL_TRY(auto id, kit::argument(argument, "value", to_16_byte_array));
    return ClearValue::new_store_id(id);
}

// Returns the stored 16 bytes as a new bytearray.
kit::PyResult<kit::PyRef> read(const ClearValue& held) {
    return kit::to_bytearray(*held.as_store_id());
}

// Same layout as the other leaf defs, with the flags false then true.
constexpr LeafClassDef store_id_def{
    "StoreId",
    "StoreId.__new__()",
    "StoreId(value)\n--\n\n"
    "This is a :py:class:`StoreId` class used to\n"
    "encode a store id.\n"
    "\n"
    "Arguments\n"
    "---------\n"
    "value : bytearray\n"
    "    Value of the store id as a `bytearray`.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "StoreId\n"
    "    Instance of the :py:class:`StoreId` class.\n"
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
    "    first = StoreId(bytearray(16))\n"
    "    second = StoreId(bytearray([1] * 16))\n"
    "    print(\"Are the store ids the same? \", first == second)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Are the store ids the same?  False\n",
    "Getter and setter for the `value` inside a\n"
    ":py:class:`StoreId` instance.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "bytearray\n"
    "    The value of the store id.\n"
    "\n"
    "Example\n"
    "-------\n"
    "\n"
    ".. code-block:: py3\n"
    "\n"
    "    store_id = StoreId(bytearray(16))\n"
    "    print(\"Store id is: \", store_id.value)\n"
    "    store_id.value = bytearray([1] * 16)\n"
    "    print(\"Store id is now: \", store_id.value)\n"
    "\n"
    ".. code-block:: text\n"
    "\n"
    "    >>> Store id is:  bytearray(b'\\x00\\x00...')\n"
    "    >>> Store id is now:  bytearray(b'\\x01\\x01...')\n",
    "expected store id",
    TavexTypeKind::StoreId,
    false,
    true,
    &build,
    &read,
};

using StoreIdClass = LeafClass<store_id_def>;

}  // namespace

// Gives this class's TypeHolder for registration and for the instance test in mod.cpp.
kit::TypeHolder& store_id_holder() {
    return StoreIdClass::holder();
}
// Wraps a moved-in ClearValue of kind StoreId.
kit::PyResult<kit::PyRef> store_id_from_clear(ClearValue&& value) {
    return StoreIdClass::wrap(std::move(value));
}

}  // namespace zarnel_client_core::values
