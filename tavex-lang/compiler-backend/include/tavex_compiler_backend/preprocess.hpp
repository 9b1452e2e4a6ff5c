#pragma once

// The preprocessor: rewrites a program so that it holds only operations of the core set.
//
// The twelve high-level kinds (Reduce, Map, Unzip, Zip, LessOrEqualThan, GreaterThan,
// GreaterOrEqualThan, NotEquals, BooleanAnd, BooleanOr, BooleanXor, TavexFunctionCall) are
// lowered to core kinds, and function calls are replaced by copies of the called function's
// body. Nothing on the compilation road calls it.
//
//     ZARNEL_TRY(ProgramMIR core, preprocess(std::move(program)));
//
// Every rewrite takes one operation by value with the shared `PreprocessorContext` and gives
// the operations that replace it, in a fixed order: the one that stands for the operation's
// value carries the operation's own id, every other one a fresh id from the context's
// generator. A rewrite never changes the program; the driver puts the replacements in.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "basic_types/keyed_hash.hpp"
#include "basic_types/result.hpp"
#include "mir_model/identifiers.hpp"
#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"
#include "tavex_compiler_backend/preprocessor_error.hpp"

namespace tavex_compiler_backend {

template <class T>
using PreprocessResult = basic_types::Result<T, MIRPreprocessorError>;
using Replacements = std::vector<mir_model::Operation>;
using FunctionIndexMap = std::unordered_map<mir_model::OperationId, mir_model::TavexFunction>;
// From an id that a rewrite replaces to the id that stands in for it.
using IdMap = std::unordered_map<mir_model::OperationId, mir_model::OperationId>;

// The working state of one preprocessing run.
struct PreprocessorContext {
    mir_model::ProgramMIR program;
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
    explicit PreprocessorContext(mir_model::ProgramMIR program);

    // The function bearing `id`, or MissingFunction.
    PreprocessResult<const mir_model::TavexFunction*> function(mir_model::OperationId id) const;

    // A fresh id; "program mir is malformed: no fresh operation id left" once the generator
    // has handed out the largest id.
    PreprocessResult<mir_model::OperationId> next_id();
};

// The functions by id, in list order: a later function with an id already present replaces
// the earlier one.
FunctionIndexMap function_index_map(std::vector<mir_model::TavexFunction> functions);

// One ArrayAccessor per element of the array operation `source`, in index order, each with a
// fresh id, the element type and the source's source reference index. OperationNotFound when
// `source` names no operation of the program; UnexpectedType "expected Array, found {type}"
// when its type is not an Array.
PreprocessResult<Replacements> create_array_accessors(PreprocessorContext& context,
                                                      mir_model::OperationId source);

// ---- lowering of one operation -------------------------------------------------------------

// True exactly for the twelve high-level kinds.
bool is_preprocessable(const mir_model::Operation& operation) noexcept;

// The replacements of a high-level operation (the kind's own rewrite below);
// NotPreprocessable for every other kind.
PreprocessResult<Replacements> preprocess(mir_model::Operation operation,
                                          PreprocessorContext& context);

// a * b
PreprocessResult<Replacements> preprocess(mir_model::BooleanAnd operation,
                                          PreprocessorContext& context);
// [Addition i1 = a + b, Multiplication i2 = a * b, Subtraction id = i1 - i2]
PreprocessResult<Replacements> preprocess(mir_model::BooleanOr operation,
                                          PreprocessorContext& context);
// [Addition i1 = a + b, Multiplication i2 = a * b, Addition i3 = i2 + i2,
//  Subtraction id = i1 - i3]
PreprocessResult<Replacements> preprocess(mir_model::BooleanXor operation,
                                          PreprocessorContext& context);
// b < a
PreprocessResult<Replacements> preprocess(mir_model::GreaterThan operation,
                                          PreprocessorContext& context);
// [Not id = !i1, LessThan i1 = b < a]
PreprocessResult<Replacements> preprocess(mir_model::LessOrEqualThan operation,
                                          PreprocessorContext& context);
// [Not id = !i1, LessThan i1 = a < b]
PreprocessResult<Replacements> preprocess(mir_model::GreaterOrEqualThan operation,
                                          PreprocessorContext& context);
// [Not id = !i1, Equals i1 = a == b]
PreprocessResult<Replacements> preprocess(mir_model::NotEquals operation,
                                          PreprocessorContext& context);
// [New id of the calls, accessors A0..An-1, calls C0..Cn-1 of the function on each element]
PreprocessResult<Replacements> preprocess(mir_model::Map operation,
                                          PreprocessorContext& context);
// [calls C0..Cn-1, accessors A0..An-1]: Ci takes [previous result (first `initial`), Ai], the
// last call carries the Reduce's id. An empty array fails with UnexpectedType, since nothing
// would carry the Reduce's id.
PreprocessResult<Replacements> preprocess(mir_model::Reduce operation,
                                          PreprocessorContext& context);
// [New id of the pairs, pairs P0..Pk-1 (k the shorter length), left accessors, right
// accessors]
PreprocessResult<Replacements> preprocess(mir_model::Zip operation,
                                          PreprocessorContext& context);
// [New id of (NL, NR), NL, NR, left halves L0.., right halves R0.., accessors A0..]
PreprocessResult<Replacements> preprocess(mir_model::Unzip operation,
                                          PreprocessorContext& context);

// ---- function call inlining ----------------------------------------------------------------

// The copy of the called function's body. Argument references become the call's arguments,
// input and literal references the program's own where it has them; the return operation
// takes the call's id, every other copy a fresh id (drawn in ascending body key order, which
// is also the order of the result). Every operand of every copy is re-pointed exactly once,
// through the id map. Fails with MissingFunction, InvalidFunctionArgument, and MalformedModel
// for a body operation stored under a key other than its id, or a return operation that is
// not a copied body operation.
PreprocessResult<Replacements> preprocess(mir_model::TavexFunctionCall call,
                                          PreprocessorContext& context);

// Body id of an argument, input or literal reference -> the id that stands in for it: the
// call argument paired (by position) with the argument of that name, or the program's
// reference of that name; an argument reference whose name no supplied argument has fails
// with InvalidFunctionArgument.
PreprocessResult<IdMap> function_input_index_map(const PreprocessorContext& context,
                                                 mir_model::OperationId function_id,
                                                 std::vector<mir_model::OperationId> args);

// Every operand field of `operation` that is a key of `id_map` becomes its value, each field
// looked up once. Ids, function ids, types and indexes stay.
void replace_incoming_operations(mir_model::Operation& operation, const IdMap& id_map);

// ---- the driver ----------------------------------------------------------------------------

// Visits one operation: takes it out of the program; puts it back when it is of a core kind;
// otherwise puts its replacements in (entering copied input and literal references in the
// reference maps) and gives their ids in reverse order, so that pushed onto the driver's
// stack the first replacement is visited next.
struct PreprocessingVisitor {
    PreprocessResult<std::vector<mir_model::OperationId>> visit(PreprocessorContext& context,
                                                                mir_model::OperationId id) const;
};

// The program with every high-level operation rewritten. Checks the functions first
// (recursion or a missing callee: Malformed; two functions with one id: MalformedModel), then
// walks the operations from the highest id down with an explicit stack. An operation stored
// under a key other than its own id is refused with MalformedModel.
PreprocessResult<mir_model::ProgramMIR> preprocess(mir_model::ProgramMIR program);

}  // namespace tavex_compiler_backend
