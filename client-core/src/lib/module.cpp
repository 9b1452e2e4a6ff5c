// The module's only entry point: PyInit_zarnel_client_core, single-phase initialisation.

#include "zarnel_client_core/encrypted_value.hpp"
#include "zarnel_client_core/kit.hpp"
#include "zarnel_client_core/masking.hpp"
#include "zarnel_client_core/parties.hpp"
#include "zarnel_client_core/programs.hpp"
#include "zarnel_client_core/values.hpp"

namespace zarnel_client_core {

namespace {

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "zarnel_client_core",
    "",       // the module's docstring is the empty string
    0,        // no per-module state
    nullptr,  // names come from the registration below
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The module once made: a second initialisation in the process is refused.
PyObject* initialised_module = nullptr;

// Registers every name, in the order of `__all__`; the first failure ends the import.
kit::PyResult<void> register_names(PyObject* module) {
    ZARNEL_TRY_VOID(values::add_module(module));
    ZARNEL_TRY_VOID(encrypted_value::add_module(module));
    ZARNEL_TRY_VOID(programs::add_module(module));
    ZARNEL_TRY_VOID(parties::add_party_id(module));
    ZARNEL_TRY_VOID(parties::add_party_jar(module));
    ZARNEL_TRY_VOID(masking::add_tavex_values_classification(module));
    return masking::add_secret_masker(module);
}

kit::PyResult<kit::PyRef> initialise() {
    ZARNEL_TRY_VOID(kit::arm_guard());
    if (initialised_module != nullptr) {
        return kit::Err{kit::import_error(
            "zarnel_client_core may only be initialized once per interpreter process")};
    }
    ZARNEL_TRY(kit::PyRef module, kit::checked(PyModule_Create2(&module_definition, 3)));
    ZARNEL_TRY_VOID(register_names(module.get()));
    initialised_module = kit::PyRef(module).release();
    return module;
}

}  // namespace

}  // namespace zarnel_client_core

PyMODINIT_FUNC PyInit_zarnel_client_core() {
    return zarnel_client_core::kit::guard([] { return zarnel_client_core::initialise(); });
}
