#pragma once

// The interpreter's headers, limited to the stable ABI of CPython 3.11 (the build defines
// Py_LIMITED_API=0x030B0000). Include this before any standard header that the
// interpreter's headers might affect.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#if !defined(Py_LIMITED_API) || Py_LIMITED_API + 0 != 0x030B0000
#error "zarnel_client_core is built for the stable ABI of CPython 3.11"
#endif
