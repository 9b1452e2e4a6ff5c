#pragma once

// Conversion from the program messages (library `mir_proto`) into the program model.
//
// `ConvertProto<Model>` converts one message into one model value; each model type names its
// message type as `ConvertProto<Model>::Message`. Every conversion consumes its message, so
// texts and lists move into the model. The program is read from bytes in one call:
//
//     ZARNEL_TRY(ProgramMIR program, ConvertProto<ProgramMIR>::try_decode(bytes));
//
// Conversions of nested fields go through `try_into_model<Model>(message)` (the `TryIntoModel`
// interface of every message type), so the field that is filled chooses the conversion. Every
// failure is a `ProtoError` with a fixed text and no position; only the first fault met is
// reported, in the order in which fields are converted.

#include <concepts>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basic_types/result.hpp"
#include "mir_model/identifiers.hpp"
#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"
#include "mir_model/records.hpp"
#include "mir_proto/operations.hpp"
#include "mir_proto/program.hpp"
#include "mir_proto/types.hpp"
#include "tavex_type/lib.hpp"

namespace mir_model::proto {

// The conversion speaks of the model's types by their own names.
using namespace model;

namespace types_v1 = mir_proto::zarnel::tavex::types::v1;
namespace operations_v1 = mir_proto::zarnel::tavex::operations::v1;
namespace mir_v1 = mir_proto::zarnel::tavex::mir::v1;

// The one error of the conversion: a fixed message text.
class ProtoError {
  public:
    constexpr explicit ProtoError(std::string_view message) noexcept : message_(message) {}

    constexpr std::string_view message() const noexcept { return message_; }
    // "protobuf parsing error: {message}"
    std::string to_string() const;

    friend constexpr bool operator==(ProtoError, ProtoError) noexcept = default;

  private:
    std::string_view message_;  // always a string literal
};

// The texts of every `ProtoError`.
namespace errors {
inline constexpr std::string_view decoding_failed = "protobuf decoding failed";
inline constexpr std::string_view type_not_set = "type not set";
inline constexpr std::string_view return_type_not_set = "return type not set";
inline constexpr std::string_view tavex_type_not_set = "tavex type not set";
inline constexpr std::string_view contained_type_not_set = "contained type not set";
inline constexpr std::string_view left_type_not_set = "left type not set";
inline constexpr std::string_view right_type_not_set = "right type not set";
inline constexpr std::string_view operation_value_not_set = "operation value not set";
inline constexpr std::string_view operation_not_set = "operation not set";
inline constexpr std::string_view bad_variant = "Can't parse binary variant into enum";
inline constexpr std::string_view ntuple_accessor = "ntuple_accessor is not implemented";
inline constexpr std::string_view object_accessor = "object_accessor is not implemented";
inline constexpr std::string_view invalid_tuple_index = "invalid tuple index";
}  // namespace errors

template <class Model>
using ProtoResult = basic_types::Result<Model, ProtoError>;

// Specialised for every model type that has a message form: `Message` and
// `static ProtoResult<Model> try_from_proto(Message message)`.
template <class Model>
struct ConvertProto;

// The companion of `ConvertProto`: the message converted into the model type asked for.
template <class Model>
ProtoResult<Model> try_into_model(typename ConvertProto<Model>::Message message) {
    return ConvertProto<Model>::try_from_proto(std::move(message));
}

// A message that `try_into_model<Model>` converts: the message type that `Model` names.
template <class Message, class Model>
concept TryIntoModel = requires(Message message) {
    { try_into_model<Model>(std::move(message)) } -> std::same_as<ProtoResult<Model>>;
};

// What the conversion of every message that is read from bytes has: `try_decode`.
template <class Model, class MessageType>
struct DecodableProto {
    using Message = MessageType;

    // Decodes `bytes` as one message and converts it. Any decoding fault, whatever its reason,
    // is "protobuf decoding failed".
    static ProtoResult<Model> try_decode(std::span<const std::uint8_t> bytes) {
        auto decoded = Message::decode(bytes);
        if (!decoded) return basic_types::Err{ProtoError(errors::decoding_failed)};
        return try_into_model<Model>(std::move(decoded).value());
    }
    static ProtoResult<Model> try_decode(std::string_view bytes) {
        return try_decode(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
};

// ---- identifiers, texts, lists and maps ----------------------------------------------------

// The same 64 bits read as a signed number: 2^64 - 1 is -1, the invalid id. Cannot fail.
constexpr OperationId operation_id_from_proto(std::uint64_t id) noexcept {
    return OperationId(static_cast<std::int64_t>(id));
}

template <>
struct ConvertProto<OperationId> {
    using Message = std::uint64_t;
    static ProtoResult<OperationId> try_from_proto(Message message) {
        return operation_id_from_proto(message);
    }
};

template <>
struct ConvertProto<SourceRefIndex> {
    using Message = std::uint64_t;
    static ProtoResult<SourceRefIndex> try_from_proto(Message message) {
        return SourceRefIndex(message);
    }
};

template <>
struct ConvertProto<std::string> {
    using Message = std::string;
    static ProtoResult<std::string> try_from_proto(Message message) { return message; }
};

// Element by element, in order; the first failure ends it.
template <class Model>
struct ConvertProto<std::vector<Model>> {
    using Message = std::vector<typename ConvertProto<Model>::Message>;
    static ProtoResult<std::vector<Model>> try_from_proto(Message messages) {
        std::vector<Model> models;
        models.reserve(messages.size());
        for (auto& message : messages) {
            ZARNEL_TRY(Model model, try_into_model<Model>(std::move(message)));
            models.push_back(std::move(model));
        }
        return models;
    }
};

// Every pair converted, then ordered by key.
template <class Key, class Value>
struct ConvertProto<std::map<Key, Value>> {
    using Message =
        std::map<typename ConvertProto<Key>::Message, typename ConvertProto<Value>::Message>;
    static ProtoResult<std::map<Key, Value>> try_from_proto(Message messages) {
        std::map<Key, Value> models;
        while (!messages.empty()) {
            auto entry = messages.extract(messages.begin());
            ZARNEL_TRY(Key key, try_into_model<Key>(std::move(entry.key())));
            ZARNEL_TRY(Value value, try_into_model<Value>(std::move(entry.mapped())));
            models.insert_or_assign(std::move(key), std::move(value));
        }
        return models;
    }
};

// ---- types ---------------------------------------------------------------------------------

// Each member into the kind of the same name (`Ntuple` into `NTuple`), built without the depth
// check of the type model. Fails with "tavex type not set" for a type without member,
// "contained type not set" for an array without element type, "left type not set" or "right
// type not set" for a tuple without a side, and "type not set" for an object entry without
// type; nested types are converted depth first, left to right, and the first fault met is the
// result. Two object entries of one name leave one member, at the first's position with the
// last's type.
template <>
struct ConvertProto<tavex_type::TavexType> {
    using Message = types_v1::TavexType;
    static ProtoResult<tavex_type::TavexType> try_from_proto(Message message);
};

// ---- operations ----------------------------------------------------------------------------

// 0 is Left, 1 is Right, anything else "invalid tuple index".
template <>
struct ConvertProto<TupleIndex> {
    using Message = std::int32_t;
    static ProtoResult<TupleIndex> try_from_proto(Message message);
};

// One operation message into the operation of its kind (see proto_operations.hpp for the
// conversion of each member and the order of its checks).
template <>
struct ConvertProto<Operation> {
    using Message = operations_v1::Operation;
    static ProtoResult<Operation> try_from_proto(Message message);
};

// The entries of a program's or function's body into an operation map under the entries' ids
// (never compared with the ids inside the operations). The first failing entry ends it, "operation
// value not set" for an entry without operation; of several entries with one id the last stays.
ProtoResult<OperationMap> try_operations_proto_to_model(
    std::vector<mir_v1::OperationMapEntry> entries);
// One entry of them into `operations`.
ProtoResult<void> insert_operation_proto(OperationMap& operations,
                                         mir_v1::OperationMapEntry entry);

// ---- records and the program ---------------------------------------------------------------

template <>
struct ConvertProto<SourceRef> {
    using Message = mir_v1::SourceRef;
    static ProtoResult<SourceRef> try_from_proto(Message message);
};

template <>
struct ConvertProto<Party> {
    using Message = mir_v1::Party;
    static ProtoResult<Party> try_from_proto(Message message);
};

// The records with a type convert it first: absent is "type not set".
template <>
struct ConvertProto<Input> {
    using Message = mir_v1::Input;
    static ProtoResult<Input> try_from_proto(Message message);
};

template <>
struct ConvertProto<Literal> {
    using Message = mir_v1::Literal;
    static ProtoResult<Literal> try_from_proto(Message message);
};

template <>
struct ConvertProto<Output> {
    using Message = mir_v1::Output;
    static ProtoResult<Output> try_from_proto(Message message);
};

template <>
struct ConvertProto<TavexFunctionArg> {
    using Message = mir_v1::TavexFunctionArg;
    static ProtoResult<TavexFunctionArg> try_from_proto(Message message);
};

// The body first, then the return type ("return type not set" when absent), then the
// arguments.
template <>
struct ConvertProto<TavexFunction> {
    using Message = mir_v1::TavexFunction;
    static ProtoResult<TavexFunction> try_from_proto(Message message);
};

// In this order, the first failure ending it: operations, functions, parties, inputs,
// literals, outputs, source files, source references.
//
// `try_decode` converts each top-level element as soon as it is decoded and drops its message,
// so that the messages of the whole program are never held beside the model; what it gives is
// what decoding the whole message and converting it would give.
template <>
struct ConvertProto<ProgramMIR> : DecodableProto<ProgramMIR, mir_v1::ProgramMir> {
    static ProtoResult<ProgramMIR> try_from_proto(Message message);
    static ProtoResult<ProgramMIR> try_decode(std::span<const std::uint8_t> bytes);
    static ProtoResult<ProgramMIR> try_decode(std::string_view bytes) {
        return try_decode(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
};

}  // namespace mir_model::proto
