#pragma once

// Operation messages for tests whose enumeration field holds any number, also one that names
// no value, as a decoded message may:
//
//     binary_operation(22, 1, 2)   // variant 22, left 1, right 2
//     tuple_accessor(-1, 9)        // index -1, source 9

#include <cstdint>

#include "mir_proto/operations.hpp"

namespace mir_proto::testing {

namespace ops = zarnel::tavex::operations::v1;

inline ops::BinaryOperation binary_operation(std::int32_t variant, std::uint64_t left = 0,
                                             std::uint64_t right = 0) {
    ops::BinaryOperation message;
    message.set_variant_number(variant);
    message.left = left;
    message.right = right;
    return message;
}

inline ops::UnaryOperation unary_operation(std::int32_t variant, std::uint64_t operand = 0) {
    ops::UnaryOperation message;
    message.set_variant_number(variant);
    message.this_ = operand;
    return message;
}

inline ops::TupleAccessor tuple_accessor(std::int32_t index, std::uint64_t source = 0) {
    ops::TupleAccessor message;
    message.set_index_number(index);
    message.source = source;
    return message;
}

}  // namespace mir_proto::testing
