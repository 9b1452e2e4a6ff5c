// The program model into its messages.

#include "mir_model/into_proto.hpp"

#include <cstddef>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace mir_model::proto {

namespace {

using tavex_type::TavexType;
using tavex_type::TavexTypeKind;
using TypeMessage = types_v1::TavexType;

// The member of a primitive kind; false for the kinds without a message form.
bool primitive_member(TavexTypeKind kind, TypeMessage::Member& member) {
    // Shamir-share kinds are encoded as the matching secret kind, so the two cannot be told apart
    // in the message. Kinds with no case here, composite or not, return false; the caller then
    // tells a primitive without a message form from a composite by is_primitive.
    switch (kind) {
        case TavexTypeKind::Integer:
            member = TypeMessage::Integer{};
            return true;
        case TavexTypeKind::UnsignedInteger:
            member = TypeMessage::UnsignedInteger{};
            return true;
        case TavexTypeKind::Boolean:
            member = TypeMessage::Boolean{};
            return true;
        case TavexTypeKind::SecretInteger:
        case TavexTypeKind::ShamirShareInteger:
            member = TypeMessage::SecretInteger{};
            return true;
        case TavexTypeKind::SecretUnsignedInteger:
        case TavexTypeKind::ShamirShareUnsignedInteger:
            member = TypeMessage::SecretUnsignedInteger{};
            return true;
        case TavexTypeKind::SecretBoolean:
        case TavexTypeKind::ShamirShareBoolean:
            member = TypeMessage::SecretBoolean{};
            return true;
        case TavexTypeKind::EcdsaPrivateKey:
            member = TypeMessage::EcdsaPrivateKey{};
            return true;
        case TavexTypeKind::EcdsaDigestMessage:
            member = TypeMessage::EcdsaDigestMessage{};
            return true;
        case TavexTypeKind::EcdsaSignature:
            member = TypeMessage::EcdsaSignature{};
            return true;
        default:
            return false;
    }
}

// The messages of a type's children, taken off the end of `done`.
std::vector<TypeMessage> take_last(std::vector<TypeMessage>& done, std::size_t count) {
    // Precondition: done holds at least count messages. The last count are moved out in their
    // order and erased: done [A, B, C] with count 2 returns [B, C] and leaves [A].
    const auto first = done.end() - static_cast<std::ptrdiff_t>(count);
    std::vector<TypeMessage> children(std::make_move_iterator(first),
                                      std::make_move_iterator(done.end()));
    done.erase(first, done.end());
    return children;
}

// Models come by value and each is moved into its encoder. Messages keep the models' order, and
// the first failure is returned, dropping the messages made so far.
template <class Message, class Model>
EncodingResult<std::vector<Message>> list_into_proto(std::vector<Model> models) {
    std::vector<Message> messages;
    messages.reserve(models.size());
    for (Model& model : models) {
        ZARNEL_TRY(Message message, into_proto(std::move(model)));
        messages.push_back(std::move(message));
    }
    return messages;
}

// ---- operations ----------------------------------------------------------------------------

template <OperationKind K>
constexpr operations_v1::BinaryOperationVariant binary_variant() {
    using V = operations_v1::BinaryOperationVariant;
    // Resolved at compile time from the record's kind. Any kind without a case here, EcdsaSign
    // included, yields ECDSA_SIGN.
    switch (K) {
        case OperationKind::Addition: return V::ADDITION;
        case OperationKind::Subtraction: return V::SUBTRACTION;
        case OperationKind::Multiplication: return V::MULTIPLICATION;
        case OperationKind::LessThan: return V::LESS_THAN;
        case OperationKind::LessOrEqualThan: return V::LESS_EQ;
        case OperationKind::GreaterThan: return V::GREATER_THAN;
        case OperationKind::GreaterOrEqualThan: return V::GREATER_EQ;
        case OperationKind::PublicOutputEquality: return V::EQUALS_PUBLIC_OUTPUT;
        case OperationKind::Equals: return V::EQUALS;
        case OperationKind::Modulo: return V::MODULO;
        case OperationKind::Power: return V::POWER;
        case OperationKind::Division: return V::DIVISION;
        case OperationKind::LeftShift: return V::LEFT_SHIFT;
        case OperationKind::RightShift: return V::RIGHT_SHIFT;
        case OperationKind::TruncPr: return V::TRUNC_PR;
        case OperationKind::NotEquals: return V::NOT_EQUALS;
        case OperationKind::BooleanAnd: return V::BOOL_AND;
        case OperationKind::BooleanOr: return V::BOOL_OR;
        case OperationKind::BooleanXor: return V::BOOL_XOR;
        case OperationKind::Zip: return V::ZIP;
        case OperationKind::InnerProduct: return V::INNER_PRODUCT;
        default: return V::ECDSA_SIGN;
    }
}

template <OperationKind K>
constexpr operations_v1::UnaryOperationVariant unary_variant() {
    using V = operations_v1::UnaryOperationVariant;
    // Unzip and Reveal have their own variants; every other one-operand kind is written as NOT.
    if constexpr (K == OperationKind::Unzip) return V::UNZIP;
    if constexpr (K == OperationKind::Reveal) return V::REVEAL;
    return V::NOT;
}

// The member of each kind but TavexFunctionCall.
template <OperationKind K>
operations_v1::Operation::Member member_of(TwoOperandRecord<K>& record) {
    // Shared by every two-operand kind; only the variant differs, chosen from K at compile time.
    operations_v1::BinaryOperation member;
    member.set_variant(binary_variant<K>());
    member.left = operation_id_into_proto(record.left);
    member.right = operation_id_into_proto(record.right);
    return member;
}
template <OperationKind K>
operations_v1::Operation::Member member_of(OneOperandRecord<K>& record) {
    operations_v1::UnaryOperation member;
    member.set_variant(unary_variant<K>());
    member.this_ = operation_id_into_proto(record.this_);
    return member;
}
// The record's this_ is written as the condition, and arg_0 and arg_1 as the two branches.
operations_v1::Operation::Member member_of(IfElse& record) {
    return operations_v1::IfElseOperation{.cond = operation_id_into_proto(record.this_),
                                          .first = operation_id_into_proto(record.arg_0),
                                          .second = operation_id_into_proto(record.arg_1)};
}
operations_v1::Operation::Member member_of(Random&) { return operations_v1::Operation::Random{}; }
operations_v1::Operation::Member member_of(InputReference& record) {
    // refers_to is moved out of the record. encode receives records that the op_model_to_proto
    // functions took by value, so no caller's record is changed.
    return operations_v1::InputReference{.refers_to = std::move(record.refers_to)};
}
operations_v1::Operation::Member member_of(LiteralReference& record) {
    return operations_v1::LiteralReference{.refers_to = std::move(record.refers_to)};
}
operations_v1::Operation::Member member_of(TavexFunctionArgRef& record) {
    // The message carries the function id, converted like any operation id, and the moved argument
    // name.
    return operations_v1::TavexFunctionArgRef{
        .function_id = operation_id_into_proto(record.function_id),
        .refers_to = std::move(record.refers_to)};
}
operations_v1::Operation::Member member_of(Map& record) {
    return operations_v1::MapOperation{.fn = operation_id_into_proto(record.function_id),
                                       .child = operation_id_into_proto(record.inner)};
}
operations_v1::Operation::Member member_of(Reduce& record) {
    return operations_v1::ReduceOperation{.fn = operation_id_into_proto(record.function_id),
                                          .child = operation_id_into_proto(record.inner),
                                          .initial = operation_id_into_proto(record.initial)};
}
operations_v1::Operation::Member member_of(New& record) {
    operations_v1::NewOperation member;
    // Element ids keep their order, each converted on its own.
    member.elements.reserve(record.elements.size());
    for (OperationId element : record.elements) {
        member.elements.push_back(operation_id_into_proto(element));
    }
    return member;
}
operations_v1::Operation::Member member_of(ArrayAccessor& record) {
    // The model's index is narrowed to 32 bits by static_cast.
    return operations_v1::ArrayAccessor{.index = static_cast<std::uint32_t>(record.index),
                                        .source = operation_id_into_proto(record.source)};
}
operations_v1::Operation::Member member_of(TupleAccessor& record) {
    operations_v1::TupleAccessor member;
    // The tuple index is converted by its own into_proto and set through the setter.
    member.set_index_number(into_proto(record.index));
    member.source = operation_id_into_proto(record.source);
    return member;
}

}  // namespace

// Walks the type tree with an explicit stack instead of recursion, so nesting depth does not
// deepen the call stack. A composite node is visited twice. First it pushes a build step and then
// its children; on the build step it takes its children's finished messages off the end of done.
// For Tuple(Integer, Array(Boolean)), done grows to [Integer], then [Integer, Boolean]. The Array
// build turns that into [Integer, Array], and the Tuple build takes both, leaving one Tuple.
EncodingResult<TypeMessage> into_proto(TavexType type) {
    struct Step {
        const TavexType* node;
        bool build;  // the children are done: assemble the node's message from them
    };
    // Pointers into type stay valid for the whole walk, because this call owns type and never
    // changes it.
    std::vector<Step> steps{{&type, false}};
    std::vector<TypeMessage> done;
    while (!steps.empty()) {
        // The step is copied before pop_back, since the pushes below could invalidate a reference
        // into steps.
        const Step step = steps.back();
        steps.pop_back();
        const TavexType& node = *step.node;
        const TavexTypeKind kind = node.to_type_kind();
        if (!step.build) {
            TypeMessage message;
            // A primitive with a message form is finished at once and needs no build step.
            if (primitive_member(kind, message.tavex_type)) {
                done.push_back(std::move(message));
                continue;
            }
            // A primitive kind that primitive_member cannot encode is an error, not a composite.
            if (node.is_primitive()) {
                return basic_types::Err{EncodingError(errors::type_without_message)};
            }
            // The build step sits below the children, so it is popped only after all of them are
            // finished.
            steps.push_back({step.node, true});
            // Children pushed last first, so that they are done first to last.
            switch (kind) {
                case TavexTypeKind::Array:
                    steps.push_back({&node.array().inner_type, false});
                    break;
                case TavexTypeKind::Tuple:
                    // Right is pushed before left, so left is popped and finished first.
                    steps.push_back({&node.tuple().right_type, false});
                    steps.push_back({&node.tuple().left_type, false});
                    break;
                case TavexTypeKind::NTuple:
                    for (auto it = node.n_tuple().types.rbegin(); it != node.n_tuple().types.rend();
                         ++it) {
                        steps.push_back({&*it, false});
                    }
                    break;
                // Any kind not handled above is read as an object; its members are pushed in
                // reverse so they finish in entry order.
                default: {
                    const auto& members = node.object().types;
                    for (std::size_t i = members.size(); i-- > 0;) {
                        steps.push_back({&members.entry(i).second, false});
                    }
                }
            }
            continue;
        }
        TypeMessage message;
        switch (kind) {
            case TavexTypeKind::Array: {
                auto children = take_last(done, 1);
                message.tavex_type = types_v1::Array{
                    .contained_type = std::move(children[0]),
                    .size = static_cast<std::uint32_t>(node.array().size)};
                break;
            }
            case TavexTypeKind::Tuple: {
                auto children = take_last(done, 2);
                message.tavex_type = types_v1::Tuple{.left = std::move(children[0]),
                                                     .right = std::move(children[1])};
                break;
            }
            case TavexTypeKind::NTuple:
                // An n-tuple takes as many finished messages as it has element types.
                message.tavex_type =
                    types_v1::Ntuple{.fields = take_last(done, node.n_tuple().types.size())};
                break;
            default: {
                const auto& members = node.object().types;
                auto children = take_last(done, members.size());
                types_v1::Object object;
                object.fields.reserve(children.size());
                // children[i] is the message of member i, because the members were pushed in
                // reverse and finished in entry order.
                for (std::size_t i = 0; i < children.size(); ++i) {
                    object.fields.push_back(
                        {.name = members.entry(i).first, .type = std::move(children[i])});
                }
                message.tavex_type = std::move(object);
            }
        }
        done.push_back(std::move(message));
    }
    // Each finished node adds one message and consumes its children's, so after the root's build
    // step done holds exactly the root message.
    return std::move(done.back());
}

namespace {

// The message of a record of any kind but TavexFunctionCall.
template <OperationRecord R>
EncodingResult<operations_v1::Operation> encode(R& record) {
    // Writes the fields common to every kind, namely id, encoded result type and source reference
    // index, then the kind's own member. A type without a message form fails the whole operation.
    operations_v1::Operation message;
    message.id = operation_id_into_proto(record.id);
    ZARNEL_TRY(message.type, into_proto(record.ty));
    message.source_ref_index = record.source_ref_index.value();
    // cast_to is a copy of the already encoded type message, so the type is encoded once and
    // written twice.
    if constexpr (std::is_same_v<R, Cast>) {
        // `to` is not written: reading back fills it from `type`.
        message.operation = operations_v1::CastOperation{
            .target = operation_id_into_proto(record.target), .cast_to = message.type};
    } else {
        message.operation = member_of(record);
    }
    return message;
}

// The function of each kind, in tag order.
constexpr std::tuple kind_into_proto{
    &op_model_to_proto::reduce,
    &op_model_to_proto::map,
    &op_model_to_proto::unzip,
    &op_model_to_proto::zip,
    &op_model_to_proto::addition,
    &op_model_to_proto::subtraction,
    &op_model_to_proto::multiplication,
    &op_model_to_proto::less_than,
    &op_model_to_proto::less_or_equal_than,
    &op_model_to_proto::greater_than,
    &op_model_to_proto::greater_or_equal_than,
    &op_model_to_proto::public_output_equality,
    &op_model_to_proto::equals,
    &op_model_to_proto::cast,
    &op_model_to_proto::input_reference,
    &op_model_to_proto::literal_reference,
    &op_model_to_proto::tavex_function_arg_ref,
    &op_model_to_proto::modulo,
    &op_model_to_proto::power,
    &op_model_to_proto::division,
    &op_model_to_proto::tavex_function_call,
    &op_model_to_proto::array_accessor,
    &op_model_to_proto::tuple_accessor,
    &op_model_to_proto::new_,
    &op_model_to_proto::random,
    &op_model_to_proto::if_else,
    &op_model_to_proto::reveal,
    &op_model_to_proto::not_,
    &op_model_to_proto::left_shift,
    &op_model_to_proto::right_shift,
    &op_model_to_proto::trunc_pr,
    &op_model_to_proto::inner_product,
    &op_model_to_proto::not_equals,
    &op_model_to_proto::boolean_and,
    &op_model_to_proto::boolean_or,
    &op_model_to_proto::boolean_xor,
    &op_model_to_proto::ecdsa_sign,
};
// The count check catches a missing or extra entry; the type check in into_proto below catches an
// entry in the wrong place.
static_assert(std::tuple_size_v<decltype(kind_into_proto)> == OPERATION_KIND_COUNT);

}  // namespace

// Each alternative's kind picks its function from the table at compile time, and the record is
// moved out of the by-value operation.
EncodingResult<operations_v1::Operation> into_proto(Operation operation) {
    return std::visit(
        [](auto& record) {
            using R = std::remove_cvref_t<decltype(record)>;
            // A function out of tag order takes another record type and does not compile here.
            return std::get<static_cast<std::size_t>(R::kind)>(kind_into_proto)(std::move(record));
        },
        operation.variant());
}

namespace op_model_to_proto {

OperationMessage addition(Addition record) { return encode(record); }
OperationMessage subtraction(Subtraction record) { return encode(record); }
OperationMessage multiplication(Multiplication record) { return encode(record); }
OperationMessage less_than(LessThan record) { return encode(record); }
OperationMessage less_or_equal_than(LessOrEqualThan record) { return encode(record); }
OperationMessage greater_than(GreaterThan record) { return encode(record); }
OperationMessage greater_or_equal_than(GreaterOrEqualThan record) { return encode(record); }
OperationMessage public_output_equality(PublicOutputEquality record) { return encode(record); }
OperationMessage equals(Equals record) { return encode(record); }
OperationMessage modulo(Modulo record) { return encode(record); }
OperationMessage power(Power record) { return encode(record); }
OperationMessage division(Division record) { return encode(record); }
OperationMessage left_shift(LeftShift record) { return encode(record); }
OperationMessage right_shift(RightShift record) { return encode(record); }
OperationMessage trunc_pr(TruncPr record) { return encode(record); }
OperationMessage not_equals(NotEquals record) { return encode(record); }
OperationMessage boolean_and(BooleanAnd record) { return encode(record); }
OperationMessage boolean_or(BooleanOr record) { return encode(record); }
OperationMessage boolean_xor(BooleanXor record) { return encode(record); }
OperationMessage zip(Zip record) { return encode(record); }
OperationMessage inner_product(InnerProduct record) { return encode(record); }
OperationMessage ecdsa_sign(EcdsaSign record) { return encode(record); }
OperationMessage unzip(Unzip record) { return encode(record); }
OperationMessage reveal(Reveal record) { return encode(record); }
OperationMessage not_(Not record) { return encode(record); }
OperationMessage if_else(IfElse record) { return encode(record); }
OperationMessage random(Random record) { return encode(record); }
OperationMessage input_reference(InputReference record) { return encode(record); }
OperationMessage literal_reference(LiteralReference record) { return encode(record); }
OperationMessage tavex_function_arg_ref(TavexFunctionArgRef record) { return encode(record); }
OperationMessage map(Map record) { return encode(record); }
OperationMessage reduce(Reduce record) { return encode(record); }
OperationMessage new_(New record) { return encode(record); }
OperationMessage array_accessor(ArrayAccessor record) { return encode(record); }
OperationMessage tuple_accessor(TupleAccessor record) { return encode(record); }
OperationMessage cast(Cast record) { return encode(record); }
// Function calls have no message form, so any operation map holding one fails to encode.
OperationMessage tavex_function_call(TavexFunctionCall) {
    return basic_types::Err{EncodingError(errors::function_call_without_message)};
}

}  // namespace op_model_to_proto

// Each node is extracted, so its key and operation are moved rather than copied, and entries come
// out in the map's order. The map is taken by value; on a failure the entries built so far are
// dropped with it.
EncodingResult<std::vector<mir_v1::OperationMapEntry>> operation_map_to_proto(OperationMap map) {
    std::vector<mir_v1::OperationMapEntry> entries;
    entries.reserve(map.size());
    while (!map.empty()) {
        auto node = map.extract(map.begin());
        ZARNEL_TRY(operations_v1::Operation operation, into_proto(std::move(node.mapped())));
        // Each entry keeps the operation's map key as its id.
        entries.push_back({.id = operation_id_into_proto(node.key()),
                           .operation = std::move(operation)});
    }
    return entries;
}

// Source references and parties cannot fail to encode, so these return plain messages.
mir_v1::SourceRef into_proto(SourceRef source_ref) {
    return {.file = std::move(source_ref.file),
            .lineno = source_ref.lineno,
            .offset = source_ref.offset,
            .length = source_ref.length};
}

mir_v1::Party into_proto(Party party) {
    return {.name = std::move(party.name), .source_ref_index = party.source_ref_index.value()};
}

EncodingResult<mir_v1::Input> into_proto(Input input) {
    // Each record with a type encodes it first; a type without a message form fails the whole
    // record.
    ZARNEL_TRY(types_v1::TavexType type, into_proto(std::move(input.ty)));
    return mir_v1::Input{.type = std::move(type),
                         .party = std::move(input.party),
                         .name = std::move(input.name),
                         .doc = std::move(input.doc),
                         .source_ref_index = input.source_ref_index.value()};
}

EncodingResult<mir_v1::Literal> into_proto(Literal literal) {
    ZARNEL_TRY(types_v1::TavexType type, into_proto(std::move(literal.ty)));
    return mir_v1::Literal{
        .name = std::move(literal.name), .value = std::move(literal.value), .type = std::move(type)};
}

EncodingResult<mir_v1::Output> into_proto(Output output) {
    ZARNEL_TRY(types_v1::TavexType type, into_proto(std::move(output.ty)));
    return mir_v1::Output{.name = std::move(output.name),
                          .operation_id = operation_id_into_proto(output.operation_id),
                          .party = std::move(output.party),
                          .type = std::move(type),
                          .source_ref_index = output.source_ref_index.value()};
}

EncodingResult<mir_v1::TavexFunctionArg> into_proto(TavexFunctionArg arg) {
    ZARNEL_TRY(types_v1::TavexType type, into_proto(std::move(arg.ty)));
    return mir_v1::TavexFunctionArg{.name = std::move(arg.name),
                                    .type = std::move(type),
                                    .source_ref_index = arg.source_ref_index.value()};
}

EncodingResult<mir_v1::TavexFunction> into_proto(TavexFunction function) {
    // Operations, return type and arguments are encoded in that order, and the first failure is
    // returned.
    ZARNEL_TRY(auto operations, operation_map_to_proto(std::move(function.operations)));
    ZARNEL_TRY(types_v1::TavexType return_type, into_proto(std::move(function.return_type)));
    ZARNEL_TRY(auto args, list_into_proto<mir_v1::TavexFunctionArg>(std::move(function.args)));
    return mir_v1::TavexFunction{.id = operation_id_into_proto(function.id),
                                 .args = std::move(args),
                                 .name = std::move(function.name),
                                 .operations = std::move(operations),
                                 .return_operation_id =
                                     operation_id_into_proto(function.return_operation_id),
                                 .return_type = std::move(return_type),
                                 .source_ref_index = function.source_ref_index.value()};
}

// Fields are encoded in a fixed order, operations first, and the first failing list ends the
// encoding with its error. Parties, source files and source references cannot fail.
EncodingResult<mir_v1::ProgramMir> into_proto(ProgramMIR program) {
    mir_v1::ProgramMir message;
    ZARNEL_TRY(message.operations, operation_map_to_proto(std::move(program.operations)));
    ZARNEL_TRY(message.functions,
               list_into_proto<mir_v1::TavexFunction>(std::move(program.functions)));
    message.parties.reserve(program.parties.size());
    // Parties are moved one by one in program order.
    for (Party& party : program.parties) message.parties.push_back(into_proto(std::move(party)));
    ZARNEL_TRY(message.inputs, list_into_proto<mir_v1::Input>(std::move(program.inputs)));
    ZARNEL_TRY(message.literals, list_into_proto<mir_v1::Literal>(std::move(program.literals)));
    ZARNEL_TRY(message.outputs, list_into_proto<mir_v1::Output>(std::move(program.outputs)));
    // The source file texts are moved across whole, with no conversion per file.
    message.source_files = std::move(program.source_files);
    message.source_refs.reserve(program.source_refs.size());
    for (SourceRef& source_ref : program.source_refs) {
        message.source_refs.push_back(into_proto(std::move(source_ref)));
    }
    return message;
}

}  // namespace mir_model::proto
