#pragma once

// The thirteen clear value classes (Integer, SecretInteger, UnsignedInteger,
// SecretUnsignedInteger, Boolean, SecretBoolean, SecretBlob, EcdsaPrivateKey,
// EcdsaDigestMessage, EcdsaPublicKey, EcdsaSignature, StoreId, Array) and the conversion
// between their objects and clear values. Every object holds one clear value of its class's
// own variant; extraction copies it, so later changes to an object never reach a value
// already taken from it.

#include <optional>
#include <utility>

#include "tavex_value/clear.hpp"
#include "tavex_value/value.hpp"
#include "zarnel_client_core/kit.hpp"

namespace zarnel_client_core::values {

using ClearValue = tavex_value::TavexValue<tavex_value::Clear>;
// Unordered: no order of names is promised to anybody.
using ClearValues = tavex_value::NamedValues<tavex_value::Clear>;

// The value that an object of one of the thirteen classes holds, with one copy of it charged
// to `budget` (see kit/budget.hpp; a blob's bytes count one element per 32): callers copy the
// values once every one of them is charged, so that a refused call copies nothing. Any other
// object fails with ValueError "Unsupported TavexValue variant for conversion to PyObject".
// Valid while the object lives and no Python code runs.
kit::PyResult<const ClearValue*> pyany_to_tavex_value_clear(PyObject* object,
                                                            kit::ExpansionBudget& budget);

// A dict from str to value objects; a key that is not a str fails with TypeError
// "'<type>' object cannot be converted to 'PyString'". The first failure ends it.
kit::PyResult<ClearValues> pydict_to_tavex_values_clear(PyObject* dict);
// A new object of the class of the value's variant; Tuple, NTuple and Object fail with
// ValueError "Unsupported TavexValue variant for conversion to PyObject".
kit::PyResult<kit::PyRef> tavex_value_clear_to_pyobject(ClearValue&& value);

// A new dict of value objects, one for each named clear value that `produce` hands over as
// it comes, so that no value waits in a map of its own: `produce(put)` calls
// `put(name, value)` once per value, `name` an exact str object (borrowed) and `value` taken
// over, and gives its own kit::PyResult<void>. The dict is made before `produce` runs (making
// it may run a collection, and with it Python code); filling it runs none, since value objects
// belong to classes the collector does not know and a dict grows by plain allocations. A
// failure of `produce` comes first; else the first failure to make an object or to set it,
// after which the later values are dropped.
template <class Produce>
kit::PyResult<kit::PyRef> tavex_values_clear_to_pydict(Produce&& produce) {
    ZARNEL_TRY(kit::PyRef dict, kit::checked(PyDict_New()));
    std::optional<kit::Error> failure;
    auto put = [&dict, &failure](PyObject* name, ClearValue&& value) {
        if (failure) return;
        auto object = tavex_value_clear_to_pyobject(std::move(value));
        if (!object) {
            failure.emplace(std::move(object).error());
            return;
        }
        if (PyDict_SetItem(dict.get(), name, object->get()) != 0) {
            failure.emplace(kit::Error::fetch());
        }
    };
    ZARNEL_TRY_VOID(produce(put));
    if (failure) return kit::Err{std::move(*failure)};
    return dict;
}

// Registers the thirteen classes in the module's order.
kit::PyResult<void> add_module(PyObject* module);

}  // namespace zarnel_client_core::values
