#pragma once

// The diagnostic text of any message of the three packages, for debugging only:
//
//     Operation { id: 3, type: TavexType { tavex_type: Integer(Empty {}) }, source_ref_index: 0,
//                 operation: Binary(BinaryOperation { variant: 0, left: 1, right: 2 }) }
//
// (on one line). Fields appear in schema order under their schema names; an absent message
// and a oneof without member read `None`; texts are quoted as by `basic_types::quote_debug`;
// lists read `[a, b]` and the map `{"key": "value"}` in key order.

#include <string>

namespace mir_proto {

template <class Message>
std::string debug_string(const Message& message);

}  // namespace mir_proto
