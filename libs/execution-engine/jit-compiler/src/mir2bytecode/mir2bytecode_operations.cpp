// The translations of single program operations into bytecode records.

#include <string>
#include <string_view>

#include "declared_type.hpp"
#include "jit_compiler/mir2bytecode.hpp"
#include "tavex_type/type_table.hpp"

namespace jit_compiler::mir2bytecode {

namespace bytecode = models::bytecode;
using basic_types::Err;
using mir_model::model::OperationKind;
using tavex_type::TavexType;
using tavex_type::TavexTypeKind;

namespace {

// Maps each operation kind to the bytecode record type of the same name. The kinds specialized
// below are the only ones the generic from_mir templates can translate; any other kind has no
// definition and fails to compile.
template <OperationKind K>
struct RecordOf;
#define JIT_COMPILER_RECORD_OF(kind) \
    template <>                      \
    struct RecordOf<OperationKind::kind> { using type = bytecode::kind; };
JIT_COMPILER_RECORD_OF(Addition)
JIT_COMPILER_RECORD_OF(Subtraction)
JIT_COMPILER_RECORD_OF(Multiplication)
JIT_COMPILER_RECORD_OF(Modulo)
JIT_COMPILER_RECORD_OF(Power)
JIT_COMPILER_RECORD_OF(LeftShift)
JIT_COMPILER_RECORD_OF(RightShift)
JIT_COMPILER_RECORD_OF(TruncPr)
JIT_COMPILER_RECORD_OF(Division)
JIT_COMPILER_RECORD_OF(Equals)
JIT_COMPILER_RECORD_OF(LessThan)
JIT_COMPILER_RECORD_OF(PublicOutputEquality)
JIT_COMPILER_RECORD_OF(InnerProduct)
JIT_COMPILER_RECORD_OF(EcdsaSign)
JIT_COMPILER_RECORD_OF(Not)
JIT_COMPILER_RECORD_OF(Reveal)
#undef JIT_COMPILER_RECORD_OF

models::SourceRefIndex source_ref(mir_model::SourceRefIndex index) {
    // The MIR and bytecode source-reference indices hold the same value in different types.
    return models::SourceRefIndex{index.value()};
}

// An operand's address; a failure names the record being built.
Outcome<BytecodeAddress> operand_address(const MIR2BytecodeContext& context,
                                         mir_model::OperationId id, std::string_view record) {
    // A context failure is rewrapped as BytecodeElementNotCreated with the record name first and
    // the original message second, so for an Addition it reads "construction of Addition failed: "
    // followed by that message.
    auto address = context.operation_address(id);
    if (!address) {
        return Err{MIR2BytecodeError::bytecode_element_not_created(std::string(record),
                                                                   address.error().to_string())};
    }
    return *address;
}

// Wraps one record in a list, because other translations, such as New, emit several records for
// one operation.
OperationTransformation single(bytecode::Operation operation) {
    OperationList list;
    list.push_back(std::move(operation));
    return list;
}

// The type at an operand's address: the result type of the operation there.
Outcome<const TavexType*> operand_type(const MIR2BytecodeContext& context,
                                       BytecodeAddress operand) {
    // For a heap address this reads the type of an operation already added to the bytecode memory,
    // so an operand's operation must be translated and added before the operations that read it.
    ZARNEL_TRY(const TavexType* type, context.bytecode().memory_element_type(operand));
    return type;
}

// How a two-operand kind gives its result type from its operands' types.
enum class ResultRule : std::uint8_t {
    // The shape and leaf kinds of both operands.
    BothOperands,
    // The left operand's (the shifted or truncated value's); the right is an amount.
    LeftOperand,
    // A truth value, secret when an operand is.
    Comparison,
    // A public truth value.
    PublicComparison,
    // One element of the vectors, when the left operand is an array; otherwise the protocol
    // refuses the operands.
    VectorElement,
    // A signature.
    Signature,
};

// Every kind without a case here, e.g. Addition, Subtraction, Multiplication, Modulo, Power or
// Division, falls to BothOperands.
constexpr ResultRule result_rule(OperationKind kind) noexcept {
    switch (kind) {
        case OperationKind::LeftShift:
        case OperationKind::RightShift:
        case OperationKind::TruncPr:
            return ResultRule::LeftOperand;
        case OperationKind::LessThan:
        case OperationKind::Equals:
            return ResultRule::Comparison;
        case OperationKind::PublicOutputEquality:
            return ResultRule::PublicComparison;
        case OperationKind::InnerProduct:
            return ResultRule::VectorElement;
        case OperationKind::EcdsaSign:
            return ResultRule::Signature;
        default:
            return ResultRule::BothOperands;
    }
}

// The declared result against what the kind's rule gives: the record reserves protocol memory
// by it, and the operations that read the result take it for the value's type.
template <OperationKind K>
Outcome<void> check_result_type(const MIR2BytecodeContext& context,
                                const mir_model::model::TwoOperandRecord<K>& record,
                                BytecodeAddress left, BytecodeAddress right) {
    using Record = typename RecordOf<K>::type;
    // Both operand types are read before the switch even for rules that use one of them, so an
    // operand with no type fails every kind.
    ZARNEL_TRY(const TavexType* left_type, operand_type(context, left));
    ZARNEL_TRY(const TavexType* right_type, operand_type(context, right));
    // Handed to check_declared_type as a callable, which gets the label "<record name> <id>" only
    // by calling it.
    const auto element = [&] { return std::string(Record::name) + " " + record.id.to_string(); };
    switch (result_rule(K)) {
        case ResultRule::BothOperands:
            // The left operand's type is checked first, so when both differ from the declaration
            // the left mismatch is the one reported.
            ZARNEL_TRY_VOID(check_declared_type(element, record.ty, *left_type));
            return check_declared_type(element, record.ty, *right_type);
        case ResultRule::LeftOperand:
            return check_declared_type(element, record.ty, *left_type);
        case ResultRule::Comparison: {
            // E.g. a public left and a secret right operand give a secret boolean; only two
            // non-secret operands give a public boolean.
            const TavexType value = left_type->is_secret() || right_type->is_secret()
                                        ? TavexType::new_secret_boolean()
                                        : TavexType::new_boolean();
            return check_declared_type(element, record.ty, value);
        }
        case ResultRule::PublicComparison:
            return check_declared_type(element, record.ty, TavexType::new_boolean());
        case ResultRule::VectorElement:
            // A non-array left operand is not checked here; the protocol refuses it later.
            if (left_type->to_type_kind() != TavexTypeKind::Array) return {};
            return check_declared_type(element, record.ty, left_type->array().inner_type);
        case ResultRule::Signature:
            return check_declared_type(element, record.ty, TavexType::new_ecdsa_signature());
    }
    // Reached only for a rule value outside the enumerators.
    return {};
}

}  // namespace

// With an active type table both types are interned and the interned results compared; without one
// the types' operator== decides.
bool same_type(const TavexType& a, const TavexType& b) {
    tavex_type::TypeTable* table = tavex_type::TypeTable::active();
    if (table == nullptr) return a == b;
    return table->intern(a) == table->intern(b);
}

// The declaration matches when the types are the same, or when both have an as_public form and
// those forms are the same; a declared type without such a form must match exactly.
bool describes(const TavexType& declared, const TavexType& value) {
    if (same_type(declared, value)) return true;
    const auto declared_form = declared.as_public();
    if (!declared_form) return false;
    const auto value_form = value.as_public();
    return value_form && same_type(*declared_form, *value_form);
}

template <OperationKind K>
Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext& context,
                                          const mir_model::model::TwoOperandRecord<K>& record) {
    using Record = typename RecordOf<K>::type;
    // Operand addresses are resolved before any type check, so an unresolved operand is reported
    // as a failed construction rather than as a type mismatch.
    ZARNEL_TRY(const BytecodeAddress left, operand_address(context, record.left, Record::name));
    ZARNEL_TRY(const BytecodeAddress right, operand_address(context, record.right, Record::name));
    ZARNEL_TRY_VOID(check_result_type(context, record, left, right));
    // The result address is left empty by this translation; only the type, operands and source
    // reference are filled.
    return single(Record{.ty = record.ty,
                         .left = left,
                         .right = right,
                         .address = {},
                         .source_ref_index = source_ref(record.source_ref_index)});
}

template <OperationKind K>
Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext& context,
                                          const mir_model::model::OneOperandRecord<K>& record) {
    using Record = typename RecordOf<K>::type;
    ZARNEL_TRY(const BytecodeAddress operand,
               operand_address(context, record.this_, Record::name));
    ZARNEL_TRY(const TavexType* operand_value, operand_type(context, operand));
    const auto element = [&] { return std::string(Record::name) + " " + record.id.to_string(); };
    if constexpr (K == OperationKind::Reveal) {
        // A reveal gives its operand's public form; an operand without one is left to the
        // protocol, which refuses it.
        const auto revealed = operand_value->as_public();
        if (revealed) ZARNEL_TRY_VOID(check_declared_type(element, record.ty, *revealed));
    } else {
        // Not keeps its operand's type, so the declaration must match the operand's type.
        ZARNEL_TRY_VOID(check_declared_type(element, record.ty, *operand_value));
    }
    return single(Record{.ty = record.ty,
                         .operand = operand,
                         .address = {},
                         .source_ref_index = source_ref(record.source_ref_index)});
}

// Explicit instantiations for each kind in RecordOf, so callers in other translation units can
// link against these templates without seeing their bodies.
#define JIT_COMPILER_FROM_MIR(shape, kind)                                   \
    template Outcome<OperationTransformation> from_mir<OperationKind::kind>( \
        const MIR2BytecodeContext&, const mir_model::model::shape<OperationKind::kind>&);
JIT_COMPILER_FROM_MIR(TwoOperandRecord, Addition)
JIT_COMPILER_FROM_MIR(TwoOperandRecord, Subtraction)
JIT_COMPILER_FROM_MIR(TwoOperandRecord, Multiplication)
JIT_COMPILER_FROM_MIR(TwoOperandRecord, Modulo)
JIT_COMPILER_FROM_MIR(TwoOperandRecord, Power)
JIT_COMPILER_FROM_MIR(TwoOperandRecord, LeftShift)
JIT_COMPILER_FROM_MIR(TwoOperandRecord, RightShift)
JIT_COMPILER_FROM_MIR(TwoOperandRecord, TruncPr)
JIT_COMPILER_FROM_MIR(TwoOperandRecord, Division)
JIT_COMPILER_FROM_MIR(TwoOperandRecord, Equals)
JIT_COMPILER_FROM_MIR(TwoOperandRecord, LessThan)
JIT_COMPILER_FROM_MIR(TwoOperandRecord, PublicOutputEquality)
JIT_COMPILER_FROM_MIR(TwoOperandRecord, InnerProduct)
JIT_COMPILER_FROM_MIR(TwoOperandRecord, EcdsaSign)
JIT_COMPILER_FROM_MIR(OneOperandRecord, Not)
JIT_COMPILER_FROM_MIR(OneOperandRecord, Reveal)
#undef JIT_COMPILER_FROM_MIR

Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext& context,
                                          const mir_model::model::IfElse& record) {
    const std::string_view name = bytecode::IfElse::name;
    // The condition's address is resolved but its type is not checked; only the two branches are
    // compared with the declaration.
    ZARNEL_TRY(const BytecodeAddress cond, operand_address(context, record.this_, name));
    ZARNEL_TRY(const BytecodeAddress left, operand_address(context, record.arg_0, name));
    ZARNEL_TRY(const BytecodeAddress right, operand_address(context, record.arg_1, name));
    // The choice has the branches' type: its protocol asks for both in the declared one.
    const auto element = [&] { return std::string(name) + " " + record.id.to_string(); };
    ZARNEL_TRY(const TavexType* left_type, operand_type(context, left));
    // The left branch is checked before the right branch's type is read, so a left mismatch is
    // reported first.
    ZARNEL_TRY_VOID(check_declared_type(element, record.ty, *left_type));
    ZARNEL_TRY(const TavexType* right_type, operand_type(context, right));
    ZARNEL_TRY_VOID(check_declared_type(element, record.ty, *right_type));
    return single(bytecode::IfElse{.ty = record.ty,
                                   .cond = cond,
                                   .left = left,
                                   .right = right,
                                   .address = {},
                                   .source_ref_index = source_ref(record.source_ref_index)});
}

Outcome<bytecode::New> new_header(const MIR2BytecodeContext& context,
                                  const mir_model::model::New& record) {
    // Accessors find a member one cell behind the header per earlier member, and adapters ask
    // for each member in its declared type: a value with fewer or more elements than its type
    // declares, or an element of another type, would hand out other operations' values.
    const std::uint64_t members = models::memory::member_count(record.ty).value_or(0);
    // E.g. an array type of size 3 built from 2 elements fails with members 3 and elements 2. A
    // type with no members counts as 0, so it must come with no elements.
    if (members != record.elements.size()) {
        return Err{MIR2BytecodeError::new_element_count_mismatch(record.id, members,
                                                                 record.elements.size())};
    }
    // new_elements_left() is the budget still open to the program's New operations; the error
    // reports the whole limit, computed from the program's operation count, not what remains.
    if (members > context.new_elements_left()) {
        return Err{MIR2BytecodeError::new_elements_limit_exceeded(
            models::memory::new_elements_limit(context.operations().size()))};
    }
    return bytecode::New{
        .ty = record.ty, .address = {}, .source_ref_index = source_ref(record.source_ref_index)};
}

Outcome<bytecode::Get> new_element(const MIR2BytecodeContext& context,
                                   const mir_model::model::New& record, std::uint64_t position) {
    // The element's operation must already have an address; a failure here is passed up as the
    // context gives it, not rewrapped the way operand_address does.
    ZARNEL_TRY(const BytecodeAddress source, context.operation_address(record.elements[position]));
    ZARNEL_TRY(const TavexType* type, operand_type(context, source));
    // Each element is checked against the member type at its position, e.g. position 1 of a pair
    // against the pair's right type.
    ZARNEL_TRY_VOID(check_declared_type(
        [&] { return "element " + std::to_string(position) + " of New " + record.id.to_string(); },
        models::memory::member_type(record.ty, position), *type));
    // The Get takes the element's own type, which the check above has related to the declared
    // member type.
    return bytecode::Get{.ty = *type,
                         .source = source,
                         .address = {},
                         .source_ref_index = source_ref(record.source_ref_index)};
}

Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext& context,
                                          const mir_model::model::New& record) {
    ZARNEL_TRY(bytecode::New header, new_header(context, record));
    OperationList list;
    // One header plus one Get per element, in that order: accessors find member i one cell per
    // earlier member behind the header.
    list.reserve(record.elements.size() + 1);
    list.push_back(std::move(header));
    // Elements go in position order; the first failing element ends the translation and no partial
    // list is returned.
    for (std::uint64_t position = 0; position < record.elements.size(); ++position) {
        ZARNEL_TRY(bytecode::Get element, new_element(context, record, position));
        list.push_back(std::move(element));
    }
    return list;
}

Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext&,
                                          const mir_model::model::Random& record) {
    // Random reads no operands, so the context is unused and the translation cannot fail.
    return single(bytecode::Random{
        .ty = record.ty, .address = {}, .source_ref_index = source_ref(record.source_ref_index)});
}

Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext& context,
                                          const mir_model::model::LiteralReference& record) {
    // The reference is resolved by its name, and the literal's record is fetched by the address
    // found.
    ZARNEL_TRY(const BytecodeAddress literal, context.literal_address(record.refers_to));
    // Accessors and protocols read the reference's type: one that is not the literal's would
    // make them take other operations' values for its members, or a public value for a
    // secret one.
    ZARNEL_TRY(const bytecode::Literal* value, context.bytecode().literal(literal));
    // A null record, for an address past the stored literals, skips the check; only a found
    // literal of another type fails.
    if (value != nullptr && !same_type(value->ty, record.ty)) {
        // E.g. for a reference to x the message reads "literal reference x is declared as", the
        // reference type, "but its value is", the literal's type.
        return Err{MIR2BytecodeError::declared_type_mismatch(
            "literal reference " + record.refers_to, record.ty.to_string(),
            value->ty.to_string())};
    }
    return single(bytecode::LiteralRef{.ty = record.ty,
                                       .literal_address = literal,
                                       .address = {},
                                       .source_ref_index = source_ref(record.source_ref_index)});
}

}  // namespace jit_compiler::mir2bytecode
