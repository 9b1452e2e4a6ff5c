#pragma once

// Conversion of the program model back into its messages, the inverse of `ConvertProto`.
// Nothing encodes the messages into bytes.
//
//     ZARNEL_TRY(mir_v1::ProgramMir message, into_proto(std::move(program)));
//
// Two things of the model have no message form and are refused: the types SecretBlob,
// EcdsaPublicKey and StoreId anywhere in a type tree, and a TavexFunctionCall operation.
// Every conversion consumes its model value; lists keep their order, operation maps are
// written in ascending key order, and ShamirShare kinds become the matching Secret kinds.

#include <string>
#include <string_view>
#include <vector>

#include "basic_types/result.hpp"
#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"
#include "mir_model/proto.hpp"
#include "mir_model/records.hpp"
#include "tavex_type/lib.hpp"

namespace mir_model::proto {

// Why a model value has no message form: a fixed text, shown as it is.
class EncodingError {
  public:
    constexpr explicit EncodingError(std::string_view message) noexcept : message_(message) {}
    constexpr std::string_view message() const noexcept { return message_; }
    std::string to_string() const { return std::string(message_); }
    friend constexpr bool operator==(EncodingError, EncodingError) noexcept = default;

  private:
    std::string_view message_;  // always a string literal
};

namespace errors {
inline constexpr std::string_view type_without_message =
    "SecretBlob, EcdsaPublicKey and StoreId are not valid types in MIR";
inline constexpr std::string_view function_call_without_message =
    "This doesn't exist anymore in the MIR model";
}  // namespace errors

template <class Message>
using EncodingResult = basic_types::Result<Message, EncodingError>;

// The model's operation id as the same 64 bits unsigned: -1 is 2^64 - 1.
constexpr std::uint64_t operation_id_into_proto(OperationId id) noexcept {
    return static_cast<std::uint64_t>(id.value());
}

// Left is 0, Right is 1.
constexpr std::int32_t into_proto(TupleIndex index) noexcept {
    return index == TupleIndex::Left ? 0 : 1;
}

// By kind; an Array's size keeps its low 32 bits. Walks the tree with an explicit stack.
EncodingResult<types_v1::TavexType> into_proto(tavex_type::TavexType type);

// One operation message through the `op_model_to_proto` function of the operation's kind.
EncodingResult<operations_v1::Operation> into_proto(Operation operation);

// One function per kind, taking its record: the message's `id`, its `type` and its
// `source_ref_index` from the record's, then the member of the kind: `Binary` with the kind's
// variant number (Addition 0 ... EcdsaSign 21), `Unary` (Unzip 0, Reveal 1, Not 2), or the
// kind's own member.
namespace op_model_to_proto {
using OperationMessage = EncodingResult<operations_v1::Operation>;

OperationMessage addition(Addition record);
OperationMessage subtraction(Subtraction record);
OperationMessage multiplication(Multiplication record);
OperationMessage less_than(LessThan record);
OperationMessage less_or_equal_than(LessOrEqualThan record);
OperationMessage greater_than(GreaterThan record);
OperationMessage greater_or_equal_than(GreaterOrEqualThan record);
OperationMessage public_output_equality(PublicOutputEquality record);
OperationMessage equals(Equals record);
OperationMessage modulo(Modulo record);
OperationMessage power(Power record);
OperationMessage division(Division record);
OperationMessage left_shift(LeftShift record);
OperationMessage right_shift(RightShift record);
OperationMessage trunc_pr(TruncPr record);
OperationMessage not_equals(NotEquals record);
OperationMessage boolean_and(BooleanAnd record);
OperationMessage boolean_or(BooleanOr record);
OperationMessage boolean_xor(BooleanXor record);
OperationMessage zip(Zip record);
OperationMessage inner_product(InnerProduct record);
OperationMessage ecdsa_sign(EcdsaSign record);
OperationMessage unzip(Unzip record);
OperationMessage reveal(Reveal record);
// `not` is spelled `not_`, a C++ keyword.
OperationMessage not_(Not record);
OperationMessage if_else(IfElse record);
OperationMessage random(Random record);
OperationMessage input_reference(InputReference record);
OperationMessage literal_reference(LiteralReference record);
OperationMessage tavex_function_arg_ref(TavexFunctionArgRef record);
OperationMessage map(Map record);
OperationMessage reduce(Reduce record);
// `new` is spelled `new_`, a C++ keyword.
OperationMessage new_(New record);
// `index` keeps its low 32 bits.
OperationMessage array_accessor(ArrayAccessor record);
OperationMessage tuple_accessor(TupleAccessor record);
// The record's `ty` becomes both the message's `type` and `cast_to`; `to` is not written.
OperationMessage cast(Cast record);
// Always refused: a call has no message form.
OperationMessage tavex_function_call(TavexFunctionCall record);
}  // namespace op_model_to_proto

// One entry per operation in ascending key order, the entry's id being the key.
EncodingResult<std::vector<mir_v1::OperationMapEntry>> operation_map_to_proto(OperationMap map);

mir_v1::SourceRef into_proto(SourceRef source_ref);
mir_v1::Party into_proto(Party party);
EncodingResult<mir_v1::Input> into_proto(Input input);
EncodingResult<mir_v1::Literal> into_proto(Literal literal);
EncodingResult<mir_v1::Output> into_proto(Output output);
EncodingResult<mir_v1::TavexFunctionArg> into_proto(TavexFunctionArg arg);
EncodingResult<mir_v1::TavexFunction> into_proto(TavexFunction function);
EncodingResult<mir_v1::ProgramMir> into_proto(ProgramMIR program);

}  // namespace mir_model::proto
