#pragma once

// The first compiler pass: a validated program (`mir_model::model::ProgramMIR`) into bytecode.
//
//     ZARNEL_TRY(ProgramBytecode bytecode, MIR2Bytecode::transform(program));
//
// What is compiled: every input reference, and every operation from which the value of some
// output is computed; all other operations are dropped unread. The heap holds first the loads
// of every input (input by input in declared order, each value node by node in pre-order, so
// addr(k) stands for iaddr(k)), then the other operations in a depth-first post-order from the
// outputs, operands left to right. An accessor emits no code: its value lies at a cell computed
// from its source's address.
//
// Program bytes come from outside; besides what validation checks, the pass refuses
//   - an operation that reads its own result, directly or through others (OperationCycle),
//     found in one walk linear in the operations reached;
//   - an operation whose id differs from its key in the operation map (OperationIdMismatch);
//   - inputs and outputs whose cells would pass `MAX_MEMORY_CELLS` (MemoryLimitExceeded),
//     before any of their cells is laid out; `check_memory_cells` finds the same from the
//     types alone, for a caller that refuses such programs before any other work;
//   - a `New` whose element count differs from the members its type declares
//     (NewElementCountMismatch), and `New` elements past `new_elements_limit` in all
//     (NewElementsLimitExceeded), before any of them is made;
//   - an input reference whose type differs from the input's declared type
//     (InputTypeMismatch);
//   - an array accessor whose index lies past the array it reads (ArrayAccessorOffset);
//   - a declared type that does not describe the value that its operands give
//     (DeclaredTypeMismatch): each operation's value type follows from its operands' by its
//     kind's rule, once, and every result, `New` element, accessor and primitive output must
//     be the same tree over leaves of the same kinds, each leaf's visibility the
//     declaration's (the protocols choose it from the operands); a compound output and a
//     literal reference must be exactly their value's type;
//   - an accessor into a compound value that an operation holds whole, in one cell, such as
//     the result of a `Reveal` or an `IfElse` (MemberOfWholeValue).
// Only a value headed by a `New` has cells of its members (`BytecodeMemory::member_address`):
// accessors into an input step over each earlier member's complete cells, so members that are
// themselves arrays or tuples are found; into a value built by `New` they count one cell per
// member, where its `Get` stands. Every question about a type reads its measures, so a
// reference costs the same whatever the size of the type it names.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "basic_types/name_table.hpp"
#include "basic_types/result.hpp"
#include "jit_compiler/addresses.hpp"
#include "jit_compiler/bytecode.hpp"
#include "jit_compiler/mir2bytecode_error.hpp"
#include "jit_compiler/operation_table.hpp"
#include "jit_compiler/program_bytecode.hpp"
#include "mir_model/input_names.hpp"
#include "mir_model/operations.hpp"
#include "mir_model/party_positions.hpp"
#include "mir_model/program.hpp"

namespace jit_compiler::mir2bytecode {

using models::bytecode::BytecodeAddress;
using models::bytecode::ProgramBytecode;
using OperationList = std::vector<models::bytecode::Operation>;

// The result of compiling one program operation: bytecode to place on the heap in that order
// (each still at the placeholder address), or the address where its value already lies.
struct MemoryIndirection {
    mir_model::OperationId id;
    BytecodeAddress address;
};
using OperationTransformation = std::variant<OperationList, MemoryIndirection>;

template <class T>
using Outcome = basic_types::Result<T, MIR2BytecodeError>;

// The state of one translation: the bytecode being built and where each value lies.
class MIR2BytecodeContext {
  public:
    MIR2BytecodeContext() = default;

    MIR2BytecodeContext with_bytecode(ProgramBytecode bytecode) &&;
    // The context for compiling the operations of `operations`: addresses are recorded for
    // those alone, one slot per operation. A default context knows no operation.
    MIR2BytecodeContext with_operations(OperationTable operations) &&;
    // The context for placing the inputs of the program whose names are `names`, which must
    // outlive the context; inputs are recorded by name position. A default context knows no
    // input name.
    MIR2BytecodeContext with_input_names(const mir_model::model::InputNames& names) &&;
    const OperationTable& operations() const noexcept { return operations_; }
    const ProgramBytecode& bytecode() const noexcept { return bytecode_; }
    ProgramBytecode take_bytecode() && { return std::move(bytecode_); }

    // The context for placing inputs and outputs of the program whose parties `parties`
    // locates. The bytecode keeps no list of parties: inputs and outputs hold their party's
    // index, a position in the program's list, which the contract holds. A default context
    // knows no party.
    MIR2BytecodeContext with_parties(mir_model::model::PartyPositions parties) &&;
    // The index of the first party of that name, or PartyNotFound.
    Outcome<std::size_t> party_id(std::string_view name) const;

    // The address the next heap operation gets.
    BytecodeAddress next_address() const noexcept;

    // Places the input in input memory and records its first cell under its name, at
    // position `name` of the context's input names (a later input of the name replaces it).
    Outcome<void> add_input(std::size_t name, models::bytecode::Input input);
    std::optional<BytecodeAddress> input_address(std::string_view name) const;
    // Places the output in output memory.
    Outcome<void> add_output(models::bytecode::Output output);

    // Appends the literal (the first of a name is the one references find).
    void add_literal(models::bytecode::Literal literal);
    // (position of the first literal of that name, Literals), or LiteralNotFound.
    Outcome<BytecodeAddress> literal_address(std::string_view name) const;

    // Places the operation at `next_address()` and records that address for `id` unless `id`
    // already has one (or is no operation of the context's table).
    void add_operation(mir_model::OperationId id, models::bytecode::Operation operation);
    // Records `address` for `id` unless `id` already has one.
    void resolve_memory_indirection(mir_model::OperationId id, BytecodeAddress address);
    // Where the value of the compiled operation `id` lies, every `Get` followed to its source:
    // OperationNotFound when nothing is recorded or nothing stands there, MemoryAllocation
    // when the memory refuses the read.
    Outcome<BytecodeAddress> operation_address(mir_model::OperationId id) const;
    // Whether an address is recorded for `id`.
    bool is_compiled(mir_model::OperationId id) const;

    // The `New` elements that operations may still hold, of `new_elements_limit` of the
    // operations of the context's table.
    std::uint64_t new_elements_left() const noexcept { return new_elements_left_; }
    // Takes `count` (at most what is left) from the elements left.
    void take_new_elements(std::uint64_t count) noexcept { new_elements_left_ -= count; }
    // Makes room on the heap for `count` operations in all.
    void reserve_operations(std::uint64_t count) { bytecode_.reserve_operations(count); }

  private:
    ProgramBytecode bytecode_;
    const mir_model::model::InputNames* input_names_ = nullptr;
    // By name position in `input_names_`.
    std::vector<std::optional<BytecodeAddress>> input_addresses_;
    // Input references are compiled in declaration order: the name looked up next most
    // likely stands after the last one found.
    mutable std::size_t likely_input_name_ = 0;
    OperationTable operations_;
    // By position in `operations_`.
    std::vector<std::optional<BytecodeAddress>> operation_addresses_;
    mir_model::model::PartyPositions parties_;
    // The first literal of each name, by name position.
    basic_types::NameTable literal_names_;
    std::vector<std::uint64_t> literal_indexes_;
    std::uint64_t new_elements_left_ = models::memory::new_elements_limit(0);
};

// The translation, without state of its own.
struct MIR2Bytecode {
    static Outcome<ProgramBytecode> transform(const mir_model::model::ProgramMIR& program);
    // The same with the program's input names already interned (`names` made from `program`).
    static Outcome<ProgramBytecode> transform(const mir_model::model::ProgramMIR& program,
                                              const mir_model::model::InputNames& names);

    // MemoryLimitExceeded when the program's inputs and outputs take more than
    // `MAX_MEMORY_CELLS` cells together (or a count of cells overflows), as placing them in
    // `transform` would find. It reads each type's cell count and nothing else.
    static Outcome<void> check_memory_cells(const mir_model::model::ProgramMIR& program);

    static Outcome<models::bytecode::Input> transform_input(const MIR2BytecodeContext& context,
                                                            const mir_model::Input& input);
    static Outcome<models::bytecode::Literal> transform_literal(const mir_model::Literal& literal);
    static Outcome<models::bytecode::Output> transform_output(const MIR2BytecodeContext& context,
                                                              const mir_model::model::Output& output);

    // The input references in declared-input order, then every operation the outputs read,
    // each after its operands (an operation can appear more than once; later copies are
    // skipped when compiled), as positions in `operations`, the table of the program's
    // operations, and `names`, the program's input names. Iterative; refuses cycles and
    // operations stored under a key other than their id.
    static Outcome<std::vector<std::size_t>> create_plan(const mir_model::model::ProgramMIR& program,
                                                         const OperationTable& operations,
                                                         const mir_model::model::InputNames& names);

    static Outcome<OperationTransformation> transform_operation(
        const MIR2BytecodeContext& context, const mir_model::model::Operation& operation);
    static Outcome<OperationTransformation> transform_input_reference(
        const MIR2BytecodeContext& context, const mir_model::model::InputReference& reference);
    // One `New` per array or tuple node and one `Load` per primitive leaf of `ty`, in
    // pre-order, the k-th reading input cell `first` + k; each holds its node's type, which
    // it shares. Past `MAX_MEMORY_CELLS` cells fails with MemoryLimitExceeded before any is
    // made.
    static Outcome<OperationList> create_input_load_operations(
        BytecodeAddress first, const tavex_type::TavexType& ty,
        models::SourceRefIndex source_ref_index);
    static Outcome<OperationTransformation> from_array_accessor(
        const MIR2BytecodeContext& context, const mir_model::model::ArrayAccessor& accessor);
    static Outcome<OperationTransformation> from_tuple_accessor(
        const MIR2BytecodeContext& context, const mir_model::model::TupleAccessor& accessor);
};

// The translations of single operations. Operand lookups that fail are wrapped as
// BytecodeElementNotCreated with the bytecode record's name ("construction of Subtraction
// failed: operation OperationId(12) was not found"); the element lookups of `New` and the
// literal lookup pass their errors unwrapped.
template <mir_model::model::OperationKind K>
Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext& context,
                                          const mir_model::model::TwoOperandRecord<K>& record);
template <mir_model::model::OperationKind K>
Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext& context,
                                          const mir_model::model::OneOperandRecord<K>& record);
Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext& context,
                                          const mir_model::model::IfElse& record);
// The header, then one `Get` per element typed from the bytecode at the element's address,
// each element's type held against the declared member type; the elements must fit in the
// context's `New` elements left.
Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext& context,
                                          const mir_model::model::New& record);
// The two steps of that translation, with which the pass places a `New`'s elements on the heap
// as they are made, rather than beside it in a list: the header, once the element count and
// the elements left admit the record; then the `Get` of each element by position.
Outcome<models::bytecode::New> new_header(const MIR2BytecodeContext& context,
                                          const mir_model::model::New& record);
Outcome<models::bytecode::Get> new_element(const MIR2BytecodeContext& context,
                                           const mir_model::model::New& record,
                                           std::uint64_t position);
Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext& context,
                                          const mir_model::model::Random& record);
Outcome<OperationTransformation> from_mir(const MIR2BytecodeContext& context,
                                          const mir_model::model::LiteralReference& record);

}  // namespace jit_compiler::mir2bytecode
