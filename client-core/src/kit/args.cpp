/*
 * Binds a call's positional and keyword arguments to a fixed list of named parameters, every one
 * of them required. It reports Python-style TypeErrors for too many positional arguments,
 * duplicate, unexpected or missing arguments.
 */
#include "zarnel_client_core/kit/args.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace zarnel_client_core::kit {

namespace {

// Examples: one name gives 'a'; two give 'a' and 'b'; three give 'a', 'b', and 'c'.
std::string quoted_list(const std::vector<const char*>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            if (names.size() == 2) {
                text += " and ";
            } else if (i + 1 == names.size()) {
                text += ", and ";
            } else {
                text += ", ";
            }
        }
        text += '\'';
        text += names[i];
        text += '\'';
    }
    return text;
}

}  // namespace

// bound must have one slot per parameter and start out all null, because a null slot is what marks
// a parameter as still unbound.
PyResult<void> bind_arguments(const CallArgs& call, const char* qualified_name,
                              std::span<const char* const> parameters, std::span<PyObject*> bound) {
    const Py_ssize_t given = call.positional_count();
    const auto parameter_count = static_cast<Py_ssize_t>(parameters.size());
    if (given > parameter_count) {
        return Err{type_error(std::string(qualified_name) + " takes " +
                              std::to_string(parameter_count) + " positional arguments but " +
                              std::to_string(given) + (given == 1 ? " was" : " were") + " given")};
    }
    // Positional arguments fill the first slots, so a keyword that names one of those parameters
    // hits the "multiple values" error.
    for (Py_ssize_t i = 0; i < given; ++i) bound[static_cast<std::size_t>(i)] = call.positional(i);

    ZARNEL_TRY_VOID(call.for_each_keyword([&](PyObject* name, PyObject* value) -> PyResult<void> {
        Py_ssize_t size = 0;
        const char* text = PyUnicode_AsUTF8AndSize(name, &size);
        if (text == nullptr) return Err{Error::fetch()};
        const std::string_view keyword(text, static_cast<std::size_t>(size));
        // Keywords are matched against the parameter names by exact UTF-8 text.
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            if (keyword != parameters[i]) continue;
            if (bound[i] != nullptr) {
                return Err{type_error(std::string(qualified_name) +
                                      " got multiple values for argument '" + std::string(keyword) +
                                      "'")};
            }
            bound[i] = value;
            return {};
        }
        return Err{type_error(std::string(qualified_name) +
                              " got an unexpected keyword argument '" + std::string(keyword) +
                              "'")};
    }));

    // Since there are no defaults, every parameter left unbound is reported, all in a single
    // message.
    std::vector<const char*> missing;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (bound[i] == nullptr) missing.push_back(parameters[i]);
    }
    if (!missing.empty()) {
        return Err{type_error(std::string(qualified_name) + " missing " +
                              std::to_string(missing.size()) + " required positional " +
                              (missing.size() == 1 ? "argument" : "arguments") + ": " +
                              quoted_list(missing))};
    }
    return {};
}

}  // namespace zarnel_client_core::kit
