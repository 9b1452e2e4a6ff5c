#include "jit_compiler/operation_table.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using jit_compiler::OperationTable;
using mir_model::OperationId;

mir_model::model::OperationMap operations_under(const std::vector<std::int64_t>& keys) {
    mir_model::model::OperationMap operations;
    for (const std::int64_t key : keys) {
        operations.emplace(OperationId(key), mir_model::model::Random{.id = OperationId(key)});
    }
    return operations;
}

// Keys in runs and gaps, at both ends of the id range: every key is found at its rank, every
// other id nowhere, whether or not the consecutive-key guess lands inside the table.
TEST(OperationTable, PositionsAreRanksInKeyOrder) {
    const std::vector<std::int64_t> keys = {INT64_MIN, -5, -4, 7, 8, 9, 1000, INT64_MAX};
    const mir_model::model::OperationMap operations = operations_under(keys);
    const OperationTable table(operations);
    ASSERT_EQ(table.size(), keys.size());
    for (std::size_t rank = 0; rank < keys.size(); ++rank) {
        EXPECT_EQ(table.position(OperationId(keys[rank])), rank) << keys[rank];
        EXPECT_EQ(table.key(rank), OperationId(keys[rank]));
        EXPECT_EQ(table.operation(rank).id(), OperationId(keys[rank]));
    }
    const std::vector<std::int64_t> absent_ids = {INT64_MIN + 1, -6,  -3,  0,
                                                  2,             10,  999, INT64_MAX - 1};
    for (const std::int64_t absent : absent_ids) {
        EXPECT_EQ(table.position(OperationId(absent)), std::nullopt) << absent;
    }
}

// Keys after a gap: the guess a key would have without the gap lands on another key.
TEST(OperationTable, GuessesThatLandOnOtherKeys) {
    const mir_model::model::OperationMap operations = operations_under({0, 2, 3, 4, 9});
    const OperationTable table(operations);
    const struct {
        std::int64_t id;
        std::optional<std::size_t> position;
    } cases[] = {{0, 0}, {1, std::nullopt}, {2, 1}, {3, 2}, {4, 3},
                 {5, std::nullopt}, {9, 4}, {-1, std::nullopt}, {10, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(table.position(OperationId(c.id)), c.position) << c.id;

    const OperationTable empty;
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.position(OperationId(0)), std::nullopt);
}

}  // namespace
