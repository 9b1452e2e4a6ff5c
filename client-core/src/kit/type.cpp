/*
 * Builds heap Python classes from a ClassSpec on first use and keeps them for the process.
 * `TypeHolder::get` calls the describe function and copies its methods and properties into
 * holder-owned arrays ended by sentinels; the slot list points into these arrays. It then adds
 * default slots and creates an immutable type, optionally derived from a base and finished by a
 * callback. Small helpers give rich-comparison results and write class attributes that the
 * immutable flag would otherwise refuse.
 */
#include "zarnel_client_core/kit/type.hpp"

#include <algorithm>

namespace zarnel_client_core::kit {

namespace {

// This is the default `tp_new` for classes whose spec gives none. It always fails with a TypeError
// such as "No constructor defined for PartyId".
PyObject* no_constructor(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    return guard([&]() -> PyResult<PyRef> {
        std::string text = "No constructor defined for ";
        PyRef name = PyRef::steal(PyType_GetName(type));
        const char* utf8 = name ? PyUnicode_AsUTF8AndSize(name.get(), nullptr) : nullptr;
        if (utf8 == nullptr) {
            PyErr_Clear();
            text += "<unknown>";
        } else {
            text += utf8;
        }
        return Err{type_error(std::move(text))};
    });
}

bool has_slot(const std::vector<PyType_Slot>& slots, int id) {
    return std::any_of(slots.begin(), slots.end(),
                       [id](const PyType_Slot& s) { return s.slot == id; });
}

}  // namespace

PyRef not_implemented() {
    return PyRef::borrow(Py_NotImplemented);
}

// Only == and != are answered; ordering operators get NotImplemented, so Python tries the
// reflected operation and then raises TypeError.
PyResult<PyRef> equality_result(bool equal, int op) {
    switch (op) {
        case Py_EQ:
            return PyRef::borrow(equal ? Py_True : Py_False);
        case Py_NE:
            return PyRef::borrow(equal ? Py_False : Py_True);
        default:
            return not_implemented();
    }
}

PyResult<void> set_class_attribute(PyTypeObject* type, const char* name, PyObject* value) {
    // The type's own assignment refuses on an immutable class; the generic one writes the
    // class dictionary, after which the attribute cache must forget the class.
    ZARNEL_TRY(PyRef key, checked(PyUnicode_FromString(name)));
    ZARNEL_TRY_VOID(checked_status(
        PyObject_GenericSetAttr(reinterpret_cast<PyObject*>(type), key.get(), value)));
    PyType_Modified(type);
    return {};
}

PyResult<PyTypeObject*> TypeHolder::get() {
    // A made type is returned without calling `describe_` again. A failed attempt leaves `type_`
    // null, so the next call retries from scratch.
    if (type_ != nullptr) return type_;
    ClassSpec spec = describe_();
    // The interpreter takes the text before the last dot as `__module__`, so classes report module
    // "builtins" and a bare name such as "PartyId".
    qualified_name_ = std::string("builtins.") + spec.name;
    methods_ = std::move(spec.methods);
    // Method and property tables must end with an all-null entry.
    methods_.push_back({nullptr, nullptr, 0, nullptr});
    properties_ = std::move(spec.properties);
    properties_.push_back({nullptr, nullptr, nullptr, nullptr, nullptr});

    std::vector<PyType_Slot> slots = std::move(spec.slots);
    if (!has_slot(slots, Py_tp_new)) slots.push_back({Py_tp_new, slot_function(&no_constructor)});
    if (spec.doc != nullptr) slots.push_back({Py_tp_doc, const_cast<char*>(spec.doc)});
    slots.push_back({Py_tp_methods, methods_.data()});
    slots.push_back({Py_tp_getset, properties_.data()});
    slots.push_back({0, nullptr});

    // Immutable classes reject attribute assignment from Python, which is why
    // `set_class_attribute` goes through the generic setter.
    unsigned int flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE;
    if (spec.subclassable) flags |= Py_TPFLAGS_BASETYPE;
    if (spec.garbage_collected) flags |= Py_TPFLAGS_HAVE_GC;
    PyType_Spec type_spec{qualified_name_.c_str(), spec.basic_size, 0, flags, slots.data()};

    const auto failed = [&spec](Error cause) {
        return Err{Error::with_cause(
            PyExc_RuntimeError,
            std::string("An error occurred while initializing class ") + spec.name,
            std::move(cause))};
    };
    PyRef bases;
    if (spec.base != nullptr) {
        // A one-tuple holding the base; with no base, null bases makes the class derive from
        // object.
        bases = PyRef::steal(PyTuple_Pack(1, reinterpret_cast<PyObject*>(spec.base)));
        if (!bases) return failed(Error::fetch());
    }
    PyRef type = PyRef::steal(PyType_FromSpecWithBases(&type_spec, bases.get()));
    if (!type) return failed(Error::fetch());
    // Known to the holder while `finish` runs, so that classes made there (variant classes)
    // can derive from it.
    type_ = reinterpret_cast<PyTypeObject*>(type.get());
    if (spec.finish != nullptr) {
        auto finished = spec.finish(type_);
        if (!finished) {
            // The half-finished type is not handed out, and its reference drops when `type` leaves
            // scope.
            type_ = nullptr;
            return failed(std::move(finished).error());
        }
    }
    // Released so the reference is never dropped and `type_` stays valid.
    type.release();  // kept for the life of the process
    return type_;
}

}  // namespace zarnel_client_core::kit
