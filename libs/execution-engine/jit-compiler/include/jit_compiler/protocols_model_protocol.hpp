#pragma once

// What the compiler asks of a protocol type: the static interfaces `Protocol` and
// `ProtocolDependencies`. The compiler knows no concrete protocol; a catalogue plugs its
// protocol type in by satisfying these concepts, and the second pass, the driver and the
// auditor are instantiated for it (no operation is chosen at run time).

#include <concepts>
#include <cstdint>
#include <ranges>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "jit_compiler/addresses.hpp"
#include "jit_compiler/bytecode.hpp"
#include "tavex_type/lib.hpp"

namespace jit_compiler::models::protocols {

namespace detail {

template <class T>
struct is_requirement_pair : std::false_type {};
template <class Kind>
struct is_requirement_pair<std::pair<Kind, std::uint64_t>> : std::true_type {};

}  // namespace detail

// One planned protocol.
//   ty()                    its result type
//   name()                  a static text, the protocol's name (instructions are counted by it)
//   with_address(address)   sets its own protocol address in place, once, when it is placed
//   address()               its own protocol address (addr(0) until it is placed)
//   runtime_requirements()  a fixed list, the same for every protocol of one kind, of
//                           (requirement kind, count) pairs; the catalogue names the kind type
//   execution_line()        whether it needs an execution line
//   source_ref_index()      its source reference index
template <class P>
concept Protocol =
    std::movable<P> &&
    requires(P& protocol, const P& placed, memory::ProtocolAddress address) {
        { placed.ty() } -> std::same_as<const tavex_type::TavexType&>;
        { placed.name() } -> std::convertible_to<std::string_view>;
        { protocol.with_address(address) } -> std::same_as<void>;
        { placed.address() } -> std::same_as<memory::ProtocolAddress>;
        { placed.runtime_requirements() } -> std::ranges::input_range;
        requires detail::is_requirement_pair<std::remove_cvref_t<
            std::ranges::range_value_t<decltype(placed.runtime_requirements())>>>::value;
        { placed.execution_line() } -> std::same_as<bool>;
        { placed.source_ref_index() } -> std::same_as<const models::SourceRefIndex&>;
    };

// The requirement kind that a protocol type's `runtime_requirements` names.
template <Protocol P>
using requirement_kind_t = typename std::remove_cvref_t<std::ranges::range_value_t<
    decltype(std::declval<const P&>().runtime_requirements())>>::first_type;

// The protocol addresses a protocol reads, in operand order; empty without operands.
template <class P>
concept ProtocolDependencies = requires(const P& protocol) {
    { protocol.dependencies() } -> std::same_as<std::vector<memory::ProtocolAddress>>;
};

}  // namespace jit_compiler::models::protocols
