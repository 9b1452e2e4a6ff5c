#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "basic_types/result.hpp"
#include "zarnel_client_core/kit/ref.hpp"

namespace zarnel_client_core::kit {

// A Python exception on its way to the interpreter: either a type and a message (made
// without touching the interpreter until it is raised), or an exception taken from the
// interpreter with `fetch`. Code of the module returns it as the error of `PyResult`; the
// boundary guard raises it.
class Error {
  public:
    Error(PyObject* type, std::string message)
        : type_(PyRef::borrow(type)), message_(std::move(message)) {}

    // The exception that the interpreter currently holds (a SystemError if none is set).
    static Error fetch();
    // `type` with `message`, its cause set to `cause`.
    static Error with_cause(PyObject* type, std::string message, Error cause);

    // Sets this exception as the interpreter's current one.
    void raise() &&;
    // Whether this is an exception of `type` or of a subclass.
    bool matches(PyObject* type) const;
    // The exception's message (its `str`).
    std::string message() const;
    // A TypeError becomes TypeError "argument '<param>': <message>"; others stay as they are.
    Error with_argument_prefix(std::string_view param) &&;
    // The same type of exception with `prefix` before the message.
    Error with_context(std::string_view prefix) &&;

  private:
    Error() = default;
    PyObject* materialise() const;  // a new reference to the exception instance

    PyRef type_;
    PyRef value_;  // the instance, once fetched or built
    PyRef traceback_;
    std::string message_;  // the message while no instance exists
};

template <class T>
using PyResult = basic_types::Result<T, Error>;
using basic_types::Err;

// The exception map of the module.
inline Error value_error(std::string message) {
    return Error(PyExc_ValueError, std::move(message));
}
inline Error type_error(std::string message) {
    return Error(PyExc_TypeError, std::move(message));
}
inline Error overflow_error(std::string message) {
    return Error(PyExc_OverflowError, std::move(message));
}
inline Error index_error(std::string message) {
    return Error(PyExc_IndexError, std::move(message));
}
inline Error attribute_error(std::string message) {
    return Error(PyExc_AttributeError, std::move(message));
}
inline Error runtime_error(std::string message) {
    return Error(PyExc_RuntimeError, std::move(message));
}
inline Error import_error(std::string message) {
    return Error(PyExc_ImportError, std::move(message));
}
// MemoryError, as the interpreter raises it.
inline Error memory_error() {
    PyErr_NoMemory();
    return Error::fetch();
}

// A failure of the libraries below (any type with `to_string()`) as the ValueError that
// carries its display text.
template <class E>
requires requires(const E& e) {
    e.to_string();
}
Error value_error_from(const E& error) {
    return value_error(error.to_string());
}

// The qualified name of an object's type, as the interpreter shows it ("int", "bytes").
std::string type_name_of(PyObject* object);
// TypeError "'<type name>' object cannot be converted to '<target>'".
Error cannot_convert(PyObject* object, std::string_view target);

// A call that returned null (or -1) with an exception set, as a PyResult.
inline PyResult<PyRef> checked(PyObject* new_reference) {
    if (new_reference == nullptr) return Err{Error::fetch()};
    return PyRef::steal(new_reference);
}
inline PyResult<void> checked_status(int status) {
    if (status < 0) return Err{Error::fetch()};
    return {};
}

}  // namespace zarnel_client_core::kit
