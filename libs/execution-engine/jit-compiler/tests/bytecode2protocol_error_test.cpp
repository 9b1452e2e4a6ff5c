/*
 * Tests the error type of the bytecode to protocol pass: its display and debug texts for each
 * kind, the texts of the errors it wraps, the length cap on texts that embed a type, and access to
 * wrapped errors and their causes. Memory, size and type errors convert implicitly into it. Each
 * shows its own text in the display form, prefixed for size errors, and appears in the debug form
 * inside its wrapper's name.
 */
#include "jit_compiler/bytecode2protocol_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_types/capped_text.hpp"

namespace {

using jit_compiler::bytecode2protocol::errors::Bytecode2ProtocolError;
using jit_compiler::models::memory::AddressCountError;
using jit_compiler::models::memory::AddressType;
using jit_compiler::models::bytecode::memory::BytecodeAddress;
using jit_compiler::models::bytecode::memory::BytecodeMemoryError;
using jit_compiler::models::protocols::memory::ProtocolMemoryError;

// Wrapped address-count errors gain a "reading sizeof failed:" prefix in display, while wrapped
// memory and type errors show their own text unchanged; each debug form nests the held error's
// debug text inside the wrapper's name.
TEST(Bytecode2ProtocolError, DisplayAndDebugTexts) {
    const struct {
        Bytecode2ProtocolError error;
        std::string display;
        std::string debug;
    } cases[] = {
        {Bytecode2ProtocolError::duplicate_transformation(),
         "operation had transformed previously", "DuplicateTransformation"},
        {Bytecode2ProtocolError::unsupported_compound_type(), "unsupported compound type",
         "UnsupportedCompoundType"},
        {Bytecode2ProtocolError::resultant_protocol_not_found(),
         "bytecode operation has not been transformed", "ResultantProtocolNotFound"},
        {Bytecode2ProtocolError::adapter_not_found(),
         "protocol result cannot be adapted for any adapter", "AdapterNotFound"},
        {Bytecode2ProtocolError::operation_not_supported("cast"),
         "operation cast is not supported", "OperationNotSupported(\"cast\")"},
        // A selector text that already ends in "not supported" keeps both.
        {Bytecode2ProtocolError::operation_not_supported("type Integer not supported"),
         "operation type Integer not supported is not supported",
         "OperationNotSupported(\"type Integer not supported\")"},
        {BytecodeMemoryError::out_of_memory("literal not found",
                                            BytecodeAddress(7, AddressType::Literals)),
         "out of memory BytecodeAddress(7, Literals): literal not found",
         "BytecodeMemoryOverflow(OutOfMemory(\"literal not found\", "
         "BytecodeAddress(7, Literals)))"},
        {ProtocolMemoryError::overflow(), "memory address overflow",
         "ProtocolMemoryOverflow(Overflow)"},
        {AddressCountError::memory_overflow(), "reading sizeof failed: memory overflow",
         "SizeOf(MemoryOverflow)"},
        {Bytecode2ProtocolError::no_compound_type(), "no compound type", "NoCompoundType"},
        {tavex_type::TypeError::unimplemented("shamir share blob"),
         "shamir share blob is unimplemented", "TypeError(Unimplemented(\"shamir share blob\"))"},
        {Bytecode2ProtocolError::logic("operation not found: finding array elements"),
         "logic error: operation not found: finding array elements",
         "Logic(\"operation not found: finding array elements\")"},
        {Bytecode2ProtocolError::operation_not_found(BytecodeAddress(4, AddressType::Heap)),
         "bytecode operation not found addr(4)", "OperationNotFound(BytecodeAddress(4, Heap))"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.to_string(), c.display);
        EXPECT_EQ(c.error.debug_string(), c.debug);
    }
}

TEST(Bytecode2ProtocolError, ValueHeldWholeNamesItsHolderAndTheWantedTypeUpToTheCap) {
    const tavex_type::TavexType shares =
        tavex_type::TavexType::make_array(tavex_type::TavexType::new_shamir_share_integer(), 3);
    // The display names the operation and its address, then the wanted type in its text form; the
    // debug form uses the type's debug text instead.
    const Bytecode2ProtocolError held = Bytecode2ProtocolError::value_held_whole(
        "IfElse", BytecodeAddress(9, AddressType::Heap), shares);
    EXPECT_EQ(held.kind(), Bytecode2ProtocolError::Kind::ValueHeldWhole);
    EXPECT_EQ(held.to_string(),
              "the value of IfElse at addr(9) is held whole in one cell: it cannot be rebuilt as "
              "Array [ShamirShareInteger:3]");
    EXPECT_EQ(held.debug_string(), "ValueHeldWhole(\"IfElse\", BytecodeAddress(9, Heap), " +
                                       shares.debug_string() + ")");
    // This kind wraps no other error, so it has no cause.
    EXPECT_FALSE(held.cause());

    // A wanted type of about 2 MiB of text shows its first MiB.
    const tavex_type::TavexType wide =
        tavex_type::TavexType::make_n_tuple(std::vector<tavex_type::TavexType>(
            std::size_t{1} << 17, tavex_type::TavexType::new_secret_integer()));
    const Bytecode2ProtocolError wide_held = Bytecode2ProtocolError::value_held_whole(
        "Reveal", BytecodeAddress(2, AddressType::Heap), wide);
    // Both forms must stay within FAILURE_TEXT_CAP and mark the cut with a note of the bytes left
    // out.
    for (const std::string& text : {wide_held.to_string(), wide_held.debug_string()}) {
        EXPECT_LE(text.size(), basic_types::FAILURE_TEXT_CAP);
        EXPECT_NE(text.find("bytes left out]"), std::string::npos);
    }
    // rfind from position 0 tests for a prefix: the start of the message survives the cut.
    EXPECT_EQ(wide_held.to_string().rfind("the value of Reveal at addr(2) is held whole", 0), 0u);
}

TEST(Bytecode2ProtocolError, WrappedErrorsStayReachable) {
    // The size-of wrapper exposes the held address-count error and reports it as its cause, while
    // the type-error accessor returns null.
    const Bytecode2ProtocolError size_of = AddressCountError::memory_overflow();
    ASSERT_NE(size_of.address_count_error(), nullptr);
    EXPECT_EQ(size_of.kind(), Bytecode2ProtocolError::Kind::SizeOf);
    EXPECT_EQ(size_of.type_error(), nullptr);
    ASSERT_TRUE(size_of.cause());
    EXPECT_EQ(size_of.cause()->to_string(), "memory overflow");
    // Wrappers that show the held error's text give that error's cause, here none.
    EXPECT_FALSE(Bytecode2ProtocolError(ProtocolMemoryError::overflow()).cause());
    EXPECT_FALSE(Bytecode2ProtocolError(tavex_type::TypeError::zero_value()).cause());
    EXPECT_FALSE(Bytecode2ProtocolError::operation_not_supported("cast").cause());

    // A bytecode memory error converted the same way stays reachable and compares equal to the
    // original.
    const Bytecode2ProtocolError memory = BytecodeMemoryError::illegal_memory_access();
    ASSERT_NE(memory.bytecode_memory_error(), nullptr);
    EXPECT_EQ(*memory.bytecode_memory_error(), BytecodeMemoryError::illegal_memory_access());
}

}  // namespace
