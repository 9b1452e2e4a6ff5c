// The program and its records from messages.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mir_model/proto.hpp"
#include "tavex_type/type_table.hpp"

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

namespace {

// Converts the elements of a program as they are decoded. Conversion faults are ranked by the
// order in which `try_from_proto` converts the fields (operations first, source references
// last) and, within a field, come first to last, so the fault kept is the one that converting
// the whole message would meet first. Once a fault is kept the result is that fault or an
// earlier one: nothing converted is kept any more, and fields that the fault outranks are not
// converted at all. A function is converted piece by piece likewise: its body's first fault
// outranks its return type's, which outranks its arguments' first fault.
class ModelSink final : public mir_v1::ProgramMirSink {
  public:
    // Parties and source references convert whatever they hold; every other record needs a
    // type, so an element without room for one can only fail.
    void expect(const ElementCounts& counts) override {
        expected_ = {counts[6].all,
                     counts[1].room_for_a_type,
                     counts[2].all,
                     counts[3].room_for_a_type,
                     counts[4].room_for_a_type,
                     counts[5].room_for_a_type,
                     counts[7].all,
                     counts[8].all};
    }
    void take(mir_v1::OperationMapEntry entry) override {
        if (!converts(kOperations)) return;
        OperationMap discarded;
        auto inserted = insert_operation_proto(fault_ ? discarded : operations_, std::move(entry));
        if (!inserted) keep_fault(kOperations, inserted.error());
    }
    void begin_function(const ElementCounts& counts) override {
        function_ = {};
        function_.expected_args = counts[2].room_for_a_type;
    }
    void take_body_operation(mir_v1::OperationMapEntry entry) override {
        if (!converts(kFunctions) || function_.body_fault) return;
        OperationMap discarded;
        auto inserted =
            insert_operation_proto(fault_ ? discarded : function_.operations, std::move(entry));
        if (!inserted) {
            // Nothing else of the function matters any more but its place in the ranking.
            function_ = {};
            function_.body_fault = inserted.error();
        }
    }
    void take_argument(mir_v1::TavexFunctionArg argument) override {
        if (!converts(kFunctions) || function_.body_fault || function_.args_fault) return;
        auto model = try_into_model<TavexFunctionArg>(std::move(argument));
        if (!model) {
            function_.args_fault = model.error();
            function_.args = {};
            return;
        }
        if (fault_) return;
        if (function_.args.empty()) function_.args.reserve(function_.expected_args);
        function_.args.push_back(std::move(*model));
    }
    void take(mir_v1::TavexFunction function) override {
        PendingFunction pieces = std::exchange(function_, {});
        if (!converts(kFunctions)) return;
        auto model = assemble(std::move(function), std::move(pieces));
        if (!model) return keep_fault(kFunctions, model.error());
        if (fault_) return;
        if (functions_.empty()) functions_.reserve(expected_[kFunctions]);
        functions_.push_back(std::move(*model));
    }
    void take(mir_v1::Party party) override { convert_into(kParties, parties_, std::move(party)); }
    void take(mir_v1::Input input) override { convert_into(kInputs, inputs_, std::move(input)); }
    void take(mir_v1::Literal literal) override {
        convert_into(kLiterals, literals_, std::move(literal));
    }
    void take(mir_v1::Output output) override {
        convert_into(kOutputs, outputs_, std::move(output));
    }
    void take_source_file(std::string name, std::string text) override {
        if (!fault_) source_files_.insert_or_assign(std::move(name), std::move(text));
    }
    void take(mir_v1::SourceRef source_ref) override {
        convert_into(kSourceRefs, source_refs_, std::move(source_ref));
    }

    ProtoResult<ProgramMIR> finish() && {
        if (fault_) return basic_types::Err{*fault_};
        return ProgramMIR{.functions = std::move(functions_),
                          .parties = std::move(parties_),
                          .inputs = std::move(inputs_),
                          .literals = std::move(literals_),
                          .outputs = std::move(outputs_),
                          .operations = std::move(operations_),
                          .source_files = std::move(source_files_),
                          .source_refs = std::move(source_refs_)};
    }

  private:
    enum Rank : int {
        kOperations,
        kFunctions,
        kParties,
        kInputs,
        kLiterals,
        kOutputs,
        kSourceFiles,
        kSourceRefs,
        kNoFault
    };

    bool converts(Rank rank) const noexcept { return rank < fault_rank_; }

    void keep_fault(Rank rank, ProtoError fault) {
        fault_rank_ = rank;
        fault_ = fault;
        operations_ = {};
        functions_ = {};
        parties_ = {};
        inputs_ = {};
        literals_ = {};
        outputs_ = {};
        source_files_ = {};
        source_refs_ = {};
    }

    // The function being read: what its body and arguments converted into, or their first
    // faults.
    struct PendingFunction {
        OperationMap operations;
        std::vector<TavexFunctionArg> args;
        std::size_t expected_args = 0;
        std::optional<ProtoError> body_fault;
        std::optional<ProtoError> args_fault;
    };

    // The order of `ConvertProto<TavexFunction>::try_from_proto`: body, return type, arguments.
    static ProtoResult<TavexFunction> assemble(mir_v1::TavexFunction message,
                                               PendingFunction pieces) {
        if (pieces.body_fault) return basic_types::Err{*pieces.body_fault};
        ZARNEL_TRY(TavexType return_type,
                   required_type(message.return_type, errors::return_type_not_set));
        if (pieces.args_fault) return basic_types::Err{*pieces.args_fault};
        return TavexFunction{
            .id = operation_id_from_proto(message.id),
            .args = std::move(pieces.args),
            .name = std::move(message.name),
            .operations = std::move(pieces.operations),
            .return_operation_id = operation_id_from_proto(message.return_operation_id),
            .return_type = std::move(return_type),
            .source_ref_index = SourceRefIndex(message.source_ref_index)};
    }

    // A list is given room for every element that could convert when its first one does, so
    // that it never grows by copying (records that need a type are counted only when they have
    // room for one: the others can only fail).
    template <class Model, class Message>
    void convert_into(Rank rank, std::vector<Model>& models, Message message) {
        if (!converts(rank)) return;
        auto model = try_into_model<Model>(std::move(message));
        if (!model) return keep_fault(rank, model.error());
        if (fault_) return;
        if (models.empty()) models.reserve(expected_[rank]);
        models.push_back(std::move(*model));
    }

    std::array<std::size_t, kNoFault> expected_{};
    Rank fault_rank_ = kNoFault;
    std::optional<ProtoError> fault_;
    PendingFunction function_;
    OperationMap operations_;
    std::vector<TavexFunction> functions_;
    std::vector<Party> parties_;
    std::vector<Input> inputs_;
    std::vector<Literal> literals_;
    std::vector<Output> outputs_;
    std::map<std::string, std::string> source_files_;
    std::vector<SourceRef> source_refs_;
};

}  // namespace

ProtoResult<ProgramMIR> ConvertProto<ProgramMIR>::try_decode(std::span<const std::uint8_t> bytes) {
    // Types are interned as they are made, in the caller's table or in one of the decoding's
    // own: a program spells a type once per use, and equal ones share one node.
    const tavex_type::EnsuredTypeTable types;
    ModelSink sink;
    if (!Message::decode_into(bytes, sink)) {
        return basic_types::Err{ProtoError(errors::decoding_failed)};
    }
    return std::move(sink).finish();
}

}  // namespace mir_model::proto
