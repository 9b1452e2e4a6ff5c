#pragma once

// `Operation`: one operation of a program, one of thirty-seven kinds.
//
// Each kind has a record, an aggregate with public fields in declaration order, named after the
// kind. The twenty-two two-operand kinds share the shape `TwoOperandRecord<K>` and the three
// one-operand kinds `OneOperandRecord<K>`; `InputReference` and `LiteralReference` share
// `ReferenceRecord<K>`. The operand field that texts call "this" is spelled `this_`, `this`
// being a C++ keyword.
//
//     Addition add{.id = OperationId(7), .left = OperationId(3), .right = OperationId(4),
//                  .ty = TavexType::new_secret_integer(), .source_ref_index = SourceRefIndex(0)};
//     Operation op = add;                              // an Operation holds one record by value
//     op.kind() == OperationKind::Addition;            // the tag, in the fixed kind order
//     if (const Addition* a = op.get_if<Addition>()) use(a->left);
//     op.visit([](const auto& record) { ... });         // or switch on op.kind()
//
// Operations are copied deeply and have no equality. `Operation` has no default state: put
// operations into maps with `emplace`/`try_emplace`/`insert_or_assign`.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "mir_model/elements.hpp"
#include "mir_model/identifiers.hpp"
#include "tavex_type/lib.hpp"

namespace mir_model::model {

struct ProgramMIR;

// The kinds, in tag order (the tag is the index of the kind's record in `Operation::Variant`).
enum class OperationKind : std::uint8_t {
    Reduce,
    Map,
    Unzip,
    Zip,
    Addition,
    Subtraction,
    Multiplication,
    LessThan,
    LessOrEqualThan,
    GreaterThan,
    GreaterOrEqualThan,
    PublicOutputEquality,
    Equals,
    Cast,
    InputReference,
    LiteralReference,
    TavexFunctionArgRef,
    Modulo,
    Power,
    Division,
    TavexFunctionCall,
    ArrayAccessor,
    TupleAccessor,
    New,
    Random,
    IfElse,
    Reveal,
    Not,
    LeftShift,
    RightShift,
    TruncPr,
    InnerProduct,
    NotEquals,
    BooleanAnd,
    BooleanOr,
    BooleanXor,
    EcdsaSign,
};
inline constexpr std::size_t OPERATION_KIND_COUNT = 37;

namespace detail {
inline constexpr std::array<std::string_view, OPERATION_KIND_COUNT> kind_names{
    "Reduce",           "Map",
    "Unzip",            "Zip",
    "Addition",         "Subtraction",
    "Multiplication",   "LessThan",
    "LessOrEqualThan",  "GreaterThan",
    "GreaterOrEqualThan", "PublicOutputEquality",
    "Equals",           "Cast",
    "InputReference",   "LiteralReference",
    "TavexFunctionArgRef", "Modulo",
    "Power",            "Division",
    "TavexFunctionCall", "ArrayAccessor",
    "TupleAccessor",    "New",
    "Random",           "IfElse",
    "Reveal",           "Not",
    "LeftShift",        "RightShift",
    "TruncPr",          "InnerProduct",
    "NotEquals",        "BooleanAnd",
    "BooleanOr",        "BooleanXor",
    "EcdsaSign",
};
inline constexpr std::array<std::string_view, OPERATION_KIND_COUNT> kind_words{
    "reduce",
    "map",
    "unzip",
    "zip",
    "Addition",
    "Subtraction",
    "Multiplication",
    "less-than",
    "less-or-equal-than",
    "greater-than",
    "greater-or-equal-than",
    "public-output-equality",
    "equals",
    "cast",
    "input",
    "literal",
    "tavex function argument reference",
    "Modulo",
    "Power",
    "Division",
    "tavex function call",
    "array accessor",
    "tuple accessor",
    "new compound type",
    "random",
    "if-else",
    "reveal",
    "not",
    "left-shift",
    "right-shift",
    "trunc-pr",
    "inner-product",
    "not-equals",
    "boolean-and",
    "boolean-or",
    "boolean-xor",
    "EcdsaSign",
};
}  // namespace detail

// The kind's own name ("LessOrEqualThan"): record names, debug texts, text form lines.
constexpr std::string_view kind_name(OperationKind kind) noexcept {
    return detail::kind_names[static_cast<std::size_t>(kind)];
}
// The word that names the kind in messages ("less-or-equal-than"), what `name()` gives.
constexpr std::string_view kind_word(OperationKind kind) noexcept {
    return detail::kind_words[static_cast<std::size_t>(kind)];
}

constexpr bool is_two_operand_kind(OperationKind kind) noexcept {
    switch (kind) {
        case OperationKind::Zip:
        case OperationKind::Addition:
        case OperationKind::Subtraction:
        case OperationKind::Multiplication:
        case OperationKind::LessThan:
        case OperationKind::LessOrEqualThan:
        case OperationKind::GreaterThan:
        case OperationKind::GreaterOrEqualThan:
        case OperationKind::PublicOutputEquality:
        case OperationKind::Equals:
        case OperationKind::Modulo:
        case OperationKind::Power:
        case OperationKind::Division:
        case OperationKind::LeftShift:
        case OperationKind::RightShift:
        case OperationKind::TruncPr:
        case OperationKind::InnerProduct:
        case OperationKind::NotEquals:
        case OperationKind::BooleanAnd:
        case OperationKind::BooleanOr:
        case OperationKind::BooleanXor:
        case OperationKind::EcdsaSign:
            return true;
        default:
            return false;
    }
}

constexpr bool is_one_operand_kind(OperationKind kind) noexcept {
    return kind == OperationKind::Unzip || kind == OperationKind::Reveal ||
           kind == OperationKind::Not;
}

// The half of a pair that a `TupleAccessor` reads.
enum class TupleIndex : std::uint8_t { Left, Right };
// "left" / "right"
std::string_view to_string(TupleIndex index) noexcept;
// "Left" / "Right"
std::string_view debug_string(TupleIndex index) noexcept;

// ---- records -------------------------------------------------------------------------------

template <OperationKind K>
    requires(is_two_operand_kind(K))
struct TwoOperandRecord {
    static constexpr OperationKind kind = K;
    OperationId id{};
    OperationId left{};
    OperationId right{};
    tavex_type::TavexType ty{};
    SourceRefIndex source_ref_index{};
};

template <OperationKind K>
    requires(is_one_operand_kind(K))
struct OneOperandRecord {
    static constexpr OperationKind kind = K;
    OperationId id{};
    OperationId this_{};
    tavex_type::TavexType ty{};
    SourceRefIndex source_ref_index{};
};

template <OperationKind K>
    requires(K == OperationKind::InputReference || K == OperationKind::LiteralReference)
struct ReferenceRecord {
    static constexpr OperationKind kind = K;
    OperationId id{};
    std::string refers_to{};  // the name of an input or literal of the program
    tavex_type::TavexType ty{};
    SourceRefIndex source_ref_index{};
};

// Folds the array `inner` with the function `function_id`, starting from `initial`.
struct Reduce {
    static constexpr OperationKind kind = OperationKind::Reduce;
    OperationId id{};
    OperationId function_id{};
    OperationId inner{};
    OperationId initial{};
    tavex_type::TavexType ty{};
    SourceRefIndex source_ref_index{};
};

// Applies the function `function_id` to each element of the array `inner`.
struct Map {
    static constexpr OperationKind kind = OperationKind::Map;
    OperationId id{};
    OperationId function_id{};
    OperationId inner{};
    tavex_type::TavexType ty{};
    SourceRefIndex source_ref_index{};
};

using Unzip = OneOperandRecord<OperationKind::Unzip>;
using Zip = TwoOperandRecord<OperationKind::Zip>;
using Addition = TwoOperandRecord<OperationKind::Addition>;
using Subtraction = TwoOperandRecord<OperationKind::Subtraction>;
using Multiplication = TwoOperandRecord<OperationKind::Multiplication>;
using LessThan = TwoOperandRecord<OperationKind::LessThan>;
using LessOrEqualThan = TwoOperandRecord<OperationKind::LessOrEqualThan>;
using GreaterThan = TwoOperandRecord<OperationKind::GreaterThan>;
using GreaterOrEqualThan = TwoOperandRecord<OperationKind::GreaterOrEqualThan>;
using PublicOutputEquality = TwoOperandRecord<OperationKind::PublicOutputEquality>;
using Equals = TwoOperandRecord<OperationKind::Equals>;

// Casts `target` to the type `to`; `ty` is the result type.
struct Cast {
    static constexpr OperationKind kind = OperationKind::Cast;
    OperationId id{};
    tavex_type::TavexType to{};
    OperationId target{};
    tavex_type::TavexType ty{};
    SourceRefIndex source_ref_index{};
};

using InputReference = ReferenceRecord<OperationKind::InputReference>;
using LiteralReference = ReferenceRecord<OperationKind::LiteralReference>;

// Reads the argument `refers_to` of the function `function_id`.
struct TavexFunctionArgRef {
    static constexpr OperationKind kind = OperationKind::TavexFunctionArgRef;
    OperationId id{};
    OperationId function_id{};
    std::string refers_to{};
    tavex_type::TavexType ty{};
    SourceRefIndex source_ref_index{};
};

using Modulo = TwoOperandRecord<OperationKind::Modulo>;
using Power = TwoOperandRecord<OperationKind::Power>;
using Division = TwoOperandRecord<OperationKind::Division>;

// Calls the function `function_id` with `args`, one operand per argument in argument order.
struct TavexFunctionCall {
    static constexpr OperationKind kind = OperationKind::TavexFunctionCall;
    OperationId id{};
    OperationId function_id{};
    tavex_type::TavexType return_type{};
    SourceRefIndex source_ref_index{};
    std::vector<OperationId> args{};
};

// Element `index` of the array `source`.
struct ArrayAccessor {
    static constexpr OperationKind kind = OperationKind::ArrayAccessor;
    OperationId id{};
    std::uint64_t index = 0;
    OperationId source{};
    tavex_type::TavexType ty{};
    SourceRefIndex source_ref_index{};
};

// One half of the pair `source`.
struct TupleAccessor {
    static constexpr OperationKind kind = OperationKind::TupleAccessor;
    OperationId id{};
    TupleIndex index = TupleIndex::Left;
    OperationId source{};
    tavex_type::TavexType ty{};
    SourceRefIndex source_ref_index{};
};

// A compound value of type `ty` made of `elements`, in element order.
struct New {
    static constexpr OperationKind kind = OperationKind::New;
    OperationId id{};
    tavex_type::TavexType ty{};
    std::vector<OperationId> elements{};
    SourceRefIndex source_ref_index{};
};

struct Random {
    static constexpr OperationKind kind = OperationKind::Random;
    OperationId id{};
    tavex_type::TavexType ty{};
    SourceRefIndex source_ref_index{};
};

// `arg_0` when the condition `this_` holds, otherwise `arg_1`.
struct IfElse {
    static constexpr OperationKind kind = OperationKind::IfElse;
    OperationId id{};
    OperationId this_{};
    OperationId arg_0{};
    OperationId arg_1{};
    tavex_type::TavexType ty{};
    SourceRefIndex source_ref_index{};
};

using Reveal = OneOperandRecord<OperationKind::Reveal>;
using Not = OneOperandRecord<OperationKind::Not>;
using LeftShift = TwoOperandRecord<OperationKind::LeftShift>;
using RightShift = TwoOperandRecord<OperationKind::RightShift>;
using TruncPr = TwoOperandRecord<OperationKind::TruncPr>;
using InnerProduct = TwoOperandRecord<OperationKind::InnerProduct>;
using NotEquals = TwoOperandRecord<OperationKind::NotEquals>;
using BooleanAnd = TwoOperandRecord<OperationKind::BooleanAnd>;
using BooleanOr = TwoOperandRecord<OperationKind::BooleanOr>;
using BooleanXor = TwoOperandRecord<OperationKind::BooleanXor>;
using EcdsaSign = TwoOperandRecord<OperationKind::EcdsaSign>;

// True for the thirty-seven record types above.
template <class R>
concept OperationRecord = requires {
    { R::kind } -> std::convertible_to<OperationKind>;
};

// ---- element interfaces of the records (see elements.hpp) -----------------------------------

template <OperationRecord R>
constexpr OperationId id(const R& record) noexcept {
    return record.id;
}
template <OperationRecord R>
constexpr void set_id(R& record, OperationId new_id) noexcept {
    record.id = new_id;
}
template <OperationRecord R>
constexpr std::string_view name(const R&) noexcept {
    return kind_word(R::kind);
}
template <OperationRecord R>
    requires requires(const R& record) { record.ty; }
constexpr const tavex_type::TavexType& ty(const R& record) noexcept {
    return record.ty;
}
constexpr const tavex_type::TavexType& ty(const TavexFunctionCall& record) noexcept {
    return record.return_type;
}
template <OperationRecord R>
constexpr SourceRefIndex source_ref_index(const R& record) noexcept {
    return record.source_ref_index;
}

template <OperationKind K>
std::vector<OperationId> operands(const TwoOperandRecord<K>& record) {
    return {record.left, record.right};
}
template <OperationKind K>
std::vector<OperationId> operands(const OneOperandRecord<K>& record) {
    return {record.this_};
}
inline std::vector<OperationId> operands(const IfElse& record) {
    return {record.this_, record.arg_0, record.arg_1};
}

template <OperationKind K>
constexpr OperationId left(const TwoOperandRecord<K>& record) noexcept {
    return record.left;
}
template <OperationKind K>
constexpr OperationId right(const TwoOperandRecord<K>& record) noexcept {
    return record.right;
}
template <OperationKind K>
constexpr bool public_output_only(const TwoOperandRecord<K>&) noexcept {
    return K == OperationKind::PublicOutputEquality;
}

template <OperationKind K>
constexpr OperationId operand(const OneOperandRecord<K>& record) noexcept {
    return record.this_;
}

// ---- Operation ----------------------------------------------------------------------------

class Operation {
  public:
    // The records in tag order: `variant().index()` is the tag.
    using Variant = std::variant<Reduce, Map, Unzip, Zip, Addition, Subtraction, Multiplication,
                                 LessThan, LessOrEqualThan, GreaterThan, GreaterOrEqualThan,
                                 PublicOutputEquality, Equals, Cast, InputReference,
                                 LiteralReference, TavexFunctionArgRef, Modulo, Power, Division,
                                 TavexFunctionCall, ArrayAccessor, TupleAccessor, New, Random,
                                 IfElse, Reveal, Not, LeftShift, RightShift, TruncPr, InnerProduct,
                                 NotEquals, BooleanAnd, BooleanOr, BooleanXor, EcdsaSign>;
    static_assert(std::variant_size_v<Variant> == OPERATION_KIND_COUNT);

    template <class R>
        requires OperationRecord<std::remove_cvref_t<R>>
    Operation(R&& record)  // NOLINT: an operation is its record
        : variant_(std::in_place_type<std::remove_cvref_t<R>>, std::forward<R>(record)) {}

    OperationKind kind() const noexcept { return static_cast<OperationKind>(variant_.index()); }
    const Variant& variant() const noexcept { return variant_; }
    Variant& variant() noexcept { return variant_; }

    // The record when the operation is of its kind, otherwise null.
    template <OperationRecord R>
    const R* get_if() const noexcept {
        return std::get_if<R>(&variant_);
    }
    template <OperationRecord R>
    R* get_if() noexcept {
        return std::get_if<R>(&variant_);
    }

    // Calls `f` with the record.
    template <class F>
    decltype(auto) visit(F&& f) const {
        return std::visit(std::forward<F>(f), variant_);
    }
    template <class F>
    decltype(auto) visit(F&& f) {
        return std::visit(std::forward<F>(f), variant_);
    }

    OperationId id() const noexcept;
    void set_id(OperationId new_id) noexcept;
    // The result type: `ty`, or a call's `return_type`.
    const tavex_type::TavexType& ty() const noexcept;
    SourceRefIndex source_ref_index() const noexcept;
    // The kind's word, for example "less-than" (see `kind_word`).
    std::string_view name() const noexcept { return kind_word(kind()); }

    // The operations whose results this one reads, in operand order, repeats kept: [left,
    // right]; [this]; IfElse [this, arg_0, arg_1]; Cast [target]; accessors [source]; Map and
    // Reduce [inner] (not `initial`); New its elements; none for the three reference kinds,
    // TavexFunctionCall (not its `args`) and Random. A new list each call.
    std::vector<OperationId> incoming_operations() const;

    // The operation's line of the program text form, without its line feed: the kind line
    // padded with blanks to 100 bytes, then "# " and the source information of
    // `source_ref_index` in `program`.
    std::string text_repr(const ProgramMIR& program) const;

    // One line: "BooleanAnd(BooleanAnd { id: OperationId(7), left: OperationId(3), ... })".
    std::string debug_string() const;

  private:
    Variant variant_;
};

// The element interfaces that `Operation` shares with its records (see elements.hpp), read
// from the record it holds. Identity stays with the members `id` and `set_id`: an operation is
// not an `IdentifiableElement`.
inline const tavex_type::TavexType& ty(const Operation& operation) noexcept {
    return operation.ty();
}
inline std::string_view name(const Operation& operation) noexcept { return operation.name(); }
inline SourceRefIndex source_ref_index(const Operation& operation) noexcept {
    return operation.source_ref_index();
}

}  // namespace mir_model::model
