// Operation messages into model operations.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "mir_model/proto.hpp"
#include "mir_model/proto_operations.hpp"

namespace mir_model::proto {
namespace {

// What every kind carries, converted in this order: `id`, `type`, `source_ref_index`.
struct Common {
    OperationId id;
    tavex_type::TavexType ty;
    SourceRefIndex source_ref_index;
};

ProtoResult<Common> common_fields(operations_v1::Operation& message) {
    const OperationId id = operation_id_from_proto(message.id);
    // A message without a type fails here with `type_not_set`, before any type conversion is
    // tried; the id above is converted regardless and cannot fail, since `operation_id_from_proto`
    // returns a plain `OperationId`.
    if (!message.type) return basic_types::Err{ProtoError(errors::type_not_set)};
    // `common_fields` takes `message` by non-const reference because the type is moved out of it.
    // A caller must not read `message.type` afterwards.
    ZARNEL_TRY(tavex_type::TavexType ty,
               try_into_model<tavex_type::TavexType>(std::move(*message.type)));
    // The source reference index is wrapped as it stands, with no check against the program's
    // source reference list.
    return Common{id, std::move(ty), SourceRefIndex(message.source_ref_index)};
}

}  // namespace

// Maps the wire number onto the two-sided index. For example, 0 gives `Left` and 1 gives `Right`,
// while 2, or any other value, gives `invalid_tuple_index`.
ProtoResult<TupleIndex> ConvertProto<TupleIndex>::try_from_proto(Message message) {
    switch (message) {
        case 0:
            return TupleIndex::Left;
        case 1:
            return TupleIndex::Right;
        default:
            return basic_types::Err{ProtoError(errors::invalid_tuple_index)};
    }
}

namespace op_proto_to_model {

// Every two-operand kind shares this body. `Kind` only selects the record type
// `TwoOperandRecord<Kind>`, so the conversion is the same for each kind.
template <OperationKind Kind>
ProtoResult<Operation> two_operand(operations_v1::Operation&& message,
                                   operations_v1::BinaryOperation&& member) {
    // If the common fields fail, that error is returned before any operand is read.
    ZARNEL_TRY(Common common, common_fields(message));
    // Operand ids are converted but not looked up in any operation map here, so a dangling id
    // passes conversion.
    return Operation(TwoOperandRecord<Kind>{.id = common.id,
                                            .left = operation_id_from_proto(member.left),
                                            .right = operation_id_from_proto(member.right),
                                            .ty = std::move(common.ty),
                                            .source_ref_index = common.source_ref_index});
}

template <OperationKind Kind>
ProtoResult<Operation> one_operand(operations_v1::Operation&& message,
                                   operations_v1::UnaryOperation&& member) {
    // As in the two-operand case, a missing or unconvertible type stops the conversion before the
    // operand is read.
    ZARNEL_TRY(Common common, common_fields(message));
    return Operation(OneOperandRecord<Kind>{.id = common.id,
                                            .this_ = operation_id_from_proto(member.this_),
                                            .ty = std::move(common.ty),
                                            .source_ref_index = common.source_ref_index});
}

ProtoResult<Operation> if_else(operations_v1::Operation&& message,
                               operations_v1::IfElseOperation&& member) {
    ZARNEL_TRY(Common common, common_fields(message));
    // The wire fields `cond`, `first` and `second` land in `this_`, `arg_0` and `arg_1`
    // respectively.
    return Operation(IfElse{.id = common.id,
                            .this_ = operation_id_from_proto(member.cond),
                            .arg_0 = operation_id_from_proto(member.first),
                            .arg_1 = operation_id_from_proto(member.second),
                            .ty = std::move(common.ty),
                            .source_ref_index = common.source_ref_index});
}

ProtoResult<Operation> random(operations_v1::Operation&& message,
                              operations_v1::Operation::Random&&) {
    ZARNEL_TRY(Common common, common_fields(message));
    // `Random` carries nothing beyond the common fields, so its member is ignored.
    return Operation(Random{
        .id = common.id, .ty = std::move(common.ty), .source_ref_index = common.source_ref_index});
}

ProtoResult<Operation> input_reference(operations_v1::Operation&& message,
                                       operations_v1::InputReference&& member) {
    ZARNEL_TRY(Common common, common_fields(message));
    // `refers_to` is moved over unchanged; whether it names an existing input is not checked
    // during conversion.
    return Operation(InputReference{.id = common.id,
                                    .refers_to = std::move(member.refers_to),
                                    .ty = std::move(common.ty),
                                    .source_ref_index = common.source_ref_index});
}

ProtoResult<Operation> literal_reference(operations_v1::Operation&& message,
                                         operations_v1::LiteralReference&& member) {
    ZARNEL_TRY(Common common, common_fields(message));
    return Operation(LiteralReference{.id = common.id,
                                      .refers_to = std::move(member.refers_to),
                                      .ty = std::move(common.ty),
                                      .source_ref_index = common.source_ref_index});
}

ProtoResult<Operation> arg_reference(operations_v1::Operation&& message,
                                     operations_v1::TavexFunctionArgRef&& member) {
    ZARNEL_TRY(Common common, common_fields(message));
    // The owning function's id goes through the same id conversion as operands, and the argument
    // name in `refers_to` is moved as it stands.
    return Operation(TavexFunctionArgRef{.id = common.id,
                                         .function_id = operation_id_from_proto(member.function_id),
                                         .refers_to = std::move(member.refers_to),
                                         .ty = std::move(common.ty),
                                         .source_ref_index = common.source_ref_index});
}

ProtoResult<Operation> map(operations_v1::Operation&& message,
                           operations_v1::MapOperation&& member) {
    ZARNEL_TRY(Common common, common_fields(message));
    // The wire `fn` becomes `function_id` and `child` becomes `inner`.
    return Operation(Map{.id = common.id,
                         .function_id = operation_id_from_proto(member.fn),
                         .inner = operation_id_from_proto(member.child),
                         .ty = std::move(common.ty),
                         .source_ref_index = common.source_ref_index});
}

ProtoResult<Operation> reduce(operations_v1::Operation&& message,
                              operations_v1::ReduceOperation&& member) {
    ZARNEL_TRY(Common common, common_fields(message));
    // `initial` is a third operation id, converted like `fn` and `child`.
    return Operation(Reduce{.id = common.id,
                            .function_id = operation_id_from_proto(member.fn),
                            .inner = operation_id_from_proto(member.child),
                            .initial = operation_id_from_proto(member.initial),
                            .ty = std::move(common.ty),
                            .source_ref_index = common.source_ref_index});
}

ProtoResult<Operation> new_(operations_v1::Operation&& message,
                            operations_v1::NewOperation&& member) {
    ZARNEL_TRY(Common common, common_fields(message));
    std::vector<OperationId> elements;
    // The list is reserved for exactly as many ids as the wire holds. Each element is then
    // converted in order, so element positions are preserved. An empty wire list gives a `New`
    // with no elements.
    elements.reserve(member.elements.size());
    for (std::uint64_t element : member.elements)
        elements.push_back(operation_id_from_proto(element));
    return Operation(New{.id = common.id,
                         .ty = std::move(common.ty),
                         .elements = std::move(elements),
                         .source_ref_index = common.source_ref_index});
}

ProtoResult<Operation> array_accessor(operations_v1::Operation&& message,
                                      operations_v1::ArrayAccessor&& member) {
    ZARNEL_TRY(Common common, common_fields(message));
    // The array index is copied raw. No bound is checked against the source's type here.
    return Operation(ArrayAccessor{.id = common.id,
                                   .index = member.index,
                                   .source = operation_id_from_proto(member.source),
                                   .ty = std::move(common.ty),
                                   .source_ref_index = common.source_ref_index});
}

ProtoResult<Operation> tuple_accessor(operations_v1::Operation&& message,
                                      operations_v1::TupleAccessor&& member) {
    ZARNEL_TRY(Common common, common_fields(message));
    const OperationId source = operation_id_from_proto(member.source);
    // The index check runs after the common fields. A message that is bad in both its type and its
    // index therefore reports the type error.
    ZARNEL_TRY(TupleIndex index, try_into_model<TupleIndex>(member.index_number()));
    return Operation(TupleAccessor{.id = common.id,
                                   .index = index,
                                   .source = source,
                                   .ty = std::move(common.ty),
                                   .source_ref_index = common.source_ref_index});
}

ProtoResult<Operation> ntuple_accessor(operations_v1::Operation&&,
                                       operations_v1::NtupleAccessor&&) {
    return basic_types::Err{ProtoError(errors::ntuple_accessor)};
}

ProtoResult<Operation> object_accessor(operations_v1::Operation&&,
                                       operations_v1::ObjectAccessor&&) {
    return basic_types::Err{ProtoError(errors::object_accessor)};
}

ProtoResult<Operation> cast(operations_v1::Operation&& message,
                            operations_v1::CastOperation&& member) {
    // `to` is the operation's type as well: `cast_to` is not read.
    ZARNEL_TRY(Common common, common_fields(message));
    // Designated initializers run in declaration order, so `.to` copies `common.ty` before `.ty`
    // moves it. If these two were swapped, `.to` would read a moved-from type.
    return Operation(Cast{.id = common.id,
                          .to = common.ty,
                          .target = operation_id_from_proto(member.target),
                          .ty = std::move(common.ty),
                          .source_ref_index = common.source_ref_index});
}

}  // namespace op_proto_to_model

namespace {

using BinaryConversion = ProtoResult<Operation> (*)(operations_v1::Operation&&,
                                                    operations_v1::BinaryOperation&&);
using UnaryConversion = ProtoResult<Operation> (*)(operations_v1::Operation&&,
                                                   operations_v1::UnaryOperation&&);

// By `variant`, in the order of the wire enumerations.
constexpr std::array<BinaryConversion, 22> binary_conversions{
    op_proto_to_model::addition,
    op_proto_to_model::subtraction,
    op_proto_to_model::multiplication,
    op_proto_to_model::less_than,
    op_proto_to_model::less_or_equal_than,
    op_proto_to_model::greater_than,
    op_proto_to_model::greater_or_equal_than,
    op_proto_to_model::public_output_equality,
    op_proto_to_model::equals,
    op_proto_to_model::modulo,
    op_proto_to_model::power,
    op_proto_to_model::division,
    op_proto_to_model::left_shift,
    op_proto_to_model::right_shift,
    op_proto_to_model::trunc_pr,
    op_proto_to_model::not_equals,
    op_proto_to_model::boolean_and,
    op_proto_to_model::boolean_or,
    op_proto_to_model::boolean_xor,
    op_proto_to_model::zip,
    op_proto_to_model::inner_product,
    op_proto_to_model::ecdsa_sign};
// Unary variants map as 0 to `unzip`, 1 to `reveal` and 2 to `not_`. Any other value is rejected
// by `by_variant`.
constexpr std::array<UnaryConversion, 3> unary_conversions{
    op_proto_to_model::unzip, op_proto_to_model::reveal, op_proto_to_model::not_};

// `Count` is deduced from the array itself, so the bound check can never disagree with the table's
// length.
template <std::size_t Count, class Conversion>
const Conversion* by_variant(const std::array<Conversion, Count>& conversions,
                             std::int32_t variant) {
    // Both ends are checked because the wire number is signed. For the binary table, -1 and 22
    // both give null, while 3 gives `less_than`.
    if (variant < 0 || static_cast<std::size_t>(variant) >= Count) return nullptr;
    // The pointer refers into the static table, so it stays valid after return.
    return &conversions[static_cast<std::size_t>(variant)];
}

}  // namespace

ProtoResult<Operation> ConvertProto<Operation>::try_from_proto(Message message) {
    namespace convert = op_proto_to_model;
    // The member is moved out first; the conversions read only the other fields of `message`.
    auto member = std::move(message.operation);
    // The lambda captures `message` by reference and receives `content` by reference into
    // `member`. Because `member` lives outside `message`, moving `message` into a conversion
    // leaves `content` intact.
    return std::visit(
        [&message]<class Member>(Member& content) -> ProtoResult<Operation> {
            using operations_v1::Operation;
            // `std::monostate` is the variant's empty state, meaning no operation kind was set on
            // the wire.
            if constexpr (std::is_same_v<Member, std::monostate>) {
                return basic_types::Err{ProtoError(errors::operation_not_set)};
            } else if constexpr (std::is_same_v<Member, operations_v1::BinaryOperation>) {
                const BinaryConversion* conversion =
                    by_variant(binary_conversions, content.variant_number());
                // An out-of-range variant number is reported as `bad_variant`, before the common
                // fields are looked at.
                if (conversion == nullptr) return basic_types::Err{ProtoError(errors::bad_variant)};
                return (*conversion)(std::move(message), std::move(content));
            } else if constexpr (std::is_same_v<Member, operations_v1::UnaryOperation>) {
                const UnaryConversion* conversion =
                    by_variant(unary_conversions, content.variant_number());
                if (conversion == nullptr) return basic_types::Err{ProtoError(errors::bad_variant)};
                return (*conversion)(std::move(message), std::move(content));
            } else if constexpr (std::is_same_v<Member, operations_v1::IfElseOperation>) {
                return convert::if_else(std::move(message), std::move(content));
            } else if constexpr (std::is_same_v<Member, Operation::Random>) {
                return convert::random(std::move(message), std::move(content));
            } else if constexpr (std::is_same_v<Member, operations_v1::InputReference>) {
                return convert::input_reference(std::move(message), std::move(content));
            } else if constexpr (std::is_same_v<Member, operations_v1::LiteralReference>) {
                return convert::literal_reference(std::move(message), std::move(content));
            } else if constexpr (std::is_same_v<Member, operations_v1::TavexFunctionArgRef>) {
                return convert::arg_reference(std::move(message), std::move(content));
            } else if constexpr (std::is_same_v<Member, operations_v1::MapOperation>) {
                return convert::map(std::move(message), std::move(content));
            } else if constexpr (std::is_same_v<Member, operations_v1::ReduceOperation>) {
                return convert::reduce(std::move(message), std::move(content));
            } else if constexpr (std::is_same_v<Member, operations_v1::NewOperation>) {
                return convert::new_(std::move(message), std::move(content));
            } else if constexpr (std::is_same_v<Member, operations_v1::ArrayAccessor>) {
                return convert::array_accessor(std::move(message), std::move(content));
            } else if constexpr (std::is_same_v<Member, operations_v1::TupleAccessor>) {
                return convert::tuple_accessor(std::move(message), std::move(content));
            } else if constexpr (std::is_same_v<Member, operations_v1::NtupleAccessor>) {
                return convert::ntuple_accessor(std::move(message), std::move(content));
            } else if constexpr (std::is_same_v<Member, operations_v1::ObjectAccessor>) {
                return convert::object_accessor(std::move(message), std::move(content));
            } else {
                // Any wire alternative not named in the branches above reaches this assertion and
                // fails to compile. Adding a kind to the message therefore forces a branch here.
                static_assert(std::is_same_v<Member, operations_v1::CastOperation>);
                return convert::cast(std::move(message), std::move(content));
            }
        },
        member);
}

// Entries are converted in order, and the first failing entry's error is returned, with the
// partial map discarded. An empty list gives an empty map. The vector is taken by value so each
// entry can be moved out.
ProtoResult<OperationMap> try_operations_proto_to_model(
    std::vector<mir_v1::OperationMapEntry> entries) {
    OperationMap operations;
    for (auto& entry : entries) {
        // `ZARNEL_TRY_VOID` returns early on error, so entries after a failing one are never
        // converted.
        ZARNEL_TRY_VOID(insert_operation_proto(operations, std::move(entry)));
    }
    return operations;
}

ProtoResult<void> insert_operation_proto(OperationMap& operations,
                                         mir_v1::OperationMapEntry entry) {
    // The map key comes from the entry's own id, separately from the operation's id inside it; the
    // two are not compared.
    const OperationId key = operation_id_from_proto(entry.id);
    // A missing operation is reported as `operation_value_not_set`, distinct from
    // `operation_not_set`, which means the operation is present but has no kind.
    if (!entry.operation) return basic_types::Err{ProtoError(errors::operation_value_not_set)};
    // A conversion failure returns before the map is touched, so `operations` is left exactly as
    // the caller passed it.
    ZARNEL_TRY(Operation operation, try_into_model<Operation>(std::move(*entry.operation)));
    // Keys mostly come in ascending order: placed at the end, each costs no search.
    operations.insert_or_assign(operations.end(), key, std::move(operation));
    // `insert_or_assign` replaces the value of a key already present, so a repeated id keeps the
    // later entry's operation.
    return {};
}

}  // namespace mir_model::proto
