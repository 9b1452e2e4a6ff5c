// ProgramRequirements and ProgramMetadata: what a measured program needs, as read-only objects.
// Every attribute read builds a new Python object from a copy of the field.

#include "metadata_classes.hpp"

#include <utility>

#include "basic_types/debug_text.hpp"

namespace zarnel_client_core::programs {

namespace {

// A new dict from str to int, filled in the map's iteration order.
kit::PyResult<kit::PyRef> to_python_dict(const CountMap& counts) {
    // The dict is owned by the PyRef, so an error while filling it returns early and drops the
    // partly filled dict.
    ZARNEL_TRY(kit::PyRef dict, kit::checked(PyDict_New()));
    for (const auto& [name, count] : counts) {
        ZARNEL_TRY(kit::PyRef value, kit::to_python_int(count));
        // PyDict_SetItemString takes its own reference to the value, so `value` still releases the
        // one it holds when the loop moves on.
        ZARNEL_TRY_VOID(
            kit::checked_status(PyDict_SetItemString(dict.get(), name.c_str(), value.get())));
    }
    return dict;
}

// {"Addition": 1, "Reveal": 2} in the map's iteration order; {} when empty.
std::string debug_text(const CountMap& counts) {
    // For one entry "Addition" with count 1 the text is {"Addition": 1}; with several entries,
    // `first` keeps the ", " out of the text before the first one.
    std::string text = "{";
    bool first = true;
    for (const auto& [name, count] : counts) {
        if (!first) text += ", ";
        first = false;
        text += basic_types::quote_debug(name);
        text += ": ";
        text += std::to_string(count);
    }
    text += '}';
    return text;
}

std::string requirements_repr(const ProgramRequirements& requirements) {
    // The whole map text sits inside single quotes, for example
    // ProgramRequirements(runtime_elements='{"Reveal": 2}').
    return "ProgramRequirements(runtime_elements='" + debug_text(requirements.runtime_elements) +
           "')";
}

kit::PyResult<kit::PyRef> requirements_runtime_elements(PyObject* self) {
    return to_python_dict(kit::payload<ProgramRequirements>(self).runtime_elements);
}
kit::PyResult<kit::PyRef> requirements_text(PyObject* self) {
    return kit::to_python_str(requirements_repr(kit::payload<ProgramRequirements>(self)));
}

kit::ClassSpec program_requirements_spec() {
    kit::ClassSpec spec = kit::class_of<ProgramRequirements>("ProgramRequirements");
    spec.slot(Py_tp_repr, &kit::unary_entry<&requirements_text>);
    spec.properties = {
        kit::property<&requirements_runtime_elements>("runtime_elements",
                                                      "The map of runtime elements"),
    };
    return spec;
}

// A const reference into the payload, so the getters read the stored fields and never change them.
const ProgramMetadata& metadata_of(PyObject* self) { return kit::payload<ProgramMetadata>(self); }

kit::PyResult<kit::PyRef> metadata_memory_size(PyObject* self) {
    return kit::to_python_int(metadata_of(self).memory_size);
}
kit::PyResult<kit::PyRef> metadata_total_instructions(PyObject* self) {
    return kit::to_python_int(metadata_of(self).total_instructions);
}
kit::PyResult<kit::PyRef> metadata_instructions(PyObject* self) {
    return to_python_dict(metadata_of(self).instructions);
}
// Each read makes a new ProgramRequirements object from the stored requirements, so two reads give
// two separate objects.
kit::PyResult<kit::PyRef> metadata_preprocessing_requirements(PyObject* self) {
    ZARNEL_TRY(PyTypeObject * type, program_requirements_holder().get());
    return kit::make_instance(type, metadata_of(self).preprocessing_requirements);
}
kit::PyResult<kit::PyRef> metadata_text(PyObject* self) {
    const ProgramMetadata& metadata = metadata_of(self);
    // Unlike the other fields, the nested requirements text is not quoted, because it is already a
    // full repr.
    return kit::to_python_str(
        "ProgramMetadata(memory_size='" + std::to_string(metadata.memory_size) +
        "', total_instructions='" + std::to_string(metadata.total_instructions) +
        "', instructions='" + debug_text(metadata.instructions) +
        "', preprocessing_requirements=" + requirements_repr(metadata.preprocessing_requirements) +
        ")");
}

kit::ClassSpec program_metadata_spec() {
    kit::ClassSpec spec = kit::class_of<ProgramMetadata>("ProgramMetadata");
    spec.slot(Py_tp_repr, &kit::unary_entry<&metadata_text>);
    // preprocessing_requirements is the one property given no doc string.
    spec.properties = {
        kit::property<&metadata_memory_size>("memory_size", "The program memory size"),
        kit::property<&metadata_total_instructions>("total_instructions",
                                                    "The total number of instructions"),
        kit::property<&metadata_instructions>("instructions", "The program instructions"),
        kit::property<&metadata_preprocessing_requirements>("preprocessing_requirements"),
    };
    return spec;
}

}  // namespace

// Each requirement kind becomes its display text. emplace keeps the first entry if two kinds give
// the same text, and a kind is listed only if `requirements` lists it.
ProgramRequirements ProgramRequirements::from(
    mpc_vm::requirements::MPCProgramRequirements requirements) {
    ProgramRequirements converted;
    for (const auto& [kind, count] : requirements) {
        converted.runtime_elements.emplace(mpc_vm::requirements::to_string(kind), count);
    }
    return converted;
}

// `measured` is taken by value, so the maps can be moved out of it, while the two counts are
// copied.
ProgramMetadata ProgramMetadata::from(program_auditor::ProgramAuditorRequest measured) {
    return {
        .memory_size = measured.memory_size,
        .total_instructions = measured.total_instructions,
        .instructions = std::move(measured.instructions),
        .preprocessing_requirements =
            ProgramRequirements::from(std::move(measured.preprocessing_requirements)),
    };
}

// The metadata is moved into the new instance, which then owns it.
kit::PyResult<kit::PyRef> wrap_program_metadata(ProgramMetadata metadata) {
    ZARNEL_TRY(PyTypeObject * type, program_metadata_holder().get());
    return kit::make_instance(type, std::move(metadata));
}

// Both holders are function-local statics, so each type is built once and then shared by the
// wrappers and by add_module.
kit::TypeHolder& program_requirements_holder() {
    static kit::TypeHolder holder(&program_requirements_spec);
    return holder;
}

kit::TypeHolder& program_metadata_holder() {
    static kit::TypeHolder holder(&program_metadata_spec);
    return holder;
}

}  // namespace zarnel_client_core::programs
