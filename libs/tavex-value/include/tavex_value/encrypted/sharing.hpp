#pragma once

// Sharing one primitive clear value among the parties of a Shamir secret sharer.
//
// The result is a party jar with one `Encrypted<P>` leaf per party of the sharer, in ascending
// party order:
//   - SecretInteger, SecretUnsignedInteger, SecretBoolean: one Shamir share per party
//     (ShamirShareInteger, ...), from a fresh random polynomial on every call;
//   - SecretBlob of L bytes: cut into ceil(L / c) chunks of c = `blob_chunk_size<P>()` bytes
//     (the last one may be shorter), each read little-endian as one field element and shared
//     on its own; every party gets its share of every chunk, in chunk order, with L;
//   - EcdsaPrivateKey, EcdsaSignature: split additively, share k to the k-th party (at least two
//     parties are needed: the splitting fails for one);
//   - Integer, UnsignedInteger, Boolean: the field element (true is 1, false 0), the same for
//     everyone; EcdsaDigestMessage, EcdsaPublicKey, StoreId: the same bytes for everyone.
// Integers must fit the field (see `to_modular_number`), else "overflow".

#include "basic_types/jar.hpp"
#include "basic_types/result.hpp"
#include "math_lib/modular/modulos.hpp"
#include "shamir_sharing/secret_sharer/shamir_secret_sharer.hpp"
#include "tavex_value/clear.hpp"
#include "tavex_value/encoders.hpp"
#include "tavex_value/encrypted.hpp"
#include "tavex_value/errors.hpp"

namespace tavex_value {
namespace encrypted {

// Every party's form of one primitive clear leaf (any of the fifteen leaf variants a clear
// value holds). Passing a compound value is a programming error.
template <math_lib::SafePrimeModulus P>
basic_types::Result<basic_types::PartyJar<TavexValue<Encrypted<P>>>, ClearToEncryptedError>
tavex_value_to_share(const TavexValue<Clear>& leaf,
                     const shamir_sharing::ShamirSecretSharer<P>& sharer);

}  // namespace encrypted

}  // namespace tavex_value
