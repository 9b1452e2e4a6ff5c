#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <type_traits>

#include "zarnel_client_core/kit/error.hpp"

namespace zarnel_client_core::kit {

// Creates the internal-failure exception type (a direct subclass of BaseException, kept off
// the module). Start-up calls it before anything else.
PyResult<void> arm_guard();
// Raises the internal-failure exception with `what` as its message.
void raise_internal_failure(const char* what) noexcept;

// What each kind of result becomes for the interpreter: the value, or the error indicator
// with the exception raised.
inline PyObject* to_interpreter(PyResult<PyRef>&& result) {
    if (result) return std::move(result).value().release();
    std::move(result).error().raise();
    return nullptr;
}
inline int to_interpreter(PyResult<void>&& result) {
    if (result) return 0;
    std::move(result).error().raise();
    return -1;
}
inline Py_ssize_t to_interpreter(PyResult<Py_ssize_t>&& result) {
    if (result) return result.value();
    std::move(result).error().raise();
    return -1;
}

// Runs one entry from the interpreter. A returned error becomes its exception;
// std::bad_alloc becomes MemoryError; any other C++ exception becomes the internal-failure
// exception. Nothing unwinds into the interpreter: should the handling itself throw, the
// process stops.
template <class Body>
auto guard(Body&& body) noexcept -> decltype(to_interpreter(body())) {
    using Out = decltype(to_interpreter(body()));
    // The C++ runtime keeps its exception state in thread-local storage that the loader makes
    // on a thread's first touch, stopping the process if it has no memory for it. Touched
    // before the body's own allocations, so that a MemoryError thrown later finds it made.
    (void)std::uncaught_exceptions();
    try {
        try {
            return to_interpreter(body());
        } catch (const std::bad_alloc&) {
            PyErr_NoMemory();
        } catch (const std::exception& failure) {
            raise_internal_failure(failure.what());
        } catch (...) {
            raise_internal_failure("unknown C++ exception");
        }
    } catch (...) {
        std::fputs("uncaught panic at ffi boundary\n", stderr);
        std::abort();
    }
    if constexpr (std::is_pointer_v<Out>) {
        return nullptr;
    } else {
        return Out(-1);
    }
}

}  // namespace zarnel_client_core::kit
