#include "tavex_value/encoders.hpp"

#include <iterator>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavex_value {
namespace {

using EncodedValue = TavexValue<Encrypted<Encoded>>;
using Encoding = basic_types::Result<EncodedValue, EncodingError>;

template <class P>
Encoding encode_leaf(const TavexValue<Encrypted<P>>& leaf) {
    using Element = math_lib::ModularNumber<P>;
    std::optional<EncodedValue> encoded;
    detail::with_index<TavexTypeKind::COUNT>(leaf.to_type_kind().index(), [&](auto index) {
        constexpr std::size_t I = decltype(index)::value;
        using Source = typename TavexValue<Encrypted<P>>::template Payload<I>;
        if constexpr (std::is_same_v<Source, Element>) {
            encoded.emplace(EncodedValue::new_leaf<I>(leaf.template get_if<I>()->encode()));
        } else if constexpr (std::is_same_v<Source, BlobPrimitiveType<Element>>) {
            const auto& blob = *leaf.template get_if<I>();
            std::vector<math_lib::EncodedModularNumber> chunks;
            chunks.reserve(blob.values().size());
            for (const Element& share : blob.values()) chunks.push_back(share.encode());
            encoded.emplace(
                EncodedValue::new_leaf<I>(BlobPrimitiveType<math_lib::EncodedModularNumber>(
                    std::move(chunks), blob.original_size())));
        } else if constexpr (!std::is_same_v<Source, NeverPrimitiveType> &&
                             !TavexTypeKind(static_cast<TavexTypeKind::Value>(I)).is_compound()) {
            encoded.emplace(EncodedValue::new_leaf<I>(*leaf.template get_if<I>()));
        }
    });
    return std::move(*encoded);
}

template <class P>
Encoding encode_compound(const TavexValue<Encrypted<P>>& node, std::span<EncodedValue> children) {
    const auto moved = [&] {
        return std::vector<EncodedValue>(std::make_move_iterator(children.begin()),
                                         std::make_move_iterator(children.end()));
    };
    const auto built = [&]() -> basic_types::Result<EncodedValue, TypeError> {
        switch (node.to_type_kind()) {
            case TavexTypeKind::Array:
                return EncodedValue::new_array(node.as_array()->inner_type, moved());
            case TavexTypeKind::Tuple:
                return EncodedValue::new_tuple(std::move(children[0]), std::move(children[1]));
            case TavexTypeKind::NTuple:
                return EncodedValue::new_n_tuple(moved());
            default: {
                const auto& names = node.as_object()->values;
                EncodedValue::ObjectMap members;
                members.reserve(names.size());
                for (std::size_t i = 0; i < names.size(); ++i) {
                    members.insert_or_assign(names.entry(i).first, std::move(children[i]));
                }
                return EncodedValue::new_object(std::move(members));
            }
        }
    }();
    if (!built) return basic_types::Err{EncodingError(built.error())};
    return std::move(built).value();
}

}  // namespace

template <math_lib::SafePrimeModulus P>
basic_types::Result<TavexValue<Encrypted<Encoded>>, EncodingError> encode(
    const TavexValue<Encrypted<P>>& value) {
    return fold_post_order<EncodedValue, EncodingError>(
        value, [](const TavexValue<Encrypted<P>>& node) { return node.is_compound(); },
        encode_leaf<P>, encode_compound<P>);
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<NamedValues<Encrypted<Encoded>>, EncodingError> encode(
    const NamedValues<Encrypted<P>>& values) {
    NamedValues<Encrypted<Encoded>> encoded;
    encoded.reserve(values.size());
    for (const auto& [name, value] : values) {
        ZARNEL_TRY(auto tree, encode(value));
        encoded.emplace(name, std::move(tree));
    }
    return encoded;
}

template <math_lib::SafePrimeModulus P>
basic_types::Result<NamedValues<Encrypted<Encoded>>, EncodingError> encode(
    NamedValues<Encrypted<P>>&& values) {
    NamedValues<Encrypted<Encoded>> encoded;
    encoded.reserve(values.size());
    while (!values.empty()) {
        auto entry = values.extract(values.begin());
        ZARNEL_TRY(auto tree, encode(entry.mapped()));
        encoded.emplace(std::move(entry.key()), std::move(tree));
    }
    return encoded;
}

#define TAVEX_VALUE_INSTANTIATE_ENCODING(P)                                                 \
    template basic_types::Result<TavexValue<Encrypted<Encoded>>, EncodingError> encode<P>(  \
        const TavexValue<Encrypted<P>>&);                                                   \
    template basic_types::Result<NamedValues<Encrypted<Encoded>>, EncodingError> encode<P>( \
        const NamedValues<Encrypted<P>>&);                                                  \
    template basic_types::Result<NamedValues<Encrypted<Encoded>>, EncodingError> encode<P>( \
        NamedValues<Encrypted<P>> &&);

TAVEX_VALUE_INSTANTIATE_ENCODING(math_lib::U64SafePrime)
TAVEX_VALUE_INSTANTIATE_ENCODING(math_lib::U128SafePrime)
TAVEX_VALUE_INSTANTIATE_ENCODING(math_lib::U256SafePrime)

#undef TAVEX_VALUE_INSTANTIATE_ENCODING

}  // namespace tavex_value
