#pragma once

// The conversion of each member of an operation message into its model kind, one function per
// kind (the `variant` of a `Binary` or `Unary` member has already chosen it). Each takes the
// whole operation message and its member's content, both consumed, and converts in this order:
// the message's `id`; its `type` ("type not set" when absent, then the type's own faults);
// its `source_ref_index`; then the member's fields (only a tuple index can fail there).
// `ConvertProto<Operation>` dispatches to them.

#include "mir_model/operations.hpp"
#include "mir_model/proto.hpp"

namespace mir_model::proto::op_proto_to_model {

// A two-operand kind: `left` and `right`.
template <OperationKind Kind>
ProtoResult<Operation> two_operand(operations_v1::Operation&& message,
                                   operations_v1::BinaryOperation&& member);
// A one-operand kind: `this`.
template <OperationKind Kind>
ProtoResult<Operation> one_operand(operations_v1::Operation&& message,
                                   operations_v1::UnaryOperation&& member);

// The `Binary` member, by variant 0 to 21.
inline constexpr auto addition = &two_operand<OperationKind::Addition>;
inline constexpr auto subtraction = &two_operand<OperationKind::Subtraction>;
inline constexpr auto multiplication = &two_operand<OperationKind::Multiplication>;
inline constexpr auto less_than = &two_operand<OperationKind::LessThan>;
inline constexpr auto less_or_equal_than = &two_operand<OperationKind::LessOrEqualThan>;
inline constexpr auto greater_than = &two_operand<OperationKind::GreaterThan>;
inline constexpr auto greater_or_equal_than = &two_operand<OperationKind::GreaterOrEqualThan>;
inline constexpr auto public_output_equality = &two_operand<OperationKind::PublicOutputEquality>;
inline constexpr auto equals = &two_operand<OperationKind::Equals>;
inline constexpr auto modulo = &two_operand<OperationKind::Modulo>;
inline constexpr auto power = &two_operand<OperationKind::Power>;
inline constexpr auto division = &two_operand<OperationKind::Division>;
inline constexpr auto left_shift = &two_operand<OperationKind::LeftShift>;
inline constexpr auto right_shift = &two_operand<OperationKind::RightShift>;
inline constexpr auto trunc_pr = &two_operand<OperationKind::TruncPr>;
inline constexpr auto not_equals = &two_operand<OperationKind::NotEquals>;
inline constexpr auto boolean_and = &two_operand<OperationKind::BooleanAnd>;
inline constexpr auto boolean_or = &two_operand<OperationKind::BooleanOr>;
inline constexpr auto boolean_xor = &two_operand<OperationKind::BooleanXor>;
inline constexpr auto zip = &two_operand<OperationKind::Zip>;
inline constexpr auto inner_product = &two_operand<OperationKind::InnerProduct>;
inline constexpr auto ecdsa_sign = &two_operand<OperationKind::EcdsaSign>;

// The `Unary` member, by variant 0 to 2 (`not` is spelled `not_`, a C++ keyword).
inline constexpr auto unzip = &one_operand<OperationKind::Unzip>;
inline constexpr auto reveal = &one_operand<OperationKind::Reveal>;
inline constexpr auto not_ = &one_operand<OperationKind::Not>;

// `cond` to `this`, `first` to `arg_0`, `second` to `arg_1`.
ProtoResult<Operation> if_else(operations_v1::Operation&& message,
                               operations_v1::IfElseOperation&& member);
ProtoResult<Operation> random(operations_v1::Operation&& message,
                              operations_v1::Operation::Random&& member);
ProtoResult<Operation> input_reference(operations_v1::Operation&& message,
                                       operations_v1::InputReference&& member);
ProtoResult<Operation> literal_reference(operations_v1::Operation&& message,
                                         operations_v1::LiteralReference&& member);
ProtoResult<Operation> arg_reference(operations_v1::Operation&& message,
                                     operations_v1::TavexFunctionArgRef&& member);
// `child` to `inner`, `fn` to `function_id`.
ProtoResult<Operation> map(operations_v1::Operation&& message,
                           operations_v1::MapOperation&& member);
// `child` to `inner`, `fn` to `function_id`, `initial` to `initial`.
ProtoResult<Operation> reduce(operations_v1::Operation&& message,
                              operations_v1::ReduceOperation&& member);
// `new` is spelled `new_`, a C++ keyword.
ProtoResult<Operation> new_(operations_v1::Operation&& message,
                            operations_v1::NewOperation&& member);
ProtoResult<Operation> array_accessor(operations_v1::Operation&& message,
                                      operations_v1::ArrayAccessor&& member);
// "invalid tuple index" for an index other than 0 and 1, after the type.
ProtoResult<Operation> tuple_accessor(operations_v1::Operation&& message,
                                      operations_v1::TupleAccessor&& member);
// Always "ntuple_accessor is not implemented", before any field is read.
ProtoResult<Operation> ntuple_accessor(operations_v1::Operation&& message,
                                       operations_v1::NtupleAccessor&& member);
// Always "object_accessor is not implemented", before any field is read.
ProtoResult<Operation> object_accessor(operations_v1::Operation&& message,
                                       operations_v1::ObjectAccessor&& member);
// The message's `type` becomes both `ty` and `to`; `cast_to` is not read.
ProtoResult<Operation> cast(operations_v1::Operation&& message,
                            operations_v1::CastOperation&& member);

}  // namespace mir_model::proto::op_proto_to_model
