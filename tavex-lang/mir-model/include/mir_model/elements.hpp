#pragma once

// The element interfaces: how validation, reports and rewrites read operation records and
// program records without knowing their kind.
//
// Records keep their fields public under their own names (`id`, `ty`, `name`, ...), so each
// interface is a set of free functions found by argument-dependent lookup, and a concept that
// says which types offer it:
//
//     IdentifiableElement  id(r) -> OperationId; set_id(r, id)      every operation record
//     NamedElement         name(r) -> std::string_view              every operation record (the
//                                                                   kind's word), Output, Party,
//                                                                   Input
//     TypedElement         ty(r) -> const TavexType&                every operation record (the
//                                                                   call's `return_type`, the
//                                                                   cast's `ty`), Output,
//                                                                   TavexFunctionArg,
//                                                                   TavexFunction
//                                                                   (`return_type`), Input
//     SourceInfo           source_ref_index(r) -> SourceRefIndex    every operation record,
//                                                                   Output, TavexFunctionArg,
//                                                                   TavexFunction, Party, Input
//     HasOperands          operands(r) -> std::vector<OperationId>  two-operand kinds [left,
//                                                                   right]; Unzip, Reveal, Not
//                                                                   [this]; IfElse [this,
//                                                                   arg_0, arg_1]
//     BinaryOperation      left(r), right(r) -> OperationId;        the two-operand kinds
//                          public_output_only(r) -> bool            (true for
//                                                                   PublicOutputEquality only)
//     UnaryOperation       operand(r) -> OperationId                Unzip, Reveal, Not
//     OutputElement        party(r) -> std::string_view             Output
//
// Generic code asks the concept and calls the function unqualified:
//
//     template <class R>
//     void check(const R& record) {
//         if constexpr (HasOperands<R>)
//             for (OperationId operand : operands(record)) ...
//     }
//
// Inside a class that has a member of the same name (a member `name`, say), qualify the call
// with the record's namespace: `mir_model::model::name(record)` for an operation record.

#include <concepts>
#include <string_view>
#include <vector>

#include "mir_model/identifiers.hpp"
#include "tavex_type/lib.hpp"

namespace mir_model {

template <class T>
concept IdentifiableElement = requires(T& element, const T& read, OperationId new_id) {
    { id(read) } -> std::same_as<OperationId>;
    set_id(element, new_id);
};

template <class T>
concept NamedElement = requires(const T& element) {
    { name(element) } -> std::same_as<std::string_view>;
};

template <class T>
concept TypedElement = requires(const T& element) {
    { ty(element) } -> std::same_as<const tavex_type::TavexType&>;
};

template <class T>
concept SourceInfo = requires(const T& element) {
    { source_ref_index(element) } -> std::same_as<SourceRefIndex>;
};

template <class T>
concept HasOperands = requires(const T& element) {
    { operands(element) } -> std::same_as<std::vector<OperationId>>;
};

template <class T>
concept BinaryOperation = requires(const T& element) {
    { left(element) } -> std::same_as<OperationId>;
    { right(element) } -> std::same_as<OperationId>;
    { public_output_only(element) } -> std::same_as<bool>;
};

template <class T>
concept UnaryOperation = requires(const T& element) {
    { operand(element) } -> std::same_as<OperationId>;
};

template <class T>
concept OutputElement = requires(const T& element) {
    { party(element) } -> std::same_as<std::string_view>;
};

}  // namespace mir_model
