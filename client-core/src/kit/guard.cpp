/*
 * Creates, once per process, a BaseException subclass for failures that no caller should catch,
 * and sets it as the current exception with a given text. It falls back to SystemError while
 * `arm_guard` has not yet succeeded.
 */
#include "zarnel_client_core/kit/guard.hpp"

namespace zarnel_client_core::kit {

namespace {

// Lives for the rest of the process once made.
PyObject* internal_failure_type = nullptr;

}  // namespace

PyResult<void> arm_guard() {
    if (internal_failure_type != nullptr) return {};
    internal_failure_type =
        PyErr_NewExceptionWithDoc("zarnel_client_core.InternalFailure",
                                  "A failure inside zarnel_client_core that no caller can handle.",
                                  PyExc_BaseException, nullptr);
    if (internal_failure_type == nullptr) return Err{Error::fetch()};
    return {};
}

void raise_internal_failure(const char* what) noexcept {
    PyErr_SetString(internal_failure_type != nullptr ? internal_failure_type : PyExc_SystemError,
                    what);
}

}  // namespace zarnel_client_core::kit
