// The program and its records from messages.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mir_model/proto.hpp"

namespace mir_model::proto {
namespace {

using tavex_type::TavexType;

// A type field that the record requires: absent is `absent`.
ProtoResult<TavexType> required_type(std::optional<types_v1::TavexType>& field,
                                     std::string_view absent = errors::type_not_set) {
    if (!field) return basic_types::Err{ProtoError(absent)};
    return try_into_model<TavexType>(std::move(*field));
}

}  // namespace

ProtoResult<SourceRef> ConvertProto<SourceRef>::try_from_proto(Message message) {
    return SourceRef{.file = std::move(message.file),
                     .lineno = message.lineno,
                     .offset = message.offset,
                     .length = message.length};
}

ProtoResult<Party> ConvertProto<Party>::try_from_proto(Message message) {
    return Party{.name = std::move(message.name),
                 .source_ref_index = SourceRefIndex(message.source_ref_index)};
}

ProtoResult<Input> ConvertProto<Input>::try_from_proto(Message message) {
    ZARNEL_TRY(TavexType ty, required_type(message.type));
    return Input{.ty = std::move(ty),
                 .party = std::move(message.party),
                 .name = std::move(message.name),
                 .doc = std::move(message.doc),
                 .source_ref_index = SourceRefIndex(message.source_ref_index)};
}

ProtoResult<Literal> ConvertProto<Literal>::try_from_proto(Message message) {
    ZARNEL_TRY(TavexType ty, required_type(message.type));
    return Literal{
        .name = std::move(message.name), .value = std::move(message.value), .ty = std::move(ty)};
}

ProtoResult<Output> ConvertProto<Output>::try_from_proto(Message message) {
    ZARNEL_TRY(TavexType ty, required_type(message.type));
    return Output{.name = std::move(message.name),
                  .operation_id = operation_id_from_proto(message.operation_id),
                  .party = std::move(message.party),
                  .ty = std::move(ty),
                  .source_ref_index = SourceRefIndex(message.source_ref_index)};
}

ProtoResult<TavexFunctionArg> ConvertProto<TavexFunctionArg>::try_from_proto(Message message) {
    ZARNEL_TRY(TavexType ty, required_type(message.type));
    return TavexFunctionArg{.name = std::move(message.name),
                            .ty = std::move(ty),
                            .source_ref_index = SourceRefIndex(message.source_ref_index)};
}

ProtoResult<TavexFunction> ConvertProto<TavexFunction>::try_from_proto(Message message) {
    ZARNEL_TRY(OperationMap operations,
               try_operations_proto_to_model(std::move(message.operations)));
    ZARNEL_TRY(TavexType return_type,
               required_type(message.return_type, errors::return_type_not_set));
    ZARNEL_TRY(std::vector<TavexFunctionArg> args,
               try_into_model<std::vector<TavexFunctionArg>>(std::move(message.args)));
    return TavexFunction{
        .id = operation_id_from_proto(message.id),
        .args = std::move(args),
        .name = std::move(message.name),
        .operations = std::move(operations),
        .return_operation_id = operation_id_from_proto(message.return_operation_id),
        .return_type = std::move(return_type),
        .source_ref_index = SourceRefIndex(message.source_ref_index)};
}

ProtoResult<ProgramMIR> ConvertProto<ProgramMIR>::try_from_proto(Message message) {
    ZARNEL_TRY(OperationMap operations,
               try_operations_proto_to_model(std::move(message.operations)));
    ZARNEL_TRY(std::vector<TavexFunction> functions,
               try_into_model<std::vector<TavexFunction>>(std::move(message.functions)));
    ZARNEL_TRY(std::vector<Party> parties,
               try_into_model<std::vector<Party>>(std::move(message.parties)));
    ZARNEL_TRY(std::vector<Input> inputs,
               try_into_model<std::vector<Input>>(std::move(message.inputs)));
    ZARNEL_TRY(std::vector<Literal> literals,
               try_into_model<std::vector<Literal>>(std::move(message.literals)));
    ZARNEL_TRY(std::vector<Output> outputs,
               try_into_model<std::vector<Output>>(std::move(message.outputs)));
    using SourceFiles = std::map<std::string, std::string>;
    ZARNEL_TRY(SourceFiles source_files,
               try_into_model<SourceFiles>(std::move(message.source_files)));
    ZARNEL_TRY(std::vector<SourceRef> source_refs,
               try_into_model<std::vector<SourceRef>>(std::move(message.source_refs)));
    return ProgramMIR{.functions = std::move(functions),
                      .parties = std::move(parties),
                      .inputs = std::move(inputs),
                      .literals = std::move(literals),
                      .outputs = std::move(outputs),
                      .operations = std::move(operations),
                      .source_files = std::move(source_files),
                      .source_refs = std::move(source_refs)};
}

}  // namespace mir_model::proto
