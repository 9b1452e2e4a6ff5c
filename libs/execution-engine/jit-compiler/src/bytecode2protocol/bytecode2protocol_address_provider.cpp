#include "jit_compiler/bytecode2protocol_address_provider.hpp"

namespace jit_compiler::bytecode2protocol {

using models::protocols::memory::ProtocolAddress;
using tavex_type::TavexTypeKind;

basic_types::Result<ProtocolAddress, errors::Bytecode2ProtocolError>
ProtocolAddressProvider::next_available_address(const tavex_type::TavexType& ty) {
    using errors::Bytecode2ProtocolError;
    using models::memory::MAX_PROTOCOL_MEMORY_CELLS;
    const ProtocolAddress address = next_address_;
    if (address.index >= MAX_PROTOCOL_MEMORY_CELLS) {
        return basic_types::Err{Bytecode2ProtocolError::protocol_memory_limit_exceeded()};
    }
    next_address_.index += 1;
    std::uint64_t members = 0;
    switch (ty.to_type_kind()) {
        case TavexTypeKind::Array:
            members = ty.array().size;
            break;
        case TavexTypeKind::Tuple:
            members = 2;
            break;
        case TavexTypeKind::NTuple:
        case TavexTypeKind::Object:
            return basic_types::Err{Bytecode2ProtocolError::unsupported_compound_type()};
        default:
            break;
    }
    // The memory size is the end of the last block: a declared size that cannot be filled
    // would otherwise be reported as the program's memory.
    if (members > MAX_PROTOCOL_MEMORY_CELLS - next_address_.index) {
        return basic_types::Err{Bytecode2ProtocolError::protocol_memory_limit_exceeded()};
    }
    next_address_.index += members;
    return address;
}

}  // namespace jit_compiler::bytecode2protocol
