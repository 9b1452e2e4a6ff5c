/*
 * PreprocessorContext holds the program being rewritten together with lookup tables built once at
 * construction: the names of top-level input and literal references mapped to their operation
 * keys, and the program's functions indexed by id. It also hands out fresh operation ids from the
 * program's generator. Preprocessors use it to resolve names, find functions and allocate ids.
 * create_array_accessors expands an array-typed program operation into one ArrayAccessor per
 * element.
 */
#include <utility>

#include "tavex_compiler_backend/preprocess.hpp"

namespace tavex_compiler_backend::preprocess {

using error::MIRPreprocessorError;
using mir_model::model::Operation;
using mir_model::OperationId;

// The generator and the lookup tables are read from program_to_rewrite before it is moved into
// program as the last step.
PreprocessorContext::PreprocessorContext(mir_model::model::ProgramMIR program_to_rewrite)
    : id_generator(program_to_rewrite.operation_id_generator()) {
    for (const auto& [key, operation] : program_to_rewrite.operations) {
        if (const auto* input = operation.get_if<mir_model::model::InputReference>()) {
            // If two references share a name, the one iterated last wins.
            input_references.insert_or_assign(input->refers_to, key);
        } else if (const auto* literal = operation.get_if<mir_model::model::LiteralReference>()) {
            literal_references.insert_or_assign(literal->refers_to, key);
        }
    }
    functions = function_index_map(program_to_rewrite.functions);
    program = std::move(program_to_rewrite);
}

PreprocessResult<const mir_model::model::TavexFunction*> PreprocessorContext::function(
    OperationId id) const {
    const auto found = functions.find(id);
    // An unknown id becomes MissingFunction carrying that id.
    if (found == functions.end()) return basic_types::Err{MIRPreprocessorError::missing_function(id)};
    // The pointer points into the context's function table, so it must not outlive the context or
    // any change to that table.
    return &found->second;
}

PreprocessResult<OperationId> PreprocessorContext::next_id() {
    auto fresh = id_generator.next_id();
    // A generator failure is reported as MalformedModel with the generator's own message.
    if (!fresh) {
        return basic_types::Err{MIRPreprocessorError::malformed_model(fresh.error().to_string())};
    }
    return fresh.value();
}

FunctionIndexMap function_index_map(std::vector<mir_model::model::TavexFunction> functions) {
    FunctionIndexMap by_id;
    by_id.reserve(functions.size());
    for (auto& function : functions) {
        const OperationId id = function.id;
        // Functions are moved out of the by-value vector; with a duplicate id, the later function
        // replaces the earlier one.
        by_id.insert_or_assign(id, std::move(function));
    }
    return by_id;
}

// Makes one ArrayAccessor per element, with indexes 0 to size-1, each typed as the element type
// and reading source; for example, an Array of 3 gives three accessors with fresh ids. A zero-size
// array gives an empty list. source must be found in context.program.
PreprocessResult<Replacements> create_array_accessors(PreprocessorContext& context,
                                                      OperationId source) {
    auto found = context.program.operation(source);
    if (!found) return basic_types::Err{MIRPreprocessorError::operation_not_found()};
    const Operation& operation = found.value().get();
    const tavex_type::TavexType& type = operation.ty();
    if (type.to_type_kind() != tavex_type::TavexTypeKind::Array) {
        return basic_types::Err{
            MIRPreprocessorError::unexpected_type("expected Array, found " + type.to_string())};
    }
    const auto& array = type.array();
    Replacements accessors;
    for (std::uint64_t index = 0; index < array.size; ++index) {
        // If id allocation fails partway through, the error is returned and the accessors built so
        // far are dropped.
        ZARNEL_TRY(const OperationId id, context.next_id());
        accessors.emplace_back(mir_model::model::ArrayAccessor{.id = id,
                                                        .index = index,
                                                        .source = source,
                                                        .ty = array.inner_type,
                                                        .source_ref_index =
                                                            operation.source_ref_index()});
    }
    return accessors;
}

}  // namespace tavex_compiler_backend::preprocess
