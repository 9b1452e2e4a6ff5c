/*
 * Tests how the protocol address provider reserves heap blocks and how ReadCounts records reads.
 * The provider hands out consecutive heap blocks sized by one level of a type and reports the next
 * free address. It refuses n-tuples, objects and any block that would end past the protocol memory
 * limit. ReadCounts keeps each read as one run, so a read over a huge run costs nothing per cell.
 */
#include "jit_compiler/bytecode2protocol_address_provider.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "jit_compiler/protocols_model_read_counts.hpp"

namespace {

using jit_compiler::bytecode2protocol::ProtocolAddressProvider;
using jit_compiler::models::memory::AddressType;
using jit_compiler::models::protocols::ReadCounts;
using jit_compiler::models::protocols::memory::ProtocolAddress;
using tavex_type::TavexType;

TavexType array_of(TavexType inner, std::uint64_t size) {
    return TavexType::make_array(std::move(inner), size);
}
TavexType tuple_of(TavexType left, TavexType right) {
    return TavexType::make_tuple(std::move(left), std::move(right));
}

TEST(ProtocolAddressProvider, ReservesOneLevelDeep) {
    const TavexType secret = TavexType::new_secret_integer();
    const struct {
        TavexType type;
        std::uint64_t cells;
    } cases[] = {
        {secret, 1},
        {array_of(secret, 3), 4},
        {array_of(secret, 0), 1},
        {tuple_of(secret, secret), 3},
        // Members that are compound are protocols of their own.
        {array_of(tuple_of(secret, secret), 2), 3},
        {tuple_of(array_of(secret, 5), secret), 3},
    };
    for (const auto& c : cases) {
        ProtocolAddressProvider provider;
        // Reserving one secret first takes addr(0), so the case's block starts at addr(1) and
        // next_address lands at 1 plus its cells.
        ASSERT_TRUE(provider.next_available_address(secret));
        const auto address = provider.next_available_address(c.type);
        ASSERT_TRUE(address) << c.type.to_string();
        EXPECT_EQ(*address, ProtocolAddress(1, AddressType::Heap));
        EXPECT_EQ(provider.next_address(), ProtocolAddress(1 + c.cells, AddressType::Heap))
            << c.type.to_string();
    }
}

TEST(ProtocolAddressProvider, RefusesWhatItCannotReserve) {
    using jit_compiler::models::memory::MAX_PROTOCOL_MEMORY_CELLS;
    const TavexType secret = TavexType::new_secret_integer();
    const std::string limit = "protocol memory exceeds the limit of 16777216 cells";
    const struct {
        TavexType type;
        std::string error;
    } cases[] = {
        {TavexType::make_n_tuple({secret}), "unsupported compound type"},
        {TavexType::make_object(TavexType::MemberMap{{"a", secret}}), "unsupported compound type"},
        // 1 + 2^24 cells from addr(0) pass the protocol memory; so does any larger block.
        {array_of(secret, MAX_PROTOCOL_MEMORY_CELLS), limit},
        {array_of(secret, UINT64_MAX), limit},
    };
    for (const auto& c : cases) {
        ProtocolAddressProvider provider;
        const auto address = provider.next_available_address(c.type);
        ASSERT_FALSE(address) << c.type.to_string();
        EXPECT_EQ(address.error().to_string(), c.error);
    }
    // A block that ends right at the limit fits; nothing fits after it.
    ProtocolAddressProvider provider;
    // MAX_PROTOCOL_MEMORY_CELLS - 1 elements plus the array's own cell take 2^24 cells from
    // addr(0), ending exactly at the limit.
    ASSERT_TRUE(provider.next_available_address(array_of(secret, MAX_PROTOCOL_MEMORY_CELLS - 1)));
    EXPECT_EQ(provider.next_address().index, MAX_PROTOCOL_MEMORY_CELLS);
    const auto past = provider.next_available_address(secret);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().to_string(), limit);
}

TEST(ReadCounts, CountsRunsWithoutWalkingTheirCells) {
    ReadCounts reads;
    // A run of 2^60 cells from index 2 is stored whole; it covers indexes 2 through 2^60 + 1.
    ASSERT_TRUE(reads.add_read(ProtocolAddress(2, AddressType::Heap), std::uint64_t{1} << 60));
    ASSERT_TRUE(reads.add_read(ProtocolAddress(4, AddressType::Heap), 1));
    ASSERT_TRUE(reads.add_read(ProtocolAddress(3, AddressType::Input), 2));
    // Heap 4 lies in both the long run and the one-cell run, so it counts twice; the input run
    // covers indexes 3 and 4 only.
    const struct {
        ProtocolAddress cell;
        std::uint64_t reads;
    } cases[] = {
        {{1, AddressType::Heap}, 0},
        {{2, AddressType::Heap}, 1},
        {{4, AddressType::Heap}, 2},
        {{5, AddressType::Heap}, 1},
        {{(std::uint64_t{1} << 60) + 1, AddressType::Heap}, 1},
        {{(std::uint64_t{1} << 60) + 2, AddressType::Heap}, 0},
        // Same indexes in another area are other cells.
        {{2, AddressType::Input}, 0},
        {{4, AddressType::Input}, 1},
        {{5, AddressType::Input}, 0},
        {{4, AddressType::Literals}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reads.reads(c.cell), c.reads) << c.cell.to_string();
    }
}

TEST(ReadCounts, RunPastTheLastIndexFails) {
    ReadCounts reads;
    // The cell after the run must exist: UINT64_MAX - 1 cells from index 1 end at UINT64_MAX.
    EXPECT_TRUE(reads.add_read(ProtocolAddress(1, AddressType::Heap), UINT64_MAX - 1));
    // 2 + UINT64_MAX - 1 is 2^64 + 1, which overflows; the failed call stores nothing, so heap 2
    // still shows only the first run's read.
    const auto past = reads.add_read(ProtocolAddress(2, AddressType::Heap), UINT64_MAX - 1);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().to_string(), "memory address overflow");
    EXPECT_EQ(reads.reads(ProtocolAddress(2, AddressType::Heap)), 1u);
}

}  // namespace
