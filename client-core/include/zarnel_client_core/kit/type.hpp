#pragma once

#include <cassert>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "zarnel_client_core/kit/args.hpp"
#include "zarnel_client_core/kit/guard.hpp"

namespace zarnel_client_core::kit {

// ---- Object layout -------------------------------------------------------------------------

// A Python object that holds one C++ value (its payload) after the object header.
template <class Payload>
struct Instance {
    PyObject_HEAD alignas(Payload) unsigned char storage[sizeof(Payload)];
};

template <class Payload>
Payload& payload(PyObject* object) {
    return *std::launder(
        reinterpret_cast<Payload*>(reinterpret_cast<Instance<Payload>*>(object)->storage));
}

// A new object of `type` (whose layout is Instance<Payload>) holding `value`.
template <class Payload>
PyResult<PyRef> make_instance(PyTypeObject* type, Payload value) {
    auto allocate = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyObject* object = allocate(type, 0);
    if (object == nullptr) return Err{Error::fetch()};
    new (reinterpret_cast<Instance<Payload>*>(object)->storage) Payload(std::move(value));
    return PyRef::steal(object);
}

// A new object of `type` (whose layout is Instance<Payload>) holding the payload that `make`
// returns, built in place: no move of the payload. `make` runs after the allocation and must
// not throw.
template <class Payload, class Make>
PyResult<PyRef> make_instance_from(PyTypeObject* type, Make&& make) {
    static_assert(noexcept(make()));
    auto allocate = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyObject* object = allocate(type, 0);
    if (object == nullptr) return Err{Error::fetch()};
    new (reinterpret_cast<Instance<Payload>*>(object)->storage) Payload(make());
    return PyRef::steal(object);
}

// The same for a class that the collector does not know, given exactly (never a subclass,
// whose objects may be larger): the object is allocated at the payload's size and
// initialised without the generic allocator's clearing, as many value objects are made per
// call. It is released by the class's default tp_free, PyObject_Free.
template <class Payload, class Make>
PyResult<PyRef> make_exact_instance_from(PyTypeObject* type, Make&& make) {
    static_assert(noexcept(make()));
    assert(!(PyType_GetFlags(type) & Py_TPFLAGS_HAVE_GC));
    void* memory = PyObject_Malloc(sizeof(Instance<Payload>));
    if (memory == nullptr) {
        PyErr_NoMemory();
        return Err{Error::fetch()};
    }
    PyObject* object = PyObject_Init(static_cast<PyObject*>(memory), type);
    new (reinterpret_cast<Instance<Payload>*>(object)->storage) Payload(make());
    return PyRef::steal(object);
}

template <class Payload>
void dealloc_instance(PyObject* object) noexcept {
    PyTypeObject* type = Py_TYPE(object);
    if (PyType_GetFlags(type) & Py_TPFLAGS_HAVE_GC) PyObject_GC_UnTrack(object);
    std::destroy_at(&payload<Payload>(object));
    auto release = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    release(object);
    Py_DECREF(type);  // instances of heap types hold a reference to their type
}

// ---- Entry points --------------------------------------------------------------------------
// Each adapter turns a handler that returns a PyResult into the C function that the
// interpreter calls, running it under the boundary guard.

using Handler = PyResult<PyRef> (*)(PyObject* self, const CallArgs& call);
using Constructor = PyResult<PyRef> (*)(PyTypeObject* type, const CallArgs& call);
using Unary = PyResult<PyRef> (*)(PyObject* self);
using Binary = PyResult<PyRef> (*)(PyObject* self, PyObject* other);
using Compare = PyResult<PyRef> (*)(PyObject* self, PyObject* other, int op);
using Setter = PyResult<void> (*)(PyObject* self, PyObject* value);
using Size = PyResult<Py_ssize_t> (*)(PyObject* self);

template <Handler F>
PyObject* call_entry(PyObject* self, PyObject* const* args, Py_ssize_t count,
                     PyObject* keyword_names) noexcept {
    return guard([&] { return F(self, CallArgs::from_vector(args, count, keyword_names)); });
}
template <Constructor F>
PyObject* new_entry(PyTypeObject* type, PyObject* args, PyObject* keywords) noexcept {
    return guard([&] { return F(type, CallArgs::from_tuple(args, keywords)); });
}
template <Unary F>
PyObject* unary_entry(PyObject* self) noexcept {
    return guard([&] { return F(self); });
}
template <Unary F>
PyObject* getter_entry(PyObject* self, void*) noexcept {
    return guard([&] { return F(self); });
}
template <Binary F>
PyObject* binary_entry(PyObject* self, PyObject* other) noexcept {
    return guard([&] { return F(self, other); });
}
template <Compare F>
PyObject* compare_entry(PyObject* self, PyObject* other, int op) noexcept {
    return guard([&] { return F(self, other, op); });
}
template <Size F>
Py_ssize_t size_entry(PyObject* self) noexcept {
    return guard([&] { return F(self); });
}
// Deleting a property is refused with AttributeError "can't delete attribute".
template <Setter F>
int setter_entry(PyObject* self, PyObject* value, void*) noexcept {
    return guard([&]() -> PyResult<void> {
        if (value == nullptr) return Err{attribute_error("can't delete attribute")};
        return F(self, value);
    });
}

// Casts a C function to the type that a slot or table entry stores.
template <class Function>
void* slot_function(Function* function) {
    return reinterpret_cast<void*>(function);
}
template <class Function>
PyCFunction method_function(Function* function) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

// Table entries. `doc` of a method starts with its text signature, as in
// "add_element($self, party, values)\n--\n\n" followed by the docstring (may be empty).
template <Handler F>
PyMethodDef method(const char* name, const char* doc) {
    return {name, method_function(&call_entry<F>), METH_FASTCALL | METH_KEYWORDS, doc};
}
template <Handler F>
PyMethodDef static_method(const char* name, const char* doc) {
    return {name, method_function(&call_entry<F>), METH_FASTCALL | METH_KEYWORDS | METH_STATIC,
            doc};
}
template <Unary Get>
PyGetSetDef property(const char* name, const char* doc = nullptr) {
    return {name, &getter_entry<Get>, nullptr, doc, nullptr};
}
template <Unary Get, Setter Set>
PyGetSetDef property(const char* name, const char* doc = nullptr) {
    return {name, &getter_entry<Get>, &setter_entry<Set>, doc, nullptr};
}

// Rich comparison that answers only == and != (the others give NotImplemented), for
// instances of exactly one type: `equal` compares two payloads.
PyResult<PyRef> equality_result(bool equal, int op);
PyRef not_implemented();

// ---- Classes -------------------------------------------------------------------------------

// What a class is made of. Every class of the module is created as "builtins.<name>", is
// final unless `subclassable`, has no attribute dictionary and no weak references, and
// without a constructor of its own raises TypeError "No constructor defined for <name>".
struct ClassSpec {
    const char* name = nullptr;  // the bare class name
    // The documentation text: "<name>(<signature>)\n--\n\n<docstring>" for a class with a
    // constructor, the docstring alone otherwise, or null.
    const char* doc = nullptr;
    int basic_size = 0;
    bool subclassable = false;
    bool garbage_collected = false;  // needs Py_tp_traverse and Py_tp_clear among the slots
    PyTypeObject* base = nullptr;
    std::vector<PyType_Slot> slots;       // without the terminating entry
    std::vector<PyMethodDef> methods;     // without the terminating entry
    std::vector<PyGetSetDef> properties;  // without the terminating entry
    // Runs once on the new type (class attributes such as variant classes, __match_args__,
    // set with `set_class_attribute`).
    PyResult<void> (*finish)(PyTypeObject* type) = nullptr;

    template <class Function>
    ClassSpec& slot(int id, Function* function) {
        slots.push_back({id, slot_function(function)});
        return *this;
    }
};

// The PyType_Spec description of a class whose instances hold one Payload.
template <class Payload>
ClassSpec class_of(const char* name) {
    ClassSpec spec;
    spec.name = name;
    spec.basic_size = static_cast<int>(sizeof(Instance<Payload>));
    spec.slot(Py_tp_dealloc, &dealloc_instance<Payload>);
    return spec;
}

// Every class is immutable (Py_TPFLAGS_IMMUTABLETYPE): Python code can neither set, replace
// nor delete its attributes, nor move an object to another class through `__class__`. The
// class attributes it has are set here, while a ClassSpec's `finish` runs.
PyResult<void> set_class_attribute(PyTypeObject* type, const char* name, PyObject* value);

// Holds one class's type object: built from its ClassSpec on the first request, then kept for
// the life of the process. A failure to build it is RuntimeError "An error occurred while
// initializing class <name>" with the cause attached; a later request tries again.
class TypeHolder {
  public:
    explicit TypeHolder(ClassSpec (*describe)()) : describe_(describe) {}
    TypeHolder(const TypeHolder&) = delete;
    TypeHolder& operator=(const TypeHolder&) = delete;

    PyResult<PyTypeObject*> get();
    // Only after a successful get().
    PyTypeObject* type() const { return type_; }
    // Whether `object` is an instance of the class (or of a subclass); never for null (a
    // reference the collector has cleared).
    bool holds(PyObject* object) const {
        return type_ != nullptr && object != nullptr && PyObject_TypeCheck(object, type_);
    }

  private:
    ClassSpec (*describe_)();
    PyTypeObject* type_ = nullptr;
    std::string qualified_name_;
    std::vector<PyMethodDef> methods_;
    std::vector<PyGetSetDef> properties_;
};

}  // namespace zarnel_client_core::kit
