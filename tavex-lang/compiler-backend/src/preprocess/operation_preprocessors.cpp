// The lowering of high-level operations to core kinds.

#include <algorithm>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "tavex_compiler_backend/preprocess.hpp"

namespace tavex_compiler_backend::preprocess::operation_preprocessors {

using error::MIRPreprocessorError;
using mir_model::model::Operation;
using mir_model::OperationId;
using mir_model::model::OperationKind;
using mir_model::SourceRefIndex;
using tavex_type::TavexType;
using tavex_type::TavexTypeKind;

namespace {

// A two-operand record of kind R with the lowered operation's type and source reference.
template <class R, class From>
Operation two_operand(const From& from, OperationId id, OperationId left, OperationId right) {
    // Every operation produced by a lowering keeps the lowered operation's type and source
    // reference; only the id and the operands change.
    return R{.id = id, .left = left, .right = right, .ty = from.ty,
             .source_ref_index = from.source_ref_index};
}

// The Not takes the original operation's id, so readers of the original now read the negated
// result; the operand is a freshly allocated id.
template <class From>
Operation negation(const From& from, OperationId operand) {
    return mir_model::model::Not{.id = from.id, .this_ = operand, .ty = from.ty,
                          .source_ref_index = from.source_ref_index};
}

// Collects the ids in list order, and that order becomes the element order of a New.
std::vector<OperationId> ids_of(const Replacements& operations) {
    std::vector<OperationId> ids;
    ids.reserve(operations.size());
    for (const Operation& operation : operations) ids.push_back(operation.id());
    return ids;
}

// Moves the operations of from to the end of to, keeping their order.
void append(Replacements& to, Replacements from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

constexpr std::string_view kUnzipExpected =
    "expected type for unzip was Tuple<Array<?>,Array<?>>, found ";

}  // namespace

// Lists exactly the kinds that the dispatch below forwards to an overload. The two lists must stay
// in step: a kind listed here but missing below would fail with NotPreprocessable.
bool is_preprocessable(const Operation& operation) noexcept {
    switch (operation.kind()) {
        case OperationKind::Reduce:
        case OperationKind::Map:
        case OperationKind::Unzip:
        case OperationKind::Zip:
        case OperationKind::LessOrEqualThan:
        case OperationKind::GreaterThan:
        case OperationKind::GreaterOrEqualThan:
        case OperationKind::TavexFunctionCall:
        case OperationKind::NotEquals:
        case OperationKind::BooleanAnd:
        case OperationKind::BooleanOr:
        case OperationKind::BooleanXor:
            return true;
        default:
            return false;
    }
}

PreprocessResult<Replacements> preprocess(Operation operation, PreprocessorContext& context) {
    return std::visit(
        [&context](auto&& record) -> PreprocessResult<Replacements> {
            using R = std::remove_cvref_t<decltype(record)>;
            // Each record type carries its kind as a compile-time constant, so the choice below is
            // made per record type at compile time.
            constexpr OperationKind kind = R::kind;
            if constexpr (kind == OperationKind::Reduce || kind == OperationKind::Map ||
                          kind == OperationKind::Unzip || kind == OperationKind::Zip ||
                          kind == OperationKind::LessOrEqualThan ||
                          kind == OperationKind::GreaterThan ||
                          kind == OperationKind::GreaterOrEqualThan ||
                          kind == OperationKind::TavexFunctionCall ||
                          kind == OperationKind::NotEquals || kind == OperationKind::BooleanAnd ||
                          kind == OperationKind::BooleanOr || kind == OperationKind::BooleanXor) {
                // Building an rvalue of the exact record type makes overload resolution pick the
                // preprocess overload for R rather than this Operation overload.
                return preprocess(R(std::move(record)), context);
            } else {
                // Kinds outside the list fail instead of being passed through unchanged.
                return basic_types::Err{MIRPreprocessorError::not_preprocessable()};
            }
        },
        std::move(operation.variant()));
}

// For operands of 0 or 1, a AND b equals a*b: 1*1 = 1, and any 0 gives 0. The product keeps the
// original id, so no fresh id is needed.
PreprocessResult<Replacements> preprocess(mir_model::model::BooleanAnd operation, PreprocessorContext&) {
    Replacements result;
    result.push_back(two_operand<mir_model::model::Multiplication>(operation, operation.id,
                                                            operation.left, operation.right));
    return result;
}

// a OR b is lowered to a + b - a*b: with a=1 and b=1 this is 2-1 = 1, and with a=1 and b=0 it is
// 1-0 = 1. The sum and the product take fresh ids, and the final subtraction keeps the original
// id.
PreprocessResult<Replacements> preprocess(mir_model::model::BooleanOr operation,
                                          PreprocessorContext& context) {
    ZARNEL_TRY(const OperationId sum, context.next_id());
    ZARNEL_TRY(const OperationId product, context.next_id());
    const auto [a, b] = std::pair(operation.left, operation.right);
    Replacements result;
    result.push_back(two_operand<mir_model::model::Addition>(operation, sum, a, b));
    result.push_back(two_operand<mir_model::model::Multiplication>(operation, product, a, b));
    result.push_back(two_operand<mir_model::model::Subtraction>(operation, operation.id, sum, product));
    return result;
}

// a XOR b is lowered to a + b - 2ab, with 2ab formed as product + product: with a=b=1 this is 2-2
// = 0, and with a=1 and b=0 it is 1-0 = 1. This takes three fresh ids.
PreprocessResult<Replacements> preprocess(mir_model::model::BooleanXor operation,
                                          PreprocessorContext& context) {
    ZARNEL_TRY(const OperationId sum, context.next_id());
    ZARNEL_TRY(const OperationId product, context.next_id());
    ZARNEL_TRY(const OperationId twice, context.next_id());
    const auto [a, b] = std::pair(operation.left, operation.right);
    Replacements result;
    result.push_back(two_operand<mir_model::model::Addition>(operation, sum, a, b));
    result.push_back(two_operand<mir_model::model::Multiplication>(operation, product, a, b));
    result.push_back(two_operand<mir_model::model::Addition>(operation, twice, product, product));
    result.push_back(two_operand<mir_model::model::Subtraction>(operation, operation.id, sum, twice));
    return result;
}

// a > b is lowered to b < a by swapping the operands; the id is kept and no fresh id is needed.
PreprocessResult<Replacements> preprocess(mir_model::model::GreaterThan operation, PreprocessorContext&) {
    Replacements result;
    result.push_back(two_operand<mir_model::model::LessThan>(operation, operation.id, operation.right,
                                                      operation.left));
    return result;
}

// a <= b is lowered to NOT (b < a): with a=2 and b=5, 5<2 is false, so the result is true. The Not
// is placed in the list before the LessThan it reads.
PreprocessResult<Replacements> preprocess(mir_model::model::LessOrEqualThan operation,
                                          PreprocessorContext& context) {
    ZARNEL_TRY(const OperationId less, context.next_id());
    Replacements result;
    result.push_back(negation(operation, less));
    result.push_back(
        two_operand<mir_model::model::LessThan>(operation, less, operation.right, operation.left));
    return result;
}

// a >= b is lowered to NOT (a < b): with a=3 and b=3, 3<3 is false, so the result is true.
PreprocessResult<Replacements> preprocess(mir_model::model::GreaterOrEqualThan operation,
                                          PreprocessorContext& context) {
    ZARNEL_TRY(const OperationId less, context.next_id());
    Replacements result;
    result.push_back(negation(operation, less));
    result.push_back(
        two_operand<mir_model::model::LessThan>(operation, less, operation.left, operation.right));
    return result;
}

// a != b is lowered to NOT (a == b), with the Equals under a fresh id.
PreprocessResult<Replacements> preprocess(mir_model::model::NotEquals operation,
                                          PreprocessorContext& context) {
    ZARNEL_TRY(const OperationId equal, context.next_id());
    Replacements result;
    result.push_back(negation(operation, equal));
    result.push_back(
        two_operand<mir_model::model::Equals>(operation, equal, operation.left, operation.right));
    return result;
}

// Applies the function to each element of inner and gathers the results into a New that keeps the
// Map's id, with its elements in element order. For an inner array of size 2 the result is New(id,
// [c0, c1]), the accessors a0 and a1, then c0 = f(a0) and c1 = f(a1): five operations in all.
PreprocessResult<Replacements> preprocess(mir_model::model::Map operation,
                                          PreprocessorContext& context) {
    ZARNEL_TRY(Replacements accessors, create_array_accessors(context, operation.inner));
    // When the Map's type is an array, each call returns its element type; otherwise each call
    // returns the Map's own type.
    const TavexType& element_type = operation.ty.to_type_kind() == TavexTypeKind::Array
                                        ? operation.ty.array().inner_type
                                        : operation.ty;
    Replacements calls;
    calls.reserve(accessors.size());
    for (const Operation& accessor : accessors) {
        ZARNEL_TRY(const OperationId id, context.next_id());
        calls.emplace_back(mir_model::model::TavexFunctionCall{.id = id,
                                                        .function_id = operation.function_id,
                                                        .return_type = element_type,
                                                        .source_ref_index =
                                                            operation.source_ref_index,
                                                        .args = {accessor.id()}});
    }
    Replacements result;
    result.reserve(1 + accessors.size() + calls.size());
    // element_type refers into operation.ty, so it is read only before this move.
    result.emplace_back(mir_model::model::New{.id = operation.id,
                                       .ty = std::move(operation.ty),
                                       .elements = ids_of(calls),
                                       .source_ref_index = operation.source_ref_index});
    append(result, std::move(accessors));
    append(result, std::move(calls));
    return result;
}

// Folds left over the elements: f0 = f(initial, a0), f1 = f(f0, a1), and the last call takes the
// Reduce's own id. For 3 elements that is two fresh ids, three calls and three accessors.
PreprocessResult<Replacements> preprocess(mir_model::model::Reduce operation,
                                          PreprocessorContext& context) {
    ZARNEL_TRY(Replacements accessors, create_array_accessors(context, operation.inner));
    if (accessors.empty()) {
        // Nothing would carry the Reduce's id, and its readers would dangle.
        const TavexType& array = context.program.operation(operation.inner).value().get().ty();
        return basic_types::Err{MIRPreprocessorError::unexpected_type(
            "expected an Array of at least one element to reduce, found " + array.to_string())};
    }
    std::vector<OperationId> call_ids;
    call_ids.reserve(accessors.size());
    // This takes size-1 fresh ids, because the original id is kept for the final call.
    for (std::size_t i = 0; i + 1 < accessors.size(); ++i) {
        ZARNEL_TRY(const OperationId id, context.next_id());
        call_ids.push_back(id);
    }
    call_ids.push_back(operation.id);
    Replacements result;
    result.reserve(2 * accessors.size());
    OperationId accumulator = operation.initial;
    for (std::size_t i = 0; i < accessors.size(); ++i) {
        // Each call returns the Reduce's type, both as the running accumulator and as the final
        // result.
        result.emplace_back(mir_model::model::TavexFunctionCall{
            .id = call_ids[i],
            .function_id = operation.function_id,
            .return_type = operation.ty,
            .source_ref_index = operation.source_ref_index,
            .args = {accumulator, accessors[i].id()}});
        accumulator = call_ids[i];
    }
    append(result, std::move(accessors));
    return result;
}

// Pairs element i of left with element i of right as a tuple New. If the lengths differ, the extra
// elements of the longer array still get accessors but no pair: with lengths 3 and 2 there are 2
// pairs and 1+2+3+2 = 8 operations.
PreprocessResult<Replacements> preprocess(mir_model::model::Zip operation,
                                          PreprocessorContext& context) {
    ZARNEL_TRY(Replacements lefts, create_array_accessors(context, operation.left));
    ZARNEL_TRY(Replacements rights, create_array_accessors(context, operation.right));
    const std::size_t pairs_count = std::min(lefts.size(), rights.size());
    Replacements pairs;
    pairs.reserve(pairs_count);
    for (std::size_t i = 0; i < pairs_count; ++i) {
        ZARNEL_TRY(const OperationId id, context.next_id());
        // The type of each tuple is built from the types of its two accessors.
        pairs.emplace_back(mir_model::model::New{
            .id = id,
            .ty = TavexType::make_tuple(lefts[i].ty(), rights[i].ty()),
            .elements = {lefts[i].id(), rights[i].id()},
            .source_ref_index = operation.source_ref_index});
    }
    Replacements result;
    result.reserve(1 + pairs.size() + lefts.size() + rights.size());
    // The outer New keeps the Zip's id and type, with the pairs as its elements.
    result.emplace_back(mir_model::model::New{.id = operation.id,
                                       .ty = std::move(operation.ty),
                                       .elements = ids_of(pairs),
                                       .source_ref_index = operation.source_ref_index});
    append(result, std::move(pairs));
    append(result, std::move(lefts));
    append(result, std::move(rights));
    return result;
}

// Requires the type Tuple<Array, Array>. For each element of this_ it makes a left and a right
// TupleAccessor, collects these into two array News, and wraps those in a tuple New that keeps the
// Unzip's id.
PreprocessResult<Replacements> preprocess(mir_model::model::Unzip operation,
                                          PreprocessorContext& context) {
    const TavexType::Tuple* halves = operation.ty.as_tuple();
    if (halves == nullptr) {
        return basic_types::Err{MIRPreprocessorError::unexpected_type(
            std::string(kUnzipExpected) + operation.ty.debug_string())};
    }
    if (halves->left_type.to_type_kind() != TavexTypeKind::Array ||
        halves->right_type.to_type_kind() != TavexTypeKind::Array) {
        return basic_types::Err{MIRPreprocessorError::unexpected_type(
            std::string(kUnzipExpected) + "Tuple<" + halves->left_type.debug_string() + ", " +
            halves->right_type.debug_string() + ">")};
    }
    const TavexType& left_array = halves->left_type;
    const TavexType& right_array = halves->right_type;
    // The elements of this_ are read as tuples by the TupleAccessors below; their type is not
    // checked here.
    ZARNEL_TRY(Replacements accessors, create_array_accessors(context, operation.this_));
    const SourceRefIndex source_ref_index = operation.source_ref_index;
    Replacements lefts;
    Replacements rights;
    lefts.reserve(accessors.size());
    rights.reserve(accessors.size());
    for (const Operation& accessor : accessors) {
        // Fresh ids are taken left then right for each element, and the two array ids are taken
        // after the loop.
        ZARNEL_TRY(const OperationId left_id, context.next_id());
        lefts.emplace_back(mir_model::model::TupleAccessor{.id = left_id,
                                                    .index = mir_model::model::TupleIndex::Left,
                                                    .source = accessor.id(),
                                                    .ty = left_array.array().inner_type,
                                                    .source_ref_index = source_ref_index});
        ZARNEL_TRY(const OperationId right_id, context.next_id());
        rights.emplace_back(mir_model::model::TupleAccessor{.id = right_id,
                                                     .index = mir_model::model::TupleIndex::Right,
                                                     .source = accessor.id(),
                                                     .ty = right_array.array().inner_type,
                                                     .source_ref_index = source_ref_index});
    }
    ZARNEL_TRY(const OperationId left_new, context.next_id());
    ZARNEL_TRY(const OperationId right_new, context.next_id());
    Replacements result;
    // The result holds 3 News plus n left accessors, n right accessors and n array accessors, so 3
    // + 3n operations: 9 for n = 2.
    result.reserve(3 + 3 * accessors.size());
    result.emplace_back(mir_model::model::New{.id = operation.id,
                                       .ty = operation.ty,
                                       .elements = {left_new, right_new},
                                       .source_ref_index = source_ref_index});
    // The length of this array is the number of elements of this_; it is not checked against
    // left_array's declared size.
    result.emplace_back(mir_model::model::New{.id = left_new,
                                       .ty = left_array,
                                       .elements = ids_of(lefts),
                                       .source_ref_index = source_ref_index});
    result.emplace_back(mir_model::model::New{.id = right_new,
                                       .ty = right_array,
                                       .elements = ids_of(rights),
                                       .source_ref_index = source_ref_index});
    append(result, std::move(lefts));
    append(result, std::move(rights));
    append(result, std::move(accessors));
    return result;
}

}  // namespace tavex_compiler_backend::preprocess::operation_preprocessors
