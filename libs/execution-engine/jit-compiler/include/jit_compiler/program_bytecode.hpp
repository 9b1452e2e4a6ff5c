#pragma once

// `ProgramBytecode`: a compiled program in bytecode. The first pass fills it completely (source
// markers, inputs, literals, operations, outputs); afterwards it is only read. Inputs and
// outputs name their party by its index, the position in the program's party list, which the
// program's contract holds: the bytecode keeps no copy of it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "basic_types/result.hpp"
#include "jit_compiler/addresses.hpp"
#include "jit_compiler/bytecode.hpp"
#include "jit_compiler/bytecode_memory.hpp"

namespace jit_compiler::models::bytecode {

struct ProgramBytecode {
    BytecodeMemory memory;
    SourceFiles source_files;
    // One entry per source reference of the program.
    std::vector<SourceRef> source_refs;

    ProgramBytecode with_source_files(SourceFiles files) && {
        source_files = files;
        return std::move(*this);
    }
    // Replaces the list; never appends.
    ProgramBytecode with_source_refs(std::vector<SourceRef> refs) && {
        source_refs = std::move(refs);
        return std::move(*this);
    }

    // What `BytecodeMemory` does under the same (or the noted) name.
    const std::vector<Literal>& literals() const noexcept { return memory.literals(); }
    void add_literal(Literal literal) { memory.add_literal(std::move(literal)); }
    void reserve_literals(std::size_t count) { memory.reserve_literals(count); }
    std::vector<Literal> take_literals() && { return std::move(memory).take_literals(); }
    basic_types::Result<const Literal*, memory::BytecodeMemoryError> literal(
        BytecodeAddress address) const {
        return memory.literal(address);
    }
    basic_types::Result<const Input*, memory::BytecodeMemoryError> input(
        BytecodeAddress address) const {
        return memory.input(address);
    }
    const auto& inputs() const noexcept { return memory.inputs(); }
    // `BytecodeMemory::inputs_address`.
    std::optional<BytecodeAddress> input_address(std::string_view name) const {
        return memory.inputs_address(name);
    }
    basic_types::Result<BytecodeAddress, memory::BytecodeMemoryError> add_input(Input input) {
        return memory.add_input(std::move(input));
    }
    std::size_t inputs_count() const noexcept { return memory.inputs_count(); }
    std::uint64_t input_memory_size() const noexcept { return memory.input_memory_size(); }
    const auto& outputs() const noexcept { return memory.outputs(); }
    basic_types::Result<BytecodeAddress, memory::BytecodeMemoryError> add_output(Output output) {
        return memory.add_output(std::move(output));
    }
    std::size_t outputs_count() const noexcept { return memory.outputs_count(); }
    std::uint64_t output_memory_size() const noexcept { return memory.output_memory_size(); }
    BytecodeAddress add_operation(Operation operation) {
        return memory.add_operation(std::move(operation));
    }
    void reserve_operations(std::uint64_t count) { memory.reserve_operations(count); }
    basic_types::Result<const Operation*, memory::BytecodeMemoryError> operation(
        BytecodeAddress address) const {
        return memory.operation(address);
    }
    const std::vector<Operation>& operations() const noexcept { return memory.operations(); }
    std::size_t operations_count() const noexcept { return memory.operations_count(); }
    basic_types::Result<const TavexType*, memory::BytecodeMemoryError> memory_element_type(
        BytecodeAddress address) const {
        return memory.memory_element_type(address);
    }
    basic_types::Result<std::optional<BytecodeAddress>, memory::BytecodeMemoryError>
    member_address(BytecodeAddress address, std::uint64_t index) const {
        return memory.member_address(address, index);
    }
    basic_types::Result<std::vector<BytecodeAddress>, memory::BytecodeMemoryError>
    inner_addresses(BytecodeAddress address) const {
        return memory.inner_addresses(address);
    }
};

}  // namespace jit_compiler::models::bytecode
