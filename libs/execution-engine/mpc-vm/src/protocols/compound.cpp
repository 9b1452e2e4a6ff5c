#include "mpc_vm/protocols_compound.hpp"

#include <cstdint>
#include <optional>
#include <vector>

#include "support.hpp"

namespace mpc_vm::protocols {

namespace {

using support::Fallible;
using tavex_type::TavexTypeKind;

// The operation at the address of the value an adapter rebuilds.
Fallible<const bytecode::Operation*> holder_of(const Context& context, BytecodeAddress address) {
    ZARNEL_TRY(const bytecode::Operation* holder, context.bytecode().operation(address));
    if (holder == nullptr) {
        return basic_types::Err{Bytecode2ProtocolError::operation_not_found(address)};
    }
    return holder;
}

// Only a value headed by a `New` has cells of its members (one `Get` each, or an input's cells
// laid out in full). Any other operation keeps its value whole in its one cell, and the
// operations placed after it are not its members.
bool has_member_cells(const bytecode::Operation& holder) {
    return holder.get_if<bytecode::New>() != nullptr;
}

basic_types::Err<Bytecode2ProtocolError> held_whole(const bytecode::Operation& holder,
                                                    BytecodeAddress address, TavexType wanted) {
    return basic_types::Err{Bytecode2ProtocolError::value_held_whole(
        bytecode::operation_kind_name(holder.kind()), address, std::move(wanted))};
}

// A `New` of another kind or member count is not rebuilt in this shape: its member cells are
// not the ones asked for.
Fallible<void> check_shape(const bytecode::Operation& header, TavexTypeKind kind,
                           std::uint64_t members) {
    const TavexType& held = header.ty();
    if (held.to_type_kind() != kind ||
        jit_compiler::models::memory::member_count(held) != members) {
        return basic_types::Err{Bytecode2ProtocolError::adapter_not_found()};
    }
    return {};
}

// Where member `index` of the value headed by the `New` at `address` lies.
Fallible<BytecodeAddress> member_cell(const Context& context, BytecodeAddress address,
                                      std::uint64_t index) {
    ZARNEL_TRY(const std::optional<BytecodeAddress> member,
               context.bytecode().member_address(address, index));
    if (!member) {
        return basic_types::Err{Bytecode2ProtocolError::logic("a member without a cell")};
    }
    return *member;
}

}  // namespace

template <class Context>
ProtocolResult NewArray::transform(Context& context, BytecodeAddress address,
                                   TavexType inner_type, std::uint64_t size) {
    ZARNEL_TRY(TavexType element_type, support::share_form_if_secret(inner_type));
    ZARNEL_TRY(const bytecode::Operation* holder, holder_of(context, address));
    if (!has_member_cells(*holder)) {
        // An empty array reads no element, so it is made whatever holds the value.
        if (size != 0) return held_whole(*holder, address, TavexType::make_array(inner_type, size));
        return NewArray{{std::vector<ProtocolAddress>{},
                         TavexType::make_array(std::move(element_type), 0), ProtocolAddress{},
                         SourceRefIndex{}}};
    }
    if (size != 0) ZARNEL_TRY_VOID(check_shape(*holder, TavexTypeKind::Array, size));
    // Looked up for every array headed by a `New`, an empty one included.
    ZARNEL_TRY(const BytecodeAddress first, address.next());
    ZARNEL_TRY(const bytecode::Operation* behind, context.bytecode().operation(first));
    if (behind == nullptr) {
        return basic_types::Err{
            Bytecode2ProtocolError::logic("operation not found: finding array elements")};
    }
    // The size is the value's own member count, which its operations or input cells hold.
    std::vector<ProtocolAddress> elements;
    elements.reserve(size);
    for (std::uint64_t i = 0; i < size; ++i) {
        ZARNEL_TRY(const BytecodeAddress element, member_cell(context, address, i));
        ZARNEL_TRY(const ProtocolAddress protocol, support::adapt(context, element, element_type));
        elements.push_back(protocol);
    }
    return NewArray{{std::move(elements), TavexType::make_array(std::move(element_type), size),
                     ProtocolAddress{}, SourceRefIndex{}}};
}

template <class Context>
ProtocolResult NewTuple::transform(Context& context, BytecodeAddress address,
                                   TavexType left_type, TavexType right_type) {
    ZARNEL_TRY(TavexType left, support::share_form_if_secret(left_type));
    ZARNEL_TRY(const bytecode::Operation* holder, holder_of(context, address));
    if (!has_member_cells(*holder)) {
        return held_whole(*holder, address, TavexType::make_tuple(left_type, right_type));
    }
    ZARNEL_TRY_VOID(check_shape(*holder, TavexTypeKind::Tuple, 2));
    ZARNEL_TRY(const BytecodeAddress left_address, member_cell(context, address, 0));
    ZARNEL_TRY(const ProtocolAddress left_protocol, support::adapt(context, left_address, left));
    ZARNEL_TRY(TavexType right, support::share_form_if_secret(std::move(right_type)));
    ZARNEL_TRY(const BytecodeAddress right_address, member_cell(context, address, 1));
    ZARNEL_TRY(const ProtocolAddress right_protocol, support::adapt(context, right_address, right));
    return NewTuple{{TavexType::make_tuple(std::move(left), std::move(right)), ProtocolAddress{},
                     left_protocol, right_protocol, SourceRefIndex{}}};
}

// The one context this catalogue is used with.
template ProtocolResult NewArray::transform(Context&, BytecodeAddress, TavexType, std::uint64_t);
template ProtocolResult NewTuple::transform(Context&, BytecodeAddress, TavexType, TavexType);

}  // namespace mpc_vm::protocols
