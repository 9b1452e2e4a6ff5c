/*
 * Each Schema<Message> specialization pairs a message's schema name with a constexpr tuple of
 * field descriptors, listed in the order the debug text prints them. A descriptor is either a
 * Field, for one member, or a Oneof, for a std::variant member spanning a run of field numbers.
 * Both carry the member pointer as a static constant, so code can reach
 * message.*Descriptor::member from the descriptor's type alone, and both answer matches(n) for a
 * wire field number. Code that walks fields with std::apply is instantiated per message, so a
 * message without a specialization fails to compile rather than at run time.
 */
#pragma once

// The schema of every message: its name and, per field, the number, the schema name and the
// member that holds it. The wire reader and the diagnostic text are written once against these
// tables; how a field is read follows from the type of its member.

#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "mir_proto/empty.hpp"
#include "mir_proto/operations.hpp"
#include "mir_proto/program.hpp"
#include "mir_proto/types.hpp"

namespace mir_proto::schema {

// Extracts T from a pointer to data member T Class::*; the primary template is left undefined, so
// any other kind of argument fails to compile.
template <class Pointer>
struct MemberPointer;
template <class Class, class T>
struct MemberPointer<T Class::*> {
    using type = T;
};

// A field other than a oneof.
template <auto Member>
struct Field {
    using type = typename MemberPointer<decltype(Member)>::type;
    // Static and taken from the template argument, so it is available from the descriptor type
    // without an instance; number and name are per-instance values.
    static constexpr auto member = Member;

    // The wire field number; a schema's numbers match the `// n` comments on the members in the
    // public headers.
    std::uint32_t number;
    // The name printed in debug text, which need not be the C++ identifier (variant_ prints as
    // variant).
    std::string_view name;

    constexpr bool matches(std::uint32_t n) const noexcept { return n == number; }
};

// A oneof whose members are the consecutive field numbers from `first_number`: alternative
// k of the variant (k >= 1) is field number first_number + k - 1, alternative 0 is none.
template <auto Member>
struct Oneof {
    using type = typename MemberPointer<decltype(Member)>::type;
    static constexpr auto member = Member;
    // The variant's alternatives minus the leading monostate: TavexType's variant has 14
    // alternatives, giving 13 members.
    static constexpr std::size_t member_count = std::variant_size_v<type> - 1;

    std::uint32_t first_number;
    std::string_view name;
    // Sized from the variant, so a name list longer than its alternatives fails to compile, while
    // a shorter one leaves the trailing names empty.
    std::array<std::string_view, member_count> member_names;

    // For tavex_type, where first_number is 1 and member_count is 13, n = 13 matches (13 - 1 = 12
    // < 13), while n = 14 gives 13 and n = 0 fails the first test.
    constexpr bool matches(std::uint32_t n) const noexcept {
        return n >= first_number && n - first_number < member_count;
    }
};

// One entry of the map field `source_files`.
struct SourceFilesEntry {
    // Key and value are both strings, matching the key and value types of
    // ProgramMir::source_files.
    std::string key;    // 1
    std::string value;  // 2
};

// Left undefined, so walking a type without a specialization is a compile error.
template <class Message>
struct Schema;

// A single specialization covers Empty itself and every type derived from it, which includes all
// nine primitive members of TavexType; all of them print as "Empty".
template <class Message>
    requires std::derived_from<Message, google::protobuf::Empty>
struct Schema<Message> {
    static constexpr std::string_view name = "Empty";
    // No descriptors, so no field number matches one of these messages and its text is "Empty {}".
    static constexpr std::tuple<> fields{};
};

namespace types = zarnel::tavex::types::v1;
namespace ops = zarnel::tavex::operations::v1;
namespace mir = zarnel::tavex::mir::v1;

// One oneof over field numbers 1 to 13, its names listed in variant order after the monostate.
template <>
struct Schema<types::TavexType> {
    static constexpr std::string_view name = "TavexType";
    static constexpr std::tuple fields{Oneof<&types::TavexType::tavex_type>{
        1,
        "tavex_type",
        {"Integer", "UnsignedInteger", "Boolean", "SecretInteger", "SecretUnsignedInteger",
         "SecretBoolean", "EcdsaPrivateKey", "EcdsaDigestMessage", "EcdsaSignature", "Array",
         "Tuple", "Ntuple", "Object"}}};
};
template <>
struct Schema<types::Array> {
    static constexpr std::string_view name = "Array";
    static constexpr std::tuple fields{Field<&types::Array::contained_type>{1, "contained_type"},
                                       Field<&types::Array::size>{2, "size"}};
};
template <>
struct Schema<types::Tuple> {
    static constexpr std::string_view name = "Tuple";
    static constexpr std::tuple fields{Field<&types::Tuple::left>{1, "left"},
                                       Field<&types::Tuple::right>{2, "right"}};
};
template <>
struct Schema<types::Ntuple> {
    static constexpr std::string_view name = "Ntuple";
    static constexpr std::tuple fields{Field<&types::Ntuple::fields>{1, "fields"}};
};
template <>
struct Schema<types::ObjectEntry> {
    static constexpr std::string_view name = "ObjectEntry";
    static constexpr std::tuple fields{Field<&types::ObjectEntry::name>{1, "name"},
                                       Field<&types::ObjectEntry::type>{2, "type"}};
};
template <>
struct Schema<types::Object> {
    static constexpr std::string_view name = "Object";
    static constexpr std::tuple fields{Field<&types::Object::fields>{1, "fields"}};
};

// Three plain fields take numbers 1 to 3, and the oneof's members follow on from 4, so alternative
// k of operation is field number 3 + k.
template <>
struct Schema<ops::Operation> {
    static constexpr std::string_view name = "Operation";
    static constexpr std::tuple fields{
        Field<&ops::Operation::id>{1, "id"}, Field<&ops::Operation::type>{2, "type"},
        Field<&ops::Operation::source_ref_index>{3, "source_ref_index"},
        Oneof<&ops::Operation::operation>{
            4,
            "operation",
            {"Binary", "Unary", "Ifelse", "Random", "InputRef", "LiteralRef", "ArgRef", "Map",
             "Reduce", "New", "ArrayAccessor", "TupleAccessor", "NtupleAccessor", "ObjectAccessor",
             "Cast"}}};
};
template <>
struct Schema<ops::BinaryOperation> {
    static constexpr std::string_view name = "BinaryOperation";
    // variant_ is printed as "variant"; likewise this_ below prints as "this" and index_ as
    // "index".
    static constexpr std::tuple fields{Field<&ops::BinaryOperation::variant_>{1, "variant"},
                                       Field<&ops::BinaryOperation::left>{2, "left"},
                                       Field<&ops::BinaryOperation::right>{3, "right"}};
};
template <>
struct Schema<ops::UnaryOperation> {
    static constexpr std::string_view name = "UnaryOperation";
    static constexpr std::tuple fields{Field<&ops::UnaryOperation::variant_>{1, "variant"},
                                       Field<&ops::UnaryOperation::this_>{2, "this"}};
};
template <>
struct Schema<ops::IfElseOperation> {
    static constexpr std::string_view name = "IfElseOperation";
    static constexpr std::tuple fields{Field<&ops::IfElseOperation::cond>{1, "cond"},
                                       Field<&ops::IfElseOperation::first>{2, "first"},
                                       Field<&ops::IfElseOperation::second>{3, "second"}};
};
template <>
struct Schema<ops::InputReference> {
    static constexpr std::string_view name = "InputReference";
    static constexpr std::tuple fields{Field<&ops::InputReference::refers_to>{1, "refers_to"}};
};
template <>
struct Schema<ops::LiteralReference> {
    static constexpr std::string_view name = "LiteralReference";
    static constexpr std::tuple fields{Field<&ops::LiteralReference::refers_to>{1, "refers_to"}};
};
template <>
struct Schema<ops::TavexFunctionArgRef> {
    static constexpr std::string_view name = "TavexFunctionArgRef";
    static constexpr std::tuple fields{
        Field<&ops::TavexFunctionArgRef::function_id>{1, "function_id"},
        Field<&ops::TavexFunctionArgRef::refers_to>{2, "refers_to"}};
};
template <>
struct Schema<ops::MapOperation> {
    static constexpr std::string_view name = "MapOperation";
    static constexpr std::tuple fields{Field<&ops::MapOperation::fn>{1, "fn"},
                                       Field<&ops::MapOperation::child>{2, "child"}};
};
template <>
struct Schema<ops::ReduceOperation> {
    static constexpr std::string_view name = "ReduceOperation";
    static constexpr std::tuple fields{Field<&ops::ReduceOperation::fn>{1, "fn"},
                                       Field<&ops::ReduceOperation::child>{2, "child"},
                                       Field<&ops::ReduceOperation::initial>{3, "initial"}};
};
template <>
struct Schema<ops::NewOperation> {
    static constexpr std::string_view name = "NewOperation";
    static constexpr std::tuple fields{Field<&ops::NewOperation::elements>{1, "elements"}};
};
template <>
struct Schema<ops::ArrayAccessor> {
    static constexpr std::string_view name = "ArrayAccessor";
    static constexpr std::tuple fields{Field<&ops::ArrayAccessor::index>{1, "index"},
                                       Field<&ops::ArrayAccessor::source>{2, "source"}};
};
template <>
struct Schema<ops::TupleAccessor> {
    static constexpr std::string_view name = "TupleAccessor";
    static constexpr std::tuple fields{Field<&ops::TupleAccessor::index_>{1, "index"},
                                       Field<&ops::TupleAccessor::source>{2, "source"}};
};
template <>
struct Schema<ops::NtupleAccessor> {
    static constexpr std::string_view name = "NtupleAccessor";
    static constexpr std::tuple fields{Field<&ops::NtupleAccessor::index>{1, "index"},
                                       Field<&ops::NtupleAccessor::source>{2, "source"}};
};
template <>
struct Schema<ops::ObjectAccessor> {
    static constexpr std::string_view name = "ObjectAccessor";
    static constexpr std::tuple fields{Field<&ops::ObjectAccessor::key>{1, "key"},
                                       Field<&ops::ObjectAccessor::source>{2, "source"}};
};
template <>
struct Schema<ops::CastOperation> {
    static constexpr std::string_view name = "CastOperation";
    static constexpr std::tuple fields{Field<&ops::CastOperation::target>{1, "target"},
                                       Field<&ops::CastOperation::cast_to>{2, "cast_to"}};
};

// Field numbers 1 to 8 here are the indices that ProgramMirSink::ElementCounts uses for the top
// level.
template <>
struct Schema<mir::ProgramMir> {
    static constexpr std::string_view name = "ProgramMir";
    static constexpr std::tuple fields{Field<&mir::ProgramMir::functions>{1, "functions"},
                                       Field<&mir::ProgramMir::parties>{2, "parties"},
                                       Field<&mir::ProgramMir::inputs>{3, "inputs"},
                                       Field<&mir::ProgramMir::literals>{4, "literals"},
                                       Field<&mir::ProgramMir::outputs>{5, "outputs"},
                                       Field<&mir::ProgramMir::operations>{6, "operations"},
                                       Field<&mir::ProgramMir::source_files>{7, "source_files"},
                                       Field<&mir::ProgramMir::source_refs>{8, "source_refs"}};
};
// args (2) and operations (4) are the two lists that the sink receives piece by piece rather than
// inside the TavexFunction itself.
template <>
struct Schema<mir::TavexFunction> {
    static constexpr std::string_view name = "TavexFunction";
    static constexpr std::tuple fields{
        Field<&mir::TavexFunction::id>{1, "id"},
        Field<&mir::TavexFunction::args>{2, "args"},
        Field<&mir::TavexFunction::name>{3, "name"},
        Field<&mir::TavexFunction::operations>{4, "operations"},
        Field<&mir::TavexFunction::return_operation_id>{5, "return_operation_id"},
        Field<&mir::TavexFunction::return_type>{6, "return_type"},
        Field<&mir::TavexFunction::source_ref_index>{7, "source_ref_index"}};
};
template <>
struct Schema<mir::TavexFunctionArg> {
    static constexpr std::string_view name = "TavexFunctionArg";
    static constexpr std::tuple fields{
        Field<&mir::TavexFunctionArg::name>{1, "name"},
        Field<&mir::TavexFunctionArg::type>{2, "type"},
        Field<&mir::TavexFunctionArg::source_ref_index>{3, "source_ref_index"}};
};
template <>
struct Schema<mir::OperationMapEntry> {
    static constexpr std::string_view name = "OperationMapEntry";
    static constexpr std::tuple fields{Field<&mir::OperationMapEntry::id>{1, "id"},
                                       Field<&mir::OperationMapEntry::operation>{2, "operation"}};
};
template <>
struct Schema<mir::Party> {
    static constexpr std::string_view name = "Party";
    static constexpr std::tuple fields{Field<&mir::Party::name>{1, "name"},
                                       Field<&mir::Party::source_ref_index>{2, "source_ref_index"}};
};
template <>
struct Schema<mir::Input> {
    static constexpr std::string_view name = "Input";
    static constexpr std::tuple fields{
        Field<&mir::Input::type>{1, "type"}, Field<&mir::Input::party>{2, "party"},
        Field<&mir::Input::name>{3, "name"}, Field<&mir::Input::doc>{4, "doc"},
        Field<&mir::Input::source_ref_index>{5, "source_ref_index"}};
};
// Numbering starts at 2 because field number 1 is unused, so no descriptor of Literal matches 1.
template <>
struct Schema<mir::Literal> {
    static constexpr std::string_view name = "Literal";
    static constexpr std::tuple fields{Field<&mir::Literal::name>{2, "name"},
                                       Field<&mir::Literal::value>{3, "value"},
                                       Field<&mir::Literal::type>{4, "type"}};
};
template <>
struct Schema<mir::Output> {
    static constexpr std::string_view name = "Output";
    static constexpr std::tuple fields{
        Field<&mir::Output::name>{1, "name"}, Field<&mir::Output::operation_id>{2, "operation_id"},
        Field<&mir::Output::party>{3, "party"}, Field<&mir::Output::type>{4, "type"},
        Field<&mir::Output::source_ref_index>{5, "source_ref_index"}};
};
template <>
struct Schema<mir::SourceRef> {
    static constexpr std::string_view name = "SourceRef";
    static constexpr std::tuple fields{
        Field<&mir::SourceRef::file>{1, "file"}, Field<&mir::SourceRef::lineno>{2, "lineno"},
        Field<&mir::SourceRef::offset>{3, "offset"}, Field<&mir::SourceRef::length>{4, "length"}};
};
// A map entry on the wire is a message whose key is field 1 and whose value is field 2, the
// standard protobuf layout for map fields.
template <>
struct Schema<SourceFilesEntry> {
    static constexpr std::string_view name = "SourceFilesEntry";
    static constexpr std::tuple fields{Field<&SourceFilesEntry::key>{1, "key"},
                                       Field<&SourceFilesEntry::value>{2, "value"}};
};

}  // namespace mir_proto::schema
