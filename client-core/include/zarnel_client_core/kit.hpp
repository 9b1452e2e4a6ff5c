#pragma once

// The binding kit: everything the module's classes need to meet the interpreter, over the
// stable ABI of CPython 3.11 (no binding library). Every class of the module, the program
// classes included, is written with it.
//
// References: kit::PyRef owns one counted reference (steal / borrow / release).
//
// Failures: code returns kit::PyResult<T> (basic_types::Result<T, kit::Error>). kit::Error
// carries a Python exception type and message, or an exception fetched from the interpreter
// (Error::fetch after a call that returned null). The exception map:
//   value_error(...)            content checks, conversions, masking, unmasking, party jar
//   value_error_from(lib_error) a library error's to_string() as ValueError
//   type_error / cannot_convert wrong argument types ("'<type>' object cannot be converted
//                               to '<target>'")
//   overflow_error              integers out of range for unsigned parameters
//   attribute_error, index_error, runtime_error, import_error
// kit::checked(new_ref) / checked_status(rc) turn interpreter calls into results.
//
// Entry points: handlers are plain functions returning PyResult; the adapters of
// kit/type.hpp (call_entry, new_entry, unary_entry, getter_entry, setter_entry,
// compare_entry, size_entry, binary_entry) run them under kit::guard, which raises the
// error, turns std::bad_alloc into MemoryError and any other C++ exception into the
// internal-failure exception (a BaseException subclass that is not on the module).
// Handlers must not keep a reference into an object's payload across a call that may run
// Python code (an __index__, a __bool__): convert first, then touch the payload.
//
// Arguments: kit::bind(call, "Integer.__new__()", {"value"}) binds required
// positional-or-keyword parameters with the four fixed TypeErrors; kit::argument(obj,
// "value", kit::to_big_int) converts one and prefixes its TypeError with
// "argument 'value': ". Converters are in kit/convert.hpp.
//
// Classes: a class is a function returning a kit::ClassSpec (kit::class_of<Payload>(name)
// gives the layout and the deallocator; add slots, methods via kit::method /
// kit::static_method, properties via kit::property, a doc "<Name>(<sig>)\n--\n\n<text>")
// held by a static kit::TypeHolder, which builds "builtins.<Name>" once. Classes are final
// unless `subclassable`; without a Py_tp_new slot, calling the class raises TypeError
// "No constructor defined for <Name>". Objects: kit::make_instance<Payload>(type, value)
// (or kit::make_instance_from<Payload>(type, make), the payload built in place),
// kit::payload<Payload>(object). Classes holding Python references set
// `garbage_collected` and give Py_tp_traverse (visiting their type too) and Py_tp_clear;
// a class whose objects never hold any stays unknown to the collector (a collected class
// may derive from it).
//
// Long native work: kit::without_gil(work) runs `work` with the interpreter lock released
// (kit/gil.hpp), for work that reads only native data, such as the bytes of a bytes object
// that the caller keeps referenced; the lock is back before the result is converted.
//
// Registration: kit::add_class(module, holder) / kit::add_object(module, name, object)
// append to `__all__` in call order. The module's start-up (src/lib/module.cpp) calls one
// add_module function per class group, in the module's registration order.

#include "zarnel_client_core/kit/args.hpp"
#include "zarnel_client_core/kit/budget.hpp"
#include "zarnel_client_core/kit/convert.hpp"
#include "zarnel_client_core/kit/error.hpp"
#include "zarnel_client_core/kit/gil.hpp"
#include "zarnel_client_core/kit/guard.hpp"
#include "zarnel_client_core/kit/module.hpp"
#include "zarnel_client_core/kit/ref.hpp"
#include "zarnel_client_core/kit/type.hpp"
