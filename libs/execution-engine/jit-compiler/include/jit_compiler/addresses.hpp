#pragma once

// Addresses of the compiler's two memories and the rules that count cells.
//
// A memory is addressed by a cell index and the kind of area the index points into. The
// bytecode memory (first pass) and the protocol memory (second pass) use the same shape under
// two distinct types, `BytecodeAddress` and `ProtocolAddress`, which convert into each other:
//
//     BytecodeAddress input{3, AddressType::Input};          // iaddr(3)
//     ZARNEL_TRY(BytecodeAddress next, input.advance(2));     // iaddr(5), or Overflow
//     ProtocolAddress same{input};                            // iaddr(3) in protocol memory
//
// `address_count` gives the cells a value of a type occupies when laid out in full (a header
// cell per compound node, then its members' cells); `result_element_address_count` the cells
// one protocol result reserves (a header and one cell per direct member).

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "basic_types/result.hpp"
#include "tavex_type/lib.hpp"

namespace jit_compiler::models::memory {

// The area an index points into; the numeric value is also the order.
//   Input     "iaddr"  a cell of the input pool
//   Output    "oaddr"  a cell of the output pool
//   Heap      "addr"   an operation (bytecode) or a protocol (protocol memory)
//   Literals  "laddr"  a program literal
enum class AddressType : std::uint8_t { Input, Output, Heap, Literals };

// "iaddr", "oaddr", "addr", "laddr".
std::string_view address_type_text(AddressType kind) noexcept;
// "Input", "Output", "Heap", "Literals".
std::string_view address_type_name(AddressType kind) noexcept;

// The most cells the input and output pools of one program hold together (2^20). Every input
// cell becomes one heap operation (about 100 bytes) and later one protocol, so this bounds a
// compilation to a few hundred MiB and well under a second: a type of a few bytes can declare
// 10^12 cells, and no declared size is laid out before it has been checked against this bound.
inline constexpr std::uint64_t MAX_MEMORY_CELLS = std::uint64_t{1} << 20;

// The most elements that the `New` operations of one program hold together: 2^20, and at most
// `MAX_REPEATED_NEW_ELEMENTS` more than the program has operations. A program names an element
// in a byte, but compiling it costs about 300 bytes: a heap operation (a `Get`, 96 bytes) and
// its share of the second pass's tables and of the adapter that rebuilds the value. Elements
// beyond one per operation, which no operation of their own pays for, are held to a fixed
// number. Like input cells, they are counted before any is made.
inline constexpr std::uint64_t MAX_NEW_ELEMENTS = std::uint64_t{1} << 20;
inline constexpr std::uint64_t MAX_REPEATED_NEW_ELEMENTS = std::uint64_t{1} << 17;
// The `New` elements a program of `operations` operations may hold.
constexpr std::uint64_t new_elements_limit(std::uint64_t operations) noexcept {
    return operations < MAX_NEW_ELEMENTS - MAX_REPEATED_NEW_ELEMENTS
               ? operations + MAX_REPEATED_NEW_ELEMENTS
               : MAX_NEW_ELEMENTS;
}

// The most cells of protocol memory one program may plan (2^24): a declared result type
// reserves its cells whatever its operands hold, so the plan is bounded apart from the pools.
inline constexpr std::uint64_t MAX_PROTOCOL_MEMORY_CELLS = std::uint64_t{1} << 24;

// "memory overflow": a cell count that does not fit in 64 bits.
class AddressCountError {
  public:
    enum class Kind : std::uint8_t { MemoryOverflow };

    static AddressCountError memory_overflow() noexcept { return AddressCountError(); }
    Kind kind() const noexcept { return Kind::MemoryOverflow; }
    std::string to_string() const { return "memory overflow"; }
    std::string debug_string() const { return "MemoryOverflow"; }

    friend bool operator==(const AddressCountError&, const AddressCountError&) = default;
};

// The cells of a value of `type` laid out in full: one per node of the type tree, an array's
// element type counted once per element (so an array of size 0 counts 1). Read from the type's
// measures in O(1); fails with MemoryOverflow when the count does not fit in 64 bits.
basic_types::Result<std::uint64_t, AddressCountError> address_count(
    const tavex_type::TavexType& type);

// The direct members of a value of `type`: an Array's size, 2 for a Tuple, an NTuple's and an
// Object's member count; none for a primitive type.
std::optional<std::uint64_t> member_count(const tavex_type::TavexType& type) noexcept;
// The type of member `index` (< `member_count(type)`) of a value of `type`.
const tavex_type::TavexType& member_type(const tavex_type::TavexType& type,
                                         std::uint64_t index) noexcept;

// The cells one protocol result reserves: a header and one per direct member (Array size + 1,
// Tuple 3, NTuple and Object members + 1, a primitive 1). An array of size 2^64 - 1 gives
// 2^64 - 1: the count saturates instead of wrapping to 0.
std::uint64_t result_element_address_count(const tavex_type::TavexType& type) noexcept;

// A cell index with its area. `Traits` names the address type and its overflow error:
//     static constexpr std::string_view name;    the type name of the debug form
//     using Error;  static Error overflow();      what advance gives past 2^64 - 1
// The default address is index 0 in heap memory, addr(0).
template <class Traits>
struct Address {
    std::uint64_t index = 0;
    AddressType kind = AddressType::Heap;

    constexpr Address() noexcept = default;
    constexpr Address(std::uint64_t index, AddressType kind) noexcept : index(index), kind(kind) {}
    // The same index and kind in the other memory.
    template <class OtherTraits>
    constexpr explicit Address(const Address<OtherTraits>& other) noexcept
        : index(other.index), kind(other.kind) {}

    // A new address `n` cells further in the same area; fails past the largest 64-bit index.
    basic_types::Result<Address, typename Traits::Error> advance(std::uint64_t n) const {
        if (index > UINT64_MAX - n) return basic_types::Err{Traits::overflow()};
        return Address(index + n, kind);
    }
    basic_types::Result<Address, typename Traits::Error> next() const { return advance(1); }
    constexpr Address as_heap() const noexcept { return Address(index, AddressType::Heap); }

    // "addr(12)", "iaddr(0)", "laddr(3)".
    std::string to_string() const {
        return std::string(address_type_text(kind)) + "(" + std::to_string(index) + ")";
    }
    // "BytecodeAddress(7, Literals)".
    std::string debug_string() const {
        return std::string(Traits::name) + "(" + std::to_string(index) + ", " +
               std::string(address_type_name(kind)) + ")";
    }

    // The index alone, as the pools key their elements.
    constexpr explicit operator std::uint64_t() const noexcept { return index; }

    // By index first, then by kind: laddr(0) < iaddr(1), iaddr(2) < oaddr(2) < addr(2).
    friend constexpr auto operator<=>(const Address&, const Address&) noexcept = default;
    friend constexpr bool operator==(const Address&, const Address&) noexcept = default;

    std::size_t hash() const noexcept {
        return std::hash<std::uint64_t>{}(index * 4 + static_cast<std::uint64_t>(kind));
    }
};

}  // namespace jit_compiler::models::memory

namespace jit_compiler::models::bytecode::memory {

class BytecodeMemoryError;

struct BytecodeAddressTraits {
    static constexpr std::string_view name = "BytecodeAddress";
    using Error = BytecodeMemoryError;
    static Error overflow();
};

using BytecodeAddress = models::memory::Address<BytecodeAddressTraits>;

// The errors of the bytecode memory and its addresses:
//   IdentifierOverflow    "identifier counter overflow"  (nothing raises it)
//   Overflow              "memory address overflow"
//   Underflow             "memory address underflow"     (nothing raises it)
//   OutOfMemory           "out of memory {address:?}: {message}", such as
//                         "out of memory BytecodeAddress(7, Literals): literal not found"
//   IllegalMemoryAccess   "illegal memory access"
//   AddressCount          the wrapped `AddressCountError`'s text, "memory overflow"
//   CapacityExceeded      "memory exceeds the limit of 1048576 cells": a value whose cells
//                         would take the pools past `MAX_MEMORY_CELLS`
class BytecodeMemoryError {
  public:
    enum class Kind : std::uint8_t {
        IdentifierOverflow,
        Overflow,
        Underflow,
        OutOfMemory,
        IllegalMemoryAccess,
        AddressCount,
        CapacityExceeded,
    };

    static BytecodeMemoryError identifier_overflow() {
        return BytecodeMemoryError(Kind::IdentifierOverflow);
    }
    static BytecodeMemoryError overflow() { return BytecodeMemoryError(Kind::Overflow); }
    static BytecodeMemoryError underflow() { return BytecodeMemoryError(Kind::Underflow); }
    static BytecodeMemoryError out_of_memory(std::string message, BytecodeAddress address) {
        BytecodeMemoryError error(Kind::OutOfMemory);
        error.payload_ = OutOfMemoryPayload{std::move(message), address};
        return error;
    }
    static BytecodeMemoryError illegal_memory_access() {
        return BytecodeMemoryError(Kind::IllegalMemoryAccess);
    }
    static BytecodeMemoryError capacity_exceeded() {
        return BytecodeMemoryError(Kind::CapacityExceeded);
    }
    BytecodeMemoryError(models::memory::AddressCountError error)
        : kind_(Kind::AddressCount), payload_(error) {}

    Kind kind() const noexcept { return kind_; }
    // The message and the address of an OutOfMemory error; null for the other kinds.
    const std::string* message() const noexcept;
    const BytecodeAddress* address() const noexcept;
    // The wrapped error of an AddressCount error; null for the other kinds.
    const models::memory::AddressCountError* address_count_error() const noexcept {
        return std::get_if<models::memory::AddressCountError>(&payload_);
    }

    std::string to_string() const;
    // The variant name, with its payload in parentheses:
    // "OutOfMemory(\"literal not found\", BytecodeAddress(7, Literals))".
    std::string debug_string() const;

    friend bool operator==(const BytecodeMemoryError&, const BytecodeMemoryError&) = default;

  private:
    struct OutOfMemoryPayload {
        std::string message;
        BytecodeAddress address;
        friend bool operator==(const OutOfMemoryPayload&, const OutOfMemoryPayload&) = default;
    };

    explicit BytecodeMemoryError(Kind kind) noexcept : kind_(kind) {}

    Kind kind_;
    std::variant<std::monostate, OutOfMemoryPayload, models::memory::AddressCountError> payload_;
};

inline BytecodeMemoryError BytecodeAddressTraits::overflow() {
    return BytecodeMemoryError::overflow();
}

inline const std::string* BytecodeMemoryError::message() const noexcept {
    const auto* payload = std::get_if<OutOfMemoryPayload>(&payload_);
    return payload ? &payload->message : nullptr;
}
inline const BytecodeAddress* BytecodeMemoryError::address() const noexcept {
    const auto* payload = std::get_if<OutOfMemoryPayload>(&payload_);
    return payload ? &payload->address : nullptr;
}

}  // namespace jit_compiler::models::bytecode::memory

namespace jit_compiler::models::protocols::memory {

// "memory address overflow": a protocol address moved past the largest 64-bit index.
class ProtocolMemoryError {
  public:
    enum class Kind : std::uint8_t { Overflow };

    static ProtocolMemoryError overflow() noexcept { return ProtocolMemoryError(); }
    Kind kind() const noexcept { return Kind::Overflow; }
    std::string to_string() const { return "memory address overflow"; }
    std::string debug_string() const { return "Overflow"; }

    friend bool operator==(const ProtocolMemoryError&, const ProtocolMemoryError&) = default;
};

struct ProtocolAddressTraits {
    static constexpr std::string_view name = "ProtocolAddress";
    using Error = ProtocolMemoryError;
    static Error overflow() noexcept { return ProtocolMemoryError::overflow(); }
};

// Maps keyed by protocol address iterate by index first, then by kind.
using ProtocolAddress = models::memory::Address<ProtocolAddressTraits>;

}  // namespace jit_compiler::models::protocols::memory

template <class Traits>
struct std::hash<jit_compiler::models::memory::Address<Traits>> {
    std::size_t operator()(
        const jit_compiler::models::memory::Address<Traits>& address) const noexcept {
        return address.hash();
    }
};
