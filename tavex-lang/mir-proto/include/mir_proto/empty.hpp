#pragma once

namespace mir_proto::google::protobuf {

// The standard empty message: the oneof members that carry no data. Whatever an occurrence
// holds is skipped.
struct Empty {
    void clear() {}
    bool operator==(const Empty&) const = default;
};

}  // namespace mir_proto::google::protobuf
