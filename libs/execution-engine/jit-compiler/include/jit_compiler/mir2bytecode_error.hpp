#pragma once

// `MIR2BytecodeError`: the error of the translation of a program into bytecode.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "basic_types/error_ref.hpp"
#include "jit_compiler/addresses.hpp"
#include "mir_model/identifiers.hpp"
#include "tavex_compiler_backend/literal_value.hpp"

namespace jit_compiler::mir2bytecode {

using models::bytecode::memory::BytecodeMemoryError;
using models::memory::AddressCountError;

// Display texts ({} a payload's display text, {:?} a list of names in debug form,
// ["a", "b"]):
//   PartyNotFound                  "party {} was not found"
//   LiteralNotFound                "literal {} was not found"
//   InputNotFound                  "input {} was not found"
//   InputsNotExist                 "inputs do not exist: {:?}"
//   InputNotReferenced             "inputs is not used: {}"
//   OperationNotFound              "operation {} was not found", the id as
//                                  "OperationId(5)" or "invalid operation ID"
//   MemoryAllocation               "allocation in memory fail" (cause: the memory error)
//   LiteralValueParsingFailed      "failed parsing literal" (cause: the parsing error)
//   AddressNotAvailable            "address is not available for {}"   (nothing raises it)
//   BytecodeElementNotCreated      "construction of {} failed: {}", the element's kind and
//                                  the text of what failed
//   OperationNotSupported          "operation is not supported" (the kind shows in the debug
//                                  form only)
//   AddressCount                   the inner error's text               (nothing raises it)
//   ArrayAccessorOffset            "offset calculation for an array accessor failed"
//   TupleAccessorOffset            "offset calculation for a tuple accessor failed"
//   TupleAccessorIncompatibleType  "incompatible sopurce type with a tuple accessor"
//   RedundantLoad                  "input {} is loaded multiple times"
//   UnsupportedInputType           "input type is not supported: {}"
// Program bytes come from outside, so the translation also refuses what would otherwise make
// it loop, exhaust memory or compute wrong addresses:
//   OperationCycle                 "operation {} depends on its own result"
//   OperationIdMismatch            "operation {} is stored under {}", the record's id, then
//                                  the key of the program's operation map
//   MemoryLimitExceeded            "program memory exceeds the limit of 1048576 cells"
//                                  (cause: the memory error)
//   NewElementCountMismatch        "operation {} builds a value of {} members from {}
//                                  elements"
//   InputTypeMismatch              "input {} is read as {} but declared as {}", with the
//                                  types' display texts
//   NewElementsLimitExceeded       "elements of the program's New operations exceed the limit
//                                  of {}", the program's `new_elements_limit`
//   DeclaredTypeMismatch           "{} is declared as {} but its value is {}", what was
//                                  declared (such as "output out") and the types' display
//                                  texts
//   MemberOfWholeValue             "operation {} reads a member of the result of {}, which
//                                  keeps its members in one cell", the accessor's id and the
//                                  bytecode record that made the value
class MIR2BytecodeError {
  public:
    enum class Kind : std::uint8_t {
        PartyNotFound,
        LiteralNotFound,
        InputNotFound,
        InputsNotExist,
        InputNotReferenced,
        OperationNotFound,
        MemoryAllocation,
        LiteralValueParsingFailed,
        AddressNotAvailable,
        BytecodeElementNotCreated,
        OperationNotSupported,
        AddressCount,
        ArrayAccessorOffset,
        TupleAccessorOffset,
        TupleAccessorIncompatibleType,
        RedundantLoad,
        UnsupportedInputType,
        OperationCycle,
        OperationIdMismatch,
        MemoryLimitExceeded,
        NewElementCountMismatch,
        InputTypeMismatch,
        NewElementsLimitExceeded,
        DeclaredTypeMismatch,
        MemberOfWholeValue,
    };

    static MIR2BytecodeError party_not_found(std::string name) {
        return {Kind::PartyNotFound, Texts{std::move(name)}};
    }
    static MIR2BytecodeError literal_not_found(std::string name) {
        return {Kind::LiteralNotFound, Texts{std::move(name)}};
    }
    static MIR2BytecodeError input_not_found(std::string name) {
        return {Kind::InputNotFound, Texts{std::move(name)}};
    }
    static MIR2BytecodeError inputs_not_exist(std::vector<std::string> names) {
        return {Kind::InputsNotExist, Texts{std::move(names)}};
    }
    static MIR2BytecodeError input_not_referenced(std::string name) {
        return {Kind::InputNotReferenced, Texts{std::move(name)}};
    }
    static MIR2BytecodeError operation_not_found(mir_model::OperationId id) {
        return {Kind::OperationNotFound, Ids{id}};
    }
    static MIR2BytecodeError memory_allocation(BytecodeMemoryError error) {
        return {Kind::MemoryAllocation, std::move(error)};
    }
    static MIR2BytecodeError address_not_available(std::string text) {
        return {Kind::AddressNotAvailable, Texts{std::move(text)}};
    }
    static MIR2BytecodeError bytecode_element_not_created(std::string element,
                                                          std::string message) {
        return {Kind::BytecodeElementNotCreated, Texts{std::move(element), std::move(message)}};
    }
    static MIR2BytecodeError operation_not_supported(std::string kind) {
        return {Kind::OperationNotSupported, Texts{std::move(kind)}};
    }
    static MIR2BytecodeError array_accessor_offset() {
        return {Kind::ArrayAccessorOffset, std::monostate{}};
    }
    static MIR2BytecodeError tuple_accessor_offset() {
        return {Kind::TupleAccessorOffset, std::monostate{}};
    }
    static MIR2BytecodeError tuple_accessor_incompatible_type() {
        return {Kind::TupleAccessorIncompatibleType, std::monostate{}};
    }
    static MIR2BytecodeError redundant_load(std::string name) {
        return {Kind::RedundantLoad, Texts{std::move(name)}};
    }
    static MIR2BytecodeError unsupported_input_type(std::string text) {
        return {Kind::UnsupportedInputType, Texts{std::move(text)}};
    }
    static MIR2BytecodeError operation_cycle(mir_model::OperationId id) {
        return {Kind::OperationCycle, Ids{id}};
    }
    static MIR2BytecodeError operation_id_mismatch(mir_model::OperationId id,
                                                   mir_model::OperationId key) {
        return {Kind::OperationIdMismatch, Ids{id, key}};
    }
    static MIR2BytecodeError memory_limit_exceeded(BytecodeMemoryError error) {
        return {Kind::MemoryLimitExceeded, std::move(error)};
    }
    static MIR2BytecodeError new_element_count_mismatch(mir_model::OperationId id,
                                                        std::uint64_t members,
                                                        std::uint64_t elements) {
        return {Kind::NewElementCountMismatch, Ids{id, {}, members, elements}};
    }
    static MIR2BytecodeError input_type_mismatch(std::string name, std::string read_as,
                                                 std::string declared) {
        return {Kind::InputTypeMismatch,
                Texts{std::move(name), std::move(read_as), std::move(declared)}};
    }

    static MIR2BytecodeError new_elements_limit_exceeded(std::uint64_t limit) {
        return {Kind::NewElementsLimitExceeded, Limit{limit}};
    }
    // `element` names what carries the declaration: "output out", "literal reference seven",
    // "Reveal OperationId(4)", "element 1 of New OperationId(5)".
    static MIR2BytecodeError declared_type_mismatch(std::string element, std::string declared,
                                                    std::string actual) {
        return {Kind::DeclaredTypeMismatch,
                Texts{std::move(element), std::move(declared), std::move(actual)}};
    }
    // `record` is the name of the bytecode record that holds the whole value ("Reveal").
    static MIR2BytecodeError member_of_whole_value(mir_model::OperationId accessor,
                                                   std::string_view record) {
        return {Kind::MemberOfWholeValue, Texts{accessor.to_string(), std::string(record)}};
    }

    // A memory error becomes MemoryAllocation, a parsing error LiteralValueParsingFailed, a
    // counting error AddressCount.
    MIR2BytecodeError(BytecodeMemoryError error)
        : MIR2BytecodeError(Kind::MemoryAllocation, std::move(error)) {}
    MIR2BytecodeError(tavex_compiler_backend::literal_value::LiteralValueError error)
        : MIR2BytecodeError(Kind::LiteralValueParsingFailed, std::move(error)) {}
    MIR2BytecodeError(AddressCountError error)
        : MIR2BytecodeError(Kind::AddressCount, error) {}

    Kind kind() const noexcept { return kind_; }
    // The carried texts, in payload order (a name; the element and the message; the names of
    // InputsNotExist; ...); empty for the kinds without texts.
    const std::vector<std::string>& texts() const noexcept;
    // The operation id of OperationNotFound, OperationCycle, OperationIdMismatch (the
    // record's id) and NewElementCountMismatch.
    std::optional<mir_model::OperationId> operation_id() const noexcept;
    const BytecodeMemoryError* memory_error() const noexcept {
        return std::get_if<BytecodeMemoryError>(&payload_);
    }
    const tavex_compiler_backend::literal_value::LiteralValueError* literal_value_error() const noexcept {
        return std::get_if<tavex_compiler_backend::literal_value::LiteralValueError>(&payload_);
    }

    std::string to_string() const;
    // The variant name with its payloads in parentheses: `PartyNotFound("p")`,
    // `OperationNotSupported("greater than")`, `OperationNotFound(OperationId(5))`.
    std::string debug_string() const;
    // MemoryAllocation and MemoryLimitExceeded: the memory error; LiteralValueParsingFailed:
    // the parsing error; AddressCount: the inner error's cause (none); the others none.
    std::optional<basic_types::ErrorRef> cause() const;

    friend bool operator==(const MIR2BytecodeError&, const MIR2BytecodeError&) = default;

  private:
    struct Texts {
        std::vector<std::string> values;
        Texts(std::string a) : values{std::move(a)} {}
        Texts(std::string a, std::string b) : values{std::move(a), std::move(b)} {}
        Texts(std::string a, std::string b, std::string c)
            : values{std::move(a), std::move(b), std::move(c)} {}
        explicit Texts(std::vector<std::string> list) : values(std::move(list)) {}
        friend bool operator==(const Texts&, const Texts&) = default;
    };
    struct Ids {
        mir_model::OperationId id;
        mir_model::OperationId key{};
        std::uint64_t members = 0;
        std::uint64_t elements = 0;
        friend bool operator==(const Ids&, const Ids&) = default;
    };
    struct Limit {
        std::uint64_t value;
        friend bool operator==(const Limit&, const Limit&) = default;
    };
    using Payload = std::variant<std::monostate, Texts, Ids, Limit, BytecodeMemoryError,
                                 tavex_compiler_backend::literal_value::LiteralValueError, AddressCountError>;

    MIR2BytecodeError(Kind kind, Payload payload) : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_;
    Payload payload_;
};

}  // namespace jit_compiler::mir2bytecode
