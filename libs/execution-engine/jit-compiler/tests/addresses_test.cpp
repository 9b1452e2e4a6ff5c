/*
 * Tests the two address types and the cell counts of value types. Addresses print by kind, order
 * by index before kind, convert into each other keeping index and kind, and step forward only
 * while the index fits in 64 bits. address_count gives the cells a value takes when laid out in
 * full and fails on overflow. result_element_address_count gives the cells for the value and its
 * direct members only.
 */
#include "jit_compiler/addresses.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using jit_compiler::models::memory::address_count;
using jit_compiler::models::memory::AddressCountError;
using jit_compiler::models::memory::AddressType;
using jit_compiler::models::memory::result_element_address_count;
using jit_compiler::models::bytecode::memory::BytecodeAddress;
using jit_compiler::models::bytecode::memory::BytecodeMemoryError;
using jit_compiler::models::protocols::memory::ProtocolAddress;
using tavex_type::TavexType;

TavexType integer() { return TavexType::new_integer(); }
TavexType array(TavexType inner, std::uint64_t size) {
    return TavexType::make_array(std::move(inner), size);
}
TavexType tuple(TavexType left, TavexType right) {
    return TavexType::make_tuple(std::move(left), std::move(right));
}

TEST(Addresses, DefaultIsHeapZero) {
    EXPECT_EQ(BytecodeAddress().to_string(), "addr(0)");
    EXPECT_EQ(ProtocolAddress().to_string(), "addr(0)");
    EXPECT_EQ(BytecodeAddress().kind, AddressType::Heap);
    EXPECT_EQ(ProtocolAddress().index, 0u);
}

TEST(Addresses, TextAndDebugForms) {
    EXPECT_EQ(BytecodeAddress(5, AddressType::Input).to_string(), "iaddr(5)");
    EXPECT_EQ(BytecodeAddress(5, AddressType::Output).to_string(), "oaddr(5)");
    EXPECT_EQ(BytecodeAddress(5, AddressType::Heap).to_string(), "addr(5)");
    EXPECT_EQ(ProtocolAddress(5, AddressType::Literals).to_string(), "laddr(5)");
    EXPECT_EQ(BytecodeAddress(7, AddressType::Literals).debug_string(),
              "BytecodeAddress(7, Literals)");
}

// Index decides first, so literal 0 sorts before input 1; at one index the kinds go Input, Output,
// Heap, Literals, and a std::map keyed by address follows the same order.
TEST(Addresses, ProtocolAddressesOrderByIndexThenKind) {
    EXPECT_LT(ProtocolAddress(0, AddressType::Literals), ProtocolAddress(1, AddressType::Input));
    EXPECT_LT(ProtocolAddress(2, AddressType::Input), ProtocolAddress(2, AddressType::Output));
    EXPECT_LT(ProtocolAddress(2, AddressType::Output), ProtocolAddress(2, AddressType::Heap));
    EXPECT_LT(ProtocolAddress(2, AddressType::Heap), ProtocolAddress(2, AddressType::Literals));
    std::map<ProtocolAddress, int> by_address{{ProtocolAddress(1, AddressType::Input), 1},
                                              {ProtocolAddress(0, AddressType::Literals), 0}};
    EXPECT_EQ(by_address.begin()->second, 0);
}

TEST(Addresses, ConversionKeepsIndexAndKind) {
    const BytecodeAddress bytecode(9, AddressType::Output);
    const ProtocolAddress protocol(bytecode);
    EXPECT_EQ(protocol, ProtocolAddress(9, AddressType::Output));
    EXPECT_EQ(BytecodeAddress(protocol), bytecode);
    // Casting to an integer yields the index alone, and as_heap keeps the index while setting the
    // kind to Heap.
    EXPECT_EQ(static_cast<std::uint64_t>(bytecode), 9u);
    EXPECT_EQ(bytecode.as_heap(), BytecodeAddress(9, AddressType::Heap));
}

TEST(Addresses, AdvanceChecksOverflow) {
    const BytecodeAddress start(2, AddressType::Input);
    EXPECT_EQ(*start.advance(0), start);
    EXPECT_EQ(*start.next(), BytecodeAddress(3, AddressType::Input));
    // 2 + (UINT64_MAX - 2) lands exactly on UINT64_MAX, so the last index is reachable; only a
    // step past it fails.
    EXPECT_EQ(*start.advance(UINT64_MAX - 2), BytecodeAddress(UINT64_MAX, AddressType::Input));

    const auto bytecode = BytecodeAddress(UINT64_MAX, AddressType::Heap).next();
    ASSERT_FALSE(bytecode);
    EXPECT_EQ(bytecode.error().kind(), BytecodeMemoryError::Kind::Overflow);
    EXPECT_EQ(bytecode.error().to_string(), "memory address overflow");
    // 3 + UINT64_MAX - 2 is 2^64 + 1, which does not fit, so the protocol address fails with the
    // same text.
    const auto protocol = ProtocolAddress(3, AddressType::Heap).advance(UINT64_MAX - 2);
    ASSERT_FALSE(protocol);
    EXPECT_EQ(protocol.error().to_string(), "memory address overflow");
}

// A primitive takes one cell, an array of n takes 1 + n times its element's count, and tuples,
// n-tuples and objects take 1 plus the sum of their members; for example an array of 2 pair tuples
// is 1 + 2 x (1 + 1 + 1) = 7.
TEST(Addresses, AddressCount) {
    struct Case {
        const char* name;
        TavexType type;
        std::uint64_t count;
    };
    std::vector<Case> cases;
    cases.push_back({"integer", integer(), 1});
    cases.push_back({"array of 3", array(integer(), 3), 4});
    cases.push_back({"tuple", tuple(integer(), integer()), 3});
    cases.push_back({"array of 2 tuples", array(tuple(integer(), integer()), 2), 7});
    cases.push_back({"tuple of array and integer", tuple(array(integer(), 3), integer()), 6});
    cases.push_back({"n-tuple",
                     TavexType::make_n_tuple({integer(), tuple(integer(), integer()), integer()}),
                     6});
    // An array of zero elements takes one cell whatever its element type, even one whose own count
    // would overflow.
    cases.push_back({"empty array of arrays", array(array(integer(), 4), 0), 1});
    cases.push_back({"empty array hides an overflow", array(array(integer(), UINT64_MAX), 0), 1});
    cases.push_back({"object",
                     TavexType::make_object({{"a", integer()}, {"b", array(integer(), 2)}}), 5});
    // 1 + (UINT64_MAX - 1) is exactly UINT64_MAX, the largest count that still fits.
    cases.push_back({"largest array", array(integer(), UINT64_MAX - 1), UINT64_MAX});
    for (const Case& c : cases) {
        const auto count = address_count(c.type);
        ASSERT_TRUE(count) << c.name;
        EXPECT_EQ(*count, c.count) << c.name;
    }
}

// Every count here exceeds UINT64_MAX, and each failure is the memory_overflow error.
TEST(Addresses, AddressCountOverflows) {
    std::vector<TavexType> types;
    types.push_back(array(array(integer(), 2), std::uint64_t{1} << 63));  // product 2^64
    types.push_back(array(integer(), UINT64_MAX));                        // sum 1 + 2^64 - 1
    types.push_back(tuple(array(integer(), UINT64_MAX - 1), integer()));  // sum at the right member
    for (const TavexType& type : types) {
        const auto count = address_count(type);
        ASSERT_FALSE(count) << type.to_string();
        EXPECT_EQ(count.error(), AddressCountError::memory_overflow());
        EXPECT_EQ(count.error().to_string(), "memory overflow");
        // The count error converts implicitly into a BytecodeMemoryError of kind AddressCount that
        // keeps the same text.
        const BytecodeMemoryError wrapped = count.error();
        EXPECT_EQ(wrapped.kind(), BytecodeMemoryError::Kind::AddressCount);
        EXPECT_EQ(wrapped.to_string(), "memory overflow");
    }
}

// Only the value's own cell and one per direct member are counted: an array of 2 tuples gives 1 +
// 2 = 3 and an object of 4 members 1 + 4 = 5, whatever the members hold.
TEST(Addresses, ResultElementAddressCount) {
    struct Case {
        TavexType type;
        std::uint64_t count;
    };
    std::vector<Case> cases;
    cases.push_back({array(tuple(integer(), integer()), 2), 3});
    cases.push_back({tuple(array(integer(), 3), integer()), 3});
    cases.push_back({TavexType::make_object(
                         {{"a", integer()}, {"b", integer()}, {"c", integer()}, {"d", integer()}}),
                     5});
    cases.push_back({TavexType::make_n_tuple({}), 1});
    cases.push_back({TavexType::new_secret_boolean(), 1});
    // 1 + UINT64_MAX cannot fit, yet this array comes out as UINT64_MAX rather than as an error,
    // since the function returns a plain count.
    cases.push_back({array(integer(), UINT64_MAX), UINT64_MAX});
    for (const Case& c : cases) {
        EXPECT_EQ(result_element_address_count(c.type), c.count) << c.type.to_string();
    }
}

TEST(Addresses, BytecodeMemoryErrorTexts) {
    const BytecodeAddress literal(7, AddressType::Literals);
    // An out-of-memory error keeps both its message and its address, and its text puts the address
    // before the message.
    const auto out_of_memory = BytecodeMemoryError::out_of_memory("literal not found", literal);
    EXPECT_EQ(out_of_memory.to_string(),
              "out of memory BytecodeAddress(7, Literals): literal not found");
    EXPECT_EQ(out_of_memory.debug_string(),
              "OutOfMemory(\"literal not found\", BytecodeAddress(7, Literals))");
    EXPECT_EQ(*out_of_memory.address(), literal);
    EXPECT_EQ(BytecodeMemoryError::identifier_overflow().to_string(),
              "identifier counter overflow");
    EXPECT_EQ(BytecodeMemoryError::underflow().to_string(), "memory address underflow");
    EXPECT_EQ(BytecodeMemoryError::illegal_memory_access().to_string(), "illegal memory access");
}

}  // namespace
