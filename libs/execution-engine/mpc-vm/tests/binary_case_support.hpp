#pragma once

// Case tables for the two-operand families: two inputs of the given types (so the operands lie
// at iaddr(0) and iaddr(1) and the protocol at addr(2)), one operation over them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue_test_support.hpp"

namespace catalogue_test {

struct BinaryCase {
    TavexType left;
    TavexType right;
    TavexType result;
    std::string line;  // of the protocol planned for the operation, or the error
};

// Plans every case with the bytecode record `Record` and compares the last line.
template <class Record>
void expect_binary_plans(const std::vector<BinaryCase>& cases) {
    for (const BinaryCase& c : cases) {
        const Planned planned =
            plan_over({c.left, c.right}, [&](const std::vector<bc::BytecodeAddress>& in) {
                return bc::Operation(Record{.ty = c.result, .left = in[0], .right = in[1]});
            });
        EXPECT_EQ(last_line(planned), c.line)
            << Record::name << " " << c.left.to_string() << ", " << c.right.to_string();
    }
}

// The error of an operation whose two operand addresses hold nothing.
template <class Record>
std::string error_over_missing_operands() {
    ProgramBuilder program;
    program.operation(Record{.ty = TavexType::new_secret_integer(), .left = heap(100),
                             .right = heap(200)});
    return last_line(program.plan());
}

inline std::string missing_operation(std::uint64_t index) {
    return "out of memory BytecodeAddress(" + std::to_string(index) +
           ", Heap): operation not found, trying to get element type";
}

}  // namespace catalogue_test
