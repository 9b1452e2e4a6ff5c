/*
 * Builds ProgramMIR values for tests through a chainable builder: each call adds one element and
 * returns the builder, and build() ends the chain. The constructor fills kSourceRefs source
 * references up front, so any index below 100 that an element cites resolves, and 100 is the first
 * index with no entry. Operations are keyed by id, so adding an id twice replaces the first.
 * Inputs and outputs are appended in call order and take their source line from their position.
 * Free helpers shorten the TavexType constructors.
 */
#pragma once

// Small programs for the tests, built as models. Every element gets a source reference of its
// own whose line number tells which element a report points at: an operation's line is its id,
// the k-th input's line is 50 + k, the k-th output's line is 80 + k.

#include <cstdint>
#include <string>
#include <utility>

#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"
#include "tavex_type/lib.hpp"

namespace tavex_compiler_backend::testing_programs {

using mir_model::model::Operation;
using mir_model::OperationId;
using mir_model::model::ProgramMIR;
using mir_model::SourceRefIndex;
using tavex_type::TavexType;

// Count of source references the constructor creates; tests use it as the first index that has no
// entry.
inline constexpr std::uint32_t kSourceRefs = 100;

inline TavexType integer() { return TavexType::new_integer(); }
inline TavexType secret_integer() { return TavexType::new_secret_integer(); }
inline TavexType unsigned_integer() { return TavexType::new_unsigned_integer(); }
inline TavexType secret_unsigned_integer() { return TavexType::new_secret_unsigned_integer(); }
inline TavexType boolean() { return TavexType::new_boolean(); }
inline TavexType secret_boolean() { return TavexType::new_secret_boolean(); }
// size is the element count, so array(integer(), 2) shows as Array [Integer:2] in the report
// tests.
inline TavexType array(TavexType inner, std::uint64_t size) {
    return TavexType::make_array(std::move(inner), size);
}
inline TavexType tuple(TavexType left, TavexType right) {
    return TavexType::make_tuple(std::move(left), std::move(right));
}

class ProgramBuilder {
  public:
    // Each reference names main.tx, with a line equal to its own index, so a reference can be read
    // back as the element that cited it.
    ProgramBuilder() {
        for (std::uint32_t line = 0; line < kSourceRefs; ++line) {
            program_.source_refs.push_back({"main.tx", line, 0, 0});
        }
    }

    // The key is read before the operation is moved. insert_or_assign overwrites an earlier
    // operation with the same id, so the last call for an id wins.
    ProgramBuilder& op(Operation operation) {
        const OperationId key = operation.id();
        program_.operations.insert_or_assign(key, std::move(operation));
        return *this;
    }
    // An operand of any type that has no rule of its own.
    ProgramBuilder& random(std::int64_t id, TavexType ty) {
        // The source reference index equals the id, so operation 3 cites the reference whose line
        // is 3.
        return op(mir_model::model::Random{.id = OperationId(id), .ty = std::move(ty),
                                    .source_ref_index = SourceRefIndex(id)});
    }
    // refers_to holds the input's name as given; the builder does not check that an input of that
    // name was added.
    ProgramBuilder& read(std::int64_t id, std::string input, TavexType ty) {
        return op(mir_model::model::InputReference{.id = OperationId(id), .refers_to = std::move(input),
                                            .ty = std::move(ty),
                                            .source_ref_index = SourceRefIndex(id)});
    }
    // Record is an operation record with left and right operand fields, such as LeftShift or
    // Power. The operands are ids only and may be added later or not at all.
    template <class Record>
    ProgramBuilder& binary(std::int64_t id, std::int64_t left, std::int64_t right, TavexType ty) {
        return op(Record{.id = OperationId(id), .left = OperationId(left),
                         .right = OperationId(right), .ty = std::move(ty),
                         .source_ref_index = SourceRefIndex(id)});
    }
    // For records whose single operand field is named this_.
    template <class Record>
    ProgramBuilder& unary(std::int64_t id, std::int64_t operand, TavexType ty) {
        return op(Record{.id = OperationId(id), .this_ = OperationId(operand), .ty = std::move(ty),
                         .source_ref_index = SourceRefIndex(id)});
    }
    ProgramBuilder& input(std::string name, TavexType ty, std::string party = "alice") {
        // The line is read before the push, so the first input cites 50 and the second cites 51.
        const auto line = 50 + program_.inputs.size();
        program_.inputs.push_back({.ty = std::move(ty), .party = std::move(party),
                                   .name = std::move(name), .doc = "",
                                   .source_ref_index = SourceRefIndex(line)});
        return *this;
    }
    ProgramBuilder& output(std::string name, std::int64_t operation, TavexType ty,
                           std::string party = "alice") {
        // Same scheme from 80: the first output cites 80 and the second cites 81.
        const auto line = 80 + program_.outputs.size();
        program_.outputs.push_back({.name = std::move(name), .operation_id = OperationId(operation),
                                    .party = std::move(party), .ty = std::move(ty),
                                    .source_ref_index = SourceRefIndex(line)});
        return *this;
    }
    // Parties cite reference 0 unless told otherwise. Their order is the position that contract
    // inputs and outputs use.
    ProgramBuilder& party(std::string name, std::uint64_t source_ref = 0) {
        program_.parties.push_back({.name = std::move(name),
                                    .source_ref_index = SourceRefIndex(source_ref)});
        return *this;
    }
    // A function whose body is the given operations.
    ProgramBuilder& function(std::int64_t id, std::string name, mir_model::model::OperationMap body) {
        // The function takes no arguments and returns Integer, with an invalid return operation
        // id. Its body map is moved in unchanged.
        program_.functions.push_back({.id = OperationId(id), .args = {}, .name = std::move(name),
                                      .operations = std::move(body),
                                      .return_operation_id = OperationId::invalid(),
                                      .return_type = integer(),
                                      .source_ref_index = SourceRefIndex(0)});
        return *this;
    }

    // Moves the program out and leaves the builder holding a moved-from program, so call it once
    // per builder.
    ProgramMIR build() { return std::move(program_); }

  private:
    ProgramMIR program_;
};

}  // namespace tavex_compiler_backend::testing_programs
