#pragma once

// The road between the value library's encoded share trees and the encrypted value and type
// objects that cross to Python (EncryptedTavexValue::create / into_tavex_value and
// EncryptedTavexType::create / into_tavex_type, declared with the values in
// encrypted_value.hpp), and the readers of a key share's points and secret share.
//
// Out (masking results): every share tree becomes one native EncryptedTavexValue; Tuple
// halves and the element types of arrays become new objects of their variant classes. Only
// the shapes that masking makes have a Python form: secret (unshared) leaves, NTuples and
// Objects fail.
//
// Back (PartyJar.add_element): every field element is tagged with the jar's prime, and every
// length, scalar, point and key share is checked here, so that a jar only ever holds share
// trees that the value library can take. Lengths of field elements are left to the decoding
// at unmasking time.
//
// Both directions walk with explicit stacks. Objects deeper than 100 levels are refused with
// ValueError "maximum recursion depth of 100 exceeded". Tuple members and the nested types of
// Array and Tuple types are shared Python objects, so a small object graph could stand for an
// exponentially large tree: the elements reached through shared objects may exceed those held
// directly by at most `kit::expansion_allowance`, or the conversion fails with ValueError
// "shared objects expand to too many elements".

#include <cstdint>
#include <span>

#include "ecdsa_keypair/non_zero.hpp"
#include "ecdsa_keypair/point.hpp"
#include "ecdsa_keypair/secret_scalar.hpp"
#include "zarnel_client_core/encrypted_value.hpp"
#include "zarnel_client_core/kit.hpp"

namespace zarnel_client_core::encrypted_value {

// A secp256k1 point from its SEC 1 bytes (33 compressed or 65 uncompressed): ValueError
// "invalid bytes" when they decode to no point, "point is zero" for the point at infinity
// (also read from no bytes or only zero bytes).
kit::PyResult<ecdsa_keypair::NonZero<ecdsa_keypair::Point>> non_zero_point_from_bytes(
    std::span<const std::uint8_t> bytes);

// A secret scalar from at most 32 bytes, little-endian, below the group order: ValueError
// "invalid bytes" otherwise, "scalar is zero" for zero.
kit::PyResult<ecdsa_keypair::NonZero<ecdsa_keypair::SecretScalar>>
non_zero_secret_scalar_from_bytes(std::span<const std::uint8_t> bytes);

}  // namespace zarnel_client_core::encrypted_value
