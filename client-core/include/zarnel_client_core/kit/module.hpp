#pragma once

#include "zarnel_client_core/kit/type.hpp"

namespace zarnel_client_core::kit {

// Puts `object` on the module under `name` and appends `name` to the module's `__all__`
// (created empty on the first addition), so `__all__` lists the names in registration order.
PyResult<void> add_object(PyObject* module, const char* name, PyObject* object);
// Builds the class's type object if it is not built yet and adds it under its bare name.
PyResult<void> add_class(PyObject* module, TypeHolder& holder);

}  // namespace zarnel_client_core::kit
