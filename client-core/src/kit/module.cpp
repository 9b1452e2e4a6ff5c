/*
 * Publishes objects on a module while keeping its `__all__` list in step. Each name is appended to
 * `__all__`, which is created as an empty list when absent, before the attribute itself is set.
 * `add_class` does this for a holder's type under its short name.
 */
#include "zarnel_client_core/kit/module.hpp"

namespace zarnel_client_core::kit {

PyResult<void> add_object(PyObject* module, const char* name, PyObject* object) {
    PyRef names = PyRef::steal(PyObject_GetAttrString(module, "__all__"));
    if (!names) {
        // Only a missing attribute means "no list yet"; any other lookup error propagates.
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return Err{Error::fetch()};
        PyErr_Clear();
        ZARNEL_TRY(names, checked(PyList_New(0)));
        ZARNEL_TRY_VOID(checked_status(PyObject_SetAttrString(module, "__all__", names.get())));
    }
    ZARNEL_TRY(PyRef text, checked(PyUnicode_FromString(name)));
    ZARNEL_TRY_VOID(checked_status(PyList_Append(names.get(), text.get())));
    return checked_status(PyObject_SetAttrString(module, name, object));
}

PyResult<void> add_class(PyObject* module, TypeHolder& holder) {
    ZARNEL_TRY(PyTypeObject * type, holder.get());
    PyRef name = PyRef::steal(PyType_GetName(type));
    if (!name) return Err{Error::fetch()};
    const char* text = PyUnicode_AsUTF8AndSize(name.get(), nullptr);
    if (text == nullptr) return Err{Error::fetch()};
    return add_object(module, text, reinterpret_cast<PyObject*>(type));
}

}  // namespace zarnel_client_core::kit
