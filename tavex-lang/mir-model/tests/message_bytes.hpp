/*
 * Encodes program messages as protocol-buffer bytes by building nested Wire values from the bottom
 * up: types, then operations, then operation-map entries, then the whole program. The field number
 * of a one-of member is derived from its variant's alternative index. A type's member goes under
 * that index itself, and an operation's kind goes under the index plus three, after its id, type
 * and source reference in fields 1 to 3. All the functions are inline in this header, so every
 * test that includes it shares the same definitions.
 */
#pragma once

// Program messages into protocol-buffer bytes, field by field, for tests that measure a program
// from its bytes: `into_proto` gives the messages, these give their bytes. The product only reads
// bytes; this encoder is the tests' own.
//
//     ZARNEL_TRY(mir_v1::ProgramMir message, into_proto(std::move(program)));
//     const std::string bytes = mir_model::proto::testing::program_bytes(message);
//
// Types are encoded by recursion over their levels: fine for the shallow types tests build.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "../../mir-proto/tests/wire_writer.hpp"
#include "mir_model/proto.hpp"

namespace mir_model::proto::testing {

using mir_proto::testing::Wire;

// Kinds other than array, tuple, n-tuple and object leave `content` empty but are still wrapped
// under their member number, so the decoder can still tell the kind.
inline Wire type_bytes(const types_v1::TavexType& type) {
    const std::size_t member = type.tavex_type.index();
    Wire content;
    if (const auto* array = std::get_if<types_v1::Array>(&type.tavex_type)) {
        // An array is its element type in field 1 and its size in field 2.
        content.message(1, type_bytes(*array->contained_type)).uint(2, array->size);
    } else if (const auto* tuple = std::get_if<types_v1::Tuple>(&type.tavex_type)) {
        content.message(1, type_bytes(*tuple->left)).message(2, type_bytes(*tuple->right));
    } else if (const auto* ntuple = std::get_if<types_v1::Ntuple>(&type.tavex_type)) {
        // Each element repeats field 1, so the decoder reads the elements back in vector order.
        for (const auto& field : ntuple->fields) content.message(1, type_bytes(field));
    } else if (const auto* object = std::get_if<types_v1::Object>(&type.tavex_type)) {
        for (const auto& entry : object->fields) {
            // Each object member is its own nested message, with the name in field 1 and the type
            // in field 2.
            content.message(1, Wire().text(1, entry.name).message(2, type_bytes(*entry.type)));
        }
    }
    return Wire().message(member, content);
}

inline Wire operation_bytes(const operations_v1::Operation& operation) {
    Wire wire;
    wire.uint(1, operation.id)
        .message(2, type_bytes(*operation.type))
        .uint(3, operation.source_ref_index);
    Wire member;
    // Kinds with no branch below, such as Random, leave `member` empty, and it is still written so
    // that their kind is kept.
    std::visit(
        [&member](const auto& content) {
            using M = std::remove_cvref_t<decltype(content)>;
            if constexpr (std::is_same_v<M, operations_v1::BinaryOperation>) {
                // Variant numbers are cast to unsigned so that they are written as plain varints.
                member.uint(1, static_cast<std::uint64_t>(content.variant_number()))
                    .uint(2, content.left)
                    .uint(3, content.right);
            } else if constexpr (std::is_same_v<M, operations_v1::UnaryOperation>) {
                member.uint(1, static_cast<std::uint64_t>(content.variant_number()))
                    .uint(2, content.this_);
            } else if constexpr (std::is_same_v<M, operations_v1::IfElseOperation>) {
                member.uint(1, content.cond).uint(2, content.first).uint(3, content.second);
            } else if constexpr (std::is_same_v<M, operations_v1::InputReference> ||
                                 std::is_same_v<M, operations_v1::LiteralReference>) {
                member.text(1, content.refers_to);
            } else if constexpr (std::is_same_v<M, operations_v1::TavexFunctionArgRef>) {
                member.uint(1, content.function_id).text(2, content.refers_to);
            } else if constexpr (std::is_same_v<M, operations_v1::MapOperation>) {
                member.uint(1, content.fn).uint(2, content.child);
            } else if constexpr (std::is_same_v<M, operations_v1::ReduceOperation>) {
                member.uint(1, content.fn).uint(2, content.child).uint(3, content.initial);
            } else if constexpr (std::is_same_v<M, operations_v1::NewOperation>) {
                for (std::uint64_t element : content.elements) member.uint(1, element);
            } else if constexpr (std::is_same_v<M, operations_v1::ArrayAccessor>) {
                member.uint(1, content.index).uint(2, content.source);
            } else if constexpr (std::is_same_v<M, operations_v1::TupleAccessor>) {
                // The tuple index goes by its number, as with the right element expected as 1 in
                // the conversion tests.
                member.uint(1, static_cast<std::uint64_t>(content.index_number()))
                    .uint(2, content.source);
            } else if constexpr (std::is_same_v<M, operations_v1::CastOperation>) {
                member.uint(1, content.target).message(2, type_bytes(*content.cast_to));
            }
        },
        operation.operation);
    return wire.message(operation.operation.index() + 3, member);
}

// The wire is taken by value and returned, so callers move theirs in and assign the result back.
// Each entry nests the map key in field 1 and the operation in field 2.
inline Wire entries_bytes(Wire wire, std::uint64_t number,
                          const std::vector<mir_v1::OperationMapEntry>& entries) {
    for (const auto& entry : entries) {
        wire.message(number,
                     Wire().uint(1, entry.id).message(2, operation_bytes(*entry.operation)));
    }
    return wire;
}

// Writes the program fields in a fixed order: functions 1, parties 2, inputs 3, literals 4,
// outputs 5, operations 6, source files 7 and source references 8.
inline std::string program_bytes(const mir_v1::ProgramMir& program) {
    Wire wire;
    for (const auto& function : program.functions) {
        Wire f;
        f.uint(1, function.id);
        for (const auto& arg : function.args) {
            f.message(2, Wire()
                             .text(1, arg.name)
                             .message(2, type_bytes(*arg.type))
                             .uint(3, arg.source_ref_index));
        }
        f.text(3, function.name);
        // A function's own operations go under field 4 of the function, not under the program's
        // field 6.
        f = entries_bytes(std::move(f), 4, function.operations);
        f.uint(5, function.return_operation_id)
            .message(6, type_bytes(*function.return_type))
            .uint(7, function.source_ref_index);
        wire.message(1, f);
    }
    for (const auto& party : program.parties) {
        wire.message(2, Wire().text(1, party.name).uint(2, party.source_ref_index));
    }
    for (const auto& input : program.inputs) {
        wire.message(3, Wire()
                            .message(1, type_bytes(*input.type))
                            .text(2, input.party)
                            .text(3, input.name)
                            .text(4, input.doc)
                            .uint(5, input.source_ref_index));
    }
    for (const auto& literal : program.literals) {
        // Literals begin at field 2, so no field 1 is written for them.
        wire.message(4, Wire()
                            .text(2, literal.name)
                            .text(3, literal.value)
                            .message(4, type_bytes(*literal.type)));
    }
    for (const auto& output : program.outputs) {
        wire.message(5, Wire()
                            .text(1, output.name)
                            .uint(2, output.operation_id)
                            .text(3, output.party)
                            .message(4, type_bytes(*output.type))
                            .uint(5, output.source_ref_index));
    }
    wire = entries_bytes(std::move(wire), 6, program.operations);
    // Source files are written in the iteration order of the program's container.
    for (const auto& [name, text] : program.source_files) {
        wire.message(7, Wire().text(1, name).text(2, text));
    }
    for (const auto& ref : program.source_refs) {
        wire.message(
            8,
            Wire().text(1, ref.file).uint(2, ref.lineno).uint(3, ref.offset).uint(4, ref.length));
    }
    return wire.str();
}

}  // namespace mir_model::proto::testing
