#pragma once

// The adapters that assemble an array or a tuple from the protocols of its members, when a
// value is needed whole in a type that no protocol holds yet. They answer no bytecode operation
// of their own: the second pass asks for them while it adapts an operand.

#include <cstdint>

#include "mpc_vm/protocol_records.hpp"

namespace mpc_vm::protocols {

struct NewArray : ProtocolRecord<NewArray, ElementListFields> {
    static constexpr ProtocolKind kind{"NewArray", "NEWA", false, kNoRequirements,
                                       LineForm::ArrayList};
    // `address` is the array's own bytecode address (pointers followed). A secret element type
    // is taken in its Shamir-share form. Only a value headed by a `New` has cells of its
    // elements (`BytecodeMemory::member_address`), and only one of `size` elements is rebuilt
    // (else AdapterNotFound). A value that another operation keeps whole in its one cell fails
    // with ValueHeldWhole, since the operations after it are not its elements; only an empty
    // array, which reads no element, is made of it. A `New` header with no operation behind it
    // fails with the logic error "operation not found: finding array elements", an empty array
    // included.
    template <class Context>
    static ProtocolResult transform(Context& context, BytecodeAddress address,
                                    TavexType inner_type, std::uint64_t size);
};

struct NewTuple : ProtocolRecord<NewTuple, TwoOperandFields> {
    static constexpr ProtocolKind kind{"NewTuple", "NEWT", false, kNoRequirements,
                                       LineForm::TuplePair};
    // Each secret member type is taken in its Shamir-share form on its own. The members are
    // found like an array's elements: the left one behind the header, the right one behind it
    // or behind the left member's whole cells when the left member is laid out in full (an
    // input tuple); a value held whole fails with ValueHeldWhole.
    template <class Context>
    static ProtocolResult transform(Context& context, BytecodeAddress address,
                                    TavexType left_type, TavexType right_type);
};

}  // namespace mpc_vm::protocols
