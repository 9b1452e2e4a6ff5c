#pragma once

// A writer of protocol-buffer bytes for tests and benchmarks, well-formed or not: keys with any
// number and wire type, varints of any length, nested messages and groups. The product never
// encodes messages; only the tests need bytes.
//
//     Wire party = Wire().text(1, "alice").uint(2, 0);
//     std::string bytes = Wire().message(2, party).str();

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace mir_proto::testing {

class Wire {
  public:
    static constexpr std::uint32_t kVarint = 0;
    static constexpr std::uint32_t kFixed64 = 1;
    static constexpr std::uint32_t kLengthDelimited = 2;
    static constexpr std::uint32_t kStartGroup = 3;
    static constexpr std::uint32_t kEndGroup = 4;
    static constexpr std::uint32_t kFixed32 = 5;

    Wire& varint(std::uint64_t value) {
        while (value >= 0x80) {
            bytes_ += static_cast<char>((value & 0x7f) | 0x80);
            value >>= 7;
        }
        bytes_ += static_cast<char>(value);
        return *this;
    }
    Wire& raw(std::string_view bytes) {
        bytes_ += bytes;
        return *this;
    }
    Wire& key(std::uint64_t number, std::uint32_t wire_type) {
        return varint((number << 3) | wire_type);
    }

    // A varint field (uint64, uint32, enumeration).
    Wire& uint(std::uint64_t number, std::uint64_t value) {
        return key(number, kVarint).varint(value);
    }
    // A length-delimited field: a text, a packed run or a nested message.
    Wire& text(std::uint64_t number, std::string_view value) {
        key(number, kLengthDelimited).varint(value.size());
        return raw(value);
    }
    Wire& message(std::uint64_t number, const Wire& nested) { return text(number, nested.str()); }
    Wire& packed(std::uint64_t number, std::initializer_list<std::uint64_t> values) {
        Wire run;
        for (std::uint64_t value : values) run.varint(value);
        return text(number, run.str());
    }
    Wire& fixed64(std::uint64_t number, std::uint64_t value) {
        key(number, kFixed64);
        for (int i = 0; i < 8; ++i) bytes_ += static_cast<char>(value >> (8 * i));
        return *this;
    }
    Wire& fixed32(std::uint64_t number, std::uint32_t value) {
        key(number, kFixed32);
        for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>(value >> (8 * i));
        return *this;
    }
    Wire& group(std::uint64_t number, const Wire& fields) {
        key(number, kStartGroup);
        raw(fields.str());
        return key(number, kEndGroup);
    }

    const std::string& str() const noexcept { return bytes_; }
    std::span<const std::uint8_t> span() const noexcept {
        return {reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()};
    }

  private:
    std::string bytes_;
};

// Type messages (zarnel.tavex.types.v1.TavexType) by member number: 1 Integer ... 9
// EcdsaSignature carry an empty message, 10 Array, 11 Tuple, 12 Ntuple, 13 Object.
inline Wire primitive_type(std::uint64_t member) {
    return Wire().message(member, Wire());
}
inline Wire integer_type() {
    return primitive_type(1);
}
inline Wire array_type(const Wire& element, std::uint64_t size) {
    return Wire().message(10, Wire().message(1, element).uint(2, size));
}
// `depth` arrays of size 2 around `innermost`.
inline Wire nested_array_type(int depth, Wire innermost = integer_type()) {
    Wire type = std::move(innermost);
    for (int i = 0; i < depth; ++i) type = array_type(type, 2);
    return type;
}

}  // namespace mir_proto::testing
