// The translations of single program operations into bytecode records.

#include <string>
#include <string_view>

#include "jit_compiler/mir2bytecode.hpp"

namespace jit_compiler::mir2bytecode {

namespace bytecode = models::bytecode;
using basic_types::Err;
using mir_model::model::OperationKind;
using tavex_type::TavexTypeKind;

namespace {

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
    return models::SourceRefIndex{index.value()};
}

// An operand's address; a failure names the record being built.
Outcome<BytecodeAddress> operand_address(const MIR2BytecodeContext& context,
                                         mir_model::OperationId id, std::string_view record) {
    auto address = context.operation_address(id);
    if (!address) {
        return Err{MIR2BytecodeError::bytecode_element_not_created(std::string(record),
                                                                   address.error().to_string())};
    }
    return *address;
}

OperationTransformation single(bytecode::Operation operation) {
    OperationList list;
    list.push_back(std::move(operation));
    return list;
}

// The members a value of `ty` has, for the compound kinds.
std::optional<std::uint64_t> declared_members(const tavex_type::TavexType& ty) {
    switch (ty.to_type_kind()) {
        case TavexTypeKind::Array:
            return ty.array().size;
        case TavexTypeKind::Tuple:
            return 2;
        case TavexTypeKind::NTuple:
            return ty.n_tuple().types.size();
        case TavexTypeKind::Object:
            return ty.object().types.size();
        default:
            return std::nullopt;
    }
}

// Reveals and inner products reserve protocol memory by their declared result, whatever
// their operands hold: a declaration wider than the value would plan cells nothing fills.
MIR2BytecodeError declared_result_mismatch(std::string_view record_name, mir_model::OperationId id,
                                           const tavex_type::TavexType& declared,
                                           const tavex_type::TavexType& value) {
    return MIR2BytecodeError::declared_type_mismatch(
        std::string(record_name) + " " + id.to_string(), declared.to_string(), value.to_string());
}

// A reveal gives its operand's public form; an operand without one is left to the protocol,
// which refuses it.
Outcome<void> check_revealed_type(const MIR2BytecodeContext& context,
                                  const mir_model::model::Reveal& record, BytecodeAddress operand) {
    ZARNEL_TRY(const tavex_type::TavexType* operand_type,
               context.bytecode().memory_element_type(operand));
    auto revealed = operand_type->as_public();
    if (!revealed || record.ty == *revealed) return {};
    return Err{declared_result_mismatch(bytecode::Reveal::name, record.id, record.ty, *revealed)};
}

// An inner product gives one number of its vectors' element kind (its visibility is the
// protocol's choice); operands that are not arrays are left to the protocol.
Outcome<void> check_inner_product_type(const MIR2BytecodeContext& context,
                                       const mir_model::model::InnerProduct& record,
                                       BytecodeAddress left) {
    ZARNEL_TRY(const tavex_type::TavexType* left_type,
               context.bytecode().memory_element_type(left));
    if (left_type->to_type_kind() != TavexTypeKind::Array) return {};
    const tavex_type::TavexType& element = left_type->array().inner_type;
    if (record.ty.is_primitive() && record.ty.has_same_underlying_type(element)) return {};
    return Err{
        declared_result_mismatch(bytecode::InnerProduct::name, record.id, record.ty, element)};
}

}  // namespace

template <OperationKind K>
Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext& context,
                                          const mir_model::model::TwoOperandRecord<K>& record) {
    using Record = typename RecordOf<K>::type;
    ZARNEL_TRY(const BytecodeAddress left, operand_address(context, record.left, Record::name));
    ZARNEL_TRY(const BytecodeAddress right, operand_address(context, record.right, Record::name));
    if constexpr (K == OperationKind::InnerProduct) {
        ZARNEL_TRY_VOID(check_inner_product_type(context, record, left));
    }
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
    if constexpr (K == OperationKind::Reveal) {
        ZARNEL_TRY_VOID(check_revealed_type(context, record, operand));
    }
    return single(Record{.ty = record.ty,
                         .operand = operand,
                         .address = {},
                         .source_ref_index = source_ref(record.source_ref_index)});
}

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
    ZARNEL_TRY(const BytecodeAddress cond, operand_address(context, record.this_, name));
    ZARNEL_TRY(const BytecodeAddress left, operand_address(context, record.arg_0, name));
    ZARNEL_TRY(const BytecodeAddress right, operand_address(context, record.arg_1, name));
    return single(bytecode::IfElse{.ty = record.ty,
                                   .cond = cond,
                                   .left = left,
                                   .right = right,
                                   .address = {},
                                   .source_ref_index = source_ref(record.source_ref_index)});
}

Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext& context,
                                          const mir_model::model::New& record) {
    // Accessors find a member one cell behind the header per earlier member, so a value with
    // fewer or more elements than its type declares would hand out other operations' values.
    const std::optional<std::uint64_t> members = declared_members(record.ty);
    if (members && *members != record.elements.size()) {
        return Err{MIR2BytecodeError::new_element_count_mismatch(record.id, *members,
                                                                 record.elements.size())};
    }
    const models::SourceRefIndex index = source_ref(record.source_ref_index);
    // Every `Get` holds its element's type: counted as it is made, so that many elements of one
    // wide type are refused before the passes read that type once per element.
    const std::uint64_t limit = context.type_nodes_left();
    std::uint64_t type_nodes = models::memory::compound_type_nodes(record.ty, limit);
    if (type_nodes > limit) return Err{MIR2BytecodeError::type_nodes_limit_exceeded()};
    OperationList list;
    list.reserve(record.elements.size() + 1);
    list.push_back(bytecode::New{.ty = record.ty, .address = {}, .source_ref_index = index});
    for (const mir_model::OperationId element : record.elements) {
        ZARNEL_TRY(const BytecodeAddress source, context.operation_address(element));
        ZARNEL_TRY(const tavex_type::TavexType* type,
                   context.bytecode().memory_element_type(source));
        type_nodes += models::memory::compound_type_nodes(*type, limit - type_nodes);
        if (type_nodes > limit) return Err{MIR2BytecodeError::type_nodes_limit_exceeded()};
        list.push_back(bytecode::Get{
            .ty = *type, .source = source, .address = {}, .source_ref_index = index});
    }
    return list;
}

Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext&,
                                          const mir_model::model::Random& record) {
    return single(bytecode::Random{
        .ty = record.ty, .address = {}, .source_ref_index = source_ref(record.source_ref_index)});
}

Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext& context,
                                          const mir_model::model::LiteralReference& record) {
    ZARNEL_TRY(const BytecodeAddress literal, context.literal_address(record.refers_to));
    // Accessors and protocols read the reference's type: one that is not the literal's would
    // make them take other operations' values for its members, or a public value for a
    // secret one.
    ZARNEL_TRY(const bytecode::Literal* value, context.bytecode().literal(literal));
    if (value != nullptr && !(value->ty == record.ty)) {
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
