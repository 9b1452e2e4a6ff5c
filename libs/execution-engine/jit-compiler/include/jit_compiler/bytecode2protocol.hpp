#pragma once

// The second pass: bytecode into a plan of protocols.
//
// The pass decides nothing about which protocol computes an operation. It hands every
// computing bytecode operation to the factory `F` and places what comes back; it keeps the
// books around that: which protocol address holds the value of which bytecode address in
// which type (links), the protocol addresses, the adapters that rebuild a compound value as a
// whole, the input and output memory schemes and the read counts.
//
//     ZARNEL_TRY(ProtocolsModel<MyProtocol> model,
//                (Bytecode2Protocol::transform<MyProtocol, MyFactory>(bytecode)));
//
// A protocol of the catalogue finds each operand through `Bytecode2Protocol::adapted_protocol`:
//
//     ZARNEL_TRY(ProtocolAddress left,
//                Bytecode2Protocol::adapted_protocol(context, addition.left, share_type));

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

#include "basic_types/keyed_hash.hpp"
#include "basic_types/result.hpp"
#include "jit_compiler/address_table.hpp"
#include "jit_compiler/addresses.hpp"
#include "jit_compiler/bytecode.hpp"
#include "jit_compiler/bytecode2protocol_address_provider.hpp"
#include "jit_compiler/bytecode2protocol_error.hpp"
#include "jit_compiler/program_bytecode.hpp"
#include "jit_compiler/protocols_model.hpp"
#include "tavex_type/metadata.hpp"
#include "tavex_type/lib.hpp"
#include "tavex_type/type_error.hpp"
#include "tavex_type/type_table.hpp"

namespace jit_compiler::bytecode2protocol {

using errors::Bytecode2ProtocolError;
using models::bytecode::BytecodeAddress;
using models::bytecode::ProgramBytecode;
using models::protocols::ProtocolsModel;
using models::protocols::memory::ProtocolAddress;

struct Bytecode2Protocol;

// The state of one run of the pass: the bytecode (read only), the model being built and the
// bookkeeping that maps bytecode values to protocol addresses. `F`, the factory, has no state.
//
// Every type the pass meets is a type of one table (the active one, or the context's own while
// it lives): a type is linked and looked up by its identity in that table, and its forms are
// derived once, so no question the pass asks of a type costs more than O(1) after the first.
template <class P, class F>
    requires models::protocols::Protocol<P> && models::protocols::ProtocolDependencies<P>
class Bytecode2ProtocolContext {
  public:
    // An empty model carrying the bytecode's source markers; the provider stands at addr(0).
    // The books are dense over the bytecode's cells (and, for protocol addresses, over as many
    // heap cells as a program of primitive values takes).
    explicit Bytecode2ProtocolContext(const ProgramBytecode& bytecode)
        : types_(tavex_type::TypeTable::active()),
          bytecode_(&bytecode),
          model_(bytecode.source_files, bytecode.source_refs),
          links_(bytecode_cells(bytecode)),
          back_links_(protocol_cells(bytecode)),
          pointers_(bytecode_cells(bytecode)) {}

    const ProgramBytecode& bytecode() const noexcept { return *bytecode_; }
    const ProtocolsModel<P>& model() const noexcept { return model_; }
    ProtocolsModel<P>& model() noexcept { return model_; }
    ProtocolsModel<P> take_model() && { return std::move(model_); }
    ProtocolAddressProvider& address_provider() noexcept { return address_provider_; }
    const models::memory::AddressTable<BytecodeAddress, BytecodeAddress>& pointers()
        const noexcept {
        return pointers_;
    }

    // The address `address` stands for, following `Get` pointers to the end; an address that
    // is no pointer is its own end.
    BytecodeAddress resolve_pointer(BytecodeAddress address) const {
        for (const BytecodeAddress* target = pointers_.find(address); target != nullptr;
             target = pointers_.find(address)) {
            address = *target;
        }
        return address;
    }

    // Records that the `Get` at `address` stands for `source`, followed to its end first.
    void create_pointer(BytecodeAddress address, BytecodeAddress source) {
        const BytecodeAddress target = resolve_pointer(source);
        // A get naming itself stands for nothing; recording it would make resolution loop.
        if (target != address) pointers_.insert_or_assign(address, target);
    }

    // Makes `protocol_address` hold the value of `address` in `ty`. A public type other than
    // a bare EcdsaDigestMessage is also linked under its Shamir-share form (replacing an
    // earlier link of that form), so that a protocol wanting secret-shared operands takes a
    // public value as it is. Linking one address twice under one type fails with
    // DuplicateTransformation; a public type without a share form with TypeError.
    basic_types::Result<void, Bytecode2ProtocolError> create_link_to_protocol(
        BytecodeAddress address, ProtocolAddress protocol_address,
        const tavex_type::TavexType& ty) {
        const BytecodeAddress resolved = resolve_pointer(address);
        back_links_.insert_or_assign(protocol_address, resolved);
        TypeLinks& by_type = links_[resolved];
        const std::uintptr_t type = type_key(ty);
        if (find_link(resolved, by_type, type)) {
            return basic_types::Err{Bytecode2ProtocolError::duplicate_transformation()};
        }
        if (ty.is_public() && !ty.is_ecdsa_digest_message()) {
            ZARNEL_TRY(const tavex_type::TavexType share_type, ty.as_shamir_share());
            set_link(resolved, by_type, type_key(share_type), protocol_address);
        }
        if (!find_link(resolved, by_type, type)) {
            set_link(resolved, by_type, type, protocol_address);
        }
        return {};
    }

    // The protocol address that holds the value of `address` in exactly `ty`, if any.
    std::optional<ProtocolAddress> protocol_address(BytecodeAddress address,
                                                    const tavex_type::TavexType& ty) const {
        const BytecodeAddress resolved = resolve_pointer(address);
        const TypeLinks* by_type = links_.find(resolved);
        if (by_type == nullptr) return std::nullopt;
        return find_link(resolved, *by_type, type_key(ty));
    }

    // The bytecode address whose value a protocol address holds: for a heap address the latest
    // link to it, else (and for input and literal cells) the same index and kind.
    BytecodeAddress bytecode_address(ProtocolAddress protocol_address) const {
        if (protocol_address.kind == models::memory::AddressType::Heap) {
            if (const BytecodeAddress* linked = back_links_.find(protocol_address)) {
                return *linked;
            }
        }
        return BytecodeAddress(protocol_address);
    }

    // Counts one read of the value at `protocol_address`: every cell its bytecode type takes
    // laid out in full (an array of tuples 1 + 3 x size cells), as one run; the count is the
    // type's measure, whatever its size.
    basic_types::Result<void, Bytecode2ProtocolError> update_reads(
        ProtocolAddress protocol_address) {
        ZARNEL_TRY(const tavex_type::TavexType* const ty,
                   bytecode_->memory_element_type(bytecode_address(protocol_address)));
        ZARNEL_TRY(const std::uint64_t cells, models::memory::address_count(*ty));
        ZARNEL_TRY_VOID(model_.reads.add_read(protocol_address, cells));
        return {};
    }

    // The reads of every operand of `protocol`, in operand order.
    basic_types::Result<void, Bytecode2ProtocolError> traverse_incoming_references(
        const P& protocol) {
        for (const ProtocolAddress dependency : protocol.dependencies()) {
            ZARNEL_TRY_VOID(update_reads(dependency));
        }
        return {};
    }

    // Places `protocol` as the value of `address`: takes the next protocol address for its
    // result type, links it, sets it on the protocol, counts its reads and stores it. A step
    // that fails ends the placing; what the steps before it did stays.
    basic_types::Result<ProtocolAddress, Bytecode2ProtocolError> add_protocol(
        BytecodeAddress address, P protocol) {
        const BytecodeAddress resolved = resolve_pointer(address);
        ZARNEL_TRY(const ProtocolAddress protocol_address,
                   address_provider_.next_available_address(protocol.ty()));
        ZARNEL_TRY_VOID(create_link_to_protocol(resolved, protocol_address, protocol.ty()));
        protocol.with_address(protocol_address);
        ZARNEL_TRY_VOID(traverse_incoming_references(protocol));
        // The provider hands out ascending addresses: the new protocol goes last.
        model_.protocols.append(protocol_address, std::move(protocol));
        return protocol_address;
    }

  private:
    friend struct Bytecode2Protocol;

    // `declared` under the output shape rule, derived once per distinct type.
    basic_types::Result<tavex_type::TavexType, Bytecode2ProtocolError> output_type(
        const tavex_type::TavexType& declared) {
        using tavex_type::TavexTypeMetadata;
        const std::uintptr_t key = type_key(declared);
        if (const auto known = output_types_.find(key); known != output_types_.end()) {
            return known->second;
        }
        // The metadata walks every node of the type once.
        tavex_type::TypeTable::count_active_visits(declared.node_count());
        const TavexTypeMetadata shaped = TavexTypeMetadata::from(declared).with_shape_if(
            tavex_type::Shape::ShamirShare, [](const TavexTypeMetadata& leaf) {
                return leaf.is_private().value_or(false) &&
                       leaf.tavex_primitive_type() !=
                           tavex_type::TavexPrimitiveType::EcdsaSignature;
            });
        ZARNEL_TRY(tavex_type::TavexType shaped_type, tavex_type::TavexType::try_from(shaped));
        output_types_.emplace(key, shaped_type);
        return shaped_type;
    }

    // The protocol addresses of one bytecode value by type identity: a value is linked under
    // its own type and, when public, its share form, which stay in place; the links of any
    // further type (adapters asked for in other types) lie in `extra_links_`. Addresses are
    // kept as index and kind apart, which packs them without padding.
    struct TypeLinks {
        static constexpr std::size_t IN_PLACE = 2;
        std::array<std::uintptr_t, IN_PLACE> types{};
        std::array<std::uint64_t, IN_PLACE> indexes{};
        std::array<models::memory::AddressType, IN_PLACE> kinds{};
        std::uint8_t count = 0;

        ProtocolAddress address(std::size_t i) const noexcept { return {indexes[i], kinds[i]}; }
        void set(std::size_t i, std::uintptr_t type, ProtocolAddress address) noexcept {
            types[i] = type;
            indexes[i] = address.index;
            kinds[i] = address.kind;
        }
    };
    struct ExtraLink {
        BytecodeAddress address;
        std::uintptr_t type;
        friend bool operator==(const ExtraLink&, const ExtraLink&) = default;
    };
    struct ExtraLinkHash {
        std::size_t operator()(const ExtraLink& link) const noexcept {
            basic_types::SipHasher13 hasher = basic_types::keyed_hasher();
            hasher.write_u64(link.address.index);
            hasher.write_u64(static_cast<std::uint64_t>(link.address.kind));
            hasher.write_u64(link.type);
            return static_cast<std::size_t>(hasher.finish());
        }
    };
    struct IdentityHash {
        std::size_t operator()(std::uintptr_t identity) const noexcept {
            basic_types::SipHasher13 hasher = basic_types::keyed_hasher();
            hasher.write_u64(identity);
            return static_cast<std::size_t>(hasher.finish());
        }
    };

    static models::memory::AddressTable<BytecodeAddress, BytecodeAddress>::Sizes bytecode_cells(
        const ProgramBytecode& bytecode) {
        using models::memory::AddressType;
        std::array<std::uint64_t, models::memory::ADDRESS_KINDS> sizes{};
        sizes[static_cast<std::size_t>(AddressType::Input)] = bytecode.input_memory_size();
        sizes[static_cast<std::size_t>(AddressType::Output)] = bytecode.output_memory_size();
        sizes[static_cast<std::size_t>(AddressType::Heap)] = bytecode.operations_count();
        sizes[static_cast<std::size_t>(AddressType::Literals)] = bytecode.literals().size();
        return sizes;
    }
    static models::memory::AddressTable<BytecodeAddress, BytecodeAddress>::Sizes protocol_cells(
        const ProgramBytecode& bytecode) {
        auto sizes = bytecode_cells(bytecode);
        // Protocols come after the input blocks.
        sizes[static_cast<std::size_t>(models::memory::AddressType::Heap)] +=
            bytecode.input_memory_size();
        return sizes;
    }

    // The word `ty` is linked under: one per distinct type, O(1) for a type of the table (a
    // type made outside it is interned once).
    std::uintptr_t type_key(const tavex_type::TavexType& ty) const {
        return types_->intern(ty).identity();
    }
    std::optional<ProtocolAddress> find_link(BytecodeAddress resolved, const TypeLinks& by_type,
                                             std::uintptr_t type) const {
        for (std::size_t i = 0; i < by_type.count; ++i) {
            if (by_type.types[i] == type) return by_type.address(i);
        }
        if (by_type.count < TypeLinks::IN_PLACE) return std::nullopt;
        const auto extra = extra_links_.find(ExtraLink{resolved, type});
        if (extra == extra_links_.end()) return std::nullopt;
        return extra->second;
    }
    // Links (or re-links) `type` of the value at `resolved` to `protocol_address`.
    void set_link(BytecodeAddress resolved, TypeLinks& by_type, std::uintptr_t type,
                  ProtocolAddress protocol_address) {
        for (std::size_t i = 0; i < by_type.count; ++i) {
            if (by_type.types[i] == type) {
                by_type.set(i, type, protocol_address);
                return;
            }
        }
        if (by_type.count < TypeLinks::IN_PLACE) {
            by_type.set(by_type.count, type, protocol_address);
            ++by_type.count;
            return;
        }
        extra_links_.insert_or_assign(ExtraLink{resolved, type}, protocol_address);
    }

    // First, so that the table outlives every type the context holds.
    tavex_type::EnsuredTypeTable ensured_types_;
    tavex_type::TypeTable* types_;
    const ProgramBytecode* bytecode_;
    ProtocolAddressProvider address_provider_;
    ProtocolsModel<P> model_;
    models::memory::AddressTable<BytecodeAddress, TypeLinks> links_;
    std::unordered_map<ExtraLink, ProtocolAddress, ExtraLinkHash> extra_links_;
    // Each distinct output type under the output shape rule, by identity.
    std::unordered_map<std::uintptr_t, tavex_type::TavexType, IdentityHash> output_types_;
    models::memory::AddressTable<ProtocolAddress, BytecodeAddress> back_links_;
    models::memory::AddressTable<BytecodeAddress, BytecodeAddress> pointers_;
    // Adapters being built right now, one inside the other.
    std::size_t adapter_depth_ = 0;
    // Members of every adapter asked for so far.
    std::uint64_t adapter_members_ = 0;
};

// A factory of protocols `P`: a type without state whose static operations each build the
// protocol of one bytecode operation, finding its operands through `adapted_protocol`, or
// refuse the operation. `create_new_array` and `create_new_tuple` build the adapters that
// rebuild a compound value as a whole (the address given has its pointers followed);
// `create_cast` refuses every cast.
template <class P>
using ProtocolResult = basic_types::Result<P, Bytecode2ProtocolError>;

template <class F, class P>
concept ProtocolFactory = requires(
    Bytecode2ProtocolContext<P, F>& context, BytecodeAddress address, tavex_type::TavexType type,
    std::uint64_t size, const models::bytecode::Not& not_record,
    const models::bytecode::Addition& addition, const models::bytecode::Subtraction& subtraction,
    const models::bytecode::Multiplication& multiplication, const models::bytecode::Modulo& modulo,
    const models::bytecode::Power& power, const models::bytecode::LeftShift& left_shift,
    const models::bytecode::RightShift& right_shift, const models::bytecode::Division& division,
    const models::bytecode::LessThan& less_than, const models::bytecode::Equals& equals,
    const models::bytecode::PublicOutputEquality& public_output_equality,
    const models::bytecode::IfElse& if_else, const models::bytecode::Reveal& reveal,
    const models::bytecode::TruncPr& trunc_pr, const models::bytecode::EcdsaSign& ecdsa_sign,
    const models::bytecode::Random& random, const models::bytecode::InnerProduct& inner_product,
    const models::bytecode::Cast& cast) {
    { F::create_not(context, not_record) } -> std::same_as<ProtocolResult<P>>;
    { F::create_addition(context, addition) } -> std::same_as<ProtocolResult<P>>;
    { F::create_subtraction(context, subtraction) } -> std::same_as<ProtocolResult<P>>;
    { F::create_multiplication(context, multiplication) } -> std::same_as<ProtocolResult<P>>;
    { F::create_new_array(context, address, type, size) } -> std::same_as<ProtocolResult<P>>;
    { F::create_new_tuple(context, address, type, type) } -> std::same_as<ProtocolResult<P>>;
    { F::create_modulo(context, modulo) } -> std::same_as<ProtocolResult<P>>;
    { F::create_power(context, power) } -> std::same_as<ProtocolResult<P>>;
    { F::create_left_shift(context, left_shift) } -> std::same_as<ProtocolResult<P>>;
    { F::create_right_shift(context, right_shift) } -> std::same_as<ProtocolResult<P>>;
    { F::create_division(context, division) } -> std::same_as<ProtocolResult<P>>;
    { F::create_less_than(context, less_than) } -> std::same_as<ProtocolResult<P>>;
    { F::create_equals(context, equals) } -> std::same_as<ProtocolResult<P>>;
    {
        F::create_public_output_equality(context, public_output_equality)
    } -> std::same_as<ProtocolResult<P>>;
    { F::create_if_else(context, if_else) } -> std::same_as<ProtocolResult<P>>;
    { F::create_reveal(context, reveal) } -> std::same_as<ProtocolResult<P>>;
    { F::create_trunc_pr(context, trunc_pr) } -> std::same_as<ProtocolResult<P>>;
    { F::create_ecdsa_sign(context, ecdsa_sign) } -> std::same_as<ProtocolResult<P>>;
    { F::create_random(context, random) } -> std::same_as<ProtocolResult<P>>;
    { F::create_inner_product(context, inner_product) } -> std::same_as<ProtocolResult<P>>;
    { F::create_cast(context, cast) } -> std::same_as<ProtocolResult<P>>;
};

// The pass's operations; a type without state.
struct Bytecode2Protocol {
    // Adapters nest as deep as the compound value they rebuild; no value the system can
    // build is deeper than the type model's depth limit, and a deeper request is refused
    // before it could exhaust the stack.
    static constexpr std::size_t MAX_ADAPTER_DEPTH = tavex_type::MAX_RECURSION_DEPTH;
    // The members that all adapters of one pass may list together. One value may be asked for
    // in many forms (each leaf public, secret or a share), and each form rebuilds it whole, so
    // that many readers of one large value would otherwise cost time quadratic in the
    // program. Every value fits the memory limit, and so does rebuilding each one whole.
    static constexpr std::uint64_t MAX_ADAPTER_MEMBERS = models::memory::MAX_MEMORY_CELLS;

    // The protocols model of `bytecode`, which is not changed: the input memory scheme, every
    // operation in heap address order, then every output in output address order, and a copy
    // of the literals. The first failure ends the pass.
    template <class P, ProtocolFactory<P> F>
    static basic_types::Result<ProtocolsModel<P>, Bytecode2ProtocolError> transform(
        const ProgramBytecode& bytecode) {
        ZARNEL_TRY(ProtocolsModel<P> model, (plan<P, F>(bytecode)));
        model.literals = bytecode.literals();
        return model;
    }
    // The same for a bytecode that the caller gives up: its literals move into the model
    // instead of being copied, so a compilation holds them once.
    template <class P, ProtocolFactory<P> F>
    static basic_types::Result<ProtocolsModel<P>, Bytecode2ProtocolError> transform(
        ProgramBytecode&& bytecode) {
        ZARNEL_TRY(ProtocolsModel<P> model, (plan<P, F>(bytecode)));
        model.literals = std::move(bytecode).take_literals();
        return model;
    }

    // The protocol address holding the value at `address` in `ty`. Where none is linked and
    // `ty` is an array or a tuple, the factory builds an adapter from the members (which it
    // finds through this operation again, so nested values are adapted inside out), and the
    // adapter is placed. Any other type that is not linked fails with AdapterNotFound.
    template <class P, class F>
    static basic_types::Result<ProtocolAddress, Bytecode2ProtocolError> adapted_protocol(
        Bytecode2ProtocolContext<P, F>& context, BytecodeAddress address,
        const tavex_type::TavexType& ty) {
        if (const auto linked = context.protocol_address(address, ty)) return *linked;
        const BytecodeAddress resolved = context.resolve_pointer(address);
        const bool is_array = ty.to_type_kind() == tavex_type::TavexTypeKind::Array;
        if (!is_array && ty.to_type_kind() != tavex_type::TavexTypeKind::Tuple) {
            return basic_types::Err{Bytecode2ProtocolError::adapter_not_found()};
        }
        if (context.adapter_depth_ >= MAX_ADAPTER_DEPTH) {
            return basic_types::Err{Bytecode2ProtocolError::logic(
                "compound value nested deeper than " + std::to_string(MAX_ADAPTER_DEPTH) +
                " levels")};
        }
        ++context.adapter_depth_;
        auto adapter = is_array ? F::create_new_array(context, resolved, ty.array().inner_type,
                                                      ty.array().size)
                                : F::create_new_tuple(context, resolved, ty.tuple().left_type,
                                                      ty.tuple().right_type);
        --context.adapter_depth_;
        if (!adapter) return basic_types::Err{std::move(adapter).error()};
        // Counted from the members listed: one adapter costs at most the program's size, and
        // the pass ends once they add up past the limit.
        const std::uint64_t members = adapter.value().dependencies().size();
        if (members > MAX_ADAPTER_MEMBERS - context.adapter_members_) {
            return basic_types::Err{Bytecode2ProtocolError::logic(
                "adapters exceed the limit of " + std::to_string(MAX_ADAPTER_MEMBERS) +
                " members")};
        }
        context.adapter_members_ += members;
        return context.add_protocol(resolved, std::move(adapter).value());
    }

    // One entry per input under its first input cell, with its cell count; each input also
    // reserves a block of protocol addresses, so the first protocol comes after them.
    template <class P, class F>
    static basic_types::Result<void, Bytecode2ProtocolError> create_input_memory_scheme(
        Bytecode2ProtocolContext<P, F>& context) {
        for (const models::bytecode::Input& input : context.bytecode().inputs()) {
            ZARNEL_TRY_VOID(context.address_provider().next_available_address(input.ty));
            ZARNEL_TRY(const std::uint64_t cells, models::memory::address_count(input.ty));
            // Inputs come in ascending address order: each goes at the end, with no search.
            auto& scheme = context.model().input_memory_scheme;
            scheme.insert_or_assign(scheme.end(), ProtocolAddress(input.address),
                                    models::protocols::InputMemoryAllocation{input.name, cells});
        }
        return {};
    }

    // Computing operations go to the factory and their protocols are placed at the operation's
    // address; loads and literals are linked to their cells; gets become pointers; a `New`
    // gets a protocol only when something needs its value whole (an adapter).
    template <class P, class F>
    static basic_types::Result<void, Bytecode2ProtocolError> transform_operation(
        Bytecode2ProtocolContext<P, F>& context, const models::bytecode::Operation& operation) {
        return std::visit(
            [&context](const auto& record) -> basic_types::Result<void, Bytecode2ProtocolError> {
                using Record = std::remove_cvref_t<decltype(record)>;
                if constexpr (std::same_as<Record, models::bytecode::Load>) {
                    return load_input(context, record);
                } else if constexpr (std::same_as<Record, models::bytecode::LiteralRef>) {
                    return load_literal(context, record);
                } else if constexpr (std::same_as<Record, models::bytecode::Get>) {
                    context.create_pointer(record.address, record.source);
                    return {};
                } else if constexpr (std::same_as<Record, models::bytecode::New>) {
                    return {};
                } else {
                    ZARNEL_TRY(P protocol, create_protocol(context, record));
                    ZARNEL_TRY_VOID(context.add_protocol(record.address, std::move(protocol)));
                    return {};
                }
            },
            operation.variant());
    }

    // Links a load, under the internal form of its input cell's type (secret number and
    // boolean kinds as Shamir shares), to that input cell.
    template <class P, class F>
    static basic_types::Result<void, Bytecode2ProtocolError> load_input(
        Bytecode2ProtocolContext<P, F>& context, const models::bytecode::Load& load) {
        ZARNEL_TRY(const tavex_type::TavexType* const ty,
                   context.bytecode().memory_element_type(load.input_address));
        return context.create_link_to_protocol(load.address, ProtocolAddress(load.input_address),
                                               ty->to_internal_type());
    }

    // Links a literal reference, under the literal's own type, to the literal's cell.
    template <class P, class F>
    static basic_types::Result<void, Bytecode2ProtocolError> load_literal(
        Bytecode2ProtocolContext<P, F>& context, const models::bytecode::LiteralRef& literal) {
        ZARNEL_TRY(const tavex_type::TavexType* const ty,
                   context.bytecode().memory_element_type(literal.literal_address));
        return context.create_link_to_protocol(literal.address,
                                               ProtocolAddress(literal.literal_address), *ty);
    }

    // Every output in output address order: its type after the output shape rule (every
    // private leaf but an EcdsaSignature in its Shamir-share form), the protocol address of its
    // value in that type, one read of it, and its entry (a later output of the same name
    // replaces an earlier one).
    template <class P, class F>
    static basic_types::Result<void, Bytecode2ProtocolError> create_output_memory_scheme(
        Bytecode2ProtocolContext<P, F>& context) {
        for (const models::bytecode::Output& output : context.bytecode().outputs()) {
            ZARNEL_TRY(tavex_type::TavexType ty, context.output_type(output.ty));
            ZARNEL_TRY(const ProtocolAddress address, adapted_protocol(context, output.inner, ty));
            ZARNEL_TRY_VOID(context.update_reads(address));
            context.model().output_memory_scheme.insert_or_assign(
                output.name, models::protocols::OutputMemoryAllocation{std::move(ty), address});
        }
        return {};
    }

  private:
    // Everything of the model but its literals, which the pass reads from the bytecode.
    template <class P, ProtocolFactory<P> F>
    static basic_types::Result<ProtocolsModel<P>, Bytecode2ProtocolError> plan(
        const ProgramBytecode& bytecode) {
        Bytecode2ProtocolContext<P, F> context(bytecode);
        ZARNEL_TRY_VOID(create_input_memory_scheme(context));
        for (const models::bytecode::Operation& operation : bytecode.operations()) {
            ZARNEL_TRY_VOID(transform_operation(context, operation));
        }
        ZARNEL_TRY_VOID(create_output_memory_scheme(context));
        return std::move(context).take_model();
    }

    // The factory operation of a computing record's kind.
    template <class P, class F, class Record>
    static ProtocolResult<P> create_protocol(Bytecode2ProtocolContext<P, F>& context,
                                             const Record& record) {
        namespace bc = models::bytecode;
        if constexpr (std::same_as<Record, bc::Not>) {
            return F::create_not(context, record);
        } else if constexpr (std::same_as<Record, bc::Addition>) {
            return F::create_addition(context, record);
        } else if constexpr (std::same_as<Record, bc::Subtraction>) {
            return F::create_subtraction(context, record);
        } else if constexpr (std::same_as<Record, bc::Multiplication>) {
            return F::create_multiplication(context, record);
        } else if constexpr (std::same_as<Record, bc::Cast>) {
            return F::create_cast(context, record);
        } else if constexpr (std::same_as<Record, bc::Modulo>) {
            return F::create_modulo(context, record);
        } else if constexpr (std::same_as<Record, bc::Power>) {
            return F::create_power(context, record);
        } else if constexpr (std::same_as<Record, bc::LeftShift>) {
            return F::create_left_shift(context, record);
        } else if constexpr (std::same_as<Record, bc::RightShift>) {
            return F::create_right_shift(context, record);
        } else if constexpr (std::same_as<Record, bc::Division>) {
            return F::create_division(context, record);
        } else if constexpr (std::same_as<Record, bc::LessThan>) {
            return F::create_less_than(context, record);
        } else if constexpr (std::same_as<Record, bc::Equals>) {
            return F::create_equals(context, record);
        } else if constexpr (std::same_as<Record, bc::PublicOutputEquality>) {
            return F::create_public_output_equality(context, record);
        } else if constexpr (std::same_as<Record, bc::IfElse>) {
            return F::create_if_else(context, record);
        } else if constexpr (std::same_as<Record, bc::Reveal>) {
            return F::create_reveal(context, record);
        } else if constexpr (std::same_as<Record, bc::Random>) {
            return F::create_random(context, record);
        } else if constexpr (std::same_as<Record, bc::TruncPr>) {
            return F::create_trunc_pr(context, record);
        } else if constexpr (std::same_as<Record, bc::InnerProduct>) {
            return F::create_inner_product(context, record);
        } else {
            static_assert(std::same_as<Record, bc::EcdsaSign>, "a bytecode kind without protocol");
            return F::create_ecdsa_sign(context, record);
        }
    }
};

}  // namespace jit_compiler::bytecode2protocol
