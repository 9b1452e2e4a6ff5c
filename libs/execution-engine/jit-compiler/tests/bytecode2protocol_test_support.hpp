/*
 * Supplies a protocol type and a factory for running Bytecode2Protocol::transform with stand-alone
 * test protocols, plus helpers that build programs and read the result. Each TestFactory create
 * method turns one bytecode record into a TestProtocol whose operands come from
 * Bytecode2Protocol::adapted_protocol, so a test sees which addresses the pass adapted and to
 * which type. ProgramBuilder numbers heap operations by the operation count when each is added,
 * which lets tests predict addresses with heap() and heap_code(). After transform, plan prints
 * each placed protocol as one line to compare with expected text.
 */
#pragma once

// A small protocol set for testing the second pass on its own: every computing operation
// becomes one protocol whose operands are adapted in the Shamir-share form of its result type,
// and the two adapters rebuild arrays and tuples from their members. Plus a builder of
// bytecode programs that lays input loads out the way the first pass does.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jit_compiler/bytecode2protocol.hpp"

namespace bytecode2protocol_test {

using jit_compiler::bytecode2protocol::Bytecode2Protocol;
using jit_compiler::bytecode2protocol::Bytecode2ProtocolContext;
using jit_compiler::bytecode2protocol::Bytecode2ProtocolError;
using jit_compiler::models::SourceRefIndex;
using jit_compiler::models::memory::AddressType;
using jit_compiler::models::protocols::ProtocolsModel;
using jit_compiler::models::protocols::memory::ProtocolAddress;
using tavex_type::TavexType;
namespace bc = jit_compiler::models::bytecode;

// The only requirement kind; it serves as the pair type in runtime_requirements, whose span is
// always empty here.
enum class TestRequirement : std::uint8_t { Coin };

// Holds just enough to compare plans: the kind text, the result type and the adapted operand
// addresses; own stays default-constructed until with_address sets it.
struct TestProtocol {
    std::string_view kind;
    TavexType result;
    std::vector<ProtocolAddress> operands;
    ProtocolAddress own;
    SourceRefIndex source_ref;

    const TavexType& ty() const { return result; }
    std::string_view name() const { return kind; }
    void with_address(ProtocolAddress address) { own = address; }
    ProtocolAddress address() const { return own; }
    // Always an empty span, so no test protocol lists a requirement.
    std::span<const std::pair<TestRequirement, std::uint64_t>> runtime_requirements() const {
        return {};
    }
    bool execution_line() const { return false; }
    const SourceRefIndex& source_ref_index() const { return source_ref; }
    // Returns a copy of the operands, so a protocol's dependencies are exactly the addresses its
    // operands were adapted to.
    std::vector<ProtocolAddress> dependencies() const { return operands; }

    // "addr(4) NewArray iaddr(1) iaddr(2)".
    std::string to_string() const {
        // Operands follow in stored order, one space apart; a protocol with no operands, such as
        // Random, prints only its address and kind.
        std::string text = own.to_string() + " " + std::string(kind);
        for (const ProtocolAddress& operand : operands) text += " " + operand.to_string();
        return text;
    }
};

struct TestFactory {
    using Context = Bytecode2ProtocolContext<TestProtocol, TestFactory>;
    using Made = basic_types::Result<TestProtocol, Bytecode2ProtocolError>;

    // Common body of every computing create method. It converts the record's result type to its
    // Shamir-share form once and adapts every operand, in the listed order, to that same type, so
    // for Addition both left and right are adapted to the share form of the sum. The record only
    // needs ty and source_ref_index. The first failed conversion or adaptation goes through
    // ZARNEL_TRY and no protocol is built.
    template <class Record>
    static Made shared(std::string_view kind, Context& context, const Record& record,
                       std::initializer_list<bc::BytecodeAddress> operands) {
        ZARNEL_TRY(TavexType ty, record.ty.as_shamir_share());
        std::vector<ProtocolAddress> addresses;
        for (const bc::BytecodeAddress operand : operands) {
            ZARNEL_TRY(const ProtocolAddress address,
                       Bytecode2Protocol::adapted_protocol(context, operand, ty));
            addresses.push_back(address);
        }
        // The own address is left default here; the source ref is taken from the record.
        return TestProtocol{kind, std::move(ty), std::move(addresses), {},
                            record.source_ref_index};
    }

    static Made create_not(Context& c, const bc::Not& r) {
        return shared("Not", c, r, {r.operand});
    }
    // The operand is adapted to the share form of Reveal's own result type, as with every other
    // operation here.
    static Made create_reveal(Context& c, const bc::Reveal& r) {
        return shared("Reveal", c, r, {r.operand});
    }
    static Made create_addition(Context& c, const bc::Addition& r) {
        return shared("Addition", c, r, {r.left, r.right});
    }
    static Made create_subtraction(Context& c, const bc::Subtraction& r) {
        return shared("Subtraction", c, r, {r.left, r.right});
    }
    static Made create_multiplication(Context& c, const bc::Multiplication& r) {
        return shared("Multiplication", c, r, {r.left, r.right});
    }
    static Made create_modulo(Context& c, const bc::Modulo& r) {
        return shared("Modulo", c, r, {r.left, r.right});
    }
    static Made create_power(Context& c, const bc::Power& r) {
        return shared("Power", c, r, {r.left, r.right});
    }
    static Made create_left_shift(Context& c, const bc::LeftShift& r) {
        return shared("LeftShift", c, r, {r.left, r.right});
    }
    static Made create_right_shift(Context& c, const bc::RightShift& r) {
        return shared("RightShift", c, r, {r.left, r.right});
    }
    static Made create_division(Context& c, const bc::Division& r) {
        return shared("Division", c, r, {r.left, r.right});
    }
    static Made create_less_than(Context& c, const bc::LessThan& r) {
        return shared("LessThan", c, r, {r.left, r.right});
    }
    static Made create_equals(Context& c, const bc::Equals& r) {
        return shared("Equals", c, r, {r.left, r.right});
    }
    static Made create_public_output_equality(Context& c, const bc::PublicOutputEquality& r) {
        return shared("PublicOutputEquality", c, r, {r.left, r.right});
    }
    // All three operands, the condition included, are adapted to the share form of the result
    // type.
    static Made create_if_else(Context& c, const bc::IfElse& r) {
        return shared("IfElse", c, r, {r.cond, r.left, r.right});
    }
    static Made create_trunc_pr(Context& c, const bc::TruncPr& r) {
        return shared("TruncPr", c, r, {r.left, r.right});
    }
    static Made create_ecdsa_sign(Context& c, const bc::EcdsaSign& r) {
        return shared("EcdsaSign", c, r, {r.left, r.right});
    }
    // No operands, so only the conversion of the result type can fail.
    static Made create_random(Context& c, const bc::Random& r) {
        return shared("Random", c, r, {});
    }
    static Made create_inner_product(Context& c, const bc::InnerProduct& r) {
        return shared("InnerProduct", c, r, {r.left, r.right});
    }
    // Always returns the operation_not_supported error for "cast"; no Cast protocol is ever built.
    static Made create_cast(Context&, const bc::Cast&) {
        return basic_types::Err{Bytecode2ProtocolError::operation_not_supported("cast")};
    }

    // Elements follow the header one cell each, or in full when they are compound input
    // values laid out behind the header.
    static Made create_new_array(Context& context, bc::BytecodeAddress address, TavexType inner,
                                 std::uint64_t size) {
        // Only secret element types become shares; a public element type is adapted and recorded
        // as it is.
        if (inner.is_secret()) {
            ZARNEL_TRY(inner, inner.as_shamir_share());
        }
        ZARNEL_TRY(bc::BytecodeAddress element, address.next());
        // First is nullptr when no operation sits right after the header, and then the stride
        // stays 1.
        ZARNEL_TRY(const bc::Operation* const first, context.bytecode().operation(element));
        std::uint64_t stride = 1;
        // A New first element means the elements are compound input values laid out in full, so
        // each spans address_count(inner) cells. For an array of two pairs headed at heap 0, the
        // elements start at 1 and 4, stride 3. Otherwise each element is one cell, as with one Get
        // per element.
        if (first != nullptr && first->kind() == bc::OperationKind::New) {
            ZARNEL_TRY(stride, jit_compiler::models::memory::address_count(inner));
        }
        std::vector<ProtocolAddress> elements;
        // A size of zero adapts nothing and yields an empty NewArray.
        for (std::uint64_t i = 0; i < size; ++i) {
            ZARNEL_TRY(const ProtocolAddress adapted,
                       Bytecode2Protocol::adapted_protocol(context, element, inner));
            elements.push_back(adapted);
            // Also advances past the last element, and an error from advance there still fails the
            // whole protocol.
            ZARNEL_TRY(element, element.advance(stride));
        }
        // The result type uses the possibly converted inner type; own address and source ref stay
        // default.
        return TestProtocol{"NewArray", TavexType::make_array(std::move(inner), size),
                            std::move(elements), {}, {}};
    }

    // Converts each secret member to its share form, then adapts the left member at the cell after
    // the header and the right member at the cell after the left one.
    static Made create_new_tuple(Context& context, bc::BytecodeAddress address, TavexType left,
                                 TavexType right) {
        if (left.is_secret()) {
            ZARNEL_TRY(left, left.as_shamir_share());
        }
        if (right.is_secret()) {
            ZARNEL_TRY(right, right.as_shamir_share());
        }
        ZARNEL_TRY(const bc::BytecodeAddress left_address, address.next());
        ZARNEL_TRY(const ProtocolAddress left_protocol,
                   Bytecode2Protocol::adapted_protocol(context, left_address, left));
        ZARNEL_TRY(const bc::BytecodeAddress right_address, left_address.next());
        ZARNEL_TRY(const ProtocolAddress right_protocol,
                   Bytecode2Protocol::adapted_protocol(context, right_address, right));
        return TestProtocol{"NewTuple", TavexType::make_tuple(std::move(left), std::move(right)),
                            {left_protocol, right_protocol}, {}, {}};
    }
};

using Context = TestFactory::Context;
using Model = ProtocolsModel<TestProtocol>;

// Builds a bytecode program the way the first pass lays one out.
class ProgramBuilder {
  public:
    // Places the input and its loads, node by node in pre-order, one heap cell per input cell;
    // gives the heap address of its first operation.
    bc::BytecodeAddress input(const std::string& name, const TavexType& ty) {
        // cell walks the input's own cells from its first one; .value() unwraps the address that
        // add_input returns.
        bc::BytecodeAddress cell = bytecode_.add_input(bc::Input(0, name, ty, {})).value();
        const bc::BytecodeAddress first = next_heap_address();
        // An explicit stack of pointers into ty, which does not change while they are in use.
        std::vector<const TavexType*> pending{&ty};
        while (!pending.empty()) {
            const TavexType& node = *pending.back();
            pending.pop_back();
            // An array gets a New header, then its element type is pushed once per element, so
            // every element is expanded in turn.
            if (node.to_type_kind() == tavex_type::TavexTypeKind::Array) {
                operation(bc::New{.ty = node});
                for (std::uint64_t i = 0; i < node.array().size; ++i) {
                    pending.push_back(&node.array().inner_type);
                }
            } else if (node.to_type_kind() == tavex_type::TavexTypeKind::Tuple) {
                operation(bc::New{.ty = node});
                // Right goes in before left so left comes off the stack first: a pair of secrets
                // becomes New, Load, Load at three consecutive heap addresses.
                pending.push_back(&node.tuple().right_type);
                pending.push_back(&node.tuple().left_type);
            } else {
                // A leaf loads the input cell that matches this node.
                operation(bc::Load{.ty = node, .input_address = cell});
            }
            // Every node, header or leaf, takes one input cell and one heap cell, so the two stay
            // in step: an array of two pairs uses seven of each.
            cell = cell.next().value();
        }
        return first;
    }

    // An input whose cells nothing loads.
    void unread_input(const std::string& name, const TavexType& ty) {
        bytecode_.add_input(bc::Input(0, name, ty, {})).value();
    }

    // Gives the literal's literal address.
    bc::BytecodeAddress literal(const std::string& name, bc::LiteralValue value, TavexType ty) {
        bytecode_.add_literal(bc::Literal{name, std::move(value), std::move(ty)});
        // The literal just added is the last one, so its index is the count minus one.
        return bc::BytecodeAddress(bytecode_.literals().size() - 1, AddressType::Literals);
    }

    bc::BytecodeAddress operation(bc::Operation operation) {
        // The address is the current operation count, so operations are numbered 0, 1, 2 in the
        // order they are added.
        return bytecode_.add_operation(std::move(operation).with_address(next_heap_address()));
    }

    void output(const std::string& name, bc::BytecodeAddress inner, TavexType ty) {
        // The output refers to inner, a heap address the caller gives; .value() unwraps the result
        // of adding it.
        bytecode_.add_output(bc::Output(0, name, inner, std::move(ty), {})).value();
    }

    const bc::ProgramBytecode& bytecode() const { return bytecode_; }

    basic_types::Result<Model, Bytecode2ProtocolError> transform() const {
        return Bytecode2Protocol::transform<TestProtocol, TestFactory>(bytecode_);
    }

  private:
    bc::BytecodeAddress next_heap_address() const {
        return bc::BytecodeAddress(bytecode_.operations_count(), AddressType::Heap);
    }

    bc::ProgramBytecode bytecode_;
};

// The placed protocols in address order, each as its text line.
inline std::vector<std::string> plan(const Model& model) {
    std::vector<std::string> lines;
    for (const auto& [address, protocol] : model.protocols) lines.push_back(protocol.to_string());
    return lines;
}

inline TavexType array_of(TavexType inner, std::uint64_t size) {
    return TavexType::make_array(std::move(inner), size);
}
inline TavexType tuple_of(TavexType left, TavexType right) {
    return TavexType::make_tuple(std::move(left), std::move(right));
}
// Addresses for expected operands and results: heap and input cells in protocol addressing, and
// heap cells in bytecode addressing for building programs.
inline ProtocolAddress heap(std::uint64_t index) { return {index, AddressType::Heap}; }
inline ProtocolAddress input_cell(std::uint64_t index) { return {index, AddressType::Input}; }
inline bc::BytecodeAddress heap_code(std::uint64_t index) { return {index, AddressType::Heap}; }

}  // namespace bytecode2protocol_test
