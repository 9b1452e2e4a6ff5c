// extract_program_metadata(program) and the registration of the program metadata names.

#include <array>
#include <cstdint>
#include <span>

#include "metadata_classes.hpp"
#include "zarnel_client_core/program_metadata.hpp"
#include "zarnel_client_core/programs.hpp"

namespace zarnel_client_core::programs {

namespace {

// The bytes of a bytes object, read in place: valid while the object lives, since bytes never
// change. Anything else, a bytearray included, is refused.
kit::PyResult<std::span<const std::uint8_t>> bytes_view(PyObject* object) {
    if (!PyBytes_Check(object)) return kit::Err{kit::cannot_convert(object, "PyBytes")};
    char* data = nullptr;
    Py_ssize_t size = 0;
    ZARNEL_TRY_VOID(kit::checked_status(PyBytes_AsStringAndSize(object, &data, &size)));
    return std::span(reinterpret_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size));
}

kit::PyResult<kit::PyRef> extract_program_metadata(PyObject*, const kit::CallArgs& call) {
    ZARNEL_TRY(auto args, kit::bind(call, "extract_program_metadata()", std::array{"program"}));
    ZARNEL_TRY(const std::span<const std::uint8_t> program,
               kit::argument(args[0], "program", bytes_view));
    // The caller's argument keeps the bytes object, and so the view, alive; measuring a large
    // program takes long enough that other threads should run meanwhile.
    auto measured = kit::without_gil(
        [program] { return zarnel_client_core::extract_program_metadata(program); });
    // Only the auditor's own message: a compilation failure's detail stays its cause.
    if (!measured) {
        return kit::Err{kit::type_error(zarnel_client_core::failure_text(measured.error()))};
    }
    return wrap_program_metadata(ProgramMetadata::from(std::move(measured).value()));
}

// A text signature and nothing after it: `__text_signature__` is "(program)", `__doc__` None.
PyMethodDef extract_program_metadata_definition = kit::method<&extract_program_metadata>(
    "extract_program_metadata", "extract_program_metadata(program)\n--\n\n");

}  // namespace

kit::PyResult<void> add_module(PyObject* module) {
    ZARNEL_TRY_VOID(kit::add_class(module, program_requirements_holder()));
    ZARNEL_TRY_VOID(kit::add_class(module, program_metadata_holder()));
    ZARNEL_TRY(kit::PyRef module_name, kit::checked(PyModule_GetNameObject(module)));
    ZARNEL_TRY(kit::PyRef function,
               kit::checked(PyCFunction_NewEx(&extract_program_metadata_definition, nullptr,
                                              module_name.get())));
    return kit::add_object(module, extract_program_metadata_definition.ml_name, function.get());
}

}  // namespace zarnel_client_core::programs
