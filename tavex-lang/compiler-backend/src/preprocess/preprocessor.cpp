// The preprocessor's driver: an explicit stack of ids, each visited once per push.

#include <unordered_set>
#include <utility>

#include "tavex_compiler_backend/preprocess.hpp"

namespace tavex_compiler_backend::preprocess::preprocessor {

using error::MIRPreprocessorError;
using mir_model::model::Operation;
using mir_model::OperationId;
using operation_preprocessors::is_preprocessable;

PreprocessResult<std::vector<OperationId>> PreprocessingVisitor::visit(
    PreprocessorContext& context, OperationId id) const {
    auto& operations = context.program.operations;
    auto node = operations.extract(id);
    if (node.empty()) return basic_types::Err{MIRPreprocessorError::operation_not_found()};
    if (node.mapped().id() != id) {
        // Stored back under its own id it would silently replace another operation.
        return basic_types::Err{MIRPreprocessorError::malformed_model(
            "operation stored under another key than its id")};
    }
    if (!is_preprocessable(node.mapped())) {
        operations.insert(std::move(node));
        return std::vector<OperationId>{};
    }
    ZARNEL_TRY(Replacements replacements,
               operation_preprocessors::preprocess(std::move(node.mapped()), context));
    std::vector<OperationId> next;
    next.reserve(replacements.size());
    for (auto replacement = replacements.rbegin(); replacement != replacements.rend();
         ++replacement) {
        next.push_back(replacement->id());
    }
    for (Operation& replacement : replacements) {
        const OperationId replacement_id = replacement.id();
        if (const auto* input = replacement.get_if<mir_model::model::InputReference>()) {
            context.input_references.insert_or_assign(input->refers_to, replacement_id);
        } else if (const auto* literal = replacement.get_if<mir_model::model::LiteralReference>()) {
            context.literal_references.insert_or_assign(literal->refers_to, replacement_id);
        }
        operations.insert_or_assign(replacement_id, std::move(replacement));
    }
    return next;
}

PreprocessResult<mir_model::model::ProgramMIR> preprocess(mir_model::model::ProgramMIR program) {
    auto checked = program.check_function_recursion();
    if (!checked) return basic_types::Err{MIRPreprocessorError(std::move(checked).error())};
    // The recursion check follows the first function of an id and inlining the last; with
    // one function per id they agree, and a recursive duplicate cannot slip through.
    std::unordered_set<OperationId> function_ids;
    for (const auto& function : program.functions) {
        if (!function_ids.insert(function.id).second) {
            return basic_types::Err{
                MIRPreprocessorError::malformed_model("two functions share one id")};
        }
    }
    PreprocessorContext context(std::move(program));
    std::vector<OperationId> stack;
    stack.reserve(context.program.operations.size());
    for (const auto& entry : context.program.operations) stack.push_back(entry.first);
    const PreprocessingVisitor visitor;
    while (!stack.empty()) {
        const OperationId id = stack.back();
        stack.pop_back();
        ZARNEL_TRY(std::vector<OperationId> next, visitor.visit(context, id));
        stack.insert(stack.end(), next.begin(), next.end());
    }
    return std::move(context.program);
}

}  // namespace tavex_compiler_backend::preprocess::preprocessor
