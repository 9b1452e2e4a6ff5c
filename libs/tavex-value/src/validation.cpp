/*
 * Checks that the type found on an encrypted value fits the type declared for it. Both type trees
 * are walked together on an explicit stack of (declared, held) pairs instead of by recursion. A
 * compound kind must match on both sides in kind and size, then pushes its child pairs. A declared
 * share kind fails at once, and any other leaf compares the held kind to the declared kind's
 * `internal_form()`. The first mismatch ends the walk and reports the pair being checked at that
 * moment as two type texts.
 */
#include "tavex_value/encrypted_type_check.hpp"

#include <cstddef>
#include <utility>
#include <vector>

namespace tavex_value {

using tavex_type::TavexType;
using tavex_type::TavexTypeKind;

basic_types::Result<void, EncryptedValueValidationError> check_encrypted_type(
    const TavexType& declared, const TavexType& encrypted) {
    // Pairs are popped from the back, so children are checked depth first. Since the walk stops at
    // the first mismatch, the visiting order only decides which mismatch gets reported.
    std::vector<std::pair<const TavexType*, const TavexType*>> pending{{&declared, &encrypted}};
    while (!pending.empty()) {
        const auto [expected, held] = pending.back();
        pending.pop_back();
        const auto mismatch = [&] {
            return basic_types::Err{EncryptedValueValidationError::types_dont_match(
                expected->to_string(), held->to_string())};
        };
        const TavexTypeKind kind = expected->to_type_kind();
        switch (kind) {
            case TavexTypeKind::ShamirShareInteger:
            case TavexTypeKind::ShamirShareUnsignedInteger:
            case TavexTypeKind::ShamirShareBoolean:
                // A declared share kind is rejected whatever is held, before the held side is even
                // looked at.
                return mismatch();
            case TavexTypeKind::Array:
                if (held->to_type_kind() != kind) return mismatch();
                // The array's length is not compared here, only the kinds and the inner types.
                pending.emplace_back(&expected->array().inner_type, &held->array().inner_type);
                break;
            case TavexTypeKind::Tuple:
                if (held->to_type_kind() != kind) return mismatch();
                pending.emplace_back(&expected->tuple().left_type, &held->tuple().left_type);
                pending.emplace_back(&expected->tuple().right_type, &held->tuple().right_type);
                break;
            case TavexTypeKind::NTuple: {
                if (held->to_type_kind() != kind) return mismatch();
                const auto& types = expected->n_tuple().types;
                const auto& held_types = held->n_tuple().types;
                if (types.size() != held_types.size()) return mismatch();
                for (std::size_t i = 0; i < types.size(); ++i) {
                    pending.emplace_back(&types[i], &held_types[i]);
                }
                break;
            }
            case TavexTypeKind::Object: {
                if (held->to_type_kind() != kind) return mismatch();
                const auto& members = expected->object().types;
                const auto& held_members = held->object().types;
                // Equal sizes plus a successful lookup of every declared name prove the two
                // members sets are the same. Member order is ignored.
                if (members.size() != held_members.size()) return mismatch();
                for (const auto& [name, member] : members) {
                    const TavexType* held_member = held_members.find(name);
                    if (held_member == nullptr) return mismatch();
                    pending.emplace_back(&member, held_member);
                }
                break;
            }
            default:
                // Leaves are compared against the declared kind's internal form rather than the
                // kind itself.
                if (held->to_type_kind() != kind.internal_form()) return mismatch();
                break;
        }
    }
    return {};
}

}  // namespace tavex_value
