/*
 * Tests the identifier types of the MIR model (the texts, validity and order of operation ids, and
 * the debug text of source-reference indices) and the generator that hands out fresh operation ids
 * for a program. The generator tests draw ids through a helper that stops at the first failure, so
 * a generator that runs out yields a shorter list than asked for.
 */
#include "mir_model/identifiers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "mir_model/program.hpp"

namespace mir_model::model {
namespace {

constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();

TEST(OperationId, Texts) {
    EXPECT_EQ(OperationId(5).to_string(), "OperationId(5)");
    EXPECT_EQ(OperationId(-3).to_string(), "OperationId(-3)");
    // Only the text for -1 differs: -3 prints its number like any other id, and debug_string shows
    // the raw value even for -1.
    EXPECT_EQ(OperationId(-1).to_string(), "invalid operation ID");
    EXPECT_EQ(OperationId(-1).debug_string(), "OperationId(-1)");
    EXPECT_EQ(SourceRefIndex(3).debug_string(), "SourceRefIndex(3)");
    EXPECT_FALSE(OperationId().is_valid());
    EXPECT_TRUE(OperationId::with_id(-2).is_valid());
    EXPECT_LT(OperationId(-2), OperationId(1));
}

// The generator is taken by value, so drawing ids here leaves the caller's generator where it was.
std::vector<std::int64_t> first_ids(OperationIdGenerator generator, std::size_t count) {
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < count; ++i) {
        auto id = generator.next_id();
        if (!id) break;
        ids.push_back(id->value());
    }
    return ids;
}

Operation random_with_id(std::int64_t id) {
    return Random{.id = OperationId(id), .ty = {}, .source_ref_index = SourceRefIndex(0)};
}

TEST(OperationIdGenerator, StartsAfterTheLargestTopLevelKey) {
    struct Case {
        const char* label;
        std::vector<std::int64_t> keys;
        std::vector<std::int64_t> expected;
    };
    // The expected ids follow the largest key: {3, 7, 1} starts at 8, and {-3} gives -2 and then
    // skips -1 to 0. With MAX - 2 only MAX - 1 and MAX come out before the generator fails, and
    // with MAX taken nothing does.
    const Case cases[] = {
        {"no operations", {}, {0, 1, 2}},
        {"largest 7", {3, 7, 1}, {8, 9, 10}},
        {"all negative, largest -5", {-9, -5}, {-4, -3, -2}},
        // -1 means "no operation"; it is skipped.
        {"crossing -1", {-3}, {-2, 0, 1}},
        {"one below the largest id", {MAX - 2}, {MAX - 1, MAX}},
        {"largest id taken", {MAX}, {}},
    };
    for (const Case& c : cases) {
        ProgramMIR program;
        for (std::int64_t key : c.keys) {
            program.operations.emplace(OperationId(key), random_with_id(key));
        }
        EXPECT_EQ(first_ids(program.operation_id_generator(), 3), c.expected) << c.label;
    }
}

// The body's key 40 does not move the start: the next id follows the top-level key 2, giving 3.
TEST(OperationIdGenerator, IgnoresFunctionBodies) {
    ProgramMIR program;
    program.operations.emplace(OperationId(2), random_with_id(2));
    TavexFunction function;
    function.operations.emplace(OperationId(40), random_with_id(40));
    program.functions.push_back(std::move(function));
    EXPECT_EQ(first_ids(program.operation_id_generator(), 1), std::vector<std::int64_t>{3});
}

TEST(OperationIdGenerator, FailsInsteadOfWrapping) {
    auto generator = OperationIdGenerator::with_next(MAX);
    auto last = generator.next_id();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->value(), MAX);
    // Two attempts show that the failure persists after the first one rather than the counter
    // moving on.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto none = generator.next_id();
        ASSERT_FALSE(none);
        EXPECT_EQ(none.error().to_string(), "no fresh operation id left");
    }
}

}  // namespace
}  // namespace mir_model::model
