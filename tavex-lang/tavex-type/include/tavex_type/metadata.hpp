#pragma once

// `TavexTypeMetadata`: a type with every primitive leaf split into its visibility (`Shape`) and
// its kind without visibility (`TavexPrimitiveType`). Rewriting the shapes of leaves and
// converting back (`TavexType::try_from`) gives the public or share form of a type.

#include <cassert>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tavex_type/index_map.hpp"
#include "tavex_type/lib.hpp"

namespace tavex_type {

// The visibility of a primitive leaf.
enum class Shape : std::uint8_t {
    PublicVariable = 0,
    SecretVariable = 1,
    ShamirShare = 2,
};

// The kind of a primitive leaf without its visibility.
enum class TavexPrimitiveType : std::uint8_t {
    Integer = 0,
    UnsignedInteger = 1,
    Boolean = 2,
    Blob = 3,
    EcdsaPrivateKey = 4,
    EcdsaDigestMessage = 5,
    EcdsaSignature = 6,
    EcdsaPublicKey = 7,
    StoreId = 8,
};

// A tree of five kinds: Primitive (a shape and a primitive type) and the four compound kinds,
// whose fields mirror those of `TavexType`. It owns its children, can be moved but not copied
// (build another from the type instead), and is walked, rewritten and destroyed without
// recursion like a type.
class TavexTypeMetadata {
  public:
    enum class Kind : std::uint8_t { Primitive, Array, Tuple, NTuple, Object };
    struct Array;
    struct Tuple;
    struct NTuple;
    struct Object;
    using MemberMap = IndexMap<std::string, TavexTypeMetadata>;

    // A default-made or moved-from node is Primitive (PublicVariable, Integer).
    TavexTypeMetadata() noexcept = default;
    TavexTypeMetadata(TavexTypeMetadata&& other) noexcept
        : kind_(other.kind_),
          shape_(other.shape_),
          primitive_type_(other.primitive_type_),
          payload_(std::move(other.payload_)) {
        other.kind_ = Kind::Primitive;
    }
    TavexTypeMetadata& operator=(TavexTypeMetadata&& other) noexcept {
        TavexTypeMetadata taken(std::move(other));
        swap(*this, taken);
        return *this;
    }
    ~TavexTypeMetadata() {
        if (payload_) release_children();
    }

    static TavexTypeMetadata primitive(Shape shape, TavexPrimitiveType primitive_type) noexcept {
        TavexTypeMetadata node;
        node.shape_ = shape;
        node.primitive_type_ = primitive_type;
        return node;
    }
    static TavexTypeMetadata make_array(TavexTypeMetadata inner_type, std::uint64_t size);
    static TavexTypeMetadata make_tuple(TavexTypeMetadata left_type, TavexTypeMetadata right_type);
    static TavexTypeMetadata make_n_tuple(std::vector<TavexTypeMetadata> types);
    static TavexTypeMetadata make_object(MemberMap types);

    // The metadata of `type`: primitive kinds by the leaf table below, compound kinds with
    // the same sizes, element order, member names and member order.
    //
    //     Integer, UnsignedInteger, Boolean              PublicVariable, own primitive type
    //     SecretInteger, SecretUnsignedInteger,
    //       SecretBoolean                                SecretVariable, own primitive type
    //     ShamirShareInteger, ..UnsignedInteger, ..Boolean  ShamirShare, own primitive type
    //     SecretBlob                                     SecretVariable, Blob
    //     EcdsaPrivateKey, EcdsaSignature                SecretVariable, own primitive type
    //     EcdsaDigestMessage, EcdsaPublicKey, StoreId    PublicVariable, own primitive type
    static TavexTypeMetadata from(const TavexType& type);

    Kind kind() const noexcept { return kind_; }
    // The fields of a compound node; each asserts the kind.
    const Array& array() const noexcept;
    Array& array() noexcept;
    const Tuple& tuple() const noexcept;
    Tuple& tuple() noexcept;
    const NTuple& n_tuple() const noexcept;
    NTuple& n_tuple() noexcept;
    const Object& object() const noexcept;
    Object& object() noexcept;

    // These look at this node only and give nothing (or false) for a compound node.
    std::optional<Shape> shape() const noexcept {
        if (kind_ != Kind::Primitive) return std::nullopt;
        return shape_;
    }
    std::optional<TavexPrimitiveType> tavex_primitive_type() const noexcept {
        if (kind_ != Kind::Primitive) return std::nullopt;
        return primitive_type_;
    }
    // Whether the shape is other than PublicVariable.
    std::optional<bool> is_private() const noexcept {
        if (kind_ != Kind::Primitive) return std::nullopt;
        return shape_ != Shape::PublicVariable;
    }
    // A Primitive node of primitive type Integer or UnsignedInteger, whatever its shape.
    bool is_numeric() const noexcept {
        return kind_ == Kind::Primitive && (primitive_type_ == TavexPrimitiveType::Integer ||
                                            primitive_type_ == TavexPrimitiveType::UnsignedInteger);
    }

    // Sets `shape` on every Primitive node for which `predicate(const TavexTypeMetadata&)`
    // holds. Every node is visited once, in stack order: a compound node's last child and its
    // subtree first.
    template <class Predicate>
    TavexTypeMetadata with_shape_if(Shape shape, Predicate&& predicate) &&;
    TavexTypeMetadata with_shape(Shape shape) && {
        return std::move(*this).with_shape_if(shape, [](const TavexTypeMetadata&) { return true; });
    }

    friend void swap(TavexTypeMetadata& a, TavexTypeMetadata& b) noexcept {
        std::swap(a.kind_, b.kind_);
        std::swap(a.shape_, b.shape_);
        std::swap(a.primitive_type_, b.primitive_type_);
        a.payload_.swap(b.payload_);
    }

  private:
    using Payload = std::variant<Array, Tuple, NTuple, Object>;

    TavexTypeMetadata(Kind kind, std::unique_ptr<Payload> payload) noexcept
        : kind_(kind), payload_(std::move(payload)) {}

    void release_children() noexcept;

    Kind kind_ = Kind::Primitive;
    Shape shape_ = Shape::PublicVariable;
    TavexPrimitiveType primitive_type_ = TavexPrimitiveType::Integer;
    std::unique_ptr<Payload> payload_;  // set exactly for the compound kinds
};

struct TavexTypeMetadata::Array {
    TavexTypeMetadata inner_type;
    std::uint64_t size = 0;
};

struct TavexTypeMetadata::Tuple {
    TavexTypeMetadata left_type;
    TavexTypeMetadata right_type;
};

struct TavexTypeMetadata::NTuple {
    std::vector<TavexTypeMetadata> types;
};

struct TavexTypeMetadata::Object {
    MemberMap types;
};

inline const TavexTypeMetadata::Array& TavexTypeMetadata::array() const noexcept {
    assert(kind_ == Kind::Array);
    return *std::get_if<Array>(payload_.get());
}
inline TavexTypeMetadata::Array& TavexTypeMetadata::array() noexcept {
    assert(kind_ == Kind::Array);
    return *std::get_if<Array>(payload_.get());
}
inline const TavexTypeMetadata::Tuple& TavexTypeMetadata::tuple() const noexcept {
    assert(kind_ == Kind::Tuple);
    return *std::get_if<Tuple>(payload_.get());
}
inline TavexTypeMetadata::Tuple& TavexTypeMetadata::tuple() noexcept {
    assert(kind_ == Kind::Tuple);
    return *std::get_if<Tuple>(payload_.get());
}
inline const TavexTypeMetadata::NTuple& TavexTypeMetadata::n_tuple() const noexcept {
    assert(kind_ == Kind::NTuple);
    return *std::get_if<NTuple>(payload_.get());
}
inline TavexTypeMetadata::NTuple& TavexTypeMetadata::n_tuple() noexcept {
    assert(kind_ == Kind::NTuple);
    return *std::get_if<NTuple>(payload_.get());
}
inline const TavexTypeMetadata::Object& TavexTypeMetadata::object() const noexcept {
    assert(kind_ == Kind::Object);
    return *std::get_if<Object>(payload_.get());
}
inline TavexTypeMetadata::Object& TavexTypeMetadata::object() noexcept {
    assert(kind_ == Kind::Object);
    return *std::get_if<Object>(payload_.get());
}

template <class Predicate>
TavexTypeMetadata TavexTypeMetadata::with_shape_if(Shape shape, Predicate&& predicate) && {
    TavexTypeMetadata result(std::move(*this));
    std::vector<TavexTypeMetadata*> pending{&result};
    while (!pending.empty()) {
        TavexTypeMetadata& node = *pending.back();
        pending.pop_back();
        switch (node.kind_) {
            case Kind::Primitive:
                if (predicate(static_cast<const TavexTypeMetadata&>(node))) node.shape_ = shape;
                break;
            case Kind::Array:
                pending.push_back(&node.array().inner_type);
                break;
            case Kind::Tuple:
                pending.push_back(&node.tuple().left_type);
                pending.push_back(&node.tuple().right_type);
                break;
            case Kind::NTuple:
                for (auto& element : node.n_tuple().types) pending.push_back(&element);
                break;
            case Kind::Object: {
                auto& members = node.object().types;
                for (std::size_t i = 0; i < members.size(); ++i) {
                    pending.push_back(&members.value_at(i));
                }
                break;
            }
        }
    }
    return result;
}

}  // namespace tavex_type
