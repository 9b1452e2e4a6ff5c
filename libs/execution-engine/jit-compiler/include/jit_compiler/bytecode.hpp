#pragma once

// The bytecode: operation records over addressed memory, the `Operation` variant that holds
// one of them, and the elements of input, output and literal memory.
//
// Every record is a plain value with public fields: `ty` (the result type), its operands
// (bytecode addresses), `address` (its own heap address, addr(0) until it is placed) and
// `source_ref_index`. Records are built field by field and convert into an `Operation`:
//
//     Operation sum = Addition{.ty = TavexType::new_secret_integer(), .left = a, .right = b};
//     sum = std::move(sum).with_address(heap_address);
//     if (const Addition* addition = sum.get_if<Addition>()) use(addition->left);
//     sum.to_string();   // "addr(4) rty(SecretInteger) = Addition addr(1) addr(3)"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "basic_types/result.hpp"
#include "jit_compiler/addresses.hpp"
#include "mir_model/elements.hpp"
#include "mir_model/records.hpp"
#include "tavex_type/lib.hpp"
#include "tavex_value/literal.hpp"

namespace jit_compiler::models {

// The position of an element's source reference in the program's list of source references.
struct SourceRefIndex {
    std::uint64_t value = 0;

    friend bool operator==(const SourceRefIndex&, const SourceRefIndex&) = default;
};

// Markers that keep nothing of the program's source files and of one source reference; a list
// of `SourceRef` records only how many references the program had.
struct SourceFiles {
    SourceFiles() noexcept = default;
    // From the program's source files (file name -> text), of which nothing is kept.
    explicit SourceFiles(const std::map<std::string, std::string>&) noexcept {}

    friend bool operator==(const SourceFiles&, const SourceFiles&) = default;
};
struct SourceRef {
    SourceRef() noexcept = default;
    // From one source reference of the program, of which nothing is kept.
    explicit SourceRef(const mir_model::SourceRef&) noexcept {}

    friend bool operator==(const SourceRef&, const SourceRef&) = default;
};

}  // namespace jit_compiler::models

namespace jit_compiler::models::bytecode {

using memory::BytecodeAddress;
using models::memory::AddressType;
using tavex_type::TavexType;
using LiteralValue = tavex_value::TavexValue<tavex_value::LiteralPrimitiveTypes>;

namespace detail {
// "{address} rty({ty}) = {name}", then a blank and the text form of each operand.
std::string record_text(BytecodeAddress address, const TavexType& ty, std::string_view name,
                        std::initializer_list<BytecodeAddress> operands);
}  // namespace detail

// A record with a left and a right operand; `Name::value` is the record's name.
template <class Name>
struct BinaryRecord {
    static constexpr std::string_view name = Name::value;

    TavexType ty{};
    BytecodeAddress left{};
    BytecodeAddress right{};
    BytecodeAddress address{};
    SourceRefIndex source_ref_index{};

    // "{address} rty({ty}) = {name} {left} {right}".
    std::string to_string() const {
        return detail::record_text(address, ty, name, {left, right});
    }
};

// A record with one operand.
template <class Name>
struct UnaryRecord {
    static constexpr std::string_view name = Name::value;

    TavexType ty{};
    BytecodeAddress operand{};
    BytecodeAddress address{};
    SourceRefIndex source_ref_index{};

    // "{address} rty({ty}) = {name} {operand}".
    std::string to_string() const { return detail::record_text(address, ty, name, {operand}); }
};

namespace names {
#define JIT_COMPILER_RECORD_NAME(record) \
    struct record {                      \
        static constexpr std::string_view value = #record; \
    };
JIT_COMPILER_RECORD_NAME(Addition)
JIT_COMPILER_RECORD_NAME(Subtraction)
JIT_COMPILER_RECORD_NAME(Multiplication)
JIT_COMPILER_RECORD_NAME(Modulo)
JIT_COMPILER_RECORD_NAME(Power)
JIT_COMPILER_RECORD_NAME(LeftShift)
JIT_COMPILER_RECORD_NAME(RightShift)
JIT_COMPILER_RECORD_NAME(Division)
JIT_COMPILER_RECORD_NAME(LessThan)
JIT_COMPILER_RECORD_NAME(Equals)
JIT_COMPILER_RECORD_NAME(PublicOutputEquality)
JIT_COMPILER_RECORD_NAME(TruncPr)
JIT_COMPILER_RECORD_NAME(InnerProduct)
JIT_COMPILER_RECORD_NAME(EcdsaSign)
JIT_COMPILER_RECORD_NAME(Not)
JIT_COMPILER_RECORD_NAME(Reveal)
#undef JIT_COMPILER_RECORD_NAME
}  // namespace names

using Addition = BinaryRecord<names::Addition>;
using Subtraction = BinaryRecord<names::Subtraction>;
using Multiplication = BinaryRecord<names::Multiplication>;
using Modulo = BinaryRecord<names::Modulo>;
using Power = BinaryRecord<names::Power>;
using LeftShift = BinaryRecord<names::LeftShift>;
using RightShift = BinaryRecord<names::RightShift>;
using Division = BinaryRecord<names::Division>;
using LessThan = BinaryRecord<names::LessThan>;
using Equals = BinaryRecord<names::Equals>;
using PublicOutputEquality = BinaryRecord<names::PublicOutputEquality>;
using TruncPr = BinaryRecord<names::TruncPr>;
using InnerProduct = BinaryRecord<names::InnerProduct>;
using EcdsaSign = BinaryRecord<names::EcdsaSign>;
using Not = UnaryRecord<names::Not>;
using Reveal = UnaryRecord<names::Reveal>;

// A cast of the value at `target` to `to`; nothing makes one and the second pass refuses it.
struct Cast {
    static constexpr std::string_view name = "Cast";

    TavexType ty{};
    TavexType to{};
    BytecodeAddress target{};
    BytecodeAddress address{};
    SourceRefIndex source_ref_index{};

    // "{address} rty({to}) = Cast {target}, ty({ty})".
    std::string to_string() const;
};

// Reads one primitive cell of input memory.
struct Load {
    static constexpr std::string_view name = "Load";

    TavexType ty{};
    BytecodeAddress input_address{};
    BytecodeAddress address{};
    SourceRefIndex source_ref_index{};

    // "{address} rty({ty}) = Load {input_address}".
    std::string to_string() const;
};

// Stands for the value at `source`: one per member of a compound built by a `New`.
struct Get {
    static constexpr std::string_view name = "Get";

    TavexType ty{};
    BytecodeAddress source{};
    BytecodeAddress address{};
    SourceRefIndex source_ref_index{};

    // "{address} rty({ty}) = Get {source}".
    std::string to_string() const;
};

// Heads a compound value (`ty` is its array or tuple type); its members follow it.
struct New {
    static constexpr std::string_view name = "New";

    TavexType ty{};
    BytecodeAddress address{};
    SourceRefIndex source_ref_index{};

    // "{address} rty({ty}) = New".
    std::string to_string() const;
};

// Reads the literal at `literal_address` (literal memory).
struct LiteralRef {
    static constexpr std::string_view name = "LiteralRef";

    TavexType ty{};
    BytecodeAddress literal_address{};
    BytecodeAddress address{};
    SourceRefIndex source_ref_index{};

    // "{address} rty({ty}) = LiteralRef {literal_address}".
    std::string to_string() const;
};

// `left` where `cond` holds, else `right`.
struct IfElse {
    static constexpr std::string_view name = "IfElse";

    TavexType ty{};
    BytecodeAddress cond{};
    BytecodeAddress left{};
    BytecodeAddress right{};
    BytecodeAddress address{};
    SourceRefIndex source_ref_index{};

    // "{address} rty({ty}) = IfElse {cond} {left} {right}".
    std::string to_string() const;
};

// A fresh random value of `ty`.
struct Random {
    static constexpr std::string_view name = "Random";

    TavexType ty{};
    BytecodeAddress address{};
    SourceRefIndex source_ref_index{};

    // "{address} rty({ty}) = Random".
    std::string to_string() const;
};

// The variants of `Operation`, in tag order. The variant holding a `LiteralRef` is `Literal`.
enum class OperationKind : std::uint8_t {
    Not,
    Addition,
    Subtraction,
    Multiplication,
    Cast,
    Load,
    Get,
    New,
    Modulo,
    Power,
    LeftShift,
    RightShift,
    Division,
    LessThan,
    Equals,
    PublicOutputEquality,
    Literal,
    IfElse,
    Reveal,
    Random,
    TruncPr,
    InnerProduct,
    EcdsaSign,
};

// The variant's name: "Not", "Addition", ..., "Literal" for the `LiteralRef` variant.
std::string_view operation_kind_name(OperationKind kind) noexcept;

// The failure of `Operation::try_into`: "Tried to convert variant {variant} to {target}", with
// the variant names, such as "Tried to convert variant Addition to Literal".
class OperationConversionError {
  public:
    OperationConversionError(OperationKind variant, OperationKind target) noexcept
        : variant_(variant), target_(target) {}

    OperationKind variant() const noexcept { return variant_; }
    OperationKind target() const noexcept { return target_; }
    std::string to_string() const;

    friend bool operator==(const OperationConversionError&,
                           const OperationConversionError&) = default;

  private:
    OperationKind variant_;
    OperationKind target_;
};

// One bytecode operation: one of the 23 records, its alternative index being its
// `OperationKind`.
class Operation {
  public:
    using Variant =
        std::variant<Not, Addition, Subtraction, Multiplication, Cast, Load, Get, New, Modulo,
                     Power, LeftShift, RightShift, Division, LessThan, Equals,
                     PublicOutputEquality, LiteralRef, IfElse, Reveal, Random, TruncPr,
                     InnerProduct, EcdsaSign>;

    template <class Record>
        requires std::constructible_from<Variant, Record&&>
    Operation(Record record) : record_(std::move(record)) {}

    OperationKind kind() const noexcept { return static_cast<OperationKind>(record_.index()); }
    const Variant& variant() const noexcept { return record_; }

    template <class Record>
    const Record* get_if() const noexcept {
        return std::get_if<Record>(&record_);
    }

    // The record's result type (for a `Cast` its `ty`, not `to`).
    const TavexType& ty() const noexcept {
        return std::visit([](const auto& record) -> const TavexType& { return record.ty; },
                          record_);
    }
    BytecodeAddress address() const noexcept {
        return std::visit([](const auto& record) { return record.address; }, record_);
    }
    SourceRefIndex source_ref_index() const noexcept {
        return std::visit([](const auto& record) { return record.source_ref_index; }, record_);
    }
    // The same operation at `address`; nothing else changes.
    Operation with_address(BytecodeAddress address) && {
        std::visit([address](auto& record) { record.address = address; }, record_);
        return std::move(*this);
    }
    // The record's text form, unchanged.
    std::string to_string() const {
        return std::visit([](const auto& record) { return record.to_string(); }, record_);
    }

    // The record, when the operation holds one of that type.
    template <class Record>
    basic_types::Result<Record, OperationConversionError> try_into() && {
        if (Record* record = std::get_if<Record>(&record_)) return std::move(*record);
        return basic_types::Err{OperationConversionError(kind(), kind_of<Record>())};
    }

    // The variant that holds a `Record`.
    template <class Record>
    static constexpr OperationKind kind_of() noexcept {
        return []<class... Records>(std::type_identity<std::variant<Records...>>) {
            std::size_t index = 0;
            (void)((std::is_same_v<Record, Records> || (++index, false)) || ...);
            return static_cast<OperationKind>(index);
        }(std::type_identity<Variant>{});
    }

  private:
    Variant record_;
};

// A program input placed in input memory; `address` is its first cell, iaddr(0) until the
// input pool places it.
struct Input {
    std::string name{};
    TavexType ty{};
    BytecodeAddress address{0, AddressType::Input};
    std::size_t party_index = 0;
    SourceRefIndex source_ref_index{};

    Input(std::size_t party_index, std::string name, TavexType ty,
          SourceRefIndex source_ref_index)
        : name(std::move(name)),
          ty(std::move(ty)),
          party_index(party_index),
          source_ref_index(source_ref_index) {}

    // "{address} rty({ty}) = Input({name})".
    std::string to_string() const;
};

// A program output placed in output memory, delivering the value at the heap address `inner`;
// `address` is its first cell, oaddr(0) until the output pool places it.
struct Output {
    std::string name{};
    TavexType ty{};
    BytecodeAddress address{0, AddressType::Output};
    BytecodeAddress inner{};
    std::size_t party_index = 0;
    SourceRefIndex source_ref_index{};

    Output(std::size_t party_index, std::string name, BytecodeAddress inner, TavexType ty,
           SourceRefIndex source_ref_index)
        : name(std::move(name)),
          ty(std::move(ty)),
          inner(inner),
          party_index(party_index),
          source_ref_index(source_ref_index) {}

    // "{address} rty({ty}) = Output({name}) {inner}".
    std::string to_string() const;
};

// A parsed program literal; its address is its position in the literal list.
struct Literal {
    std::string name{};
    LiteralValue value;
    TavexType ty{};

    // "rty({ty}) = Literal({name}) val({value:?})", such as
    // "rty(Integer) = Literal(three) val(Integer(3))".
    std::string to_string() const;
};

// The element interfaces. The records keep `address`, `ty` and `source_ref_index` as public
// fields, so, as in the program model (mir_model/elements.hpp), each interface is a set of
// free functions found by argument-dependent lookup, with a concept saying who offers it:
//
//     AddressedElement         address(e) -> BytecodeAddress;       the 23 records, Input,
//                              with_address(e, address) -> E         Output, Operation
//     mir_model::TypedElement  ty(e) -> const TavexType&            the same (a Cast's `ty`,
//                                                                    not `to`)
//     mir_model::NamedElement  name(e) -> std::string_view          Input, Output
//     source_ref_index(e) -> const SourceRefIndex&                   the 23 records, Input,
//                                                                    Output
//
//     operation = with_address(std::move(operation), heap_address);
//     address(operation);   // heap_address

template <class T>
concept AddressedElement = requires(T element, const T& placed, BytecodeAddress new_address) {
    { address(placed) } -> std::same_as<BytecodeAddress>;
    { with_address(std::move(element), new_address) } -> std::same_as<T>;
};

namespace detail {
template <class T, class Variant>
inline constexpr bool is_alternative = false;
template <class T, class... Alternatives>
inline constexpr bool is_alternative<T, std::variant<Alternatives...>> =
    (std::is_same_v<T, Alternatives> || ...);
}  // namespace detail

// A value with `address`, `ty` and `source_ref_index` fields: one of the 23 operation records,
// an input or an output.
template <class T>
concept PlacedRecord = detail::is_alternative<T, Operation::Variant> ||
                       std::is_same_v<T, Input> || std::is_same_v<T, Output>;

template <PlacedRecord E>
BytecodeAddress address(const E& element) noexcept {
    return element.address;
}
// The same element at `new_address`; no other field changes.
template <PlacedRecord E>
E with_address(E element, BytecodeAddress new_address) {
    element.address = new_address;
    return element;
}
template <PlacedRecord E>
const TavexType& ty(const E& element) noexcept {
    return element.ty;
}
template <PlacedRecord E>
const SourceRefIndex& source_ref_index(const E& element) noexcept {
    return element.source_ref_index;
}
template <class E>
    requires std::is_same_v<E, Input> || std::is_same_v<E, Output>
std::string_view name(const E& element) noexcept {
    return element.name;
}

// An operation answers for the record it holds.
inline BytecodeAddress address(const Operation& operation) noexcept {
    return operation.address();
}
inline Operation with_address(Operation operation, BytecodeAddress new_address) {
    return std::move(operation).with_address(new_address);
}
inline const TavexType& ty(const Operation& operation) noexcept { return operation.ty(); }

}  // namespace jit_compiler::models::bytecode
