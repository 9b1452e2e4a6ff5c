/*
 * Defines the wire messages of one operation. These are three enumerations with their name tables,
 * one message per operation kind, and `Operation`, which holds an id, an optional type, a source
 * reference index and a oneof of those kinds. Enumeration fields are kept as raw `std::int32_t` in
 * private members. `schema::Schema` is a friend, so the wire reader and the diagnostic text read
 * and store those numbers directly, while users go through accessors that map unknown numbers to
 * value 0. Each message has a `clear` that restores its default state and a defaulted `==`. The
 * trailing numbers on fields are schema field numbers.
 */
#pragma once

// Package zarnel.tavex.operations.v1: the wire form of one operation.
//
// Operands are operation identifiers. An enumeration field keeps the number that arrived, also
// one that names no value, behind its accessors: `variant()` (or `index()`) gives the value
// and falls back to value 0 for such a number, `variant_number()` gives the number itself,
// which the conversion into the program model checks on its own.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "mir_proto/empty.hpp"
#include "mir_proto/enumeration.hpp"
#include "mir_proto/types.hpp"

namespace mir_proto::zarnel::tavex::operations::v1 {

// Values must run from 0 without gaps and match the order of `EnumNames`. `is_valid` only checks
// `number < names.size()`, and `as_str_name` indexes the names by value.
enum class BinaryOperationVariant : std::int32_t {
    ADDITION = 0,
    SUBTRACTION = 1,
    MULTIPLICATION = 2,
    LESS_THAN = 3,
    LESS_EQ = 4,
    GREATER_THAN = 5,
    GREATER_EQ = 6,
    EQUALS_PUBLIC_OUTPUT = 7,
    EQUALS = 8,
    MODULO = 9,
    POWER = 10,
    DIVISION = 11,
    LEFT_SHIFT = 12,
    RIGHT_SHIFT = 13,
    TRUNC_PR = 14,
    NOT_EQUALS = 15,
    BOOL_AND = 16,
    BOOL_OR = 17,
    BOOL_XOR = 18,
    ZIP = 19,
    INNER_PRODUCT = 20,
    ECDSA_SIGN = 21,
};

enum class UnaryOperationVariant : std::int32_t { UNZIP = 0, REVEAL = 1, NOT = 2 };

enum class TupleIndex : std::int32_t { LEFT = 0, RIGHT = 1 };

}  // namespace mir_proto::zarnel::tavex::operations::v1

namespace mir_proto {

namespace schema {
// The field tables of the wire reader and the diagnostic text, which reach the stored numbers.
template <class Message>
struct Schema;
}  // namespace schema

// The array size must equal the number of enumerators, here 22, and the names must be in numeric
// order. Otherwise `from_i32` accepts the wrong range or `as_str_name` returns the wrong name.
template <>
struct EnumNames<zarnel::tavex::operations::v1::BinaryOperationVariant> {
    static constexpr std::array<std::string_view, 22> names = {
        "ADDITION",      "SUBTRACTION",  "MULTIPLICATION", "LESS_THAN",
        "LESS_EQ",       "GREATER_THAN", "GREATER_EQ",     "EQUALS_PUBLIC_OUTPUT",
        "EQUALS",        "MODULO",       "POWER",          "DIVISION",
        "LEFT_SHIFT",    "RIGHT_SHIFT",  "TRUNC_PR",       "NOT_EQUALS",
        "BOOL_AND",      "BOOL_OR",      "BOOL_XOR",       "ZIP",
        "INNER_PRODUCT", "ECDSA_SIGN"};
};

template <>
struct EnumNames<zarnel::tavex::operations::v1::UnaryOperationVariant> {
    static constexpr std::array<std::string_view, 3> names = {"UNZIP", "REVEAL", "NOT"};
};

template <>
struct EnumNames<zarnel::tavex::operations::v1::TupleIndex> {
    static constexpr std::array<std::string_view, 2> names = {"LEFT", "RIGHT"};
};

}  // namespace mir_proto

namespace mir_proto::zarnel::tavex::operations::v1 {

class BinaryOperation {
  public:
    std::uint64_t left = 0;   // 2
    std::uint64_t right = 0;  // 3

    // Field 1: the value, ADDITION for a number that names none.
    BinaryOperationVariant variant() const noexcept {
        // `from_i32` rejects negative numbers and those of 22 or more. For a stored 30,
        // `variant()` gives ADDITION while `variant_number()` still gives 30.
        return from_i32<BinaryOperationVariant>(variant_).value_or(
            BinaryOperationVariant::ADDITION);
    }
    void set_variant(BinaryOperationVariant value) noexcept { variant_ = to_i32(value); }
    std::int32_t variant_number() const noexcept { return variant_; }
    // This stores any number without checking it, which is how an unknown number from the wire is
    // kept.
    void set_variant_number(std::int32_t number) noexcept { variant_ = number; }

    void clear() { *this = BinaryOperation{}; }
    // The defaulted comparison uses the raw number. Two messages holding 30 and 31 differ even
    // though `variant()` is ADDITION for both.
    bool operator==(const BinaryOperation&) const = default;

  private:
    // This friendship lets the field tables reach `variant_` without going through the
    // range-checked accessors.
    template <class Message>
    friend struct schema::Schema;

    // A default of 0 reads as ADDITION.
    std::int32_t variant_ = 0;  // 1, BinaryOperationVariant
};

class UnaryOperation {
  public:
    // The field is named `this_` because `this` is a C++ keyword.
    std::uint64_t this_ = 0;  // 2, `this` in the schema

    // Field 1: the value, UNZIP for a number that names none.
    UnaryOperationVariant variant() const noexcept {
        // A number outside 0 to 2 reads as UNZIP; `variant_number()` keeps the original.
        return from_i32<UnaryOperationVariant>(variant_).value_or(UnaryOperationVariant::UNZIP);
    }
    void set_variant(UnaryOperationVariant value) noexcept { variant_ = to_i32(value); }
    std::int32_t variant_number() const noexcept { return variant_; }
    void set_variant_number(std::int32_t number) noexcept { variant_ = number; }

    void clear() { *this = UnaryOperation{}; }
    bool operator==(const UnaryOperation&) const = default;

  private:
    template <class Message>
    friend struct schema::Schema;

    std::int32_t variant_ = 0;  // 1, UnaryOperationVariant
};

struct IfElseOperation {
    std::uint64_t cond = 0;    // 1
    std::uint64_t first = 0;   // 2
    std::uint64_t second = 0;  // 3

    void clear() { *this = IfElseOperation{}; }
    bool operator==(const IfElseOperation&) const = default;
};

struct InputReference {
    std::string refers_to{};  // 1

    void clear() { *this = InputReference{}; }
    bool operator==(const InputReference&) const = default;
};

struct LiteralReference {
    std::string refers_to{};  // 1

    void clear() { *this = LiteralReference{}; }
    bool operator==(const LiteralReference&) const = default;
};

struct TavexFunctionArgRef {
    std::uint64_t function_id = 0;  // 1
    std::string refers_to{};        // 2

    void clear() { *this = TavexFunctionArgRef{}; }
    bool operator==(const TavexFunctionArgRef&) const = default;
};

struct MapOperation {
    std::uint64_t fn = 0;     // 1
    std::uint64_t child = 0;  // 2

    void clear() { *this = MapOperation{}; }
    bool operator==(const MapOperation&) const = default;
};

struct ReduceOperation {
    std::uint64_t fn = 0;       // 1
    std::uint64_t child = 0;    // 2
    std::uint64_t initial = 0;  // 3

    void clear() { *this = ReduceOperation{}; }
    bool operator==(const ReduceOperation&) const = default;
};

// The reader accepts the elements either packed, in one or more runs, or one by one, and appends
// them in arrival order.
struct NewOperation {
    std::vector<std::uint64_t> elements{};  // 1, packed or not

    void clear() { *this = NewOperation{}; }
    bool operator==(const NewOperation&) const = default;
};

struct ArrayAccessor {
    std::uint32_t index = 0;   // 1
    std::uint64_t source = 0;  // 2

    void clear() { *this = ArrayAccessor{}; }
    bool operator==(const ArrayAccessor&) const = default;
};

class TupleAccessor {
  public:
    std::uint64_t source = 0;  // 2

    // Field 1: the value, LEFT for a number that names none.
    TupleIndex index() const noexcept {
        // Any number other than 0 or 1 reads as LEFT, while `index_number()` keeps what arrived.
        return from_i32<TupleIndex>(index_).value_or(TupleIndex::LEFT);
    }
    void set_index(TupleIndex value) noexcept { index_ = to_i32(value); }
    std::int32_t index_number() const noexcept { return index_; }
    void set_index_number(std::int32_t number) noexcept { index_ = number; }

    void clear() { *this = TupleAccessor{}; }
    bool operator==(const TupleAccessor&) const = default;

  private:
    template <class Message>
    friend struct schema::Schema;

    std::int32_t index_ = 0;  // 1, TupleIndex
};

struct NtupleAccessor {
    std::uint32_t index = 0;   // 1
    std::uint64_t source = 0;  // 2

    void clear() { *this = NtupleAccessor{}; }
    bool operator==(const NtupleAccessor&) const = default;
};

struct ObjectAccessor {
    std::string key{};         // 1
    std::uint64_t source = 0;  // 2

    void clear() { *this = ObjectAccessor{}; }
    bool operator==(const ObjectAccessor&) const = default;
};

struct CastOperation {
    std::uint64_t target = 0;                       // 1
    // An absent `cast_to` stays `std::nullopt`, so it differs from a present default type under
    // `==`.
    std::optional<types::v1::TavexType> cast_to{};  // 2

    void clear() { *this = CastOperation{}; }
    bool operator==(const CastOperation&) const = default;
};

struct Operation {
    // The member that carries no data.
    struct Random : google::protobuf::Empty {};

    // The oneof `operation`: alternative k is field number k + 3, 0 is none.
    using Member = std::variant<std::monostate, BinaryOperation, UnaryOperation, IfElseOperation,
                                Random, InputReference, LiteralReference, TavexFunctionArgRef,
                                MapOperation, ReduceOperation, NewOperation, ArrayAccessor,
                                TupleAccessor, NtupleAccessor, ObjectAccessor, CastOperation>;

    std::uint64_t id = 0;                        // 1
    // It stays absent until field 2 arrives, and it is distinct from a present default type.
    std::optional<types::v1::TavexType> type{};  // 2
    std::uint64_t source_ref_index = 0;          // 3
    Member operation{};                          // 4 to 18

    // Resets the oneof to `std::monostate` and the type to absent, along with the numeric fields.
    void clear() { *this = Operation{}; }
    bool operator==(const Operation&) const = default;
};

}  // namespace mir_proto::zarnel::tavex::operations::v1
