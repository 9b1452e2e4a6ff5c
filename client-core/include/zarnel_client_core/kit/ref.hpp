#pragma once

#include <utility>

#include "zarnel_client_core/kit/python.hpp"

namespace zarnel_client_core::kit {

// One counted reference to a Python object (or none). Copying takes one more reference,
// destruction gives it up. Every use needs the interpreter lock, which every entry point
// of the module holds.
class PyRef {
  public:
    PyRef() = default;
    // Takes over a new reference (as returned by most calls); null stays empty.
    static PyRef steal(PyObject* object) noexcept { return PyRef(object); }
    // Takes one more reference to a borrowed object.
    static PyRef borrow(PyObject* object) noexcept {
        Py_XINCREF(object);
        return PyRef(object);
    }

    PyRef(const PyRef& other) noexcept : object_(other.object_) { Py_XINCREF(object_); }
    PyRef(PyRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    PyRef& operator=(PyRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~PyRef() { Py_XDECREF(object_); }

    PyObject* get() const noexcept { return object_; }
    // Gives the reference to the caller (for returning it to the interpreter).
    PyObject* release() noexcept { return std::exchange(object_, nullptr); }
    void reset() noexcept { Py_CLEAR(object_); }
    explicit operator bool() const noexcept { return object_ != nullptr; }

  private:
    explicit PyRef(PyObject* object) noexcept : object_(object) {}

    PyObject* object_ = nullptr;
};

}  // namespace zarnel_client_core::kit
