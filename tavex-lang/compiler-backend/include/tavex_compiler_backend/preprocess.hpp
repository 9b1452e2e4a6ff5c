#pragma once

// The preprocessor: rewrites a program so that it holds only operations of the core set.
//
// The twelve high-level kinds (Reduce, Map, Unzip, Zip, LessOrEqualThan, GreaterThan,
// GreaterOrEqualThan, NotEquals, BooleanAnd, BooleanOr, BooleanXor, TavexFunctionCall) are
// lowered to core kinds, and function calls are replaced by copies of the called function's
// body. Nothing on the compilation road calls it.
//
//     ZARNEL_TRY(ProgramMIR core, preprocess::preprocessor::preprocess(std::move(program)));
//
// Every rewrite takes one operation by value with the shared `PreprocessorContext` and gives
// the operations that replace it, in a fixed order: the one that stands for the operation's
// value carries the operation's own id, every other one a fresh id from the context's
// generator. A rewrite never changes the program; the driver puts the replacements in.

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basic_types/keyed_hash.hpp"
#include "basic_types/result.hpp"
#include "mir_model/identifiers.hpp"
#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"
#include "tavex_compiler_backend/preprocessor_error.hpp"

namespace tavex_compiler_backend::preprocess {

template <class T>
using PreprocessResult = basic_types::Result<T, error::MIRPreprocessorError>;
using Replacements = std::vector<mir_model::model::Operation>;
using FunctionIndexMap = std::unordered_map<mir_model::OperationId, mir_model::model::TavexFunction>;
// From an id that a rewrite replaces to the id that stands in for it.
using IdMap = std::unordered_map<mir_model::OperationId, mir_model::OperationId>;

// The working state of one preprocessing run.
struct PreprocessorContext {
    mir_model::model::ProgramMIR program;
    // Literal name -> the id of a LiteralReference of `program` that reads it.
    std::unordered_map<std::string, mir_model::OperationId, basic_types::KeyedHash>
        literal_references;
    // Input name -> the id of an InputReference of `program` that reads it.
    std::unordered_map<std::string, mir_model::OperationId, basic_types::KeyedHash>
        input_references;
    FunctionIndexMap functions;
    mir_model::OperationIdGenerator id_generator;

    // Takes the program: reference maps from its operations in ascending key order (a later
    // key wins), a copy of its functions by id, and a generator that starts above its largest
    // key. Cannot fail.
    explicit PreprocessorContext(mir_model::model::ProgramMIR program);

    // The function bearing `id`, or MissingFunction.
    PreprocessResult<const mir_model::model::TavexFunction*> function(mir_model::OperationId id) const;

    // A fresh id; "program mir is malformed: no fresh operation id left" once the generator
    // has handed out the largest id.
    PreprocessResult<mir_model::OperationId> next_id();
};

// The functions by id, in list order: a later function with an id already present replaces
// the earlier one.
FunctionIndexMap function_index_map(std::vector<mir_model::model::TavexFunction> functions);

// One ArrayAccessor per element of the array operation `source`, in index order, each with a
// fresh id, the element type and the source's source reference index. OperationNotFound when
// `source` names no operation of the program; UnexpectedType "expected Array, found {type}"
// when its type is not an Array.
PreprocessResult<Replacements> create_array_accessors(PreprocessorContext& context,
                                                      mir_model::OperationId source);

}  // namespace tavex_compiler_backend::preprocess

// ---- lowering of one operation -------------------------------------------------------------

namespace tavex_compiler_backend::preprocess::operation_preprocessors {

// True exactly for the twelve high-level kinds.
bool is_preprocessable(const mir_model::model::Operation& operation) noexcept;

// What `is_preprocessable` answers for: an `Operation`.
template <class T>
concept IsPreprocessable = requires(const T& operation) {
    { is_preprocessable(operation) } -> std::same_as<bool>;
};

// The replacements of a high-level operation (the kind's own rewrite below);
// NotPreprocessable for every other kind.
PreprocessResult<Replacements> preprocess(mir_model::model::Operation operation,
                                          PreprocessorContext& context);

// a * b
PreprocessResult<Replacements> preprocess(mir_model::model::BooleanAnd operation,
                                          PreprocessorContext& context);
// [Addition i1 = a + b, Multiplication i2 = a * b, Subtraction id = i1 - i2]
PreprocessResult<Replacements> preprocess(mir_model::model::BooleanOr operation,
                                          PreprocessorContext& context);
// [Addition i1 = a + b, Multiplication i2 = a * b, Addition i3 = i2 + i2,
//  Subtraction id = i1 - i3]
PreprocessResult<Replacements> preprocess(mir_model::model::BooleanXor operation,
                                          PreprocessorContext& context);
// b < a
PreprocessResult<Replacements> preprocess(mir_model::model::GreaterThan operation,
                                          PreprocessorContext& context);
// [Not id = !i1, LessThan i1 = b < a]
PreprocessResult<Replacements> preprocess(mir_model::model::LessOrEqualThan operation,
                                          PreprocessorContext& context);
// [Not id = !i1, LessThan i1 = a < b]
PreprocessResult<Replacements> preprocess(mir_model::model::GreaterOrEqualThan operation,
                                          PreprocessorContext& context);
// [Not id = !i1, Equals i1 = a == b]
PreprocessResult<Replacements> preprocess(mir_model::model::NotEquals operation,
                                          PreprocessorContext& context);
// [New id of the calls, accessors A0..An-1, calls C0..Cn-1 of the function on each element]
PreprocessResult<Replacements> preprocess(mir_model::model::Map operation,
                                          PreprocessorContext& context);
// [calls C0..Cn-1, accessors A0..An-1]: Ci takes [previous result (first `initial`), Ai], the
// last call carries the Reduce's id. An empty array fails with UnexpectedType, since nothing
// would carry the Reduce's id.
PreprocessResult<Replacements> preprocess(mir_model::model::Reduce operation,
                                          PreprocessorContext& context);
// [New id of the pairs, pairs P0..Pk-1 (k the shorter length), left accessors, right
// accessors]
PreprocessResult<Replacements> preprocess(mir_model::model::Zip operation,
                                          PreprocessorContext& context);
// [New id of (NL, NR), NL, NR, left halves L0.., right halves R0.., accessors A0..]
PreprocessResult<Replacements> preprocess(mir_model::model::Unzip operation,
                                          PreprocessorContext& context);

// A record of a core kind has no rewrite of its own; it is not lowered by turning it into an
// `Operation` (and failing with NotPreprocessable): such a call does not compile.
template <mir_model::model::OperationRecord Record>
PreprocessResult<Replacements> preprocess(Record, PreprocessorContext&) = delete;

}  // namespace tavex_compiler_backend::preprocess::operation_preprocessors

// ---- function call inlining ----------------------------------------------------------------

namespace tavex_compiler_backend::preprocess::function_preprocessor {

// The copy of the called function's body. Argument references become the call's arguments,
// input and literal references the program's own where it has them; the return operation
// takes the call's id, every other copy a fresh id (drawn in ascending body key order, which
// is also the order of the result). Every operand of every copy is re-pointed exactly once,
// through the id map. Fails with MissingFunction, InvalidFunctionArgument, and MalformedModel
// for a body operation stored under a key other than its id, or a return operation that is
// not a copied body operation.
PreprocessResult<Replacements> preprocess(mir_model::model::TavexFunctionCall call,
                                          PreprocessorContext& context);

// Body id of an argument, input or literal reference -> the id that stands in for it: the
// call argument paired (by position) with the argument of that name, or the program's
// reference of that name; an argument reference whose name no supplied argument has fails
// with InvalidFunctionArgument.
PreprocessResult<IdMap> function_input_index_map(const PreprocessorContext& context,
                                                 mir_model::OperationId function_id,
                                                 std::vector<mir_model::OperationId> args);

namespace detail {

// Calls `repoint` with every operand field of `record`: [left, right]; [this]; IfElse [this,
// arg_0, arg_1]; Cast [target]; accessors [source]; Map [inner]; Reduce [inner, initial]; every
// entry of New's elements and of a call's args. The three reference kinds and Random read no
// operation. Ids, function ids, types and indexes are not operands.
template <mir_model::model::OperationRecord R, class Repoint>
void for_each_operand(R& record, Repoint&& repoint) {
    if constexpr (requires { record.left; record.right; }) {
        repoint(record.left);
        repoint(record.right);
    } else if constexpr (std::is_same_v<R, mir_model::model::IfElse>) {
        repoint(record.this_);
        repoint(record.arg_0);
        repoint(record.arg_1);
    } else if constexpr (requires { record.this_; }) {
        repoint(record.this_);
    } else if constexpr (std::is_same_v<R, mir_model::model::Cast>) {
        repoint(record.target);
    } else if constexpr (requires { record.source; }) {
        repoint(record.source);
    } else if constexpr (std::is_same_v<R, mir_model::model::Map>) {
        repoint(record.inner);
    } else if constexpr (std::is_same_v<R, mir_model::model::Reduce>) {
        repoint(record.inner);
        repoint(record.initial);
    } else if constexpr (std::is_same_v<R, mir_model::model::New>) {
        for (mir_model::OperationId& element : record.elements) repoint(element);
    } else if constexpr (std::is_same_v<R, mir_model::model::TavexFunctionCall>) {
        for (mir_model::OperationId& arg : record.args) repoint(arg);
    }
}

}  // namespace detail

// Every operand field of `operation` that is a key of `id_map` becomes its value, each field
// looked up once. Ids, function ids, types and indexes stay.
void replace_incoming_operations(mir_model::model::Operation& operation, const IdMap& id_map);

// Every operand field equal to `old_id` becomes `new_id`, each field tested by itself; lists
// keep their length and order.
template <mir_model::model::OperationRecord R>
void replace(R& operation, mir_model::OperationId old_id, mir_model::OperationId new_id) {
    detail::for_each_operand(operation, [old_id, new_id](mir_model::OperationId& operand) {
        if (operand == old_id) operand = new_id;
    });
}
// The same on the record the operation holds.
void replace(mir_model::model::Operation& operation, mir_model::OperationId old_id,
             mir_model::OperationId new_id);

// What `replace(operation, old_id, new_id)` re-points: an `Operation` and every kind record.
template <class T>
concept ReplaceIncomingOperations =
    requires(T& operation, mir_model::OperationId old_id, mir_model::OperationId new_id) {
        replace(operation, old_id, new_id);
    };

}  // namespace tavex_compiler_backend::preprocess::function_preprocessor

namespace tavex_compiler_backend::preprocess::operation_preprocessors {
// The lowering of an `Operation` hands a call on to its inlining.
using function_preprocessor::preprocess;
}  // namespace tavex_compiler_backend::preprocess::operation_preprocessors

namespace tavex_compiler_backend::preprocess {

// What every rewrite is: `preprocess(operation, context)` takes the operation by value and gives
// the operations that replace it. An `Operation` and the records of the twelve high-level kinds.
template <class T>
concept MIROperationPreprocessor = requires(T operation, PreprocessorContext& context) {
    {
        operation_preprocessors::preprocess(std::move(operation), context)
    } -> std::same_as<PreprocessResult<Replacements>>;
};

}  // namespace tavex_compiler_backend::preprocess

// ---- the driver ----------------------------------------------------------------------------

namespace tavex_compiler_backend::preprocess::preprocessor {

// Visits one operation: takes it out of the program; puts it back when it is of a core kind;
// otherwise puts its replacements in (entering copied input and literal references in the
// reference maps) and gives their ids in reverse order, so that pushed onto the driver's
// stack the first replacement is visited next.
struct PreprocessingVisitor {
    PreprocessResult<std::vector<mir_model::OperationId>> visit(PreprocessorContext& context,
                                                                mir_model::OperationId id) const;
};

// A visitor of the driver: `visit(context, id)` gives the ids to visit next.
template <class T>
concept MIROperationVisitor =
    requires(const T& visitor, PreprocessorContext& context, mir_model::OperationId id) {
        {
            visitor.visit(context, id)
        } -> std::same_as<PreprocessResult<std::vector<mir_model::OperationId>>>;
    };

// The program with every high-level operation rewritten. Checks the functions first
// (recursion or a missing callee: Malformed; two functions with one id: MalformedModel), then
// walks the operations from the highest id down with an explicit stack. An operation stored
// under a key other than its own id is refused with MalformedModel.
PreprocessResult<mir_model::model::ProgramMIR> preprocess(mir_model::model::ProgramMIR program);

}  // namespace tavex_compiler_backend::preprocess::preprocessor
