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
    // is taken in its Shamir-share form. The elements follow the header: one address apart,
    // or, when the first element is itself a header laid out in full, the element type's cell
    // count apart. A header with no operation behind it fails with the logic error
    // "operation not found: finding array elements".
    template <class Context>
    static ProtocolResult transform(Context& context, BytecodeAddress address,
                                    TavexType inner_type, std::uint64_t size);
};

struct NewTuple : ProtocolRecord<NewTuple, TwoOperandFields> {
    static constexpr ProtocolKind kind{"NewTuple", "NEWT", false, kNoRequirements,
                                       LineForm::TuplePair};
    // Each secret member type is taken in its Shamir-share form on its own. The left member is
    // the one behind the header; the right member follows it, or follows the left member's
    // whole cells when the left member is itself a header laid out in full (an input tuple).
    template <class Context>
    static ProtocolResult transform(Context& context, BytecodeAddress address,
                                    TavexType left_type, TavexType right_type);
};

}  // namespace mpc_vm::protocols
