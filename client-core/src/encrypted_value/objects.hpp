#pragma once

// The payloads of the encrypted value and type objects and the holders of their classes,
// shared by the two halves of this folder.

#include <array>
#include <cstdint>

#include "zarnel_client_core/encrypted_value.hpp"

namespace zarnel_client_core::encrypted_value {

struct TypeObject {
    EncryptedTavexType value;
    std::uint32_t depth = 1;
};

// The depth lives in the value's tail padding.
struct ValueObject {
    [[no_unique_address]] EncryptedTavexValue value;
    std::uint32_t depth = 1;
};
static_assert(sizeof(ValueObject) == sizeof(EncryptedTavexValue));

inline constexpr std::size_t variant_count = 14;

using VariantHolders = std::array<kit::TypeHolder*, variant_count>;

// Sets each variant class as an attribute of its base class, under its name, in order.
kit::PyResult<void> add_variant_classes(PyTypeObject* base, const VariantHolders& holders,
                                        const std::array<const char*, variant_count>& names);

kit::TypeHolder& type_base_holder();
kit::TypeHolder& value_base_holder();

// The depth of a referenced object: its own for an EncryptedTavexType object, else 0.
std::uint32_t referenced_type_depth(PyObject* object);
// The depth of a native type value.
std::uint32_t type_depth(const EncryptedTavexType& value);

kit::Error too_deep();

// Whether a native type value holds references to Python objects (Array and Tuple do).
bool type_refers_to_objects(const EncryptedTavexType& value);
// Visits every Python reference inside a native type value.
int traverse_type(const EncryptedTavexType& value, visitproc visit, void* arg);
void clear_type(EncryptedTavexType& value);

}  // namespace zarnel_client_core::encrypted_value
