/*
 * Holds the memory model's address names, the cell arithmetic for laying out a value of a type,
 * and the text of bytecode memory errors. Each address kind maps to a short prefix for printed
 * addresses and to a full name. address_count, member_count and member_type tell how a value is
 * laid out: its total cells, how many direct members it has and the type of each.
 * result_element_address_count adds one header cell to the member count. BytecodeMemoryError
 * renders its kinds either as a message or as a debug form.
 */
#include "jit_compiler/addresses.hpp"

#include <optional>

#include "basic_types/debug_text.hpp"

namespace jit_compiler::models::memory {

using tavex_type::TavexType;
using tavex_type::TavexTypeKind;

std::string_view address_type_text(AddressType kind) noexcept {
    switch (kind) {
        case AddressType::Input:
            return "iaddr";
        case AddressType::Output:
            return "oaddr";
        case AddressType::Heap:
            return "addr";
        case AddressType::Literals:
            return "laddr";
    }
    // Reached only for a value outside the four enumerators; it falls back to the heap prefix.
    return "addr";
}

std::string_view address_type_name(AddressType kind) noexcept {
    switch (kind) {
        case AddressType::Input:
            return "Input";
        case AddressType::Output:
            return "Output";
        case AddressType::Heap:
            return "Heap";
        case AddressType::Literals:
            return "Literals";
    }
    return "Heap";
}

basic_types::Result<std::uint64_t, AddressCountError> address_count(const TavexType& type) {
    const std::optional<std::uint64_t> cells = type.cell_count();
    // A type with no cell count becomes a memory-overflow error.
    if (!cells) return basic_types::Err{AddressCountError::memory_overflow()};
    return *cells;
}

// Only composite kinds have members: a pair always 2, an array its declared size, e.g. 5 for an
// array of five values, an NTuple or object its member count; any other kind gives nullopt.
std::optional<std::uint64_t> member_count(const TavexType& type) noexcept {
    switch (type.to_type_kind()) {
        case TavexTypeKind::Array:
            return type.array().size;
        case TavexTypeKind::Tuple:
            return 2;
        case TavexTypeKind::NTuple:
            return type.n_tuple().types.size();
        case TavexTypeKind::Object:
            return type.object().types.size();
        default:
            return std::nullopt;
    }
}

// index must be below member_count and the type composite; arrays ignore the index since every
// member has the inner type, and every kind other than the three listed is read as an object.
const TavexType& member_type(const TavexType& type, std::uint64_t index) noexcept {
    switch (type.to_type_kind()) {
        case TavexTypeKind::Array:
            return type.array().inner_type;
        case TavexTypeKind::Tuple:
            return index == 0 ? type.tuple().left_type : type.tuple().right_type;
        case TavexTypeKind::NTuple:
            return type.n_tuple().types[index];
        default:
            return type.object().types.entry(index).second;
    }
}

std::uint64_t result_element_address_count(const TavexType& type) noexcept {
    const std::uint64_t members = member_count(type).value_or(0);
    // One header cell plus one per member, e.g. 3 for a pair and 1 for a scalar; at UINT64_MAX
    // members the count stays there instead of wrapping to 0.
    return members == UINT64_MAX ? members : members + 1;
}

}  // namespace jit_compiler::models::memory

namespace jit_compiler::models::bytecode::memory {

std::string BytecodeMemoryError::to_string() const {
    switch (kind_) {
        case Kind::IdentifierOverflow:
            return "identifier counter overflow";
        case Kind::Overflow:
            return "memory address overflow";
        case Kind::Underflow:
            return "memory address underflow";
        case Kind::OutOfMemory:
            // OutOfMemory is the only kind read with an address and a message, so those accessors
            // are used only in this branch.
            return "out of memory " + address()->debug_string() + ": " + *message();
        case Kind::IllegalMemoryAccess:
            return "illegal memory access";
        case Kind::AddressCount:
            return address_count_error()->to_string();
        case Kind::CapacityExceeded:
            return "memory exceeds the limit of " +
                   std::to_string(models::memory::MAX_MEMORY_CELLS) + " cells";
    }
    return {};
}

std::string BytecodeMemoryError::debug_string() const {
    switch (kind_) {
        case Kind::IdentifierOverflow:
            return "IdentifierOverflow";
        case Kind::Overflow:
            return "Overflow";
        case Kind::Underflow:
            return "Underflow";
        case Kind::OutOfMemory:
            return "OutOfMemory(" + basic_types::quote_debug(*message()) + ", " +
                   address()->debug_string() + ")";
        case Kind::IllegalMemoryAccess:
            return "IllegalMemoryAccess";
        case Kind::AddressCount:
            return "AddressCount(" + address_count_error()->debug_string() + ")";
        case Kind::CapacityExceeded:
            return "CapacityExceeded";
    }
    return {};
}

}  // namespace jit_compiler::models::bytecode::memory
