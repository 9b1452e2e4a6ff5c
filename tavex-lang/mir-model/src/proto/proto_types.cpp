// The error of the conversion and the conversion of type messages.

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "mir_model/proto.hpp"
#include "tavex_type/tavex_type.hpp"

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

// A step of the walk: convert a type message (null when the field that holds it is absent,
// `absent` being the fault to report), or build a compound type from its converted parts.
struct Step {
    enum class Kind { Convert, NextChild, Build } kind;
    Message* message;
    std::string_view absent;
    std::size_t child = 0;  // NextChild: the n-tuple field or object entry to convert next
};

}  // namespace

// Types from outside nest as deep as the decoder allows, so the walk keeps its own stack: the
// steps still to take, and the converted types waiting for their parent. The fields of an
// n-tuple or object are taken one by one, so that the stack of steps stays as deep as the type
// rather than as wide.
ProtoResult<TavexType> ConvertProto<TavexType>::try_from_proto(Message message) {
    std::vector<Step> steps{{Step::Kind::Convert, &message, {}}};
    std::vector<TavexType> converted;
    // Children are pushed last first, so that they are converted first to last.
    auto convert_later = [&steps](Message* child, std::string_view absent) {
        steps.push_back({Step::Kind::Convert, child, absent});
    };
    while (!steps.empty()) {
        const Step step = steps.back();
        steps.pop_back();
        if (step.message == nullptr) return basic_types::Err{ProtoError(step.absent)};
        auto& member = step.message->tavex_type;
        if (step.kind == Step::Kind::NextChild) {
            if (auto* ntuple = std::get_if<types_v1::Ntuple>(&member)) {
                if (step.child == ntuple->fields.size()) continue;
                steps.push_back({Step::Kind::NextChild, step.message, {}, step.child + 1});
                convert_later(&ntuple->fields[step.child], {});
            } else {
                auto& entries = std::get<types_v1::Object>(member).fields;
                if (step.child == entries.size()) continue;
                steps.push_back({Step::Kind::NextChild, step.message, {}, step.child + 1});
                auto& entry = entries[step.child];
                convert_later(entry.type ? &*entry.type : nullptr, errors::type_not_set);
            }
            continue;
        }
        if (step.kind == Step::Kind::Build) {
            if (auto* array = std::get_if<types_v1::Array>(&member)) {
                TavexType inner = std::move(converted.back());
                converted.back() = TavexType::make_array(std::move(inner), array->size);
            } else if (std::get_if<types_v1::Tuple>(&member) != nullptr) {
                TavexType right = std::move(converted.back());
                converted.pop_back();
                TavexType left = std::move(converted.back());
                converted.back() = TavexType::make_tuple(std::move(left), std::move(right));
            } else if (auto* ntuple = std::get_if<types_v1::Ntuple>(&member)) {
                const std::size_t first = converted.size() - ntuple->fields.size();
                // Every field is converted: their messages go before the model's list is made.
                ntuple->fields = {};
                std::vector<TavexType> fields(std::make_move_iterator(converted.begin() + first),
                                              std::make_move_iterator(converted.end()));
                converted.resize(first);
                converted.push_back(TavexType::make_n_tuple(std::move(fields)));
            } else {
                auto& entries = std::get<types_v1::Object>(member).fields;
                const std::size_t first = converted.size() - entries.size();
                TavexType::MemberMap members;
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    members.insert_or_assign(std::move(entries[i].name),
                                             std::move(converted[first + i]));
                }
                converted.resize(first);
                converted.push_back(TavexType::make_object(std::move(members)));
            }
            continue;
        }
        const std::size_t alternative = member.index();
        if (alternative == 0) return basic_types::Err{ProtoError(errors::tavex_type_not_set)};
        if (alternative <= kLastPrimitive) {
            converted.push_back(primitive(alternative));
            continue;
        }
        steps.push_back({Step::Kind::Build, step.message, {}});
        if (auto* array = std::get_if<types_v1::Array>(&member)) {
            convert_later(array->contained_type ? &*array->contained_type : nullptr,
                          errors::contained_type_not_set);
        } else if (auto* tuple = std::get_if<types_v1::Tuple>(&member)) {
            convert_later(tuple->right ? &*tuple->right : nullptr, errors::right_type_not_set);
            convert_later(tuple->left ? &*tuple->left : nullptr, errors::left_type_not_set);
        } else {
            // An n-tuple or an object: room for its converted fields at once (growing at least
            // twofold, so that many small ones stay linear), then its fields one by one.
            const auto* ntuple = std::get_if<types_v1::Ntuple>(&member);
            const std::size_t fields = ntuple != nullptr
                                           ? ntuple->fields.size()
                                           : std::get<types_v1::Object>(member).fields.size();
            const std::size_t needed = converted.size() + fields;
            if (converted.capacity() < needed) {
                converted.reserve(std::max(needed, 2 * converted.capacity()));
            }
            steps.push_back({Step::Kind::NextChild, step.message, {}, 0});
        }
    }
    return std::move(converted.back());
}

}  // namespace mir_model::proto
