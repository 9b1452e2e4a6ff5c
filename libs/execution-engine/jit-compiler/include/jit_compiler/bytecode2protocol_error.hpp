#pragma once

// The error of the translation of bytecode into protocols.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "basic_types/error_ref.hpp"
#include "jit_compiler/addresses.hpp"
#include "tavex_type/lib.hpp"
#include "tavex_type/type_error.hpp"

namespace jit_compiler::bytecode2protocol::errors {

// Display texts by kind ({} is the held value's text):
//   DuplicateTransformation    "operation had transformed previously"
//   UnsupportedCompoundType    "unsupported compound type"
//   ResultantProtocolNotFound  "bytecode operation has not been transformed"  (nothing raises it)
//   AdapterNotFound            "protocol result cannot be adapted for any adapter"
//   OperationNotSupported      "operation {} is not supported"
//   BytecodeMemoryOverflow     the held `BytecodeMemoryError`'s text
//   ProtocolMemoryOverflow     the held `ProtocolMemoryError`'s text, "memory address overflow"
//   SizeOf                     "reading sizeof failed: {}", the held `AddressCountError`
//   NoCompoundType             "no compound type"  (nothing raises it)
//   TypeError                  the held `TypeError`'s text
//   Logic                      "logic error: {}"
//   OperationNotFound          "bytecode operation not found {}", the address as addr(4)
//   ProtocolMemoryLimitExceeded "protocol memory exceeds the limit of 16777216 cells"
//   ValueHeldWhole             "the value of {kind} at {address} is held whole in one cell: it
//                              cannot be rebuilt as {type}", the wanted type's text capped
// The debug text is the kind's name, followed for the kinds that hold something by the held
// value's debug text in parentheses: OperationNotSupported("cast"), SizeOf(MemoryOverflow).
class Bytecode2ProtocolError {
  public:
    enum class Kind : std::uint8_t {
        DuplicateTransformation,
        UnsupportedCompoundType,
        ResultantProtocolNotFound,
        AdapterNotFound,
        OperationNotSupported,
        BytecodeMemoryOverflow,
        ProtocolMemoryOverflow,
        SizeOf,
        NoCompoundType,
        TypeError,
        Logic,
        OperationNotFound,
        ProtocolMemoryLimitExceeded,
        ValueHeldWhole,
    };

    // What an adapter was asked to rebuild from a value without cells of its members: the kind
    // of the operation that holds it (a name of `operation_kind_name`), its address and the
    // type asked for.
    struct HeldWhole {
        std::string_view holder;
        models::bytecode::memory::BytecodeAddress address;
        tavex_type::TavexType wanted;
        friend bool operator==(const HeldWhole&, const HeldWhole&) = default;
    };

    static Bytecode2ProtocolError duplicate_transformation() {
        return Bytecode2ProtocolError(Kind::DuplicateTransformation);
    }
    static Bytecode2ProtocolError unsupported_compound_type() {
        return Bytecode2ProtocolError(Kind::UnsupportedCompoundType);
    }
    static Bytecode2ProtocolError resultant_protocol_not_found() {
        return Bytecode2ProtocolError(Kind::ResultantProtocolNotFound);
    }
    static Bytecode2ProtocolError adapter_not_found() {
        return Bytecode2ProtocolError(Kind::AdapterNotFound);
    }
    // `operation` names what was refused, such as "cast".
    static Bytecode2ProtocolError operation_not_supported(std::string operation) {
        return Bytecode2ProtocolError(Kind::OperationNotSupported, std::move(operation));
    }
    static Bytecode2ProtocolError no_compound_type() {
        return Bytecode2ProtocolError(Kind::NoCompoundType);
    }
    static Bytecode2ProtocolError logic(std::string message) {
        return Bytecode2ProtocolError(Kind::Logic, std::move(message));
    }
    static Bytecode2ProtocolError operation_not_found(
        models::bytecode::memory::BytecodeAddress address) {
        return Bytecode2ProtocolError(Kind::OperationNotFound, address);
    }

    static Bytecode2ProtocolError protocol_memory_limit_exceeded() {
        return Bytecode2ProtocolError(Kind::ProtocolMemoryLimitExceeded);
    }
    static Bytecode2ProtocolError value_held_whole(
        std::string_view holder, models::bytecode::memory::BytecodeAddress address,
        tavex_type::TavexType wanted) {
        return Bytecode2ProtocolError(Kind::ValueHeldWhole,
                                      HeldWhole{holder, address, std::move(wanted)});
    }

    Bytecode2ProtocolError(models::bytecode::memory::BytecodeMemoryError error)
        : kind_(Kind::BytecodeMemoryOverflow), payload_(std::move(error)) {}
    Bytecode2ProtocolError(models::protocols::memory::ProtocolMemoryError error)
        : kind_(Kind::ProtocolMemoryOverflow), payload_(error) {}
    Bytecode2ProtocolError(models::memory::AddressCountError error)
        : kind_(Kind::SizeOf), payload_(error) {}
    Bytecode2ProtocolError(tavex_type::TypeError error)
        : kind_(Kind::TypeError), payload_(std::move(error)) {}

    Kind kind() const noexcept { return kind_; }
    // The text of OperationNotSupported and Logic; null for the other kinds.
    const std::string* text() const noexcept { return std::get_if<std::string>(&payload_); }
    // The held errors and address, each null unless the kind holds one.
    const models::bytecode::memory::BytecodeMemoryError* bytecode_memory_error() const noexcept {
        return std::get_if<models::bytecode::memory::BytecodeMemoryError>(&payload_);
    }
    const models::protocols::memory::ProtocolMemoryError* protocol_memory_error() const noexcept {
        return std::get_if<models::protocols::memory::ProtocolMemoryError>(&payload_);
    }
    const models::memory::AddressCountError* address_count_error() const noexcept {
        return std::get_if<models::memory::AddressCountError>(&payload_);
    }
    const tavex_type::TypeError* type_error() const noexcept {
        return std::get_if<tavex_type::TypeError>(&payload_);
    }
    const models::bytecode::memory::BytecodeAddress* operation_address() const noexcept {
        return std::get_if<models::bytecode::memory::BytecodeAddress>(&payload_);
    }
    const HeldWhole* held_whole() const noexcept { return std::get_if<HeldWhole>(&payload_); }

    std::string to_string() const;
    std::string debug_string() const;
    // SizeOf: the held `AddressCountError`. BytecodeMemoryOverflow, ProtocolMemoryOverflow and
    // TypeError show the held error's text as their own, so they give its cause. The others
    // have none.
    std::optional<basic_types::ErrorRef> cause() const;

    friend bool operator==(const Bytecode2ProtocolError&, const Bytecode2ProtocolError&) = default;

  private:
    explicit Bytecode2ProtocolError(Kind kind) noexcept : kind_(kind) {}
    template <class Payload>
    Bytecode2ProtocolError(Kind kind, Payload payload)
        : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_;
    std::variant<std::monostate, std::string, models::bytecode::memory::BytecodeMemoryError,
                 models::protocols::memory::ProtocolMemoryError, models::memory::AddressCountError,
                 tavex_type::TypeError, models::bytecode::memory::BytecodeAddress, HeldWhole>
        payload_;
};

}  // namespace jit_compiler::bytecode2protocol::errors
