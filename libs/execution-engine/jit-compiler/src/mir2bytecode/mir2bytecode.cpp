#include "jit_compiler/mir2bytecode.hpp"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>

#include "tavex_compiler_backend/literal_value.hpp"

namespace jit_compiler::mir2bytecode {

namespace bytecode = models::bytecode;
using basic_types::Err;
using models::memory::address_count;
using models::memory::AddressType;
using models::memory::MAX_MEMORY_CELLS;
using mir_model::OperationId;
using mir_model::model::OperationKind;
using tavex_type::TavexType;
using tavex_type::TavexTypeKind;

namespace {

models::SourceRefIndex source_ref(mir_model::SourceRefIndex index) {
    return models::SourceRefIndex{index.value()};
}

// A refusal of the memory pools: past the cell limit (or past any count at all) is the
// program's size, everything else a failed allocation.
MIR2BytecodeError placement_error(BytecodeMemoryError error) {
    if (error.kind() == BytecodeMemoryError::Kind::CapacityExceeded ||
        error.kind() == BytecodeMemoryError::Kind::AddressCount) {
        return MIR2BytecodeError::memory_limit_exceeded(std::move(error));
    }
    return MIR2BytecodeError::memory_allocation(std::move(error));
}

// The word of the kinds the translation refuses; empty for the kinds it compiles.
constexpr std::string_view refused_kind_text(OperationKind kind) noexcept {
    switch (kind) {
        case OperationKind::Reduce:
            return "reduce";
        case OperationKind::Map:
            return "map";
        case OperationKind::Unzip:
            return "unzip";
        case OperationKind::Zip:
            return "zip";
        case OperationKind::LessOrEqualThan:
            return "less or equal than";
        case OperationKind::GreaterThan:
            return "greater than";
        case OperationKind::GreaterOrEqualThan:
            return "greater or equal than";
        case OperationKind::Cast:
            return "cast";
        case OperationKind::TavexFunctionArgRef:
            return "tavex function arg ref";
        case OperationKind::TavexFunctionCall:
            return "tavex function call";
        case OperationKind::NotEquals:
            return "not equals";
        case OperationKind::BooleanAnd:
            return "bitwise and";
        case OperationKind::BooleanOr:
            return "bitwise or";
        case OperationKind::BooleanXor:
            return "bitwise xor";
        default:
            return {};
    }
}

// The position of the operation stored under `id`; one whose own id differs is refused, since
// the plan and the address table know operations by their own ids.
Outcome<std::size_t> lookup(const OperationTable& operations, OperationId id) {
    const std::optional<std::size_t> position = operations.position(id);
    if (!position) return Err{MIR2BytecodeError::operation_not_found(id)};
    const OperationId own = operations.operation(*position).id();
    if (own != id) return Err{MIR2BytecodeError::operation_id_mismatch(own, id)};
    return *position;
}

}  // namespace

// ---- context --------------------------------------------------------------------------------

MIR2BytecodeContext MIR2BytecodeContext::with_bytecode(ProgramBytecode bytecode) && {
    bytecode_ = std::move(bytecode);
    return std::move(*this);
}

MIR2BytecodeContext MIR2BytecodeContext::with_operations(OperationTable operations) && {
    operations_ = std::move(operations);
    operation_addresses_.assign(operations_.size(), std::nullopt);
    return std::move(*this);
}

MIR2BytecodeContext MIR2BytecodeContext::with_input_names(
    const mir_model::model::InputNames& names) && {
    input_names_ = &names;
    input_addresses_.assign(names.size(), std::nullopt);
    return std::move(*this);
}

void MIR2BytecodeContext::add_party(models::Party party) {
    if (party_names_.intern(party.name).second) party_indexes_.push_back(bytecode_.parties.size());
    bytecode_.parties.push_back(std::move(party));
}

Outcome<std::size_t> MIR2BytecodeContext::party_id(std::string_view name) const {
    const std::optional<std::size_t> found = party_names_.find(name, likely_party_name_);
    if (!found) return Err{MIR2BytecodeError::party_not_found(std::string(name))};
    likely_party_name_ = *found;
    return party_indexes_[*found];
}

BytecodeAddress MIR2BytecodeContext::next_address() const noexcept {
    return BytecodeAddress(bytecode_.operations_count(), AddressType::Heap);
}

Outcome<void> MIR2BytecodeContext::add_input(std::size_t name, bytecode::Input input) {
    auto address = bytecode_.add_input(std::move(input));
    if (!address) return Err{placement_error(std::move(address).error())};
    input_addresses_[name] = *address;
    return {};
}

std::optional<BytecodeAddress> MIR2BytecodeContext::input_address(std::string_view name) const {
    if (input_names_ == nullptr) return std::nullopt;
    const std::optional<std::size_t> position = input_names_->find(name, likely_input_name_);
    if (!position) return std::nullopt;
    likely_input_name_ = *position + 1;
    return input_addresses_[*position];
}

Outcome<void> MIR2BytecodeContext::add_output(bytecode::Output output) {
    auto address = bytecode_.add_output(std::move(output));
    if (!address) return Err{placement_error(std::move(address).error())};
    return {};
}

void MIR2BytecodeContext::add_literal(bytecode::Literal literal) {
    if (literal_names_.intern(literal.name).second) {
        literal_indexes_.push_back(bytecode_.literals().size());
    }
    bytecode_.add_literal(std::move(literal));
}

Outcome<BytecodeAddress> MIR2BytecodeContext::literal_address(std::string_view name) const {
    const std::optional<std::size_t> found = literal_names_.find(name);
    if (!found) return Err{MIR2BytecodeError::literal_not_found(std::string(name))};
    return BytecodeAddress(literal_indexes_[*found], AddressType::Literals);
}

void MIR2BytecodeContext::add_operation(OperationId id, bytecode::Operation operation) {
    const BytecodeAddress address = next_address();
    bytecode_.add_operation(std::move(operation).with_address(address));
    resolve_memory_indirection(id, address);
}

void MIR2BytecodeContext::resolve_memory_indirection(OperationId id, BytecodeAddress address) {
    const std::optional<std::size_t> position = operations_.position(id);
    if (!position) return;
    std::optional<BytecodeAddress>& slot = operation_addresses_[*position];
    if (!slot) slot = address;
}

Outcome<BytecodeAddress> MIR2BytecodeContext::operation_address(OperationId id) const {
    const std::optional<std::size_t> position = operations_.position(id);
    if (!position || !operation_addresses_[*position]) {
        return Err{MIR2BytecodeError::operation_not_found(id)};
    }
    BytecodeAddress current = *operation_addresses_[*position];
    // A `Get` points at a resolved value, never at another `Get`; the bound only guards the
    // walk against a heap built by hand.
    for (std::size_t hops = 0; hops <= bytecode_.operations_count(); ++hops) {
        ZARNEL_TRY(const bytecode::Operation* operation, bytecode_.operation(current));
        if (operation == nullptr) return Err{MIR2BytecodeError::operation_not_found(id)};
        const bytecode::Get* get = operation->get_if<bytecode::Get>();
        if (get == nullptr) return current;
        current = get->source;
    }
    return Err{MIR2BytecodeError::operation_not_found(id)};
}

Outcome<void> MIR2BytecodeContext::charge_type_nodes(const OperationList& operations) {
    std::uint64_t nodes = 0;
    for (const bytecode::Operation& operation : operations) {
        nodes += models::memory::compound_type_nodes(operation.ty(), type_nodes_left_ - nodes);
        if (nodes > type_nodes_left_) return Err{MIR2BytecodeError::type_nodes_limit_exceeded()};
    }
    type_nodes_left_ -= nodes;
    return {};
}

bool MIR2BytecodeContext::is_compiled(OperationId id) const {
    const std::optional<std::size_t> position = operations_.position(id);
    return position && operation_addresses_[*position];
}

// ---- program elements ---------------------------------------------------------------------

Outcome<bytecode::Input> MIR2Bytecode::transform_input(const MIR2BytecodeContext& context,
                                                       const mir_model::Input& input) {
    ZARNEL_TRY(const std::size_t party, context.party_id(input.party));
    return bytecode::Input(party, input.name, input.ty, source_ref(input.source_ref_index));
}

Outcome<bytecode::Literal> MIR2Bytecode::transform_literal(const mir_model::Literal& literal) {
    ZARNEL_TRY(bytecode::LiteralValue value,
               tavex_compiler_backend::literal_value::LiteralValueExt::from_str(literal.value, literal.ty));
    return bytecode::Literal{literal.name, std::move(value), literal.ty};
}

Outcome<bytecode::Output> MIR2Bytecode::transform_output(const MIR2BytecodeContext& context,
                                                         const mir_model::model::Output& output) {
    ZARNEL_TRY(const std::size_t party, context.party_id(output.party));
    auto inner = context.operation_address(output.operation_id);
    if (!inner) {
        return Err{MIR2BytecodeError::bytecode_element_not_created("Output",
                                                                   inner.error().to_string())};
    }
    // The output's cells and its adapter follow its declared type: a compound one that is not
    // its value's would take whatever follows the value for the members it lacks.
    if (!output.ty.is_primitive()) {
        ZARNEL_TRY(const TavexType* value_type, context.bytecode().memory_element_type(*inner));
        if (!(*value_type == output.ty)) {
            return Err{MIR2BytecodeError::declared_type_mismatch(
                "output " + output.name, output.ty.to_string(), value_type->to_string())};
        }
    }
    return bytecode::Output(party, output.name, *inner, output.ty,
                            source_ref(output.source_ref_index));
}

// ---- planning -------------------------------------------------------------------------------

Outcome<std::vector<std::size_t>> MIR2Bytecode::create_plan(const mir_model::model::ProgramMIR& program,
                                                            const OperationTable& operations,
                                                            const mir_model::model::InputNames& names) {
    // Started: taken apart, operands pending above it on the stack; an operand found started
    // is a way back to an operation on the current path, a cycle. Finished: in the plan.
    enum class State : std::uint8_t { Unvisited, Started, Finished };
    std::vector<State> states(operations.size(), State::Unvisited);
    std::vector<std::size_t> plan;

    // The reference that reads each name, by name position; taken once a declaration has
    // put it in the plan.
    constexpr std::size_t UNREAD = SIZE_MAX;
    constexpr std::size_t TAKEN = SIZE_MAX - 1;
    std::vector<std::size_t> references(names.size(), UNREAD);
    std::size_t likely_name = 0;
    for (std::size_t position = 0; position < operations.size(); ++position) {
        const auto* reference = operations.operation(position).get_if<mir_model::model::InputReference>();
        if (reference == nullptr) continue;
        ZARNEL_TRY_VOID(lookup(operations, operations.key(position)));
        const std::optional<std::size_t> name = names.find(reference->refers_to, likely_name);
        if (!name) return Err{MIR2BytecodeError::inputs_not_exist({reference->refers_to})};
        if (references[*name] != UNREAD) {
            return Err{MIR2BytecodeError::redundant_load(reference->refers_to)};
        }
        references[*name] = position;
        states[position] = State::Finished;
        likely_name = *name + 1;
    }
    for (std::size_t input = 0; input < program.inputs.size(); ++input) {
        std::size_t& reference = references[names.of_input(input)];
        if (reference == UNREAD || reference == TAKEN) {
            return Err{MIR2BytecodeError::input_not_referenced(program.inputs[input].name)};
        }
        plan.push_back(reference);
        reference = TAKEN;
    }
    // Every declared name is taken by now; what is left are names that no input declares.
    std::vector<std::string> undeclared;
    for (std::size_t name = names.declared(); name < names.size(); ++name) {
        if (references[name] != UNREAD) undeclared.emplace_back(names.name(name));
    }
    if (!undeclared.empty()) {
        std::sort(undeclared.begin(), undeclared.end());
        return Err{MIR2BytecodeError::inputs_not_exist(std::move(undeclared))};
    }

    // Collected last output first, so that the first output's operation is on top.
    std::vector<std::size_t> stack;
    for (auto output = program.outputs.rbegin(); output != program.outputs.rend(); ++output) {
        const std::optional<std::size_t> known = operations.position(output->operation_id);
        if (known && states[*known] == State::Finished) continue;
        ZARNEL_TRY(const std::size_t position, lookup(operations, output->operation_id));
        stack.push_back(position);
    }

    std::vector<std::size_t> operands;
    while (!stack.empty()) {
        const std::size_t top = stack.back();
        if (states[top] != State::Unvisited) {
            // A repeat of a finished operation, or the second visit of a started one, whose
            // operands are all finished now.
            states[top] = State::Finished;
            stack.pop_back();
            plan.push_back(top);
            continue;
        }
        states[top] = State::Started;
        operands.clear();
        const std::vector<OperationId> incoming = operations.operation(top).incoming_operations();
        for (auto operand = incoming.rbegin(); operand != incoming.rend(); ++operand) {
            ZARNEL_TRY(const std::size_t position, lookup(operations, *operand));
            if (states[position] == State::Finished) continue;
            if (states[position] == State::Started) {
                return Err{MIR2BytecodeError::operation_cycle(*operand)};
            }
            operands.push_back(position);
        }
        if (operands.empty()) {
            states[top] = State::Finished;
            stack.pop_back();
            plan.push_back(top);
            continue;
        }
        // Collected last operand first: pushed in that order, the first operand is on top.
        stack.insert(stack.end(), operands.begin(), operands.end());
    }
    return plan;
}

// ---- operations -----------------------------------------------------------------------------

Outcome<OperationTransformation> MIR2Bytecode::transform_operation(
    const MIR2BytecodeContext& context, const mir_model::model::Operation& operation) {
    return operation.visit([&](const auto& record) -> Outcome<OperationTransformation> {
        using Record = std::remove_cvref_t<decltype(record)>;
        constexpr std::string_view refused = refused_kind_text(Record::kind);
        if constexpr (!refused.empty()) {
            return Err{MIR2BytecodeError::operation_not_supported(std::string(refused))};
        } else if constexpr (std::is_same_v<Record, mir_model::model::InputReference>) {
            return transform_input_reference(context, record);
        } else if constexpr (std::is_same_v<Record, mir_model::model::ArrayAccessor>) {
            return from_array_accessor(context, record);
        } else if constexpr (std::is_same_v<Record, mir_model::model::TupleAccessor>) {
            return from_tuple_accessor(context, record);
        } else {
            return from_mir(context, record);
        }
    });
}

Outcome<OperationTransformation> MIR2Bytecode::transform_input_reference(
    const MIR2BytecodeContext& context, const mir_model::model::InputReference& reference) {
    const std::optional<BytecodeAddress> first = context.input_address(reference.refers_to);
    if (!first) return Err{MIR2BytecodeError::input_not_found(reference.refers_to)};
    // The loads follow the reference's type over cells laid out from the declared type; a
    // reference of another type would read past its input or leave cells out.
    ZARNEL_TRY(const bytecode::Input* input, context.bytecode().input(*first));
    if (input == nullptr) return Err{MIR2BytecodeError::input_not_found(reference.refers_to)};
    if (input->ty != reference.ty) {
        return Err{MIR2BytecodeError::input_type_mismatch(
            reference.refers_to, reference.ty.to_string(), input->ty.to_string())};
    }
    ZARNEL_TRY(OperationList loads,
               create_input_load_operations(*first, reference.ty,
                                            source_ref(reference.source_ref_index),
                                            context.type_nodes_left()));
    return loads;
}

Outcome<OperationList> MIR2Bytecode::create_input_load_operations(
    BytecodeAddress first, const TavexType& ty, models::SourceRefIndex source_ref_index,
    std::uint64_t type_node_limit) {
    // One operation per cell: counted, and bounded like the pools, before any is made.
    auto count = address_count(ty);
    if (!count || *count > MAX_MEMORY_CELLS) {
        return Err{MIR2BytecodeError::memory_limit_exceeded(
            BytecodeMemoryError::capacity_exceeded())};
    }
    OperationList operations;
    operations.reserve(*count);
    // An array's element type stays on the stack once, with the copies still to expand.
    struct Pending {
        const TavexType* type;
        std::uint64_t copies;
    };
    std::vector<Pending> pending{{&ty, 1}};
    BytecodeAddress cell = first;
    std::uint64_t type_nodes = 0;
    while (!pending.empty()) {
        const TavexType& node = *pending.back().type;
        if (--pending.back().copies == 0) pending.pop_back();
        type_nodes += models::memory::compound_type_nodes(node, type_node_limit - type_nodes);
        if (type_nodes > type_node_limit) {
            return Err{MIR2BytecodeError::type_nodes_limit_exceeded()};
        }
        switch (node.to_type_kind()) {
            case TavexTypeKind::Array:
                operations.push_back(bytecode::New{
                    .ty = node, .address = {}, .source_ref_index = source_ref_index});
                if (node.array().size != 0) {
                    pending.push_back({&node.array().inner_type, node.array().size});
                }
                break;
            case TavexTypeKind::Tuple:
                operations.push_back(bytecode::New{
                    .ty = node, .address = {}, .source_ref_index = source_ref_index});
                pending.push_back({&node.tuple().right_type, 1});
                pending.push_back({&node.tuple().left_type, 1});
                break;
            case TavexTypeKind::NTuple:
            case TavexTypeKind::Object:
                return Err{MIR2BytecodeError::unsupported_input_type("new compound type")};
            default:
                operations.push_back(bytecode::Load{.ty = node,
                                                    .input_address = cell,
                                                    .address = {},
                                                    .source_ref_index = source_ref_index});
                break;
        }
        ZARNEL_TRY(cell, cell.next());
    }
    return operations;
}

Outcome<OperationTransformation> MIR2Bytecode::from_array_accessor(
    const MIR2BytecodeContext& context, const mir_model::model::ArrayAccessor& accessor) {
    ZARNEL_TRY(const BytecodeAddress source, context.operation_address(accessor.source));
    ZARNEL_TRY(const TavexType* type, context.bytecode().memory_element_type(source));
    std::uint64_t offset = 0;
    if (type->to_type_kind() == TavexTypeKind::Array) {
        // An index past the array would resolve to whatever value follows it.
        if (accessor.index >= type->array().size) {
            return Err{MIR2BytecodeError::array_accessor_offset()};
        }
        // An input's elements follow one another in full; the elements of a `New` are one
        // `Get` each. An input's cells were counted when it was placed, so this cannot fail.
        std::uint64_t stride = 1;
        if (context.is_input_load(source)) {
            ZARNEL_TRY(stride, address_count(type->array().inner_type));
        }
        offset = 1 + accessor.index * stride;
    } else {
        if (accessor.index == UINT64_MAX) return Err{MIR2BytecodeError::array_accessor_offset()};
        offset = accessor.index + 1;
    }
    ZARNEL_TRY(const BytecodeAddress element, source.advance(offset));
    return MemoryIndirection{accessor.id, element};
}

Outcome<OperationTransformation> MIR2Bytecode::from_tuple_accessor(
    const MIR2BytecodeContext& context, const mir_model::model::TupleAccessor& accessor) {
    ZARNEL_TRY(const BytecodeAddress source, context.operation_address(accessor.source));
    std::uint64_t offset = accessor.index == mir_model::model::TupleIndex::Left ? 1 : 2;
    if (context.is_input_load(source) && accessor.index == mir_model::model::TupleIndex::Right) {
        // In an input the right member follows the left member's complete cells.
        ZARNEL_TRY(const TavexType* type, context.bytecode().memory_element_type(source));
        if (type->to_type_kind() != TavexTypeKind::Tuple) {
            return Err{MIR2BytecodeError::tuple_accessor_incompatible_type()};
        }
        ZARNEL_TRY(const std::uint64_t left, address_count(type->tuple().left_type));
        offset = 1 + left;
    }
    ZARNEL_TRY(const BytecodeAddress member, source.advance(offset));
    return MemoryIndirection{accessor.id, member};
}

// ---- the program --------------------------------------------------------------------------

Outcome<void> MIR2Bytecode::check_memory_cells(const mir_model::model::ProgramMIR& program) {
    std::uint64_t cells_left = MAX_MEMORY_CELLS;
    const auto take = [&cells_left](const TavexType& ty) -> Outcome<void> {
        auto cells = address_count(ty);
        if (!cells) return Err{MIR2BytecodeError::memory_limit_exceeded(cells.error())};
        if (*cells > cells_left) {
            return Err{MIR2BytecodeError::memory_limit_exceeded(
                BytecodeMemoryError::capacity_exceeded())};
        }
        cells_left -= *cells;
        return {};
    };
    for (const mir_model::Input& input : program.inputs) ZARNEL_TRY_VOID(take(input.ty));
    for (const mir_model::model::Output& output : program.outputs) ZARNEL_TRY_VOID(take(output.ty));
    return {};
}

Outcome<ProgramBytecode> MIR2Bytecode::transform(const mir_model::model::ProgramMIR& program) {
    return transform(program, mir_model::model::InputNames(program));
}

Outcome<ProgramBytecode> MIR2Bytecode::transform(const mir_model::model::ProgramMIR& program,
                                                 const mir_model::model::InputNames& names) {
    ProgramBytecode bytecode =
        ProgramBytecode()
            .with_source_files(models::SourceFiles(program.source_files))
            .with_source_refs(std::vector<models::SourceRef>(program.source_refs.begin(),
                                                             program.source_refs.end()));
    MIR2BytecodeContext context = MIR2BytecodeContext()
                                      .with_bytecode(std::move(bytecode))
                                      .with_operations(OperationTable(program.operations))
                                      .with_input_names(names);

    for (const mir_model::Party& party : program.parties) {
        context.add_party(models::Party{party.name, source_ref(party.source_ref_index)});
    }
    for (std::size_t input = 0; input < program.inputs.size(); ++input) {
        ZARNEL_TRY(bytecode::Input placed, transform_input(context, program.inputs[input]));
        ZARNEL_TRY_VOID(context.add_input(names.of_input(input), std::move(placed)));
    }
    for (const mir_model::Literal& literal : program.literals) {
        ZARNEL_TRY(bytecode::Literal parsed, transform_literal(literal));
        context.add_literal(std::move(parsed));
    }

    ZARNEL_TRY(const std::vector<std::size_t> plan, create_plan(program, context.operations(), names));
    for (const std::size_t position : plan) {
        const mir_model::model::Operation* operation = &context.operations().operation(position);
        const OperationId id = operation->id();
        if (context.is_compiled(id)) continue;
        ZARNEL_TRY(OperationTransformation transformation,
                   transform_operation(context, *operation));
        if (auto* indirection = std::get_if<MemoryIndirection>(&transformation)) {
            context.resolve_memory_indirection(indirection->id, indirection->address);
            continue;
        }
        ZARNEL_TRY_VOID(context.charge_type_nodes(std::get<OperationList>(transformation)));
        for (bytecode::Operation& placed : std::get<OperationList>(transformation)) {
            context.add_operation(id, std::move(placed));
        }
        // Input references come first in the plan: up to here the heap is input loads.
        if (operation->kind() == OperationKind::InputReference) context.end_input_loads();
    }

    for (const mir_model::model::Output& output : program.outputs) {
        ZARNEL_TRY(bytecode::Output placed, transform_output(context, output));
        ZARNEL_TRY_VOID(context.add_output(std::move(placed)));
    }
    return std::move(context).take_bytecode();
}

}  // namespace jit_compiler::mir2bytecode
