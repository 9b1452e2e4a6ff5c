#pragma once

// The share encoding: a party's tree over one safe prime becomes the same tree with every field
// element (public numbers, Shamir shares, blob chunk shares) in its encoded form, the canonical
// value as 8, 16 or 32 little-endian bytes with the prime's tag. Blob lengths, ECDSA key and
// signature shares, digests, public keys and store identifiers are copied; compounds are
// rebuilt with the compound constructors, children in source order, array inner types copied.
// The walk is iterative; the source is only read.

#include <cstddef>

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

// A constructor refusing a rebuilt compound fails with "type error: " and its text.
template <math_lib::SafePrimeModulus P>
basic_types::Result<TavexValue<Encrypted<Encoded>>, EncodingError> encode(
    const TavexValue<Encrypted<P>>& value);

// Every tree of a party's named set; the first failure is returned alone.
template <math_lib::SafePrimeModulus P>
basic_types::Result<NamedValues<Encrypted<Encoded>>, EncodingError> encode(
    const NamedValues<Encrypted<P>>& values);

// The same, taking the set over: names move across and each tree is released once encoded.
template <math_lib::SafePrimeModulus P>
basic_types::Result<NamedValues<Encrypted<Encoded>>, EncodingError> encode(
    NamedValues<Encrypted<P>>&& values);

}  // namespace tavex_value
