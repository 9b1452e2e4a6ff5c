#include "jit_compiler/bytecode2protocol_address_provider.hpp"

namespace jit_compiler::bytecode2protocol {

using models::protocols::memory::ProtocolAddress;
using tavex_type::TavexTypeKind;

basic_types::Result<ProtocolAddress, errors::Bytecode2ProtocolError>
ProtocolAddressProvider::next_available_address(const tavex_type::TavexType& ty) {
    const ProtocolAddress address = next_address_;
    ZARNEL_TRY(next_address_, next_address_.next());
    switch (ty.to_type_kind()) {
        case TavexTypeKind::Array: {
            ZARNEL_TRY(next_address_, next_address_.advance(ty.array().size));
            break;
        }
        case TavexTypeKind::Tuple: {
            ZARNEL_TRY(next_address_, next_address_.advance(2));
            break;
        }
        case TavexTypeKind::NTuple:
        case TavexTypeKind::Object:
            return basic_types::Err{errors::Bytecode2ProtocolError::unsupported_compound_type()};
        default:
            break;
    }
    return address;
}

}  // namespace jit_compiler::bytecode2protocol
