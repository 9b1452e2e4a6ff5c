/*
 * Lays out and looks up values in the bytecode memory. Inputs and outputs live in MemoryPools,
 * which give a value one cell per node of its type, in pre-order, and record the element that owns
 * each cell. Operations and literals are plain vectors indexed by address. Each address carries a
 * kind, and lookups check that kind and the index against what is stored. get_children_addresses
 * and member_address work out where a composite value's members start by stepping over each
 * earlier member's full cell count, and the two pools share one MAX_MEMORY_CELLS budget: each push
 * may use only what the other pool leaves.
 */
#include "jit_compiler/bytecode_memory.hpp"

#include <iterator>
#include <utility>

namespace jit_compiler::models::bytecode {

using basic_types::Err;
using memory::BytecodeMemoryError;
using models::memory::address_count;
using models::memory::MAX_MEMORY_CELLS;
using tavex_type::TavexTypeKind;

namespace {

// Places members behind the header at `address`, each after the complete cells of the one
// before; `member_at(i)` gives member i's type.
template <class MemberAt>
basic_types::Result<std::vector<BytecodeAddress>, BytecodeMemoryError> collect_addresses(
    BytecodeAddress address, std::size_t member_count, MemberAt member_at) {
    // The first member sits one cell behind the header; e.g. a pair at address 10 whose left
    // member takes 3 cells has members at 11 and 14.
    ZARNEL_TRY(BytecodeAddress current, address.next());
    std::vector<BytecodeAddress> addresses;
    addresses.reserve(member_count);
    for (std::size_t i = 0; i < member_count; ++i) {
        addresses.push_back(current);
        ZARNEL_TRY(const std::uint64_t cells, address_count(member_at(i)));
        // Each step moves past all of the current member's cells, including its own nested
        // members.
        ZARNEL_TRY(current, current.advance(cells));
    }
    return addresses;
}

}  // namespace

basic_types::Result<std::vector<BytecodeAddress>, BytecodeMemoryError> get_children_addresses(
    const TavexType& type, BytecodeAddress address) {
    switch (type.to_type_kind()) {
        case TavexTypeKind::Array: {
            const auto& array = type.array();
            // The array's size is compared with the memory cap before looping, so a huge declared
            // size fails at once instead of reserving that many addresses.
            if (array.size > MAX_MEMORY_CELLS) {
                return Err{BytecodeMemoryError::capacity_exceeded()};
            }
            return collect_addresses(address, array.size, [&](std::size_t) -> const TavexType& {
                return array.inner_type;
            });
        }
        case TavexTypeKind::Tuple: {
            const auto& tuple = type.tuple();
            return collect_addresses(address, 2, [&](std::size_t i) -> const TavexType& {
                return i == 0 ? tuple.left_type : tuple.right_type;
            });
        }
        case TavexTypeKind::NTuple: {
            const auto& members = type.n_tuple().types;
            return collect_addresses(address, members.size(),
                                     [&](std::size_t i) -> const TavexType& { return members[i]; });
        }
        case TavexTypeKind::Object: {
            std::vector<const TavexType*> members;
            members.reserve(type.object().types.size());
            // Object members are taken in the object's iteration order, the same order in which
            // allocate_element lays them out.
            for (const auto& [name, member] : type.object().types) members.push_back(&member);
            return collect_addresses(
                address, members.size(),
                [&](std::size_t i) -> const TavexType& { return *members[i]; });
        }
        default:
            // Non-composite kinds have no children, so the list is empty.
            return std::vector<BytecodeAddress>{};
    }
}

template <class E>
MemoryPool<E>::MemoryPool(const MemoryPool& other)
    : kind_(other.kind_), elements_(other.elements_) {
    // The cell table is not copied but rebuilt from the copied elements, each laid out again with
    // its index as the owner.
    cells_.reserve(other.cells_.size());
    for (std::size_t owner = 0; owner < elements_.size(); ++owner) {
        allocate_element(elements_[owner].ty, static_cast<std::uint32_t>(owner));
    }
}

template <class E>
MemoryPool<E>& MemoryPool<E>::operator=(const MemoryPool& other) {
    // Builds a full copy through the copy constructor, then assigns that temporary to this pool.
    if (this != &other) *this = MemoryPool(other);
    return *this;
}

template <class E>
basic_types::Result<BytecodeAddress, BytecodeMemoryError> MemoryPool<E>::push(
    E element, std::uint64_t cell_limit) {
    // The element's full cell count decides whether it fits, before anything is stored.
    ZARNEL_TRY(const std::uint64_t cells, address_count(element.ty));
    // Each cell names its owner in 32 bits; no pool of the memory comes near that many.
    if (cell_limit < cells_.size() || cells > cell_limit - cells_.size() ||
        elements_.size() == UINT32_MAX) {
        return Err{BytecodeMemoryError::capacity_exceeded()};
    }
    // The address is the first free cell index, where the element's header cell will go.
    const BytecodeAddress address(cells_.size(), kind_);
    const auto owner = static_cast<std::uint32_t>(elements_.size());
    // The stored element carries the address just chosen, so memory_address can report it later.
    elements_.push_back(with_address(std::move(element), address));
    // Room for at least twice the cells so far: reserving exactly what each push adds would
    // copy the whole pool on every push, quadratic in the number of elements.
    if (cells > cells_.capacity() - cells_.size()) {
        cells_.reserve(std::max(cells_.size() + cells, 2 * cells_.capacity()));
    }
    // Cells are laid out after the element is stored, owned by the new element's index, so
    // element() can map any of them back to it.
    allocate_element(elements_.back().ty, owner);
    return address;
}

template <class E>
template <class Stack>
void MemoryPool<E>::stack_inner_element_types(const TavexType& type, Stack stack) {
    switch (type.to_type_kind()) {
        case TavexTypeKind::Array:
            // An empty array pushes nothing and so takes only its header cell.
            if (type.array().size != 0) stack(type.array().inner_type, type.array().size);
            break;
        case TavexTypeKind::Tuple:
            // Members are pushed in reverse so the stack pops them first to last; a pair pushes
            // right then left, so the left member is laid out first.
            stack(type.tuple().right_type, 1);
            stack(type.tuple().left_type, 1);
            break;
        case TavexTypeKind::NTuple: {
            const auto& members = type.n_tuple().types;
            for (auto member = members.rbegin(); member != members.rend(); ++member) {
                stack(*member, 1);
            }
            break;
        }
        case TavexTypeKind::Object: {
            const auto& members = type.object().types;
            for (auto member = std::make_reverse_iterator(members.end());
                 member != std::make_reverse_iterator(members.begin()); ++member) {
                stack(member->second, 1);
            }
            break;
        }
        default:
            break;
    }
}

template <class E>
std::vector<typename MemoryPool<E>::MemberTypes> MemoryPool<E>::inner_element_types(
    const TavexType& type) {
    std::vector<MemberTypes> members;
    stack_inner_element_types(type, [&](const TavexType& member, std::uint64_t count) {
        members.push_back({&member, count});
    });
    return members;
}

template <class E>
void MemoryPool<E>::allocate_element(const TavexType& type, std::uint32_t owner) {
    // Pre-order with an explicit stack; an array's element type stays on the stack once with
    // the number of copies still to lay out, so the stack never grows with an array's size.
    struct Pending {
        const TavexType* type;
        std::optional<std::uint64_t> parent;
        std::uint64_t copies;
    };
    std::vector<Pending> pending{{&type, std::nullopt, 1}};
    while (!pending.empty()) {
        Pending& top = pending.back();
        const TavexType& node = *top.type;
        const std::optional<std::uint64_t> parent = top.parent;
        // The entry leaves the stack when its last copy is taken, before the children are pushed;
        // the children then lie on top and follow their parent directly. E.g. an array of 2 pairs
        // of scalars gives cell 0 for the array, 1 for the first pair, 2 and 3 for its members, 4
        // for the second pair, and 5 and 6 for its members.
        if (--top.copies == 0) pending.pop_back();
        // The new cell's index becomes the parent of every child pushed for it next.
        const std::uint64_t cell = cells_.size();
        cells_.emplace_back(node, parent, kind_, owner);
        stack_inner_element_types(node, [&](const TavexType& member, std::uint64_t count) {
            pending.push_back({&member, cell, count});
        });
    }
}

template <class E>
basic_types::Result<const E*, BytecodeMemoryError> MemoryPool<E>::element(
    BytecodeAddress address) const {
    // Any cell of an element, not only its header, leads to the owning element.
    if (address.kind != kind_) return Err{BytecodeMemoryError::illegal_memory_access()};
    if (address.index >= cells_.size()) {
        return Err{BytecodeMemoryError::out_of_memory("element not found", address)};
    }
    return &elements_[cells_[address.index].owner()];
}

template <class E>
std::optional<BytecodeAddress> MemoryPool<E>::memory_address(std::string_view name) const {
    // Linear search by name; with duplicate names the element pushed first wins.
    for (const E& element : elements_) {
        if (element.name == name) return element.address;
    }
    return std::nullopt;
}

template <class E>
basic_types::Result<const TavexType*, BytecodeMemoryError> MemoryPool<E>::ty(
    BytecodeAddress address) const {
    // Gives the type of that exact cell, so an inner address gives its member's type rather than
    // the whole element's.
    if (address.index >= cells_.size()) {
        return Err{BytecodeMemoryError::out_of_memory("element not found", address)};
    }
    return &cells_[address.index].type();
}

template <class E>
basic_types::Result<std::vector<BytecodeAddress>, BytecodeMemoryError>
MemoryPool<E>::get_children_addresses(BytecodeAddress address) const {
    // Children are computed from the owning element's type laid out at the given address, so the
    // address is expected to be the element's header.
    ZARNEL_TRY(const E* owner, element(address));
    if (owner == nullptr) {
        return Err{BytecodeMemoryError::out_of_memory("element not found", address)};
    }
    return bytecode::get_children_addresses(owner->ty, address);
}

template class MemoryPool<Input>;
template class MemoryPool<Output>;

basic_types::Result<BytecodeAddress, BytecodeMemoryError> BytecodeMemory::add_input(Input input) {
    // Inputs may use what the output pool leaves of MAX_MEMORY_CELLS; with outputs at 40 cells,
    // the inputs may grow to MAX_MEMORY_CELLS minus 40.
    return input_pool_.push(std::move(input), MAX_MEMORY_CELLS - output_pool_.memory_size());
}

basic_types::Result<BytecodeAddress, BytecodeMemoryError> BytecodeMemory::add_output(
    Output output) {
    return output_pool_.push(std::move(output), MAX_MEMORY_CELLS - input_pool_.memory_size());
}

basic_types::Result<const Literal*, BytecodeMemoryError> BytecodeMemory::literal(
    BytecodeAddress address) const {
    if (address.kind != AddressType::Literals) {
        return Err{BytecodeMemoryError::illegal_memory_access()};
    }
    // An index past the stored literals gives a null pointer, not an error; only an address of
    // another kind is an error.
    if (address.index >= literals_.size()) return nullptr;
    return &literals_[address.index];
}

BytecodeAddress BytecodeMemory::add_operation(Operation operation) {
    // Each operation takes exactly one heap index, whatever the size of its type, unlike the
    // values in the pools.
    const BytecodeAddress address(operations_.size(), AddressType::Heap);
    operations_.push_back(std::move(operation));
    return address;
}

basic_types::Result<const Operation*, BytecodeMemoryError> BytecodeMemory::operation(
    BytecodeAddress address) const {
    if (address.kind != AddressType::Heap) {
        return Err{BytecodeMemoryError::illegal_memory_access()};
    }
    // As with literals, a missing operation gives a null pointer and only a wrong kind gives an
    // error.
    if (address.index >= operations_.size()) return nullptr;
    return &operations_[address.index];
}

basic_types::Result<const TavexType*, BytecodeMemoryError> BytecodeMemory::memory_element_type(
    BytecodeAddress address) const {
    switch (address.kind) {
        case AddressType::Input:
            return input_pool_.ty(address);
        case AddressType::Output:
            return output_pool_.ty(address);
        case AddressType::Heap:
            if (address.index >= operations_.size()) {
                return Err{BytecodeMemoryError::out_of_memory(
                    "operation not found, trying to get element type", address)};
            }
            // A heap address gives the type of the whole operation at that index.
            return &operations_[address.index].ty();
        case AddressType::Literals:
            if (address.index >= literals_.size()) {
                return Err{BytecodeMemoryError::out_of_memory("literal not found", address)};
            }
            return &literals_[address.index].ty;
    }
    // Reached only for an address kind outside the enumerators.
    return Err{BytecodeMemoryError::illegal_memory_access()};
}

basic_types::Result<std::optional<BytecodeAddress>, BytecodeMemoryError>
BytecodeMemory::member_address(BytecodeAddress address, std::uint64_t index) const {
    ZARNEL_TRY(const Operation* header, operation(address));
    if (header == nullptr) {
        return Err{BytecodeMemoryError::out_of_memory("operation not found", address)};
    }
    // Only New headers have members to address; any other operation gives an empty optional rather
    // than an error.
    if (header->get_if<New>() == nullptr) return std::optional<BytecodeAddress>{};
    const TavexType& type = header->ty();
    ZARNEL_TRY(const BytecodeAddress first, address.next());
    ZARNEL_TRY(const Operation* behind, operation(first));
    // A member standing for one value (a `Get` or a `Load`) takes one cell; a `New` behind the
    // header heads the first member laid out in full, and every member then takes its cells.
    const bool laid_out = behind != nullptr && behind->get_if<New>() != nullptr;
    // E.g. for a New of three members followed by three Gets, member 2 is at header + 1 + 2; when
    // a New follows the header, member 1 of a pair whose left member takes 4 cells is at header +
    // 1 + 4.
    if (!laid_out || index == 0) {
        ZARNEL_TRY(const BytecodeAddress member, first.advance(index));
        return std::optional<BytecodeAddress>{member};
    }
    std::uint64_t before = 0;
    switch (type.to_type_kind()) {
        case TavexTypeKind::Array: {
            ZARNEL_TRY(const std::uint64_t cells, address_count(type.array().inner_type));
            // Checks that index times cells fits in 64 bits before multiplying.
            if (cells != 0 && index > UINT64_MAX / cells) {
                return Err{BytecodeMemoryError::overflow()};
            }
            before = index * cells;
            break;
        }
        case TavexTypeKind::Tuple: {
            // Every index other than 0 is placed behind all of the left member's cells.
            ZARNEL_TRY(before, address_count(type.tuple().left_type));
            break;
        }
        default:
            // Laid-out NTuples and objects give no address here.
            return std::optional<BytecodeAddress>{};
    }
    ZARNEL_TRY(const BytecodeAddress member, first.advance(before));
    return std::optional<BytecodeAddress>{member};
}

basic_types::Result<std::vector<BytecodeAddress>, BytecodeMemoryError>
BytecodeMemory::inner_addresses(BytecodeAddress address) const {
    switch (address.kind) {
        case AddressType::Input:
            return input_pool_.get_children_addresses(address);
        case AddressType::Output:
            return output_pool_.get_children_addresses(address);
        case AddressType::Heap:
            if (address.index >= operations_.size()) {
                return Err{BytecodeMemoryError::out_of_memory("operation not found", address)};
            }
            // Heap members are placed from the operation's type, counting from the operation's own
            // index.
            return get_children_addresses(operations_[address.index].ty(), address);
        case AddressType::Literals:
            // Literals have no inner addresses and fall through to an illegal-access error.
            break;
    }
    return Err{BytecodeMemoryError::illegal_memory_access()};
}

}  // namespace jit_compiler::models::bytecode
