/*
 * Lookups and tallies over one program. A function is found by a linear scan of ids, an operation
 * by the map's search and a source reference by a bounds-checked index; the last two return an
 * error for a missing entry instead of a null. Input readings are counted over the top-level
 * operations and every function body.
 */
#include "mir_model/program.hpp"

namespace mir_model::model {

const TavexFunction* ProgramMIR::function(OperationId id) const noexcept {
    for (const TavexFunction& candidate : functions) {
        if (candidate.id == id) return &candidate;
    }
    return nullptr;
}

basic_types::Result<std::reference_wrapper<const Operation>, MessageError> ProgramMIR::operation(
    OperationId id) const {
    const auto found = operations.find(id);
    if (found == operations.end()) {
        return basic_types::Err{
            MessageError("operation " + id.to_string() + " not found in program MIR")};
    }
    return std::cref(found->second);
}

basic_types::Result<std::reference_wrapper<const SourceRef>, MessageError> ProgramMIR::source_ref(
    SourceRefIndex index) const {
    if (index.value() >= source_refs.size()) {
        return basic_types::Err{MessageError("source ref with index " +
                                             std::to_string(index.value()) + " not found")};
    }
    return std::cref(source_refs[static_cast<std::size_t>(index.value())]);
}

void ProgramMIR::count_readings(InputReadings& readings, const OperationMap& operations) {
    for (const auto& [key, operation] : operations) {
        if (const InputReference* reference = operation.get_if<InputReference>()) {
            // operator[] creates the count for an input on its first reference, so inputs that are
            // never read get no entry.
            ++readings[reference->refers_to];
        }
    }
}

InputReadings ProgramMIR::count_inputs_readings() const {
    InputReadings readings;
    count_readings(readings, operations);
    for (const TavexFunction& body : functions) count_readings(readings, body.operations);
    return readings;
}

OperationIdGenerator ProgramMIR::operation_id_generator() const noexcept {
    // Only the top-level operation map is consulted: an empty one starts numbering at 0, otherwise
    // numbering follows its last key.
    if (operations.empty()) return OperationIdGenerator::with_next(0);
    return OperationIdGenerator::after(operations.rbegin()->first);
}

}  // namespace mir_model::model
