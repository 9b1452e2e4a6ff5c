/*
 * Wraps a Python exception as a C++ value. The value is either a fetched (type, value, traceback)
 * triple, or a type plus message text whose instance is built only when needed. `fetch` captures
 * and normalises the interpreter's current exception, and `materialise` returns a new reference to
 * an instance. `raise` hands the error back to the interpreter and uses it up. The prefix helpers
 * rebuild a message-only error with added text, and the free helpers name an object's type and
 * make conversion TypeErrors.
 */
#include "zarnel_client_core/kit/error.hpp"

namespace zarnel_client_core::kit {

namespace {

std::string utf8_of(PyObject* text) {
    Py_ssize_t size = 0;
    // The buffer belongs to the str object, so it is copied out at once. A failure (for example
    // lone surrogates) sets an exception, which is cleared so the fallback text leaves nothing
    // pending.
    const char* data = PyUnicode_AsUTF8AndSize(text, &size);
    if (data == nullptr) {
        PyErr_Clear();
        return "<unprintable>";
    }
    return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

Error Error::fetch() {
    Error error;
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    // A null type means a C API call reported failure without setting an exception; that case
    // becomes a SystemError.
    if (type == nullptr) {
        return Error(PyExc_SystemError, "error return without exception set");
    }
    // Normalising turns a raw or missing value into an instance of the type, which `materialise`
    // and `message` can then use directly.
    PyErr_NormalizeException(&type, &value, &traceback);
    error.type_ = PyRef::steal(type);
    error.value_ = PyRef::steal(value);
    error.traceback_ = PyRef::steal(traceback);
    return error;
}

Error Error::with_cause(PyObject* type, std::string message, Error cause) {
    Error error(type, std::move(message));
    PyObject* instance = error.materialise();
    // If building either instance fails, that new failure is what the caller gets back.
    if (instance == nullptr) return fetch();
    PyObject* cause_instance = cause.materialise();
    if (cause_instance == nullptr) {
        Py_DECREF(instance);
        return fetch();
    }
    // After a fetch the traceback is held apart from the instance; attaching it keeps the cause's
    // traceback in the chained report.
    if (cause.traceback_) PyException_SetTraceback(cause_instance, cause.traceback_.get());
    PyException_SetCause(instance, cause_instance);  // steals cause_instance
    // Holding the instance makes `raise` take the restore path rather than build a new one.
    error.value_ = PyRef::steal(instance);
    return error;
}

PyObject* Error::materialise() const {
    if (value_) {
        PyObject* value = value_.get();
        Py_INCREF(value);
        return value;
    }
    PyRef text = PyRef::steal(
        PyUnicode_FromStringAndSize(message_.data(), static_cast<Py_ssize_t>(message_.size())));
    if (!text) return nullptr;
    return PyObject_CallFunctionObjArgs(type_.get(), text.get(), nullptr);
}

void Error::raise() && {
    if (value_) {
        // PyErr_Restore steals all three references, so each is released from its holder.
        PyErr_Restore(type_.release(), value_.release(), traceback_.release());
        return;
    }
    PyObject* instance = materialise();
    if (instance == nullptr) return;  // the failure to build it is now the current exception
    PyErr_SetObject(type_.get(), instance);
    Py_DECREF(instance);
}

bool Error::matches(PyObject* type) const {
    return PyErr_GivenExceptionMatches(type_.get(), type) != 0;
}

std::string Error::message() const {
    if (!value_) return message_;
    PyRef text = PyRef::steal(PyObject_Str(value_.get()));
    if (!text) {
        PyErr_Clear();
        return "<unprintable>";
    }
    return utf8_of(text.get());
}

// Only TypeErrors get the prefix: "expected int" for param "x" becomes "argument 'x': expected
// int". The result is a fresh TypeError without the old traceback.
Error Error::with_argument_prefix(std::string_view param) && {
    if (!matches(PyExc_TypeError)) return std::move(*this);
    std::string text = "argument '";
    text += param;
    text += "': ";
    text += message();
    return type_error(std::move(text));
}

Error Error::with_context(std::string_view prefix) && {
    std::string text(prefix);
    text += message();
    // The type is kept, but the old instance and traceback are dropped.
    return Error(type_.get(), std::move(text));
}

std::string type_name_of(PyObject* object) {
    PyRef name = PyRef::steal(PyType_GetQualName(Py_TYPE(object)));
    if (!name) {
        PyErr_Clear();
        return "<unknown>";
    }
    return utf8_of(name.get());
}

// For a list and target "PartyId", the message reads "'list' object cannot be converted to
// 'PartyId'".
Error cannot_convert(PyObject* object, std::string_view target) {
    std::string text = "'";
    text += type_name_of(object);
    text += "' object cannot be converted to '";
    text += target;
    text += "'";
    return type_error(std::move(text));
}

}  // namespace zarnel_client_core::kit
