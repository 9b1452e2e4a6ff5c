#pragma once

// The thirteen clear value classes (Integer, SecretInteger, UnsignedInteger,
// SecretUnsignedInteger, Boolean, SecretBoolean, SecretBlob, EcdsaPrivateKey,
// EcdsaDigestMessage, EcdsaPublicKey, EcdsaSignature, StoreId, Array) and the conversion
// between their objects and clear values. Every object holds one clear value of its class's
// own variant; extraction copies it, so later changes to an object never reach a value
// already taken from it.

#include "tavex_value/clear.hpp"
#include "tavex_value/value.hpp"
#include "zarnel_client_core/kit.hpp"

namespace zarnel_client_core::values {

using ClearValue = tavex_value::TavexValue<tavex_value::Clear>;
// Unordered: no order of names is promised to anybody.
using ClearValues = tavex_value::NamedValues<tavex_value::Clear>;

// A copy of the value held by an object of one of the thirteen classes; anything else fails
// with ValueError "Unsupported TavexValue variant for conversion to PyObject".
kit::PyResult<ClearValue> pyany_to_tavex_value_clear(PyObject* object);
// The value an object of one of the thirteen classes holds, with one copy of it charged to
// `budget` (see kit/budget.hpp; a blob's bytes count one element per 32); any other object
// fails as in pyany_to_tavex_value_clear. Valid while the object lives and no Python code
// runs.
kit::PyResult<const ClearValue*> charge_copy(PyObject* object, kit::ExpansionBudget& budget);

// A dict from str to value objects; a key that is not a str fails with TypeError
// "'<type>' object cannot be converted to 'PyString'". The first failure ends it.
kit::PyResult<ClearValues> pydict_to_tavex_values_clear(PyObject* dict);
// A new object of the class of the value's variant; Tuple, NTuple and Object fail with
// ValueError "Unsupported TavexValue variant for conversion to PyObject".
kit::PyResult<kit::PyRef> tavex_value_clear_to_pyobject(ClearValue&& value);

// Registers the thirteen classes in the module's order.
kit::PyResult<void> add_module(PyObject* module);

}  // namespace zarnel_client_core::values
