/*
 * Checks the user-facing text and the debug form of each MIR2BytecodeError, built either through
 * its named constructors or by converting a BytecodeMemoryError or AddressCountError directly. It
 * also checks that wrapping a memory error keeps that error as the cause, rendered in its own
 * format, while an address-count error has no cause.
 */
#include "jit_compiler/mir2bytecode_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using jit_compiler::mir2bytecode::MIR2BytecodeError;
using jit_compiler::models::bytecode::memory::BytecodeAddress;
using jit_compiler::models::bytecode::memory::BytecodeMemoryError;
using jit_compiler::models::memory::AddressCountError;
using jit_compiler::models::memory::AddressType;
using mir_model::OperationId;

// The texts that no translation of a well-formed program reaches, and the debug forms.
TEST(MIR2BytecodeError, Texts) {
    // Built once so that it serves both as a case and as the cause inspected after the loop.
    const BytecodeMemoryError out_of_memory = BytecodeMemoryError::out_of_memory(
        "operation not found", BytecodeAddress(3, AddressType::Heap));
    struct Case {
        MIR2BytecodeError error;
        std::string text;
        std::string debug;
    };
    // Two entries pass a memory or address-count error where a MIR2BytecodeError is expected, so
    // those conversions must stay implicit. The OperationId(-1) entry prints as "invalid operation
    // ID" in its text but keeps the raw -1 in its debug form.
    const std::vector<Case> cases = {
        {MIR2BytecodeError::memory_allocation(out_of_memory), "allocation in memory fail",
         "MemoryAllocation(OutOfMemory(\"operation not found\", BytecodeAddress(3, Heap)))"},
        {BytecodeMemoryError::overflow(), "allocation in memory fail",
         "MemoryAllocation(Overflow)"},
        {MIR2BytecodeError::address_not_available("x"), "address is not available for x",
         "AddressNotAvailable(\"x\")"},
        {AddressCountError::memory_overflow(), "memory overflow", "AddressCount(MemoryOverflow)"},
        {MIR2BytecodeError::tuple_accessor_offset(),
         "offset calculation for a tuple accessor failed", "TupleAccessorOffset"},
        {MIR2BytecodeError::bytecode_element_not_created("Output", "operation x"),
         "construction of Output failed: operation x",
         "BytecodeElementNotCreated(\"Output\", \"operation x\")"},
        {MIR2BytecodeError::operation_not_found(OperationId(-1)),
         "operation invalid operation ID was not found", "OperationNotFound(OperationId(-1))"},
        {MIR2BytecodeError::inputs_not_exist({}), "inputs do not exist: []", "InputsNotExist([])"},
        {MIR2BytecodeError::operation_id_mismatch(OperationId(4), OperationId(3)),
         "operation OperationId(4) is stored under OperationId(3)",
         "OperationIdMismatch(OperationId(4), OperationId(3))"},
        {MIR2BytecodeError::new_element_count_mismatch(OperationId(2), 3, 1),
         "operation OperationId(2) builds a value of 3 members from 1 elements",
         "NewElementCountMismatch(OperationId(2), 3, 1)"},
        {MIR2BytecodeError::member_of_whole_value(OperationId(7), "Reveal"),
         "operation OperationId(7) reads a member of the result of Reveal, which keeps its "
         "members in one cell",
         "MemberOfWholeValue(\"OperationId(7)\", \"Reveal\")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.to_string(), c.text);
        EXPECT_EQ(c.error.debug_string(), c.debug);
    }
    // The cause renders with the memory error's own wording, address first and message after, not
    // with the wrapper's "allocation in memory fail".
    const MIR2BytecodeError wrapped = MIR2BytecodeError::memory_allocation(out_of_memory);
    ASSERT_TRUE(wrapped.cause());
    EXPECT_EQ(wrapped.cause()->to_string(),
              "out of memory BytecodeAddress(3, Heap): operation not found");
    // Built directly from an address-count error, the result reports no cause at all.
    EXPECT_FALSE(MIR2BytecodeError(AddressCountError::memory_overflow()).cause());
}

}  // namespace
