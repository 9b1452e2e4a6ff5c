#include "mpc_vm/protocols_compound.hpp"

#include <vector>

#include "support.hpp"

namespace mpc_vm::protocols {

namespace {

using jit_compiler::models::memory::address_count;
using support::Fallible;

// Whether an operation behind a header heads a compound member laid out in full (an input
// loaded member by member), rather than standing for one member (a `Get` of a value built by
// a `New`, or a `Load` of a primitive cell).
bool is_laid_out_header(const bytecode::Operation& operation) {
    return operation.get_if<bytecode::New>() != nullptr;
}

// How far apart the members of a compound value lie, judged from the first member.
Fallible<std::uint64_t> member_stride(const bytecode::Operation& first, const TavexType& member) {
    if (!is_laid_out_header(first)) return std::uint64_t{1};
    ZARNEL_TRY(const std::uint64_t cells, address_count(member));
    return cells;
}

}  // namespace

template <class Context>
ProtocolResult NewArray::transform(Context& context, BytecodeAddress address,
                                   TavexType inner_type, std::uint64_t size) {
    ZARNEL_TRY(TavexType element_type, support::share_form_if_secret(std::move(inner_type)));
    ZARNEL_TRY(BytecodeAddress element, address.next());
    ZARNEL_TRY(const bytecode::Operation* first, context.bytecode().operation(element));
    if (first == nullptr) {
        return basic_types::Err{
            Bytecode2ProtocolError::logic("operation not found: finding array elements")};
    }
    ZARNEL_TRY(const std::uint64_t stride, member_stride(*first, element_type));
    // Grown element by element: the declared size is not trusted for an allocation, and an
    // element that cannot be found ends the loop.
    std::vector<ProtocolAddress> elements;
    for (std::uint64_t i = 0; i < size; ++i) {
        ZARNEL_TRY(const ProtocolAddress protocol, support::adapt(context, element, element_type));
        elements.push_back(protocol);
        ZARNEL_TRY(element, element.advance(stride));
    }
    return NewArray{{std::move(elements), TavexType::make_array(std::move(element_type), size),
                     ProtocolAddress{}, SourceRefIndex{}}};
}

template <class Context>
ProtocolResult NewTuple::transform(Context& context, BytecodeAddress address,
                                   TavexType left_type, TavexType right_type) {
    ZARNEL_TRY(TavexType left, support::share_form_if_secret(std::move(left_type)));
    ZARNEL_TRY(const BytecodeAddress left_address, address.next());
    ZARNEL_TRY(const ProtocolAddress left_protocol, support::adapt(context, left_address, left));
    ZARNEL_TRY(TavexType right, support::share_form_if_secret(std::move(right_type)));
    // The right member follows the left one, or the left member's whole cells when the left
    // member heads a value laid out in full (an input tuple whose left member is compound).
    ZARNEL_TRY(const bytecode::Operation* left_operation,
               context.bytecode().operation(left_address));
    std::uint64_t stride = 1;
    if (left_operation != nullptr) {
        ZARNEL_TRY(stride, member_stride(*left_operation, left));
    }
    ZARNEL_TRY(const BytecodeAddress right_address, left_address.advance(stride));
    ZARNEL_TRY(const ProtocolAddress right_protocol, support::adapt(context, right_address, right));
    return NewTuple{{TavexType::make_tuple(std::move(left), std::move(right)), ProtocolAddress{},
                     left_protocol, right_protocol, SourceRefIndex{}}};
}

// The one context this catalogue is used with.
template ProtocolResult NewArray::transform(Context&, BytecodeAddress, TavexType, std::uint64_t);
template ProtocolResult NewTuple::transform(Context&, BytecodeAddress, TavexType, TavexType);

}  // namespace mpc_vm::protocols
