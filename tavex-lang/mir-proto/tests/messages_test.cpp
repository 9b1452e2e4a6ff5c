/*
 * Unit tests for the message types: conversion between enumeration names and numbers, enumeration
 * accessors holding numbers that name no value, deep copy and `clear`, the difference between an
 * unset field and a default one, and the `debug_string` layout. The helpers in raw_messages.hpp
 * build messages holding enumeration numbers that only decoding could otherwise produce.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "mir_proto/debug_text.hpp"
#include "mir_proto/enumeration.hpp"
#include "mir_proto/operations.hpp"
#include "mir_proto/program.hpp"
#include "mir_proto/types.hpp"
#include "raw_messages.hpp"

namespace mir_proto {
namespace {

namespace types = zarnel::tavex::types::v1;
namespace ops = zarnel::tavex::operations::v1;
namespace mir = zarnel::tavex::mir::v1;

TEST(EnumerationTest, NamesAndNumbers) {
    using V = ops::BinaryOperationVariant;
    EXPECT_EQ(as_str_name(V::LESS_EQ), "LESS_EQ");
    EXPECT_EQ(as_str_name(ops::UnaryOperationVariant::NOT), "NOT");
    EXPECT_EQ(as_str_name(ops::TupleIndex::RIGHT), "RIGHT");
    EXPECT_EQ(from_str_name<V>("ADDITION"), V::ADDITION);
    EXPECT_EQ(from_str_name<V>("ECDSA_SIGN"), V::ECDSA_SIGN);
    // Name lookup is exact: case, a type prefix, an empty text and trailing spaces all fail.
    for (const char* name :
         {"addition", "Addition", "BINARY_OPERATION_VARIANT_ADDITION", "", "ADDITION "}) {
        EXPECT_EQ(from_str_name<V>(name), std::nullopt) << name;
    }
    // 21 is `ECDSA_SIGN`, the last binary variant, so 22 is the first number out of range;
    // negative numbers are never valid.
    EXPECT_TRUE(is_valid<V>(21));
    EXPECT_FALSE(is_valid<V>(22));
    EXPECT_FALSE(is_valid<V>(-1));
    EXPECT_TRUE(is_valid<ops::UnaryOperationVariant>(2));
    EXPECT_FALSE(is_valid<ops::UnaryOperationVariant>(3));
    EXPECT_FALSE(is_valid<ops::TupleIndex>(2));
    EXPECT_EQ(from_i32<V>(19), V::ZIP);
    EXPECT_EQ(from_i32<V>(22), std::nullopt);
    EXPECT_EQ(try_from_i32<V>(20).value(), V::INNER_PRODUCT);
    // `try_from_i32` reports the rejected number in its error text, where `from_i32` only gives
    // nullopt.
    EXPECT_EQ(try_from_i32<V>(22).error().to_string(), "unknown enumeration value 22");
    EXPECT_EQ(to_i32(V::ECDSA_SIGN), 21);
}

TEST(EnumerationTest, AccessorsFallBackToValueZero) {
    // 22 names no variant, so `variant()` falls back while `variant_number()` keeps the raw 22.
    ops::BinaryOperation binary = testing::binary_operation(22);
    EXPECT_EQ(binary.variant(), ops::BinaryOperationVariant::ADDITION);
    EXPECT_EQ(binary.variant_number(), 22);
    // Setting an enumerator replaces the stored raw number with its number, POWER giving 10.
    binary.set_variant(ops::BinaryOperationVariant::POWER);
    EXPECT_EQ(binary.variant_number(), 10);
    EXPECT_EQ(binary.variant(), ops::BinaryOperationVariant::POWER);
    ops::UnaryOperation unary = testing::unary_operation(-4);
    EXPECT_EQ(unary.variant(), ops::UnaryOperationVariant::UNZIP);
    EXPECT_EQ(unary.variant_number(), -4);
    unary.set_variant(ops::UnaryOperationVariant::REVEAL);
    EXPECT_EQ(unary.variant(), ops::UnaryOperationVariant::REVEAL);
    ops::TupleAccessor accessor = testing::tuple_accessor(7);
    EXPECT_EQ(accessor.index(), ops::TupleIndex::LEFT);
    EXPECT_EQ(accessor.index_number(), 7);
    accessor.set_index(ops::TupleIndex::RIGHT);
    EXPECT_EQ(accessor.index_number(), 1);
    EXPECT_EQ(accessor.index(), ops::TupleIndex::RIGHT);
}

// Builds a Tuple(Array(Integer, 3), Integer), deep enough to check that nested members are copied
// rather than shared.
types::TavexType tuple_of_arrays() {
    types::TavexType integer{types::TavexType::Integer{}};
    return {types::Tuple{types::TavexType{types::Array{integer, 3}}, integer}};
}

TEST(MessagesTest, CopiesAreDeepAndClearResets) {
    const types::TavexType original = tuple_of_arrays();
    types::TavexType copy = original;
    EXPECT_EQ(copy, original);
    // Changing the copy's inner array size from 3 to 4 must leave the original's size at 3.
    auto& left = *std::get<types::Tuple>(copy.tavex_type).left;
    std::get<types::Array>(left.tavex_type).size = 4;
    EXPECT_NE(copy, original);
    EXPECT_EQ(
        std::get<types::Array>(std::get<types::Tuple>(original.tavex_type).left->tavex_type).size,
        3u);

    mir::ProgramMir program;
    program.inputs.push_back({.type = original, .name = "a"});
    program.source_files["f"] = "text";
    // After `clear`, every field, vectors and maps included, equals a default-constructed message.
    program.clear();
    EXPECT_EQ(program, mir::ProgramMir{});

    types::Array array{original, 2};
    array.clear();
    EXPECT_FALSE(array.contained_type.has_value());
    EXPECT_EQ(array.size, 0u);
}

TEST(MessagesTest, AbsentAndEmptyDiffer) {
    // A type set to a default `TavexType` still counts as present, so it compares unequal to an
    // absent one.
    EXPECT_NE(mir::Input{}, mir::Input{.type = types::TavexType{}});
    EXPECT_NE(types::Tuple{}, (types::Tuple{types::TavexType{}, {}}));
}

TEST(MessagesTest, DebugText) {
    ops::Operation operation{
        .id = 3,
        .type = tuple_of_arrays(),
        .operation = testing::binary_operation(0, 1, 2)};
    // The enumeration prints as its number (0), not as its name.
    EXPECT_EQ(debug_string(operation),
              "Operation { id: 3, type: TavexType { tavex_type: Tuple(Tuple { left: TavexType { "
              "tavex_type: Array(Array { contained_type: TavexType { tavex_type: Integer(Empty {}) "
              "}, size: 3 }) }, right: TavexType { tavex_type: Integer(Empty {}) } }) }, "
              "source_ref_index: 0, operation: Binary(BinaryOperation { variant: 0, left: 1, "
              "right: 2 }) }");
    mir::ProgramMir program;
    program.operations.push_back({.id = 1});
    // Source files print sorted by key, "a" before "b", whatever the insertion order, with the
    // newline escaped as \n.
    program.source_files = {{"b", "x\n"}, {"a", ""}};
    program.source_refs.push_back({"a", 1, 2, 3});
    EXPECT_EQ(
        debug_string(program),
        "ProgramMir { functions: [], parties: [], inputs: [], literals: [], outputs: [], "
        "operations: [OperationMapEntry { id: 1, operation: None }], source_files: {\"a\": "
        "\"\", \"b\": \"x\\n\"}, source_refs: [SourceRef { file: \"a\", lineno: 1, offset: 2, "
        "length: 3 }] }");
    EXPECT_EQ(debug_string(ops::NewOperation{{1, 2}}), "NewOperation { elements: [1, 2] }");
    // Unset message fields print as None, while scalars print their zero.
    EXPECT_EQ(debug_string(ops::Operation{}),
              "Operation { id: 0, type: None, source_ref_index: 0, operation: None }");
}

}  // namespace
}  // namespace mir_proto
