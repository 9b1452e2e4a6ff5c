#pragma once

// `TavexTypeKind`: the variant of a `TavexType` without its fields.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavex_type {

class TavexTypeKindIter;

// The nineteen kinds of type, in the fixed order whose index the value model shares.
//
// A `TavexTypeKind` converts to and from its enumerator, so it can be switched on and compared
// directly:
//
//     switch (type.to_type_kind()) {
//         case TavexTypeKind::Array: ...
//     }
//     if (kind == TavexTypeKind::StoreId) ...
class TavexTypeKind {
  public:
    enum Value : std::uint8_t {
        Integer,
        UnsignedInteger,
        Boolean,
        SecretInteger,
        SecretUnsignedInteger,
        SecretBoolean,
        SecretBlob,
        ShamirShareInteger,
        ShamirShareUnsignedInteger,
        ShamirShareBoolean,
        Array,
        Tuple,
        EcdsaPrivateKey,
        NTuple,
        EcdsaDigestMessage,
        Object,
        EcdsaSignature,
        EcdsaPublicKey,
        StoreId,
    };
    static constexpr std::size_t COUNT = 19;

    constexpr TavexTypeKind(Value value) noexcept : value_(value) {}
    constexpr operator Value() const noexcept { return value_; }

    constexpr std::size_t index() const noexcept { return value_; }
    static constexpr std::optional<TavexTypeKind> from_index(std::size_t index) noexcept {
        if (index >= COUNT) return std::nullopt;
        return TavexTypeKind(static_cast<Value>(index));
    }

    // Array, Tuple, NTuple and Object hold other types; the fifteen other kinds are primitive.
    constexpr bool is_compound() const noexcept {
        return value_ == Array || value_ == Tuple || value_ == NTuple || value_ == Object;
    }

    // The kind a value of this kind is held in once shared (SecretInteger becomes
    // ShamirShareInteger, and so on), and back; every other kind stays as it is.
    constexpr TavexTypeKind internal_form() const noexcept {
        switch (value_) {
            case SecretInteger:
                return ShamirShareInteger;
            case SecretUnsignedInteger:
                return ShamirShareUnsignedInteger;
            case SecretBoolean:
                return ShamirShareBoolean;
            default:
                return *this;
        }
    }
    constexpr TavexTypeKind user_form() const noexcept {
        switch (value_) {
            case ShamirShareInteger:
                return SecretInteger;
            case ShamirShareUnsignedInteger:
                return SecretUnsignedInteger;
            case ShamirShareBoolean:
                return SecretBoolean;
            default:
                return *this;
        }
    }

    // The variant name, for example "SecretInteger"; also the display and debug text.
    constexpr std::string_view name() const noexcept { return kNames[value_]; }
    std::string to_string() const { return std::string(name()); }
    std::string debug_string() const { return std::string(name()); }

    // All nineteen kinds in index order.
    static constexpr TavexTypeKindIter iter() noexcept;

    static const TavexTypeKind new_integer;
    static const TavexTypeKind new_unsigned_integer;
    static const TavexTypeKind new_boolean;
    static const TavexTypeKind new_secret_integer;
    static const TavexTypeKind new_secret_unsigned_integer;
    static const TavexTypeKind new_secret_boolean;
    static const TavexTypeKind new_secret_blob;
    static const TavexTypeKind new_shamir_share_integer;
    static const TavexTypeKind new_shamir_share_unsigned_integer;
    static const TavexTypeKind new_shamir_share_boolean;
    static const TavexTypeKind new_array;
    static const TavexTypeKind new_tuple;
    static const TavexTypeKind new_ecdsa_private_key;
    static const TavexTypeKind new_n_tuple;
    static const TavexTypeKind new_ecdsa_digest_message;
    static const TavexTypeKind new_object;
    static const TavexTypeKind new_ecdsa_signature;
    static const TavexTypeKind new_ecdsa_public_key;
    static const TavexTypeKind new_store_id;

  private:
    static constexpr std::array<std::string_view, COUNT> kNames = {
        "Integer",
        "UnsignedInteger",
        "Boolean",
        "SecretInteger",
        "SecretUnsignedInteger",
        "SecretBoolean",
        "SecretBlob",
        "ShamirShareInteger",
        "ShamirShareUnsignedInteger",
        "ShamirShareBoolean",
        "Array",
        "Tuple",
        "EcdsaPrivateKey",
        "NTuple",
        "EcdsaDigestMessage",
        "Object",
        "EcdsaSignature",
        "EcdsaPublicKey",
        "StoreId",
    };

    Value value_;
};

inline constexpr TavexTypeKind TavexTypeKind::new_integer{Integer};
inline constexpr TavexTypeKind TavexTypeKind::new_unsigned_integer{UnsignedInteger};
inline constexpr TavexTypeKind TavexTypeKind::new_boolean{Boolean};
inline constexpr TavexTypeKind TavexTypeKind::new_secret_integer{SecretInteger};
inline constexpr TavexTypeKind TavexTypeKind::new_secret_unsigned_integer{SecretUnsignedInteger};
inline constexpr TavexTypeKind TavexTypeKind::new_secret_boolean{SecretBoolean};
inline constexpr TavexTypeKind TavexTypeKind::new_secret_blob{SecretBlob};
inline constexpr TavexTypeKind TavexTypeKind::new_shamir_share_integer{ShamirShareInteger};
inline constexpr TavexTypeKind TavexTypeKind::new_shamir_share_unsigned_integer{
    ShamirShareUnsignedInteger};
inline constexpr TavexTypeKind TavexTypeKind::new_shamir_share_boolean{ShamirShareBoolean};
inline constexpr TavexTypeKind TavexTypeKind::new_array{Array};
inline constexpr TavexTypeKind TavexTypeKind::new_tuple{Tuple};
inline constexpr TavexTypeKind TavexTypeKind::new_ecdsa_private_key{EcdsaPrivateKey};
inline constexpr TavexTypeKind TavexTypeKind::new_n_tuple{NTuple};
inline constexpr TavexTypeKind TavexTypeKind::new_ecdsa_digest_message{EcdsaDigestMessage};
inline constexpr TavexTypeKind TavexTypeKind::new_object{Object};
inline constexpr TavexTypeKind TavexTypeKind::new_ecdsa_signature{EcdsaSignature};
inline constexpr TavexTypeKind TavexTypeKind::new_ecdsa_public_key{EcdsaPublicKey};
inline constexpr TavexTypeKind TavexTypeKind::new_store_id{StoreId};

// The kinds not yet taken, as a range over indices [front, back). It can be consumed from
// either end and used in a range-for loop:
//
//     for (TavexTypeKind kind : TavexTypeKind::iter()) ...
class TavexTypeKindIter {
  public:
    class iterator {
      public:
        using value_type = TavexTypeKind;
        using difference_type = std::ptrdiff_t;
        constexpr iterator() noexcept = default;
        constexpr explicit iterator(std::size_t index) noexcept : index_(index) {}
        constexpr TavexTypeKind operator*() const noexcept {
            return TavexTypeKind(static_cast<TavexTypeKind::Value>(index_));
        }
        constexpr iterator& operator++() noexcept {
            ++index_;
            return *this;
        }
        constexpr iterator operator++(int) noexcept {
            iterator before = *this;
            ++index_;
            return before;
        }
        friend constexpr bool operator==(iterator, iterator) noexcept = default;

      private:
        std::size_t index_ = 0;
    };

    constexpr TavexTypeKindIter() noexcept = default;

    // The kind of index `index` (absolute, whatever has been taken), or nothing from 19 on.
    static constexpr std::optional<TavexTypeKind> get(std::size_t index) noexcept {
        return TavexTypeKind::from_index(index);
    }

    constexpr std::size_t len() const noexcept { return back_ - front_; }

    constexpr std::optional<TavexTypeKind> next() noexcept { return nth(0); }
    // Skips `n` kinds from the front and takes the one after them.
    constexpr std::optional<TavexTypeKind> nth(std::size_t n) noexcept {
        if (n >= len()) {
            front_ = back_;
            return std::nullopt;
        }
        front_ += n + 1;
        return get(front_ - 1);
    }
    constexpr std::optional<TavexTypeKind> next_back() noexcept {
        if (front_ == back_) return std::nullopt;
        --back_;
        return get(back_);
    }

    constexpr iterator begin() const noexcept { return iterator(front_); }
    constexpr iterator end() const noexcept { return iterator(back_); }

    // "TavexTypeKindIter { len: N }".
    std::string debug_string() const {
        return "TavexTypeKindIter { len: " + std::to_string(len()) + " }";
    }

  private:
    std::size_t front_ = 0;
    std::size_t back_ = TavexTypeKind::COUNT;
};

constexpr TavexTypeKindIter TavexTypeKind::iter() noexcept {
    return TavexTypeKindIter();
}

}  // namespace tavex_type
