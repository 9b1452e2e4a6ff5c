// Function call inlining: a call gives way to a copy of the called function's body.

#include <string>
#include <unordered_map>
#include <utility>

#include "tavex_compiler_backend/preprocess.hpp"

namespace tavex_compiler_backend::preprocess::function_preprocessor {

using error::MIRPreprocessorError;
using mir_model::model::Operation;
using mir_model::OperationId;

// Rewrites each operand of the operation that is a key in id_map to the id it maps to, and leaves
// every other operand as it was. The operation's own id is not touched.
void replace_incoming_operations(Operation& operation, const IdMap& id_map) {
    operation.visit([&id_map](auto& record) {
        detail::for_each_operand(record, [&id_map](OperationId& operand) {
            const auto found = id_map.find(operand);
            if (found != id_map.end()) operand = found->second;
        });
    });
}

// Forwards to the replace overload for whichever record kind the operation holds.
void replace(Operation& operation, OperationId old_id, OperationId new_id) {
    operation.visit([old_id, new_id](auto& record) { replace(record, old_id, new_id); });
}

// Builds the map from body operations that stand for values outside the function to those values
// in the caller. InputReference and LiteralReference keys map to the program's top-level reference
// operations with the same name, and each arg reference maps to the call argument at its
// parameter's position. The keys in this map are the ones that inlining does not copy.
PreprocessResult<IdMap> function_input_index_map(const PreprocessorContext& context,
                                                 OperationId function_id,
                                                 std::vector<OperationId> args) {
    ZARNEL_TRY(const mir_model::model::TavexFunction* function, context.function(function_id));
    // The string_view keys point into the parameter names held by the context's function table, so
    // they stay valid only while that table is left unchanged.
    std::unordered_map<std::string_view, OperationId, basic_types::KeyedHash> argument_ids;
    // Parameters and arguments are paired by position up to the shorter list. For example, with
    // parameters (x, y) and arguments (7), only x maps to 7, and an arg reference to y fails below
    // with InvalidFunctionArgument.
    for (std::size_t i = 0; i < function->args.size() && i < args.size(); ++i) {
        // If a parameter name repeats, its later position wins.
        argument_ids.insert_or_assign(function->args[i].name, args[i]);
    }
    IdMap index_map;
    const auto map_reference = [&index_map](OperationId key, const auto& references,
                                            const std::string& name) {
        const auto found = references.find(name);
        // A name that has no top-level reference leaves the key unmapped, so that operation is
        // copied like any other body operation instead of failing.
        if (found != references.end()) index_map.insert_or_assign(key, found->second);
    };
    for (const auto& [key, operation] : function->operations) {
        if (const auto* input = operation.get_if<mir_model::model::InputReference>()) {
            map_reference(key, context.input_references, input->refers_to);
        } else if (const auto* literal = operation.get_if<mir_model::model::LiteralReference>()) {
            map_reference(key, context.literal_references, literal->refers_to);
        } else if (const auto* arg = operation.get_if<mir_model::model::TavexFunctionArgRef>()) {
            const auto found = argument_ids.find(arg->refers_to);
            if (found == argument_ids.end()) {
                return basic_types::Err{
                    MIRPreprocessorError::invalid_function_argument(arg->refers_to)};
            }
            index_map.insert_or_assign(key, found->second);
        }
    }
    return index_map;
}

PreprocessResult<Replacements> preprocess(mir_model::model::TavexFunctionCall call,
                                          PreprocessorContext& context) {
    ZARNEL_TRY(const mir_model::model::TavexFunction* function, context.function(call.function_id));
    for (const auto& [key, operation] : function->operations) {
        // The id map is keyed by the operations' own ids and the index map by their keys.
        if (operation.id() != key) {
            // The check runs before any fresh id is taken, so a mismatch returns without
            // allocating ids.
            return basic_types::Err{MIRPreprocessorError::malformed_model(
                "function body operation stored under another key than its id")};
        }
    }
    ZARNEL_TRY(IdMap id_map, function_input_index_map(context, call.function_id, call.args));
    // The copy of the return operation takes the call's own id, so the operations that read the
    // call now read the inlined result.
    const OperationId return_id = function->return_operation_id;
    if (!function->operations.contains(return_id) || id_map.contains(return_id)) {
        // Nothing would carry the call's id, and the call's readers would dangle.
        return basic_types::Err{MIRPreprocessorError::malformed_model(
            "function return operation is not a body operation that inlining copies")};
    }
    Replacements copies;
    std::vector<std::pair<OperationId, OperationId>> renamed;
    // Copies every body operation that the index map does not send to an outside value, in the
    // order the body's operations iterate.
    for (const auto& [key, operation] : function->operations) {
        if (id_map.contains(key)) continue;
        // Example: the body holds 1 as InputReference "a" and 2 as Addition(1, 1), returns 2, and
        // the call id is 40 with top-level "a" at 10. Then id_map is {1→10}, the copy of 2 gets id
        // 40, and after remapping it is Addition(10, 10).
        OperationId new_id = call.id;
        if (key != return_id) {
            ZARNEL_TRY(new_id, context.next_id());
        }
        renamed.emplace_back(key, new_id);
        // The operation is copied before its id is changed, so the function table in the context
        // keeps the original body.
        copies.push_back(operation);
        copies.back().set_id(new_id);
    }
    // Kept keys are exactly those outside the index map, so no entry is overwritten.
    for (const auto& [old_id, new_id] : renamed) id_map.emplace(old_id, new_id);
    // One lookup per operand: a new id that is also some other entry's old id is not followed.
    for (Operation& copy : copies) replace_incoming_operations(copy, id_map);
    return copies;
}

}  // namespace tavex_compiler_backend::preprocess::function_preprocessor
