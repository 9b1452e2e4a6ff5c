#pragma once

// Hands out the protocol addresses of the second pass.

#include "basic_types/result.hpp"
#include "jit_compiler/addresses.hpp"
#include "jit_compiler/bytecode2protocol_error.hpp"
#include "tavex_type/lib.hpp"

namespace jit_compiler::bytecode2protocol {

// Protocol addresses go out in ascending order, one block per result: 1 cell for a primitive
// result, 1 + size for an array and 3 for a tuple (a header and one cell per direct member;
// members that are compound are protocols of their own). The first address is addr(0).
class ProtocolAddressProvider {
  public:
    const models::protocols::memory::ProtocolAddress& next_address() const noexcept {
        return next_address_;
    }

    // The next free address, reserving the block of a result of type `ty`. Fails with
    // ProtocolMemoryLimitExceeded when the block ends past `MAX_PROTOCOL_MEMORY_CELLS`, and
    // with UnsupportedCompoundType for an NTuple or Object (after the header cell is taken).
    basic_types::Result<models::protocols::memory::ProtocolAddress, errors::Bytecode2ProtocolError>
    next_available_address(const tavex_type::TavexType& ty);

  private:
    models::protocols::memory::ProtocolAddress next_address_;
};

}  // namespace jit_compiler::bytecode2protocol
