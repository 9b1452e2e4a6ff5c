#pragma once

// The memory of a bytecode program: the input and output pools, the literal list and the
// operation list (the heap).
//
// A pool lays out each element's value in pre-order, one cell per node of its type: a header
// cell for an array or tuple, then each member's complete cells. An input `a` of type
// Array [Tuple (SecretInteger, SecretInteger):2] added first takes iaddr(0) to iaddr(6):
//
//     iaddr(0) the array                 iaddr(4) tuple, parent iaddr(0)
//     iaddr(1) tuple, parent iaddr(0)    iaddr(5) SecretInteger, parent iaddr(4)
//     iaddr(2) SecretInteger, parent 1   iaddr(6) SecretInteger, parent iaddr(4)
//     iaddr(3) SecretInteger, parent 1
//
// Lookups hand out pointers into the memory, valid as long as it lives: nothing is ever
// removed or moved. A pointer result that is null means "nothing at that address".

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "basic_types/result.hpp"
#include "jit_compiler/addresses.hpp"
#include "jit_compiler/bytecode.hpp"
#include "tavex_type/lib.hpp"

namespace jit_compiler::models::bytecode {

// One cell of a pool: the type of the value held there (an element's first cell holds the
// element's whole type), the cell of the compound value directly enclosing it, and the element
// that owns it (its position among the pool's elements).
class MemoryElement {
  public:
    MemoryElement(const TavexType& type, std::optional<std::uint64_t> parent, AddressType kind,
                  std::uint32_t owner) noexcept
        : type_(&type), parent_(parent.value_or(kNoParent)), owner_(owner), kind_(kind) {}

    const TavexType& type() const noexcept { return *type_; }
    // Absent for the first cell of an element.
    std::optional<BytecodeAddress> parent() const noexcept {
        if (parent_ == kNoParent) return std::nullopt;
        return BytecodeAddress(parent_, kind_);
    }
    std::uint32_t owner() const noexcept { return owner_; }

  private:
    static constexpr std::uint64_t kNoParent = UINT64_MAX;

    const TavexType* type_;  // into the owning element's type
    std::uint64_t parent_;
    std::uint32_t owner_;
    AddressType kind_;
};

// The addresses of the direct members of a value of `type` laid out in full at `address`:
// the first member right behind the header, each further one behind the complete cells of the
// one before. Empty for a primitive type. Fails with Overflow when an address passes 2^64 - 1,
// with AddressCount when a member's cells cannot be counted, and with CapacityExceeded for an
// array of more elements than `MAX_MEMORY_CELLS`.
basic_types::Result<std::vector<BytecodeAddress>, memory::BytecodeMemoryError>
get_children_addresses(const TavexType& type, BytecodeAddress address);

// A pool of `Input` or `Output` elements, each taking `address_count` of its type consecutive
// cells from its first cell on, in the order they were added.
template <class E>
class MemoryPool {
    static_assert(AddressedElement<E> && mir_model::TypedElement<E> &&
                  mir_model::NamedElement<E>);

  public:
    explicit MemoryPool(AddressType kind) noexcept : kind_(kind) {}
    // A copy lays its cells out again, over the copied elements' types.
    MemoryPool(const MemoryPool& other);
    MemoryPool& operator=(const MemoryPool& other);
    MemoryPool(MemoryPool&&) noexcept = default;
    MemoryPool& operator=(MemoryPool&&) noexcept = default;

    // Places the element at the next free cell, gives it that address and lays out its cells.
    // The element's cells are counted before anything is laid out: a count that does not fit
    // fails with AddressCount, and one that would take the pool past `cell_limit` cells with
    // CapacityExceeded; a failed push leaves the pool unchanged.
    basic_types::Result<BytecodeAddress, memory::BytecodeMemoryError> push(
        E element, std::uint64_t cell_limit);

    // A run of equal member types: an array's element type comes once, with the array's size
    // as its count, so listing an array's members costs nothing per element.
    struct MemberTypes {
        const TavexType* type;  // into the type asked about
        std::uint64_t count;
    };
    // The direct member types of `type` in the order `allocate_element` stacks them: reverse
    // declaration order, so that the stack hands out the first member first. An array gives
    // its element type (none for size 0), a tuple its right then its left type, an n-tuple
    // and an object their members last to first, a primitive type nothing.
    static std::vector<MemberTypes> inner_element_types(const TavexType& type);

    std::size_t elements_count() const noexcept { return elements_.size(); }
    std::uint64_t memory_size() const noexcept { return cells_.size(); }
    // In ascending first-cell order, which is the order they were added in.
    const std::deque<E>& elements() const noexcept { return elements_; }
    const std::vector<MemoryElement>& cells() const noexcept { return cells_; }
    AddressType kind() const noexcept { return kind_; }

    // The element owning the cell at `address`, which every cell records (never null). An
    // address of another kind fails with IllegalMemoryAccess, one past the cells with
    // OutOfMemory "element not found".
    basic_types::Result<const E*, memory::BytecodeMemoryError> element(
        BytecodeAddress address) const;
    // The first element, in ascending first-cell order, with that name.
    std::optional<BytecodeAddress> memory_address(std::string_view name) const;
    // The type of the cell at the address's index (the kind is not looked at); no cell there
    // fails with OutOfMemory "element not found".
    basic_types::Result<const TavexType*, memory::BytecodeMemoryError> ty(
        BytecodeAddress address) const;
    // `get_children_addresses` of the type of the element owning the cell.
    basic_types::Result<std::vector<BytecodeAddress>, memory::BytecodeMemoryError>
    get_children_addresses(BytecodeAddress address) const;

  private:
    // Lays out the cells of a value of `type`, each owned by the element at `owner`.
    void allocate_element(const TavexType& type, std::uint32_t owner);
    // Calls `stack(member, count)` for each run of `inner_element_types`, in its order.
    template <class Stack>
    static void stack_inner_element_types(const TavexType& type, Stack stack);

    AddressType kind_;
    std::vector<MemoryElement> cells_;
    // A deque keeps the cells' types in place as elements are added.
    std::deque<E> elements_;
};

extern template class MemoryPool<Input>;
extern template class MemoryPool<Output>;

class BytecodeMemory {
  public:
    BytecodeMemory() noexcept = default;

    // Inputs and outputs go through `MemoryPool::push`, with room for `MAX_MEMORY_CELLS`
    // cells in both pools together.
    basic_types::Result<BytecodeAddress, memory::BytecodeMemoryError> add_input(Input input);
    const auto& inputs() const noexcept { return input_pool_.elements(); }
    basic_types::Result<const Input*, memory::BytecodeMemoryError> input(
        BytecodeAddress address) const {
        return input_pool_.element(address);
    }
    std::optional<BytecodeAddress> inputs_address(std::string_view name) const {
        return input_pool_.memory_address(name);
    }
    std::size_t inputs_count() const noexcept { return input_pool_.elements_count(); }
    std::uint64_t input_memory_size() const noexcept { return input_pool_.memory_size(); }
    const MemoryPool<Input>& input_pool() const noexcept { return input_pool_; }

    basic_types::Result<BytecodeAddress, memory::BytecodeMemoryError> add_output(Output output);
    const auto& outputs() const noexcept { return output_pool_.elements(); }
    std::size_t outputs_count() const noexcept { return output_pool_.elements_count(); }
    std::uint64_t output_memory_size() const noexcept { return output_pool_.memory_size(); }
    const MemoryPool<Output>& output_pool() const noexcept { return output_pool_; }

    // Appends; the literal's address is (its position, Literals).
    void add_literal(Literal literal) { literals_.push_back(std::move(literal)); }
    // Room for `count` literals in all, so that a list whose size is known is made once.
    void reserve_literals(std::size_t count) { literals_.reserve(count); }
    // The literal list, for a caller that gives the memory up.
    std::vector<Literal> take_literals() && { return std::move(literals_); }
    const std::vector<Literal>& literals() const noexcept { return literals_; }
    // Null past the end; an address not of kind Literals fails with IllegalMemoryAccess.
    basic_types::Result<const Literal*, memory::BytecodeMemoryError> literal(
        BytecodeAddress address) const;

    // Appends the operation unchanged (the caller has given it this same address) and gives
    // its address, (number of operations so far, Heap).
    BytecodeAddress add_operation(Operation operation);
    // Room for `count` operations in all, so that a heap whose size is known is made once.
    void reserve_operations(std::uint64_t count) { operations_.reserve(count); }
    const std::vector<Operation>& operations() const noexcept { return operations_; }
    std::size_t operations_count() const noexcept { return operations_.size(); }
    // Null past the end; an address not of kind Heap fails with IllegalMemoryAccess.
    basic_types::Result<const Operation*, memory::BytecodeMemoryError> operation(
        BytecodeAddress address) const;

    // The type of the value at the address: a pool cell's type, an operation's result type or
    // a literal's type. Nothing there fails with OutOfMemory, "element not found",
    // "operation not found, trying to get element type" or "literal not found".
    basic_types::Result<const TavexType*, memory::BytecodeMemoryError> memory_element_type(
        BytecodeAddress address) const;
    // Where member `index` (< `memory::member_count` of its type) of the compound value at the heap
    // address lies. Only a value headed by a `New` has cells of its members: either one `Get`
    // per member right behind the header (a value built from elements), or each member's
    // complete cells, one after the other (an input's loads, where the operation behind the
    // header is the first member's `New` or `Load`). Every other operation holds its compound
    // result in its one cell, and so does a laid-out NTuple or Object (none is made): nothing.
    // Costs the same for any type. A missing operation fails with OutOfMemory "operation not
    // found", a non-heap address with IllegalMemoryAccess, an address past 2^64 - 1 with
    // Overflow.
    basic_types::Result<std::optional<BytecodeAddress>, memory::BytecodeMemoryError>
    member_address(BytecodeAddress address, std::uint64_t index) const;
    // The addresses of the direct members of the value at the first cell of an input or
    // output, or at a heap address (members laid out in full behind the header). A literal
    // address fails with IllegalMemoryAccess, a missing operation with OutOfMemory
    // "operation not found".
    basic_types::Result<std::vector<BytecodeAddress>, memory::BytecodeMemoryError>
    inner_addresses(BytecodeAddress address) const;

  private:
    MemoryPool<Input> input_pool_{AddressType::Input};
    MemoryPool<Output> output_pool_{AddressType::Output};
    std::vector<Literal> literals_;
    std::vector<Operation> operations_;
};

}  // namespace jit_compiler::models::bytecode
