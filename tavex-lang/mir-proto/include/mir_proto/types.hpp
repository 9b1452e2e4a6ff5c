#pragma once

// Package zarnel.tavex.types.v1: the wire form of a value type.
//
// A type message is a tree that owns its parts. Messages decoded from bytes nest at most 100
// levels deep, so copying, comparing and destroying them, which follow the nesting, stay
// shallow.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "mir_proto/boxed.hpp"
#include "mir_proto/empty.hpp"

namespace mir_proto::zarnel::tavex::types::v1 {

struct TavexType;

struct Array {
    Boxed<TavexType> contained_type{};  // 1
    std::uint32_t size = 0;             // 2

    void clear();
    bool operator==(const Array&) const = default;
};

struct Tuple {
    Boxed<TavexType> left{};   // 1
    Boxed<TavexType> right{};  // 2

    void clear();
    bool operator==(const Tuple&) const = default;
};

struct Ntuple {
    std::vector<TavexType> fields;  // 1

    void clear();
    bool operator==(const Ntuple&) const = default;
};

struct ObjectEntry {
    std::string name{};       // 1
    Boxed<TavexType> type{};  // 2

    void clear();
    bool operator==(const ObjectEntry&) const = default;
};

struct Object {
    std::vector<ObjectEntry> fields{};  // 1

    void clear();
    bool operator==(const Object&) const = default;
};

struct TavexType {
    // The nine primitive members: empty messages.
    struct Integer : google::protobuf::Empty {};
    struct UnsignedInteger : google::protobuf::Empty {};
    struct Boolean : google::protobuf::Empty {};
    struct SecretInteger : google::protobuf::Empty {};
    struct SecretUnsignedInteger : google::protobuf::Empty {};
    struct SecretBoolean : google::protobuf::Empty {};
    struct EcdsaPrivateKey : google::protobuf::Empty {};
    struct EcdsaDigestMessage : google::protobuf::Empty {};
    struct EcdsaSignature : google::protobuf::Empty {};

    // The oneof `tavex_type`: alternative k is field number k, 0 is none.
    using Member = std::variant<std::monostate, Integer, UnsignedInteger, Boolean, SecretInteger,
                                SecretUnsignedInteger, SecretBoolean, EcdsaPrivateKey,
                                EcdsaDigestMessage, EcdsaSignature, Array, Tuple, Ntuple, Object>;

    Member tavex_type{};  // 1 to 13

    void clear() { *this = TavexType{}; }
    bool operator==(const TavexType&) const = default;
};

// Defined once `TavexType` is complete.
inline void Array::clear() {
    *this = Array{};
}
inline void Tuple::clear() {
    *this = Tuple{};
}
inline void Ntuple::clear() {
    *this = Ntuple{};
}
inline void ObjectEntry::clear() {
    *this = ObjectEntry{};
}
inline void Object::clear() {
    *this = Object{};
}

}  // namespace mir_proto::zarnel::tavex::types::v1
