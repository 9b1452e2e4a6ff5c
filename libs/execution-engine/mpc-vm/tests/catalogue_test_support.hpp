#pragma once

// Bytecode programs laid out the way the first pass lays them out, planned with this
// catalogue, and the plan read back as text lines.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "jit_compiler/bytecode2protocol.hpp"
#include "mpc_vm/protocol_factory.hpp"

namespace catalogue_test {

namespace bc = jit_compiler::models::bytecode;
using jit_compiler::bytecode2protocol::Bytecode2Protocol;
using jit_compiler::models::memory::AddressType;
using jit_compiler::models::protocols::ProtocolsModel;
using mpc_vm::bytecode2protocol::MPCProtocolFactory;
using mpc_vm::protocols::MPCProtocol;
using mpc_vm::protocols::ProtocolAddress;
using tavex_type::TavexType;
using Model = ProtocolsModel<MPCProtocol>;
using Planned = basic_types::Result<Model, jit_compiler::bytecode2protocol::Bytecode2ProtocolError>;

inline TavexType array_of(TavexType inner, std::uint64_t size) {
    return TavexType::make_array(std::move(inner), size);
}
inline TavexType tuple_of(TavexType left, TavexType right) {
    return TavexType::make_tuple(std::move(left), std::move(right));
}
inline bc::BytecodeAddress heap(std::uint64_t index) { return {index, AddressType::Heap}; }

// Short names for the primitive types of the case tables.
inline const TavexType I = TavexType::new_integer();
inline const TavexType U = TavexType::new_unsigned_integer();
inline const TavexType B = TavexType::new_boolean();
inline const TavexType SI = TavexType::new_secret_integer();
inline const TavexType SU = TavexType::new_secret_unsigned_integer();
inline const TavexType SB = TavexType::new_secret_boolean();
inline const TavexType SSI = TavexType::new_shamir_share_integer();
inline const TavexType SSU = TavexType::new_shamir_share_unsigned_integer();
inline const TavexType SSB = TavexType::new_shamir_share_boolean();
inline const TavexType Blob = TavexType::new_secret_blob();
inline const TavexType Key = TavexType::new_ecdsa_private_key();
inline const TavexType Digest = TavexType::new_ecdsa_digest_message();
inline const TavexType Signature = TavexType::new_ecdsa_signature();
inline const TavexType PublicKey = TavexType::new_ecdsa_public_key();
inline const TavexType Store = TavexType::new_store_id();

class ProgramBuilder {
  public:
    // Places an input and loads it node by node in pre-order, one heap cell per input cell (a
    // `New` for each array or tuple, a `Load` for each primitive leaf); gives the heap address
    // of its first operation.
    bc::BytecodeAddress input(const TavexType& ty) {
        const std::string name = "in" + std::to_string(bytecode_.inputs_count());
        bc::BytecodeAddress cell = bytecode_.add_input(bc::Input(0, name, ty, {})).value();
        const bc::BytecodeAddress first = next_heap_address();
        std::vector<const TavexType*> pending{&ty};
        while (!pending.empty()) {
            const TavexType& node = *pending.back();
            pending.pop_back();
            if (node.to_type_kind() == tavex_type::TavexTypeKind::Array) {
                operation(bc::New{.ty = node});
                for (std::uint64_t i = 0; i < node.array().size; ++i) {
                    pending.push_back(&node.array().inner_type);
                }
            } else if (node.to_type_kind() == tavex_type::TavexTypeKind::Tuple) {
                operation(bc::New{.ty = node});
                pending.push_back(&node.tuple().right_type);
                pending.push_back(&node.tuple().left_type);
            } else {
                operation(bc::Load{.ty = node, .input_address = cell});
            }
            cell = cell.next().value();
        }
        return first;
    }

    // A public literal of `ty`; gives its literal address.
    bc::BytecodeAddress literal(TavexType ty) {
        bytecode_.add_literal(bc::Literal{"literal", value_of(ty), std::move(ty)});
        return bc::BytecodeAddress(bytecode_.literals().size() - 1, AddressType::Literals);
    }

    // An operation, and a `LiteralRef` that reads a literal, placed at the next heap address.
    bc::BytecodeAddress operation(bc::Operation operation) {
        return bytecode_.add_operation(std::move(operation).with_address(next_heap_address()));
    }
    bc::BytecodeAddress literal_ref(TavexType ty) {
        const bc::BytecodeAddress literal_address = literal(ty);
        return operation(bc::LiteralRef{.ty = std::move(ty), .literal_address = literal_address});
    }

    void output(bc::BytecodeAddress inner, TavexType ty) {
        const std::string name = "out" + std::to_string(bytecode_.outputs_count());
        bytecode_.add_output(bc::Output(0, name, inner, std::move(ty), {})).value();
    }

    const bc::ProgramBytecode& bytecode() const { return bytecode_; }

    Planned plan() const {
        return Bytecode2Protocol::transform<MPCProtocol, MPCProtocolFactory>(bytecode_);
    }

  private:
    static bc::LiteralValue value_of(const TavexType& ty) {
        switch (ty.to_type_kind()) {
            case tavex_type::TavexTypeKind::Integer:
                return bc::LiteralValue::new_integer(mpz_class(1));
            case tavex_type::TavexTypeKind::UnsignedInteger:
                return bc::LiteralValue::new_unsigned_integer(mpz_class(1));
            default:
                return bc::LiteralValue::new_boolean(true);
        }
    }

    bc::BytecodeAddress next_heap_address() const {
        return bc::BytecodeAddress(bytecode_.operations_count(), AddressType::Heap);
    }

    bc::ProgramBytecode bytecode_;
};

// A program that loads one input per type, in order, followed by the operation that `make`
// builds from the inputs' heap addresses; planned.
template <class Make>
Planned plan_over(const std::vector<TavexType>& inputs, Make make) {
    ProgramBuilder program;
    std::vector<bc::BytecodeAddress> loaded;
    for (const TavexType& ty : inputs) loaded.push_back(program.input(ty));
    program.operation(make(loaded));
    return program.plan();
}

// The placed protocols in address order, each as its text line; or the error's text.
inline std::vector<std::string> lines(const Planned& planned) {
    if (!planned) return {planned.error().to_string()};
    std::vector<std::string> text;
    for (const auto& [address, protocol] : planned->protocols) text.push_back(protocol.to_string());
    return text;
}

// The line of the protocol placed last (the one an operation asked for comes after the
// adapters of its operands), or the error's text.
inline std::string last_line(const Planned& planned) {
    const std::vector<std::string> text = lines(planned);
    return text.empty() ? std::string("no protocol") : text.back();
}

}  // namespace catalogue_test
