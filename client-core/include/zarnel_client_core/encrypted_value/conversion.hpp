#pragma once

// The road between the value library's encoded share trees and the encrypted value and type
// objects that cross to Python.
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
// directly by at most `shared_expansion_allowance`, or the conversion fails with ValueError
// "shared objects expand to too many elements".

#include <cstdint>

#include "math_lib/modular/modulos.hpp"
#include "tavex_type/lib.hpp"
#include "tavex_value/encrypted.hpp"
#include "zarnel_client_core/encrypted_value.hpp"
#include "zarnel_client_core/kit.hpp"

namespace zarnel_client_core::masking {

using ShareTree = tavex_value::TavexValue<tavex_value::Encrypted<tavex_value::Encoded>>;

inline constexpr std::int64_t shared_expansion_allowance = kit::expansion_allowance;

// A share tree as the native value of its EncryptedTavexValue variant class. Fails with
// ValueError "Unsupported TavexValue variant for conversion to PyObject" (a secret leaf, an
// NTuple or an Object anywhere) or, for an array's element type, "unsupported type: <type>".
// Takes the tree over: its byte strings move into the value, field elements into the inline
// bytes of their leaves.
kit::PyResult<encrypted_value::EncryptedTavexValue> encrypted_value_from_share_tree(ShareTree tree);

// The share tree of a native EncryptedTavexValue, every field element tagged `modulo`.
// Takes the value over so that its byte strings move into the tree (a field element's bytes
// are copied into the number that the tree holds).
kit::PyResult<ShareTree> share_tree_from_encrypted_value(encrypted_value::EncryptedTavexValue value,
                                                         math_lib::EncodedModulo modulo);

// A type as the native value of its EncryptedTavexType variant class (nested types as new
// objects). A secret leaf, an NTuple or an Object fails with ValueError "unsupported type: "
// and the text of the innermost type that has no encrypted form.
kit::PyResult<encrypted_value::EncryptedTavexType> encrypted_type_from_tavex_type(
    const tavex_type::TavexType& type);

// The type that a native EncryptedTavexType stands for. A nested object that is no
// EncryptedTavexType fails with TypeError "'<type>' object cannot be converted to
// 'EncryptedTavexType'".
kit::PyResult<tavex_type::TavexType> tavex_type_from_encrypted_type(
    const encrypted_value::EncryptedTavexType& type);

}  // namespace zarnel_client_core::masking
