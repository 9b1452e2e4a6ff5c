#pragma once

// What every protocol record of the catalogue shares: the five record shapes, the fixed
// properties of a kind, and the compiler's protocol interface.
//
// A record is a plain value with public fields in its shape's order. A kind derives from
// `ProtocolRecord` over its shape (or from `SharedConstructors` over the two-operand shape,
// which adds its constructors) and names its fixed properties in `kind`:
//
//     struct EcdsaSign : ProtocolRecord<EcdsaSign, TwoOperandFields> {
//         static constexpr ProtocolKind kind{"EcdsaSign", "EcdsaSign", true, ...};
//     };
//     EcdsaSign record{{signature_type, ProtocolAddress{}, key, digest, source_ref_index}};
//     record.name();           // "EcdsaSign"
//     record.dependencies();   // {key, digest}
//
// Every record answers the compiler's interfaces `Protocol` and `ProtocolDependencies`
// (`ty()`, `name()`, `with_address()`, `dependencies()`, ...) from its fields and its kind, and
// has its one-line text form (`to_string()`). The accessors `ty()`, `address()` and
// `source_ref_index()` stand in front of the fields of those names, which only aggregate
// initialisation sets; the operand fields are read directly.
//
// Each family lives in a namespace of its own (`protocols::addition`, `protocols::less_than`,
// ...) with one source file in src/protocols; `protocols` names every record and selector too.
//
// `MPCProtocol` (protocol.hpp) holds one record and forwards the interface to it. A record is
// built with the placeholder address addr(0) and receives its protocol address once, when it
// is placed.
//
// Selectors and constructors (`Addition::transform` and the like, in the family headers) take
// the second pass's context, `Bytecode2ProtocolContext<MPCProtocol, MPCProtocolFactory>`
// (`protocols::Context`, protocol_factory.hpp). That type can only be named once `MPCProtocol`
// is complete, and `MPCProtocol` needs the records first, so the selectors are declared as
// templates over the context and instantiated for that one type alone.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "basic_types/result.hpp"
#include "jit_compiler/addresses.hpp"
#include "jit_compiler/bytecode.hpp"
#include "jit_compiler/bytecode2protocol_error.hpp"
#include "mpc_vm/requirements.hpp"
#include "tavex_type/lib.hpp"

namespace mpc_vm::protocols {

namespace bytecode = jit_compiler::models::bytecode;
using jit_compiler::bytecode2protocol::errors::Bytecode2ProtocolError;
using jit_compiler::models::SourceRefIndex;
using jit_compiler::models::bytecode::memory::BytecodeAddress;
using jit_compiler::models::protocols::memory::ProtocolAddress;
using requirements::RuntimeRequirement;
using requirements::RuntimeRequirementType;
using tavex_type::TavexType;

class MPCProtocol;

// What every selector and constructor gives: one protocol, or the reason there is none.
using ProtocolResult = basic_types::Result<MPCProtocol, Bytecode2ProtocolError>;

// How a record's text line ends after "= ".
enum class LineForm : std::uint8_t {
    Quoted,      // "MNEMONIC" and the operands, each after a blank
    Bare,        // MNEMONIC alone (the random kinds)
    ArrayList,   // NEWA ["addr(5)", "addr(6)"]
    TuplePair,   // NEWT (addr(7), iaddr(1))
};

// The fixed properties of one protocol kind.
struct ProtocolKind {
    std::string_view name;      // the record's name; instructions are counted under it
    std::string_view mnemonic;  // the word of the text line
    bool execution_line;
    std::span<const RuntimeRequirement> requirements;  // at most one pair, with count 1
    LineForm line_form = LineForm::Quoted;
};

inline constexpr std::array<RuntimeRequirement, 0> kNoRequirements{};
template <RuntimeRequirementType Kind>
inline constexpr std::array<RuntimeRequirement, 1> kOneElementOf{{{Kind, 1}}};

// The five shapes. Operand fields hold protocol addresses of other protocols, or of input or
// literal cells, in the same protocol model.
struct TwoOperandFields {
    TavexType ty;
    ProtocolAddress address;
    ProtocolAddress left;
    ProtocolAddress right;
    SourceRefIndex source_ref_index;
};

struct OneOperandFields {
    TavexType ty;
    ProtocolAddress address;
    ProtocolAddress operand;
    SourceRefIndex source_ref_index;
};

struct ChoiceFields {
    TavexType ty;
    ProtocolAddress address;
    ProtocolAddress cond;
    ProtocolAddress left;
    ProtocolAddress right;
    SourceRefIndex source_ref_index;
};

struct NoOperandFields {
    TavexType ty;
    ProtocolAddress address;
    SourceRefIndex source_ref_index;
};

struct ElementListFields {
    std::vector<ProtocolAddress> elements;
    TavexType ty;
    ProtocolAddress address;
    SourceRefIndex source_ref_index;
};

// The operand addresses in field order.
std::vector<ProtocolAddress> dependencies(const TwoOperandFields& record);
std::vector<ProtocolAddress> dependencies(const OneOperandFields& record);
std::vector<ProtocolAddress> dependencies(const ChoiceFields& record);
std::vector<ProtocolAddress> dependencies(const NoOperandFields& record);
std::vector<ProtocolAddress> dependencies(const ElementListFields& record);

// The one-line text form: "{address} - rty({type}) = " and the tail of the kind's line form,
// for example addr(2) - rty(ShamirShareInteger) = "ADD" iaddr(0) iaddr(1).
std::string protocol_line(const ProtocolKind& kind, const TavexType& type,
                          ProtocolAddress address, std::span<const ProtocolAddress> operands);

// The compiler's protocol interface of the record `Record`, a kind with the fields of `Fields`
// and its fixed properties in `Record::kind`.
template <class Record, class Fields>
struct ProtocolRecord : Fields {
    // The result type.
    const TavexType& ty() const noexcept { return Fields::ty; }
    // The record's name, the key under which instructions are counted.
    std::string_view name() const noexcept { return Record::kind.name; }
    void with_address(ProtocolAddress placed) noexcept { Fields::address = placed; }
    ProtocolAddress address() const noexcept { return Fields::address; }
    // The kind's fixed needs of preprocessing elements: at most one pair.
    std::span<const RuntimeRequirement> runtime_requirements() const noexcept {
        return Record::kind.requirements;
    }
    bool execution_line() const noexcept { return Record::kind.execution_line; }
    const SourceRefIndex& source_ref_index() const noexcept { return Fields::source_ref_index; }
    // The operand addresses in field order; NewArray's element addresses in element order.
    std::vector<ProtocolAddress> dependencies() const {
        return protocols::dependencies(static_cast<const Fields&>(*this));
    }
    // The text line, e.g. addr(4) - rty(ShamirShareBoolean) = RANDOM-BOOLEAN.
    std::string to_string() const {
        return protocol_line(Record::kind, ty(), address(), dependencies());
    }
};

// Which form of a type a shared constructor converts to: its public form (`as_public`) or its
// Shamir-share form (`as_shamir_share`).
enum class SharedForm : std::uint8_t { Public, Share };

namespace support {
// What a family's shared constructors convert and in which types they ask for the operands;
// defined beside the families (src/protocols), whose selectors alone call the constructors.
struct SameTypeOperands;  // the operation's result type; both operands in the converted type
struct ShiftOperands;     // the same, but the amount always as a public UnsignedInteger
struct ComparedOperands;  // the left operand's type (an extra argument); a fixed boolean result
}  // namespace support

// One shared constructor: `Record::public_protocol(context, operation, ...)` converts to the
// public form, `Record::share_protocol(...)` to the Shamir-share form. It converts as
// `Operands` says, asks for the left operand and then the right one, and gives the record with
// the placeholder address addr(0) and the operation's source reference index. Like the
// selectors it is defined with the families (src/protocols/support.hpp).
template <class Record, class Operands, SharedForm form>
struct SharedConstructor {
    template <class Context, class Operation, class... Extra>
    ProtocolResult operator()(Context& context, const Operation& operation,
                              const Extra&... extra) const;
};

// Stands for a form a record is not built in; it cannot be called.
struct NoSharedConstructor {};

// A two-operand record with the shared constructors of the forms listed:
//
//     struct Addition : SharedConstructors<Addition, support::SameTypeOperands,
//                                          SharedForm::Public, SharedForm::Share> { ... };
//     Addition::share_protocol(context, operation);
template <class Record, class Operands, SharedForm... forms>
struct SharedConstructors : ProtocolRecord<Record, TwoOperandFields> {
    template <SharedForm form>
    using ConstructorIn =
        std::conditional_t<((forms == form) || ...), SharedConstructor<Record, Operands, form>,
                           NoSharedConstructor>;

    static constexpr ConstructorIn<SharedForm::Public> public_protocol{};
    static constexpr ConstructorIn<SharedForm::Share> share_protocol{};
};

}  // namespace mpc_vm::protocols
