// The error of the conversion and the conversion of type messages.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "mir_model/proto.hpp"
#include "tavex_type/lib.hpp"

namespace mir_model::proto {

std::string ProtoError::to_string() const {
    std::string text = "protobuf parsing error: ";
    text += message_;
    return text;
}

namespace {

using tavex_type::TavexType;
using Message = types_v1::TavexType;

// The kind of each primitive member, by its alternative in the oneof (1 to 9).
TavexType primitive(std::size_t alternative) {
    switch (alternative) {
        case 1:
            return TavexType::new_integer();
        case 2:
            return TavexType::new_unsigned_integer();
        case 3:
            return TavexType::new_boolean();
        case 4:
            return TavexType::new_secret_integer();
        case 5:
            return TavexType::new_secret_unsigned_integer();
        case 6:
            return TavexType::new_secret_boolean();
        case 7:
            return TavexType::new_ecdsa_private_key();
        case 8:
            return TavexType::new_ecdsa_digest_message();
        default:
            return TavexType::new_ecdsa_signature();
    }
}

constexpr std::size_t kLastPrimitive = 9;

// A compound type message whose parts are being converted, first to last. Each part's message
// is released once it is converted, so that a type's message and model are not held whole side
// by side.
struct Frame {
    Message* message;
    std::size_t next = 0;          // the part to convert next
    std::vector<TavexType> parts;  // Tuple: the left side; NTuple: the fields so far
    TavexType::MemberMap members;  // Object: the members so far, grown as names come (they repeat)
};

// How many fields of an n-tuple can be converted before the first that cannot even start (it
// has no member): room for the converted fields is made for those alone.
std::size_t convertible_fields(const std::vector<Message>& fields) {
    std::size_t count = 0;
    while (count < fields.size() && fields[count].tavex_type.index() != 0) ++count;
    return count;
}

}  // namespace

// Types from outside nest as deep as the decoder allows, so the walk keeps its own stack of
// compound types under conversion, as deep as the type and never as wide.
ProtoResult<TavexType> ConvertProto<TavexType>::try_from_proto(Message message) {
    std::vector<Frame> frames;
    // The message to convert next (null when the field that holds it is absent, `absent` being
    // the fault), and the type converted last, for the frame on top to take. Each round starts
    // on a pending message.
    Message* pending = &message;
    std::string_view absent;
    std::optional<TavexType> converted;
    while (true) {
        if (pending == nullptr) return basic_types::Err{ProtoError(absent)};
        auto& pending_member = pending->tavex_type;
        const std::size_t alternative = pending_member.index();
        if (alternative == 0) return basic_types::Err{ProtoError(errors::tavex_type_not_set)};
        if (alternative <= kLastPrimitive) {
            converted = primitive(alternative);
        } else {
            Frame frame{.message = pending, .next = 0, .parts = {}, .members = {}};
            if (auto* ntuple = std::get_if<types_v1::Ntuple>(&pending_member)) {
                frame.parts.reserve(convertible_fields(ntuple->fields));
            }
            frames.push_back(std::move(frame));
        }
        // Hand the converted type to the frame on top, then find that frame's next part, or
        // build it and hand it on in turn.
        while (true) {
            if (frames.empty()) return std::move(*converted);
            Frame& top = frames.back();
            auto& member = top.message->tavex_type;
            if (converted) {
                if (auto* tuple = std::get_if<types_v1::Tuple>(&member)) {
                    (top.next == 0 ? tuple->left : tuple->right).reset();
                    top.parts.push_back(std::move(*converted));
                } else if (auto* ntuple = std::get_if<types_v1::Ntuple>(&member)) {
                    ntuple->fields[top.next] = {};
                    top.parts.push_back(std::move(*converted));
                } else if (auto* object = std::get_if<types_v1::Object>(&member)) {
                    auto& entry = object->fields[top.next];
                    entry.type.reset();
                    top.members.insert_or_assign(std::move(entry.name), std::move(*converted));
                } else {
                    std::get<types_v1::Array>(member).contained_type.reset();
                    top.parts.push_back(std::move(*converted));
                }
                converted.reset();
                ++top.next;
            }
            if (auto* array = std::get_if<types_v1::Array>(&member)) {
                if (top.next == 0) {
                    pending = array->contained_type ? &*array->contained_type : nullptr;
                    absent = errors::contained_type_not_set;
                    break;
                }
                converted = TavexType::make_array(std::move(top.parts[0]), array->size);
            } else if (auto* tuple = std::get_if<types_v1::Tuple>(&member)) {
                if (top.next < 2) {
                    auto& side = top.next == 0 ? tuple->left : tuple->right;
                    pending = side ? &*side : nullptr;
                    absent = top.next == 0 ? errors::left_type_not_set : errors::right_type_not_set;
                    break;
                }
                converted = TavexType::make_tuple(std::move(top.parts[0]), std::move(top.parts[1]));
            } else if (auto* ntuple = std::get_if<types_v1::Ntuple>(&member)) {
                if (top.next < ntuple->fields.size()) {
                    pending = &ntuple->fields[top.next];
                    break;
                }
                ntuple->fields = {};
                converted = TavexType::make_n_tuple(std::move(top.parts));
            } else {
                auto& entries = std::get<types_v1::Object>(member).fields;
                if (top.next < entries.size()) {
                    auto& type = entries[top.next].type;
                    pending = type ? &*type : nullptr;
                    absent = errors::type_not_set;
                    break;
                }
                entries = {};
                converted = TavexType::make_object(std::move(top.members));
            }
            frames.pop_back();
        }
    }
}

}  // namespace mir_model::proto
