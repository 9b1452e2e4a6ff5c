/*
 * Converts encrypted values held as modular numbers under a safe-prime modulus into their encoded
 * form, keeping the same tree shape. Leaves go straight through encode_leaf. Compound values go
 * through encode_or_decode with EncodingState, which calls try_from for each node once its
 * children are encoded, and try_from rebuilds the array, tuple, n-tuple or object from them. The
 * named-value overloads encode each entry under its name, passing errors on through ZARNEL_TRY.
 * Explicit instantiations cover U64SafePrime, U128SafePrime and U256SafePrime.
 */
#include "tavex_value/encoders.hpp"

#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavex_value {
namespace {

using EncodedValue = TavexValue<Encrypted<Encoded>>;
using Encoding = basic_types::Result<EncodedValue, EncodingError>;

// Maps the leaf's runtime kind index to a compile-time index I, then picks a branch by the payload
// type stored at I.
template <class P>
Encoding encode_leaf(const TavexValue<Encrypted<P>>& leaf) {
    using Element = math_lib::ModularNumber<P>;
    std::optional<EncodedValue> encoded;
    detail::with_index<TavexTypeKind::COUNT>(leaf.to_type_kind().index(), [&](auto index) {
        constexpr std::size_t I = decltype(index)::value;
        using Source = typename TavexValue<Encrypted<P>>::template Payload<I>;
        // A single modular-number share is replaced by its encoded form.
        if constexpr (std::is_same_v<Source, Element>) {
            encoded.emplace(EncodedValue::new_leaf<I>(leaf.template get_if<I>()->encode()));
        } else if constexpr (std::is_same_v<Source, BlobPrimitiveType<Element>>) {
            const auto& blob = *leaf.template get_if<I>();
            // A blob encodes each modular-number chunk in order and keeps original_size unchanged.
            std::vector<math_lib::EncodedModularNumber> chunks;
            chunks.reserve(blob.values().size());
            for (const Element& share : blob.values()) chunks.push_back(share.encode());
            encoded.emplace(
                EncodedValue::new_leaf<I>(BlobPrimitiveType<math_lib::EncodedModularNumber>(
                    std::move(chunks), blob.original_size())));
        } else if constexpr (!std::is_same_v<Source, NeverPrimitiveType> &&
                             !TavexTypeKind(static_cast<TavexTypeKind::Value>(I)).is_compound()) {
            // Any other non-compound payload that is not a modular number is copied over as it is.
            encoded.emplace(EncodedValue::new_leaf<I>(*leaf.template get_if<I>()));
        }
    });
    // Callers pass only non-compound nodes here, which is what the dispatch above relies on to
    // fill encoded.
    return std::move(*encoded);
}

}  // namespace

template <math_lib::SafePrimeModulus P>
Encoding try_from(EncodingState<P>&& state) {
    const TavexValue<Encrypted<P>>& node = state.value();
    if (!node.is_compound()) return encode_leaf(node);
    std::vector<EncodedValue>& children = state.contents();
    // The rebuild sits in a lambda so that its TypeError can be wrapped into an EncodingError in
    // one place below.
    const auto built = [&]() -> basic_types::Result<EncodedValue, TypeError> {
        switch (node.to_type_kind()) {
            case TavexTypeKind::Array:
                // The array keeps the source's inner type, so even an empty array keeps its
                // element type.
                return EncodedValue::new_array(node.as_array()->inner_type, std::move(children));
            case TavexTypeKind::Tuple:
                return EncodedValue::new_tuple(std::move(children[0]), std::move(children[1]));
            case TavexTypeKind::NTuple:
                return EncodedValue::new_n_tuple(std::move(children));
            default: {
                const auto& names = node.as_object()->values;
                EncodedValue::ObjectMap members;
                members.reserve(names.size());
                for (std::size_t i = 0; i < names.size(); ++i) {
                    // Each object name, taken in entry order, is paired with the child at the same
                    // index, and that child is moved out.
                    members.insert_or_assign(names.entry(i).first, std::move(children[i]));
                }
                return EncodedValue::new_object(std::move(members));
            }
        }
    };
    // This check runs before the rebuild because the tuple branch indexes children[0] and
    // children[1]. Fewer than two children gives out_of_bounds.
    if (node.is_tuple() && children.size() < 2) {
        return basic_types::Err{EncodingError::out_of_bounds()};
    }
    auto encoded = built();
    // Constructor errors are returned as an EncodingError built from the TypeError.
    if (!encoded) return basic_types::Err{EncodingError(encoded.error())};
    return std::move(encoded).value();
}

template <math_lib::SafePrimeModulus P>
Encoding encode(const TavexValue<Encrypted<P>>& value) {
    // A leaf, such as a party's share of a secret integer, needs no walk.
    if (!value.is_compound()) return encode_leaf(value);
    // Compound values are walked with EncodingState, which calls try_from once per node.
    return encode_or_decode<EncodingState<P>, EncodingError>(value);
}

template <math_lib::SafePrimeModulus P>
    requires Encoder<TavexValue<Encrypted<P>>>
basic_types::Result<NamedValues<Encrypted<Encoded>>, EncodingError> encode(
    const NamedValues<Encrypted<P>>& values) {
    // Each value is encoded independently and stored under its own name.
    NamedValues<Encrypted<Encoded>> encoded;
    encoded.reserve(values.size());
    for (const auto& [name, value] : values) {
        ZARNEL_TRY(auto tree, encode(value));
        encoded.emplace(name, std::move(tree));
    }
    return encoded;
}

template <math_lib::SafePrimeModulus P>
    requires Encoder<TavexValue<Encrypted<P>>>
basic_types::Result<NamedValues<Encrypted<Encoded>>, EncodingError> encode(
    NamedValues<Encrypted<P>>&& values) {
    NamedValues<Encrypted<Encoded>> encoded;
    encoded.reserve(values.size());
    // Entries are extracted one at a time, so each name is moved rather than copied and values
    // shrinks as the loop runs. If an entry fails, the earlier entries have already been removed
    // from values.
    while (!values.empty()) {
        auto entry = values.extract(values.begin());
        ZARNEL_TRY(auto tree, encode(entry.mapped()));
        encoded.emplace(std::move(entry.key()), std::move(tree));
    }
    return encoded;
}

// Emits try_from and both encode forms for one modulus, so other files can link to them without
// seeing the template definitions.
#define TAVEX_VALUE_INSTANTIATE_ENCODING(P)                                                 \
    template Encoding try_from<P>(EncodingState<P>&&);                                      \
    template Encoding encode<P>(const TavexValue<Encrypted<P>>&);                           \
    template basic_types::Result<NamedValues<Encrypted<Encoded>>, EncodingError> encode<P>( \
        const NamedValues<Encrypted<P>>&);                                                  \
    template basic_types::Result<NamedValues<Encrypted<Encoded>>, EncodingError> encode<P>( \
        NamedValues<Encrypted<P>> &&);

TAVEX_VALUE_INSTANTIATE_ENCODING(math_lib::U64SafePrime)
TAVEX_VALUE_INSTANTIATE_ENCODING(math_lib::U128SafePrime)
TAVEX_VALUE_INSTANTIATE_ENCODING(math_lib::U256SafePrime)

#undef TAVEX_VALUE_INSTANTIATE_ENCODING

}  // namespace tavex_value
