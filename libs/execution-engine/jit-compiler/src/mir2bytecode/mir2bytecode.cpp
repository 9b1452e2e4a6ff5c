/*
 * Translates a program's MIR into heap bytecode in stages. First, inputs are placed and literals
 * are parsed into a context. Then `create_plan` orders the operations depth-first from the outputs
 * so that each operand comes before its user, and `heap_size` reserves the heap. Each planned
 * operation is then compiled into heap operations or resolved as an indirection to a member cell.
 * The context maps each MIR operation to the first heap address made for it, and
 * `operation_address` follows `Get`s to the resolved value. Outputs are checked against their
 * value's type and placed last, so every operation they name must already have an address.
 */
#include "jit_compiler/mir2bytecode.hpp"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>

#include "declared_type.hpp"
#include "tavex_compiler_backend/literal_value.hpp"
#include "tavex_type/type_table.hpp"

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
    // Any kind outside this list, including every compiled kind, falls through to the empty text,
    // which `transform_operation` reads as supported.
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

// The heap a plan makes, when every operation compiles: one operation per input cell (each
// input is read by one reference of its type), a `New` with one more per element, nothing for
// an accessor, one for every other operation. Nothing when the `New` elements pass their
// bound, which refuses the program before its heap is made.
std::optional<std::uint64_t> heap_size(const MIR2BytecodeContext& context,
                                       const std::vector<std::size_t>& plan) {
    const OperationTable& operations = context.operations();
    // Marks the positions already counted, so an operation the plan lists more than once adds to
    // the heap only once.
    std::vector<bool> counted(operations.size(), false);
    std::uint64_t elements = 0;
    std::uint64_t size = context.bytecode().input_memory_size();
    for (const std::size_t position : plan) {
        if (counted[position]) continue;
        counted[position] = true;
        const mir_model::model::Operation& operation = operations.operation(position);
        switch (operation.kind()) {
            case OperationKind::InputReference:
            case OperationKind::ArrayAccessor:
            case OperationKind::TupleAccessor:
                break;
            case OperationKind::New:
                // Elements add up over every `New` in the plan, so the bound applies to their
                // total. Going past it gives no size, and `transform` then reserves nothing.
                elements += operation.get_if<mir_model::model::New>()->elements.size();
                if (elements > context.new_elements_left()) return std::nullopt;
                ++size;
                break;
            default:
                ++size;
                break;
        }
    }
    // For example, 4 input cells, one `New` of 3 elements and one other operation give 4 + 1 + 1 +
    // 3 = 9.
    return size + elements;
}

}  // namespace

// ---- context --------------------------------------------------------------------------------

MIR2BytecodeContext MIR2BytecodeContext::with_bytecode(ProgramBytecode bytecode) && {
    bytecode_ = std::move(bytecode);
    return std::move(*this);
}

// Replaces the table, then resets the address slots to one empty slot per operation position and
// derives the `New` element budget from the operation count.
MIR2BytecodeContext MIR2BytecodeContext::with_operations(OperationTable operations) && {
    operations_ = std::move(operations);
    operation_addresses_.assign(operations_.size(), std::nullopt);
    new_elements_left_ = models::memory::new_elements_limit(operations_.size());
    return std::move(*this);
}

MIR2BytecodeContext MIR2BytecodeContext::with_input_names(
    const mir_model::model::InputNames& names) && {
    // Only a pointer is kept, so `names` must outlive the context. In `transform` the caller holds
    // it for the whole call.
    input_names_ = &names;
    // One slot per name position, filled by `add_input` and read by `input_address`.
    input_addresses_.assign(names.size(), std::nullopt);
    return std::move(*this);
}

MIR2BytecodeContext MIR2BytecodeContext::with_parties(mir_model::model::PartyPositions parties) && {
    parties_ = std::move(parties);
    return std::move(*this);
}

// An unknown party name fails with `party_not_found`, which stops the input or output that named
// it.
Outcome<std::size_t> MIR2BytecodeContext::party_id(std::string_view name) const {
    const std::optional<std::size_t> found = parties_.find(name);
    if (!found) return Err{MIR2BytecodeError::party_not_found(std::string(name))};
    return *found;
}

BytecodeAddress MIR2BytecodeContext::next_address() const noexcept {
    // Each heap operation lands at the current operation count, so heap addresses follow the order
    // of the `add_operation` calls.
    return BytecodeAddress(bytecode_.operations_count(), AddressType::Heap);
}

Outcome<void> MIR2BytecodeContext::add_input(std::size_t name, bytecode::Input input) {
    // A pool refusal is sorted by `placement_error`. On success the slot at name position `name`
    // records the input's first cell.
    auto address = bytecode_.add_input(std::move(input));
    if (!address) return Err{placement_error(std::move(address).error())};
    input_addresses_[name] = *address;
    return {};
}

std::optional<BytecodeAddress> MIR2BytecodeContext::input_address(std::string_view name) const {
    if (input_names_ == nullptr) return std::nullopt;
    // The search starts at the hint left by the previous hit, which pays off when references come
    // in name order. The hint is mutable state that this const method updates.
    const std::optional<std::size_t> position = input_names_->find(name, likely_input_name_);
    if (!position) return std::nullopt;
    likely_input_name_ = *position + 1;
    // The slot may still be empty if no input was placed under this name.
    return input_addresses_[*position];
}

Outcome<void> MIR2BytecodeContext::add_output(bytecode::Output output) {
    auto address = bytecode_.add_output(std::move(output));
    if (!address) return Err{placement_error(std::move(address).error())};
    return {};
}

void MIR2BytecodeContext::add_literal(bytecode::Literal literal) {
    // `intern` reports whether the name is new. Only the first literal of a name records its pool
    // position, so a later literal of the same name is stored but not found by name.
    if (literal_names_.intern(literal.name).second) {
        // Taken before `add_literal`, so this is the position the new literal gets in the pool.
        literal_indexes_.push_back(bytecode_.literals().size());
    }
    bytecode_.add_literal(std::move(literal));
}

Outcome<BytecodeAddress> MIR2BytecodeContext::literal_address(std::string_view name) const {
    const std::optional<std::size_t> found = literal_names_.find(name);
    if (!found) return Err{MIR2BytecodeError::literal_not_found(std::string(name))};
    // `literal_indexes_` is indexed by intern position and gives the literal's slot in the literal
    // pool.
    return BytecodeAddress(literal_indexes_[*found], AddressType::Literals);
}

void MIR2BytecodeContext::add_operation(OperationId id, bytecode::Operation operation) {
    // Taken before the operation is added, so it is the address the operation is stored under.
    const BytecodeAddress address = next_address();
    bytecode_.add_operation(std::move(operation).with_address(address));
    // Only the first heap operation made for an MIR operation becomes its address. For a `New`
    // this is the header, not the `Get`s of its elements.
    resolve_memory_indirection(id, address);
}

void MIR2BytecodeContext::resolve_memory_indirection(OperationId id, BytecodeAddress address) {
    const std::optional<std::size_t> position = operations_.position(id);
    if (!position) return;
    std::optional<BytecodeAddress>& slot = operation_addresses_[*position];
    // A slot that is already set is never overwritten, and an id that is not in the table is
    // ignored.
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
        // A position that holds no operation ends the lookup as not found.
        if (operation == nullptr) return Err{MIR2BytecodeError::operation_not_found(id)};
        const bytecode::Get* get = operation->get_if<bytecode::Get>();
        // The first operation that is not a `Get` is the value's address. For example, a `Get` at
        // 7 whose source is 3, which holds an `Add`, resolves to 3.
        if (get == nullptr) return current;
        current = get->source;
    }
    return Err{MIR2BytecodeError::operation_not_found(id)};
}

bool MIR2BytecodeContext::is_compiled(OperationId id) const {
    const std::optional<std::size_t> position = operations_.position(id);
    // An operation counts as compiled once its slot is set, either by `add_operation` or by an
    // indirection to a member cell.
    return position && operation_addresses_[*position];
}

// ---- program elements ---------------------------------------------------------------------

Outcome<bytecode::Input> MIR2Bytecode::transform_input(const MIR2BytecodeContext& context,
                                                       const mir_model::Input& input) {
    ZARNEL_TRY(const std::size_t party, context.party_id(input.party));
    return bytecode::Input(party, input.name, input.ty, source_ref(input.source_ref_index));
}

Outcome<bytecode::Literal> MIR2Bytecode::transform_literal(const mir_model::Literal& literal) {
    // The literal's text is parsed by its declared type. Text that does not parse fails the whole
    // translation.
    ZARNEL_TRY(bytecode::LiteralValue value,
               tavex_compiler_backend::literal_value::LiteralValueExt::from_str(literal.value, literal.ty));
    return bytecode::Literal{literal.name, std::move(value), literal.ty};
}

Outcome<bytecode::Output> MIR2Bytecode::transform_output(const MIR2BytecodeContext& context,
                                                         const mir_model::model::Output& output) {
    ZARNEL_TRY(const std::size_t party, context.party_id(output.party));
    // The output's operation must already have an address. Its lookup error becomes
    // `bytecode_element_not_created`, which carries that error's text.
    auto inner = context.operation_address(output.operation_id);
    if (!inner) {
        return Err{MIR2BytecodeError::bytecode_element_not_created("Output",
                                                                   inner.error().to_string())};
    }
    // The output's cells and its adapter follow its declared type: a compound one that is not
    // exactly its value's would take whatever follows the value for the members it lacks, or
    // ask for a value held whole in a form it is not kept in. A primitive one is held to the
    // rule of every declaration.
    ZARNEL_TRY(const TavexType* value_type, context.bytecode().memory_element_type(*inner));
    const auto element = [&] { return "output " + output.name; };
    // A primitive output gets the visibility latitude of `describes`, while a compound output must
    // be the very same type as its value.
    if (output.ty.is_primitive()) {
        ZARNEL_TRY_VOID(check_declared_type(element, output.ty, *value_type));
    } else if (!same_type(*value_type, output.ty)) {
        return Err{MIR2BytecodeError::declared_type_mismatch(element(), output.ty.to_string(),
                                                             value_type->to_string())};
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
    // Each name position receives the position of the `InputReference` that reads it. A second
    // reference to the same name is refused as a redundant load.
    std::vector<std::size_t> references(names.size(), UNREAD);
    std::size_t likely_name = 0;
    // Every `InputReference` in the table is checked, even one that no output reaches. Each is
    // marked finished here, so the traversal below never descends into it or re-plans it.
    for (std::size_t position = 0; position < operations.size(); ++position) {
        const auto* reference = operations.operation(position).get_if<mir_model::model::InputReference>();
        if (reference == nullptr) continue;
        // A reference filed under another id is refused before its name is looked up.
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
    // References enter the plan first, in input declaration order, so the heap begins with every
    // input's loads. An input whose name has no reference, or whose name an earlier input already
    // took, is refused.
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
        // Sorted, so the reported list does not depend on the table's order.
        std::sort(undeclared.begin(), undeclared.end());
        return Err{MIR2BytecodeError::inputs_not_exist(std::move(undeclared))};
    }

    // Collected last output first, so that the first output's operation is on top.
    std::vector<std::size_t> stack;
    for (auto output = program.outputs.rbegin(); output != program.outputs.rend(); ++output) {
        // An output whose operation is already finished, such as an input reference, is skipped.
        // Two outputs of one unfinished operation are both pushed, and the second pop places that
        // operation in the plan again.
        const std::optional<std::size_t> known = operations.position(output->operation_id);
        if (known && states[*known] == State::Finished) continue;
        // Also refuses an operation filed under an id other than its own.
        ZARNEL_TRY(const std::size_t position, lookup(operations, output->operation_id));
        stack.push_back(position);
    }

    // Trace: for an output X = Add(a, b) over references ra and rb, the plan starts [ra, rb]. X
    // then finds both operands finished and is placed, giving [ra, rb, X].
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
        // The operation stays on the stack beneath its unfinished operands and is placed on its
        // second visit, once they are all finished.
        states[top] = State::Started;
        operands.clear();
        const std::vector<OperationId> incoming = operations.operation(top).incoming_operations();
        // For A using B and B using A, A is started and B pushed. B then finds A started, so the
        // cycle is reported with A's id.
        for (auto operand = incoming.rbegin(); operand != incoming.rend(); ++operand) {
            ZARNEL_TRY(const std::size_t position, lookup(operations, *operand));
            if (states[position] == State::Finished) continue;
            if (states[position] == State::Started) {
                return Err{MIR2BytecodeError::operation_cycle(*operand)};
            }
            operands.push_back(position);
        }
        // With no unfinished operands, the operation is placed at once and gets no second visit.
        if (operands.empty()) {
            states[top] = State::Finished;
            stack.pop_back();
            plan.push_back(top);
            continue;
        }
        // Collected last operand first: pushed in that order, the first operand is on top.
        stack.insert(stack.end(), operands.begin(), operands.end());
    }
    // Every reachable operation comes after its operands, with input references first. An
    // operation may appear more than once.
    return plan;
}

// ---- operations -----------------------------------------------------------------------------

Outcome<OperationTransformation> MIR2Bytecode::transform_operation(
    const MIR2BytecodeContext& context, const mir_model::model::Operation& operation) {
    // Dispatches on the record's type at compile time. Refused kinds fail with their word,
    // references and accessors have their own paths, and every other record goes to `from_mir`.
    return operation.visit([&](const auto& record) -> Outcome<OperationTransformation> {
        using Record = std::remove_cvref_t<decltype(record)>;
        // `refused_kind_text` is constexpr, so each record type is sorted when the lambda is
        // instantiated, and only the chosen branch is compiled for it.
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
    // The first cell of the input the reference names. No address means that no input of that name
    // was placed.
    const std::optional<BytecodeAddress> first = context.input_address(reference.refers_to);
    if (!first) return Err{MIR2BytecodeError::input_not_found(reference.refers_to)};
    // The loads follow the reference's type over cells laid out from the declared type; a
    // reference of another type would read past its input or leave cells out.
    ZARNEL_TRY(const bytecode::Input* input, context.bytecode().input(*first));
    if (input == nullptr) return Err{MIR2BytecodeError::input_not_found(reference.refers_to)};
    if (!same_type(input->ty, reference.ty)) {
        return Err{MIR2BytecodeError::input_type_mismatch(
            reference.refers_to, reference.ty.to_string(), input->ty.to_string())};
    }
    // A failed load list, past the cell limit or of an unsupported compound, fails the reference.
    ZARNEL_TRY(OperationList loads, create_input_load_operations(
                                        *first, reference.ty, source_ref(reference.source_ref_index)));
    return loads;
}

Outcome<OperationList> MIR2Bytecode::create_input_load_operations(
    BytecodeAddress first, const TavexType& ty, models::SourceRefIndex source_ref_index) {
    // One operation per cell: counted, and bounded like the pools, before any is made.
    const std::optional<std::uint64_t> count = ty.cell_count();
    // A count that cannot be formed and one above `MAX_MEMORY_CELLS` are both reported as the
    // memory limit.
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
    // The walk is depth-first over the type tree. For an array of 3 integers: a `New` for the
    // array, then one entry {integer, 3} that yields three `Load`s on the next three cells.
    std::vector<Pending> pending{{&ty, 1}};
    BytecodeAddress cell = first;
    while (!pending.empty()) {
        const TavexType& node = *pending.back().type;
        // The entry is popped only once its last copy is taken. Children pushed above it finish
        // the current element's subtree before the next copy starts.
        if (--pending.back().copies == 0) pending.pop_back();
        switch (node.to_type_kind()) {
            case TavexTypeKind::Array:
                operations.push_back(bytecode::New{
                    .ty = node, .address = {}, .source_ref_index = source_ref_index});
                // An array of size zero makes its header only and pushes nothing.
                if (node.array().size != 0) {
                    pending.push_back({&node.array().inner_type, node.array().size});
                }
                break;
            case TavexTypeKind::Tuple:
                operations.push_back(bytecode::New{
                    .ty = node, .address = {}, .source_ref_index = source_ref_index});
                // Right is pushed first, so the left member's subtree is expanded first and takes
                // the earlier cells.
                pending.push_back({&node.tuple().right_type, 1});
                pending.push_back({&node.tuple().left_type, 1});
                break;
            case TavexTypeKind::NTuple:
            case TavexTypeKind::Object:
                return Err{MIR2BytecodeError::unsupported_input_type("new compound type")};
            default:
                // Each leaf is read from its own cell of the input.
                operations.push_back(bytecode::Load{.ty = node,
                                                    .input_address = cell,
                                                    .address = {},
                                                    .source_ref_index = source_ref_index});
                break;
        }
        // The cell advances after every node, headers included, so each `Load` reads the cell at
        // its node's depth-first position. A failing `next()` stops the loads with its error.
        ZARNEL_TRY(cell, cell.next());
    }
    return operations;
}

namespace {

// An accessor's member: its cell by `BytecodeMemory::member_address`, which only a value headed
// by a `New` has, and the member's type against the accessor's declared one. `index` is the
// member's position (0 or 1 for a tuple's left or right member).
Outcome<OperationTransformation> member_of(const MIR2BytecodeContext& context,
                                           OperationId accessor, std::string_view record,
                                           BytecodeAddress source, std::uint64_t index,
                                           const TavexType& declared) {
    // `member_address` gives nothing when the source is not headed by a `New`. The error then
    // names the kind of operation that holds the value whole.
    ZARNEL_TRY(const std::optional<BytecodeAddress> member,
               context.bytecode().member_address(source, index));
    if (!member) {
        ZARNEL_TRY(const bytecode::Operation* holder, context.bytecode().operation(source));
        return Err{MIR2BytecodeError::member_of_whole_value(
            accessor, bytecode::operation_kind_name(holder->kind()))};
    }
    // The member's type is read from memory and held to the same rule as any declaration.
    ZARNEL_TRY(const TavexType* member_type, context.bytecode().memory_element_type(*member));
    ZARNEL_TRY_VOID(check_declared_type(
        [&] { return std::string(record) + " " + accessor.to_string(); }, declared, *member_type));
    // No heap operation is made: the accessor's id resolves to the member's cell through
    // `resolve_memory_indirection`.
    return MemoryIndirection{accessor, *member};
}

}  // namespace

Outcome<OperationTransformation> MIR2Bytecode::from_array_accessor(
    const MIR2BytecodeContext& context, const mir_model::model::ArrayAccessor& accessor) {
    // The source's resolved address, through any `Get`s, so its memory element type is that of the
    // value itself.
    ZARNEL_TRY(const BytecodeAddress source, context.operation_address(accessor.source));
    ZARNEL_TRY(const TavexType* type, context.bytecode().memory_element_type(source));
    // An index past the members would resolve to whatever value follows them.
    const std::optional<std::uint64_t> members = models::memory::member_count(*type);
    // An array of 3 members accepts indexes 0 to 2, and index 3 is refused. A type whose member
    // count cannot be formed is refused too.
    if (!members || accessor.index >= *members) {
        return Err{MIR2BytecodeError::array_accessor_offset()};
    }
    return member_of(context, accessor.id, "ArrayAccessor", source, accessor.index, accessor.ty);
}

Outcome<OperationTransformation> MIR2Bytecode::from_tuple_accessor(
    const MIR2BytecodeContext& context, const mir_model::model::TupleAccessor& accessor) {
    ZARNEL_TRY(const BytecodeAddress source, context.operation_address(accessor.source));
    ZARNEL_TRY(const TavexType* type, context.bytecode().memory_element_type(source));
    if (type->to_type_kind() != TavexTypeKind::Tuple) {
        return Err{MIR2BytecodeError::tuple_accessor_incompatible_type()};
    }
    // Left maps to 0, and any other index to 1.
    const std::uint64_t index = accessor.index == mir_model::model::TupleIndex::Left ? 0 : 1;
    return member_of(context, accessor.id, "TupleAccessor", source, index, accessor.ty);
}

// ---- the program --------------------------------------------------------------------------

Outcome<void> MIR2Bytecode::check_memory_cells(const mir_model::model::ProgramMIR& program) {
    // Inputs and outputs share one budget of `MAX_MEMORY_CELLS`, and each type's cells are taken
    // from what is left. With 10 cells left, a 12-cell output is refused, while a 10-cell one
    // leaves 0.
    std::uint64_t cells_left = MAX_MEMORY_CELLS;
    const auto take = [&cells_left](const TavexType& ty) -> Outcome<void> {
        auto cells = address_count(ty);
        // A type whose address count cannot be formed is refused with that count's own error.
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
    // Builds the name index from the program itself. The temporary lives until the call returns.
    return transform(program, mir_model::model::InputNames(program));
}

Outcome<ProgramBytecode> MIR2Bytecode::transform(const mir_model::model::ProgramMIR& program,
                                                 const mir_model::model::InputNames& names) {
    // Types are compared and their forms derived in O(1) only within a table.
    const tavex_type::EnsuredTypeTable types;
    ProgramBytecode bytecode =
        ProgramBytecode()
            .with_source_files(models::SourceFiles(program.source_files))
            .with_source_refs(std::vector<models::SourceRef>(program.source_refs.begin(),
                                                             program.source_refs.end()));
    bytecode.reserve_literals(program.literals.size());
    // Each builder step moves the context, so the chain yields one context owning the bytecode and
    // the operation table. `names` is referenced, not copied.
    MIR2BytecodeContext context = MIR2BytecodeContext()
                                      .with_bytecode(std::move(bytecode))
                                      .with_operations(OperationTable(program.operations))
                                      .with_input_names(names)
                                      .with_parties(mir_model::model::PartyPositions(program));

    // Inputs are placed before any operation, so `input_address` can resolve references when they
    // compile.
    for (std::size_t input = 0; input < program.inputs.size(); ++input) {
        ZARNEL_TRY(bytecode::Input placed, transform_input(context, program.inputs[input]));
        // `of_input` maps the input's position to its name position, which is the slot `add_input`
        // fills.
        ZARNEL_TRY_VOID(context.add_input(names.of_input(input), std::move(placed)));
    }
    // Literals are placed before operations, so `literal_address` finds them.
    for (const mir_model::Literal& literal : program.literals) {
        ZARNEL_TRY(bytecode::Literal parsed, transform_literal(literal));
        context.add_literal(std::move(parsed));
    }

    ZARNEL_TRY(const std::vector<std::size_t> plan, create_plan(program, context.operations(), names));
    // The reservation is only made when a size could be counted. Without one the heap still grows
    // as operations are added.
    if (const std::optional<std::uint64_t> size = heap_size(context, plan)) {
        context.reserve_operations(*size);
    }
    for (const std::size_t position : plan) {
        const mir_model::model::Operation* operation = &context.operations().operation(position);
        const OperationId id = operation->id();
        // Skips repeats in the plan and operations already resolved through an earlier
        // indirection.
        if (context.is_compiled(id)) continue;
        // A `New`'s elements go to the heap as they are made: a list of them beside the heap
        // would double what they cost.
        if (const auto* made = operation->get_if<mir_model::model::New>()) {
            ZARNEL_TRY(bytecode::New header, new_header(context, *made));
            // The header is added first and so becomes the `New`'s address. Its element `Get`s
            // follow it on the heap.
            context.add_operation(id, std::move(header));
            for (std::uint64_t index = 0; index < made->elements.size(); ++index) {
                ZARNEL_TRY(bytecode::Get element, new_element(context, *made, index));
                context.add_operation(id, std::move(element));
            }
            // Runs only after all of the `New`'s elements are made. A failure above returns before
            // the budget changes.
            context.take_new_elements(made->elements.size());
            continue;
        }
        ZARNEL_TRY(OperationTransformation transformation,
                   transform_operation(context, *operation));
        // An accessor adds nothing to the heap: its id is pointed at the member's cell.
        if (auto* indirection = std::get_if<MemoryIndirection>(&transformation)) {
            context.resolve_memory_indirection(indirection->id, indirection->address);
            continue;
        }
        // Every operation in the list is filed under one MIR id, and the first of them becomes its
        // address.
        for (bytecode::Operation& placed : std::get<OperationList>(transformation)) {
            context.add_operation(id, std::move(placed));
        }
    }

    // Outputs are placed after the whole plan has compiled, so each can resolve its operation's
    // address and type.
    for (const mir_model::model::Output& output : program.outputs) {
        ZARNEL_TRY(bytecode::Output placed, transform_output(context, output));
        ZARNEL_TRY_VOID(context.add_output(std::move(placed)));
    }
    return std::move(context).take_bytecode();
}

}  // namespace jit_compiler::mir2bytecode
