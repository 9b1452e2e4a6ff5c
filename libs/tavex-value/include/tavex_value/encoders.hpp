#pragma once

// The share encoding: a party's tree over one safe prime becomes the same tree with every field
// element (public numbers, Shamir shares, blob chunk shares) in its encoded form, the canonical
// value as 8, 16 or 32 little-endian bytes with the prime's tag. Blob lengths, ECDSA key and
// signature shares, digests, public keys and store identifiers are copied; compounds are
// rebuilt with the compound constructors, children in source order, array inner types copied.
// The source is only read.
//
// It runs on `encode_or_decode`, the one walk that rebuilds a value tree bottom-up without
// recursion; copy, `to_type` and the texts of values run on it too, each with a state of its
// own (value.cpp, clear.cpp).

#include <concepts>
#include <cstddef>
#include <utility>
#include <vector>

#include "basic_types/result.hpp"
#include "math_lib/modular/modulos.hpp"
#include "tavex_value/encrypted.hpp"
#include "tavex_value/errors.hpp"
#include "tavex_value/value.hpp"

namespace tavex_value {

// The number of blob bytes that one field element of P carries: the prime's bit length in
// whole bytes, minus one (7, 15 and 31 for the 64-, 128- and 256-bit safe primes). A chunk of
// that many bytes, read as a little-endian number, is always below the prime.
template <math_lib::SafePrimeModulus P>
constexpr std::size_t blob_chunk_size() {
    return (P::kModulus.bits() + 7) / 8 - 1;
}

// One open node of the walk: the source node, viewed (never owned or copied), and its children
// converted so far, in child order; their number is the index of the next child to convert.
template <ValuePrimitiveTypes K, class Converted>
class EncodeVariableState {
  public:
    using Source = TavexValue<K>;
    using Content = Converted;

    explicit EncodeVariableState(const Source& value) : value_(&value) {}

    const Source& value() const noexcept { return *value_; }
    std::vector<Converted>& contents() noexcept { return contents_; }

    // The next child still to convert: array and n-tuple elements, the tuple's left then right
    // side, object member values in insertion order. None for a leaf.
    const Source* next() const noexcept {
        const std::size_t k = contents_.size();
        return k < value_->child_count() ? &value_->child(k) : nullptr;
    }

    // Appends a converted child. A node that is no compound refuses it with
    // UnsupportedContainment, carrying its kind name, and stays unchanged.
    basic_types::Result<void, EncodeVariableError> try_push_content(Converted content) {
        if (!value_->is_compound()) {
            return basic_types::Err{
                EncodeVariableError::unsupported_containment(value_->to_type_kind().to_string())};
        }
        if (contents_.empty()) contents_.reserve(value_->child_count());
        contents_.push_back(std::move(content));
        return {};
    }

  private:
    const Source* value_;
    std::vector<Converted> contents_;
};

// What the walk needs of a state: made from a reference to a node, `next` and
// `try_push_content` as above, and `try_from(State&&)`, found beside the state, which finishes
// it into its converted node or fails with an error that converts into `Error`. Refusals of
// `try_push_content` convert into `Error` too (a walk that cannot fail otherwise takes
// EncodeVariableError itself as its error type).
template <class State, class Error>
concept EncodeVariable =
    std::constructible_from<State, const typename State::Source&> && std::movable<State> &&
    requires(State& state, const State& open, typename State::Content content) {
        { open.next() } -> std::same_as<const typename State::Source*>;
        { state.try_push_content(std::move(content)) } ->
            std::same_as<basic_types::Result<void, EncodeVariableError>>;
        { try_from(std::move(state)).value() } -> std::same_as<typename State::Content&&>;
        Error(try_from(std::move(state)).error());
    } && std::constructible_from<Error, EncodeVariableError>;

namespace detail {

// `try_from(state)` with its error as the walk's.
template <class State, class Error>
basic_types::Result<typename State::Content, Error> finish(State&& state) {
    using Finished = basic_types::Result<typename State::Content, Error>;
    if constexpr (std::same_as<decltype(try_from(std::move(state))), Finished>) {
        return try_from(std::move(state));
    } else {
        auto finished = try_from(std::move(state));
        if (!finished) return basic_types::Err{Error(std::move(finished).error())};
        return std::move(finished).value();
    }
}

}  // namespace detail

// Converts the tree under `root` bottom-up: every node's children are converted, one subtree
// after another in child order, before the node itself is finished with `try_from`. The states
// of the open nodes are kept on an explicit stack, at most the tree's depth of them; a leaf root
// needs none. The first failure ends the walk.
template <class State, class Error>
    requires EncodeVariable<State, Error>
basic_types::Result<typename State::Content, Error> encode_or_decode(
    const typename State::Source& root) {
    std::vector<State> open;
    State state(root);
    for (;;) {
        if (const auto* child = state.next()) {
            if (open.empty()) open.reserve(root.recursion_depth());
            open.push_back(std::move(state));
            state = State(*child);
            continue;
        }
        if (open.empty()) return detail::finish<State, Error>(std::move(state));
        auto finished = detail::finish<State, Error>(std::move(state));
        if (!finished) return finished;
        state = std::move(open.back());
        open.pop_back();
        auto pushed = state.try_push_content(std::move(finished).value());
        if (!pushed) return basic_types::Err{Error(std::move(pushed).error())};
    }
}

// The state of the share encoding, and how it finishes a node: a constructor refusing a rebuilt
// compound fails with "type error: " and its text, a tuple without both sides with "out of
// bounds".
template <math_lib::SafePrimeModulus P>
using EncodingState = EncodeVariableState<Encrypted<P>, TavexValue<Encrypted<Encoded>>>;

template <math_lib::SafePrimeModulus P>
basic_types::Result<TavexValue<Encrypted<Encoded>>, EncodingError> try_from(
    EncodingState<P>&& state);

// A share tree over P, encoded.
template <math_lib::SafePrimeModulus P>
basic_types::Result<TavexValue<Encrypted<Encoded>>, EncodingError> encode(
    const TavexValue<Encrypted<P>>& value);

// A share tree that encodes into its twin of the encoded kind.
template <class T>
concept Encoder = requires(const T& value) {
    { encode(value) } ->
        std::same_as<basic_types::Result<TavexValue<Encrypted<Encoded>>, EncodingError>>;
};

// Every tree of a party's named set; the first failure is returned alone.
template <math_lib::SafePrimeModulus P>
    requires Encoder<TavexValue<Encrypted<P>>>
basic_types::Result<NamedValues<Encrypted<Encoded>>, EncodingError> encode(
    const NamedValues<Encrypted<P>>& values);

// The same, taking the set over: names move across and each tree is released once encoded.
template <math_lib::SafePrimeModulus P>
    requires Encoder<TavexValue<Encrypted<P>>>
basic_types::Result<NamedValues<Encrypted<Encoded>>, EncodingError> encode(
    NamedValues<Encrypted<P>>&& values);

// A party's named set of share trees over P that encodes tree by tree.
template <class T, class P>
concept EncodableWithP = requires(const T& values) {
    { encode<P>(values) } ->
        std::same_as<basic_types::Result<NamedValues<Encrypted<Encoded>>, EncodingError>>;
};

static_assert(Encoder<TavexValue<Encrypted<math_lib::U64SafePrime>>> &&
              Encoder<TavexValue<Encrypted<math_lib::U128SafePrime>>> &&
              Encoder<TavexValue<Encrypted<math_lib::U256SafePrime>>>);
static_assert(EncodableWithP<NamedValues<Encrypted<math_lib::U64SafePrime>>,
                             math_lib::U64SafePrime> &&
              EncodableWithP<NamedValues<Encrypted<math_lib::U128SafePrime>>,
                             math_lib::U128SafePrime> &&
              EncodableWithP<NamedValues<Encrypted<math_lib::U256SafePrime>>,
                             math_lib::U256SafePrime>);

}  // namespace tavex_value
