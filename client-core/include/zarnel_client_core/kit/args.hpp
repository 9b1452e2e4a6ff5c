#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "zarnel_client_core/kit/error.hpp"

namespace zarnel_client_core::kit {

// The arguments of one call, in either of the interpreter's two forms: a vector call
// (positional array plus a tuple of keyword names whose values follow the positionals) or
// a tuple and a dictionary (constructors).
class CallArgs {
  public:
    static CallArgs from_vector(PyObject* const* args, Py_ssize_t count, PyObject* keyword_names) {
        CallArgs call;
        call.vector_ = args;
        call.count_ = count;
        call.keyword_names_ = keyword_names;
        return call;
    }
    static CallArgs from_tuple(PyObject* args, PyObject* keywords) {
        CallArgs call;
        call.tuple_ = args;
        call.count_ = args == nullptr ? 0 : PyTuple_Size(args);
        call.keywords_ = keywords;
        return call;
    }

    Py_ssize_t positional_count() const { return count_; }
    // Borrowed.
    PyObject* positional(Py_ssize_t index) const {
        return tuple_ != nullptr ? PyTuple_GetItem(tuple_, index) : vector_[index];
    }
    // Calls `visit(name, value)` (both borrowed) for every keyword argument, stopping at the
    // first error.
    template <class Visit>
    PyResult<void> for_each_keyword(Visit&& visit) const {
        if (keyword_names_ != nullptr) {
            const Py_ssize_t size = PyTuple_Size(keyword_names_);
            for (Py_ssize_t i = 0; i < size; ++i) {
                ZARNEL_TRY_VOID(visit(PyTuple_GetItem(keyword_names_, i), vector_[count_ + i]));
            }
        } else if (keywords_ != nullptr) {
            Py_ssize_t position = 0;
            PyObject* name = nullptr;
            PyObject* value = nullptr;
            while (PyDict_Next(keywords_, &position, &name, &value)) {
                ZARNEL_TRY_VOID(visit(name, value));
            }
        }
        return {};
    }

  private:
    CallArgs() = default;

    PyObject* const* vector_ = nullptr;
    PyObject* tuple_ = nullptr;
    Py_ssize_t count_ = 0;
    PyObject* keyword_names_ = nullptr;
    PyObject* keywords_ = nullptr;
};

// Binds a call to parameters that are all required and may each be given by position or
// by keyword. The checks and their TypeErrors, in this order:
//   "<qualified> takes <n> positional arguments but <m> was|were given"
//   "<qualified> got an unexpected keyword argument '<name>'"
//   "<qualified> got multiple values for argument '<name>'"
//   "<qualified> missing <k> required positional argument|arguments: 'a', 'b', and 'c'"
// `qualified_name` reads like "Integer.__new__()". `bound` receives borrowed objects.
PyResult<void> bind_arguments(const CallArgs& call, const char* qualified_name,
                              std::span<const char* const> parameters, std::span<PyObject*> bound);

template <std::size_t N>
PyResult<std::array<PyObject*, N>> bind(const CallArgs& call, const char* qualified_name,
                                        const std::array<const char*, N>& parameters) {
    std::array<PyObject*, N> bound{};
    ZARNEL_TRY_VOID(bind_arguments(call, qualified_name, parameters, bound));
    return bound;
}

// Converts one bound argument; a TypeError of the conversion gets the "argument '<name>': "
// prefix, other failures pass unchanged.
template <class Convert>
auto argument(PyObject* object, const char* name, Convert&& convert) -> decltype(convert(object)) {
    auto converted = convert(object);
    if (!converted) return Err{std::move(converted).error().with_argument_prefix(name)};
    return converted;
}

}  // namespace zarnel_client_core::kit
