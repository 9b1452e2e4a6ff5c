#pragma once

// The one table between primitive kinds and (shape, primitive type) pairs.

#include "basic_types/result.hpp"
#include "tavex_type/metadata.hpp"
#include "tavex_type/lib.hpp"
#include "tavex_type/type_error.hpp"

namespace tavex_type::detail {

struct LeafMetadata {
    Shape shape;
    TavexPrimitiveType primitive_type;
};

// The pair of a primitive kind (`kind` must not be compound).
LeafMetadata leaf_metadata(TavexTypeKind kind) noexcept;

// The primitive kind of a pair; the twelve pairs that no kind has fail with Unimplemented.
basic_types::Result<TavexTypeKind, TypeError> leaf_kind(Shape shape,
                                                        TavexPrimitiveType primitive_type);

}  // namespace tavex_type::detail
