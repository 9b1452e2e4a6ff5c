#pragma once

// The errors of the value library. Each is a small value: a kind, what the kind carries, and a
// display text (`to_string`) that is the message reaching the caller. A kind that wraps a lower
// error is either transparent (shows the wrapped error's text unchanged) or prefixed (a fixed
// text before it), as written beside each kind; every wrapped error converts into its kind, so
// a failed step passes up with `ZARNEL_TRY`. The wrapped error is read back with
// `wrapped<E>()`, a carried text with `text()`. `cause()` (see basic_types/error_ref.hpp) is
// the next error down: for a transparent kind the wrapped error's own cause, for a prefixed
// kind the wrapped error itself; text-only kinds have none.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "basic_types/error_ref.hpp"
#include "basic_types/jar.hpp"
#include "basic_types/unimplemented_error.hpp"
#include "ecdsa_keypair/privatekey.hpp"
#include "ecdsa_keypair/signature.hpp"
#include "math_lib/modular/encoding.hpp"
#include "math_lib/overflow.hpp"
#include "shamir_sharing/secret_sharer/errors.hpp"
#include "tavex_type/lib.hpp"
#include "tavex_type/type_error.hpp"
#include "tavex_value/value.hpp"

namespace tavex_value {

namespace detail {

// The kind, and what it carries: nothing, a text, or one of the wrapped error types.
template <class KindEnum, class... Wrapped>
class ErrorCore {
  public:
    KindEnum kind() const noexcept { return kind_; }

    template <class E>
    const E* wrapped() const noexcept {
        return std::get_if<E>(&payload_);
    }
    // The carried text of the kinds that hold one; empty for the others.
    const std::string& text() const noexcept {
        static const std::string empty;
        const std::string* text = std::get_if<std::string>(&payload_);
        return text ? *text : empty;
    }

    friend bool operator==(const ErrorCore&, const ErrorCore&) = default;

  protected:
    // The wrapped error itself: the cause of a prefixed kind.
    std::optional<basic_types::ErrorRef> wrapped_error() const {
        return std::visit(
            [](const auto& held) -> std::optional<basic_types::ErrorRef> {
                if constexpr (basic_types::ErrorType<std::decay_t<decltype(held)>>) {
                    return basic_types::ErrorRef(held);
                } else {
                    return std::nullopt;  // nothing, or a text
                }
            },
            payload_);
    }
    // The wrapped error's own cause: the cause of a transparent kind.
    std::optional<basic_types::ErrorRef> wrapped_cause() const {
        const auto wrapped = wrapped_error();
        return wrapped ? wrapped->cause() : std::nullopt;
    }

    explicit ErrorCore(KindEnum kind) : kind_(kind) {}
    template <class Payload>
    ErrorCore(KindEnum kind, Payload payload) : kind_(kind), payload_(std::move(payload)) {}

    KindEnum kind_;
    std::variant<std::monostate, std::string, Wrapped...> payload_;
};

enum class EncodeVariableErrorKind : std::uint8_t { MissingData, UnsupportedContainment };

enum class EncodingErrorKind : std::uint8_t {
    PrimeTooSmall,
    OutOfBounds,
    SecretBranchNotFound,
    Unimplemented,
    TransformVariableError,
    Type,
};

enum class DecodingErrorKind : std::uint8_t {
    Unsupported,
    FromBigIntError,
    FromUtf8Error,
    ModularDecoding,
    OutOfBounds,
    Unimplemented,
    TransformVariableError,
    Type,
};

}  // namespace detail

// "prime is too small". Nothing raises it.
struct PrimeTooSmallError {
    std::string to_string() const { return "prime is too small"; }
    friend bool operator==(const PrimeTooSmallError&, const PrimeTooSmallError&) = default;
};

// "non primitive value". Nothing raises it.
struct NonPrimitiveValue {
    std::string to_string() const { return "non primitive value"; }
    friend bool operator==(const NonPrimitiveValue&, const NonPrimitiveValue&) = default;
};

// A failed integer width conversion: "out of range integral type conversion attempted".
struct TryFromIntError {
    std::string to_string() const { return "out of range integral type conversion attempted"; }
    friend bool operator==(const TryFromIntError&, const TryFromIntError&) = default;
};

// The failures of the share encoding's walk.
//   MissingData             "the variable could not be transformed, data was missing"
//   UnsupportedContainment  "{} can not contain elements", with the kind name of a leaf that
//                           was offered a child
class EncodeVariableError : public detail::ErrorCore<detail::EncodeVariableErrorKind> {
  public:
    using Kind = detail::EncodeVariableErrorKind;

    static EncodeVariableError missing_data() { return EncodeVariableError(Kind::MissingData); }
    static EncodeVariableError unsupported_containment(std::string kind_name) {
        return EncodeVariableError(Kind::UnsupportedContainment, std::move(kind_name));
    }

    std::string to_string() const;
    // "MissingData", "UnsupportedContainment(\"Integer\")".
    std::string debug_string() const;

  private:
    using ErrorCore::ErrorCore;
};

// Encoding shared values, and the blob conversions of masking.
//   PrimeTooSmall           "supplied integer secret is too big"  (from Overflow and
//                           PrimeTooSmallError, both dropped)
//   OutOfBounds             "out of bounds"
//   SecretBranchNotFound    "secret for a tuple's branch not found"  (nothing raises it)
//   Unimplemented           prefixed "not implemented: "  (from UnimplementedError)
//   TransformVariableError  transparent  (from EncodeVariableError)
//   Type                    prefixed "type error: "  (from TypeError)
class EncodingError
    : public detail::ErrorCore<detail::EncodingErrorKind, basic_types::UnimplementedError,
                               EncodeVariableError, tavex_type::TypeError> {
  public:
    using Kind = detail::EncodingErrorKind;

    EncodingError(math_lib::Overflow) : ErrorCore(Kind::PrimeTooSmall) {}
    EncodingError(PrimeTooSmallError) : ErrorCore(Kind::PrimeTooSmall) {}
    EncodingError(basic_types::UnimplementedError error)
        : ErrorCore(Kind::Unimplemented, std::move(error)) {}
    EncodingError(EncodeVariableError error)
        : ErrorCore(Kind::TransformVariableError, std::move(error)) {}
    EncodingError(tavex_type::TypeError error) : ErrorCore(Kind::Type, std::move(error)) {}
    static EncodingError prime_too_small() { return EncodingError(Kind::PrimeTooSmall); }
    static EncodingError out_of_bounds() { return EncodingError(Kind::OutOfBounds); }
    static EncodingError secret_branch_not_found() {
        return EncodingError(Kind::SecretBranchNotFound);
    }

    std::optional<basic_types::ErrorRef> cause() const {
        if (kind_ == Kind::Unimplemented || kind_ == Kind::Type) return wrapped_error();
        return wrapped_cause();
    }
    std::string to_string() const;
    // The kind name, with the wrapped error's debug text in parentheses: "Type(NonEmptyVecOnly)".
    std::string debug_string() const;

  private:
    using ErrorCore::ErrorCore;
};

// Decoding values; only the blob unmasking raises it (OutOfBounds).
//   Unsupported             "unsupported decoding"
//   FromBigIntError         "bigint error decoding a biguint"
//   FromUtf8Error           "utf8 error decoding a string"
//   ModularDecoding         "modular number decoding failed"  (from DecodeError, dropped)
//   OutOfBounds             "out of bounds"
//   Unimplemented           prefixed "not implemented: "  (from UnimplementedError)
//   TransformVariableError  transparent  (from EncodeVariableError)
//   Type                    prefixed "type error: "  (from TypeError)
class DecodingError
    : public detail::ErrorCore<detail::DecodingErrorKind, basic_types::UnimplementedError,
                               EncodeVariableError, tavex_type::TypeError> {
  public:
    using Kind = detail::DecodingErrorKind;

    DecodingError(math_lib::DecodeError) : ErrorCore(Kind::ModularDecoding) {}
    DecodingError(basic_types::UnimplementedError error)
        : ErrorCore(Kind::Unimplemented, std::move(error)) {}
    DecodingError(EncodeVariableError error)
        : ErrorCore(Kind::TransformVariableError, std::move(error)) {}
    DecodingError(tavex_type::TypeError error) : ErrorCore(Kind::Type, std::move(error)) {}
    static DecodingError unsupported() { return DecodingError(Kind::Unsupported); }
    static DecodingError from_big_int_error() { return DecodingError(Kind::FromBigIntError); }
    static DecodingError from_utf8_error() { return DecodingError(Kind::FromUtf8Error); }
    static DecodingError modular_decoding() { return DecodingError(Kind::ModularDecoding); }
    static DecodingError out_of_bounds() { return DecodingError(Kind::OutOfBounds); }

    std::optional<basic_types::ErrorRef> cause() const {
        if (kind_ == Kind::Unimplemented || kind_ == Kind::Type) return wrapped_error();
        return wrapped_cause();
    }
    std::string to_string() const;
    std::string debug_string() const;

  private:
    using ErrorCore::ErrorCore;
};

namespace detail {

enum class ClearToEncryptedErrorKind : std::uint8_t {
    DuplicatePartyShare,
    NotEnoughBlindingFactorShares,
    TypeError,
    EncodingError,
    GenerateSharesError,
    Overflow,
    NotEnoughValues,
    EcdsaPrivateKeyError,
    TooManyParties,
    EcdsaSignatureError,
};

enum class EncryptedToClearErrorKind : std::uint8_t {
    EncodingError,
    EmptyPartyJar,
    EncryptedValuesMismatch,
    DecodeError,
    DecodingError,
    BlobDecryption,
    DuplicatePartyShare,
    TupleDecryption,
    NotRecoverable,
    TryFromIntError,
    InvalidType,
    UnimplementedError,
    WrongBlobSize,
    PartyValuesNotFound,
    NotEnoughValues,
    TypeError,
    NotEcdsaKeyShare,
};

enum class ClearModularErrorKind : std::uint8_t {
    NotEnoughValues,
    Overflow,
    TypeError,
    UnsupportedType,
};

enum class EncryptedValueValidationErrorKind : std::uint8_t { UnexpectedValues, TypesDontMatch };

}  // namespace detail

// Masking clear values into shares. Every wrapping kind is transparent.
//   DuplicatePartyShare            a party jar got a second element for one party
//   NotEnoughBlindingFactorShares  "not enough blinding factor shares"  (nothing raises it)
//   TypeError                      rebuilding a party's tree was refused by a constructor
//   EncodingError                  a blob did not convert, or a party's shares did not encode
//   GenerateSharesError            Shamir share generation failed
//   Overflow                       a clear integer does not fit the field
//   NotEnoughValues                "not enough values"
//   EcdsaPrivateKeyError           splitting a private key failed
//   TooManyParties                 "Number of parties requested is too large for u16"
//   EcdsaSignatureError            splitting a signature failed
class ClearToEncryptedError
    : public detail::ErrorCore<detail::ClearToEncryptedErrorKind, basic_types::DuplicatePartyShare,
                               tavex_type::TypeError, EncodingError,
                               shamir_sharing::GenerateSharesError, math_lib::Overflow,
                               ecdsa_keypair::EcdsaPrivateKeyError,
                               ecdsa_keypair::EcdsaSignatureError> {
  public:
    using Kind = detail::ClearToEncryptedErrorKind;

    ClearToEncryptedError(basic_types::DuplicatePartyShare error)
        : ErrorCore(Kind::DuplicatePartyShare, std::move(error)) {}
    ClearToEncryptedError(tavex_type::TypeError error)
        : ErrorCore(Kind::TypeError, std::move(error)) {}
    ClearToEncryptedError(EncodingError error) : ErrorCore(Kind::EncodingError, std::move(error)) {}
    ClearToEncryptedError(shamir_sharing::GenerateSharesError error)
        : ErrorCore(Kind::GenerateSharesError, std::move(error)) {}
    ClearToEncryptedError(math_lib::Overflow error) : ErrorCore(Kind::Overflow, error) {}
    ClearToEncryptedError(ecdsa_keypair::EcdsaPrivateKeyError error)
        : ErrorCore(Kind::EcdsaPrivateKeyError, std::move(error)) {}
    ClearToEncryptedError(ecdsa_keypair::EcdsaSignatureError error)
        : ErrorCore(Kind::EcdsaSignatureError, error) {}
    static ClearToEncryptedError not_enough_blinding_factor_shares() {
        return ClearToEncryptedError(Kind::NotEnoughBlindingFactorShares);
    }
    static ClearToEncryptedError not_enough_values() {
        return ClearToEncryptedError(Kind::NotEnoughValues);
    }
    static ClearToEncryptedError too_many_parties() {
        return ClearToEncryptedError(Kind::TooManyParties);
    }

    std::optional<basic_types::ErrorRef> cause() const { return wrapped_cause(); }
    std::string to_string() const;

  private:
    using ErrorCore::ErrorCore;
};

// Turning shares back into clear values. Every wrapping kind is transparent.
//   EncodingError            (nothing raises it)
//   EmptyPartyJar            "party jar provided is empty"
//   EncryptedValuesMismatch  "provided encrypted {} do not match", with a type's text
//   DecodeError              an encoded number has the wrong tag or length
//   DecodingError            unmasking a secret blob
//   BlobDecryption           "blob decryption gone wrong"  (nothing raises it)
//   DuplicatePartyShare      regrouping found one party twice
//   TupleDecryption          "tuple decryption gone wrong"  (nothing raises it)
//   NotRecoverable           "{} could not be recovered from shares", with what failed
//   TryFromIntError          (nothing raises it)
//   InvalidType              "invalid type: {}", with the type's text
//   UnimplementedError       (nothing raises it)
//   WrongBlobSize            "wrong blob size"
//   PartyValuesNotFound      "party values not found"
//   NotEnoughValues          "not enough values"
//   TypeError                rebuilding a clear tree was refused by a constructor
//   NotEcdsaKeyShare         "not possible to transform into ecdsa key share type"  (nothing
//                            raises it)
class EncryptedToClearError
    : public detail::ErrorCore<
          detail::EncryptedToClearErrorKind, EncodingError, math_lib::DecodeError, DecodingError,
          basic_types::DuplicatePartyShare, TryFromIntError, tavex_type::TavexType,
          basic_types::UnimplementedError, tavex_type::TypeError> {
  public:
    using Kind = detail::EncryptedToClearErrorKind;

    EncryptedToClearError(EncodingError error) : ErrorCore(Kind::EncodingError, std::move(error)) {}
    EncryptedToClearError(math_lib::DecodeError error)
        : ErrorCore(Kind::DecodeError, std::move(error)) {}
    EncryptedToClearError(DecodingError error) : ErrorCore(Kind::DecodingError, std::move(error)) {}
    EncryptedToClearError(basic_types::DuplicatePartyShare error)
        : ErrorCore(Kind::DuplicatePartyShare, std::move(error)) {}
    EncryptedToClearError(TryFromIntError error) : ErrorCore(Kind::TryFromIntError, error) {}
    EncryptedToClearError(basic_types::UnimplementedError error)
        : ErrorCore(Kind::UnimplementedError, std::move(error)) {}
    EncryptedToClearError(tavex_type::TypeError error)
        : ErrorCore(Kind::TypeError, std::move(error)) {}
    static EncryptedToClearError empty_party_jar() {
        return EncryptedToClearError(Kind::EmptyPartyJar);
    }
    // `type_text`: the text form of the leaf's type.
    static EncryptedToClearError encrypted_values_mismatch(std::string type_text) {
        return EncryptedToClearError(Kind::EncryptedValuesMismatch, std::move(type_text));
    }
    static EncryptedToClearError blob_decryption() {
        return EncryptedToClearError(Kind::BlobDecryption);
    }
    static EncryptedToClearError tuple_decryption() {
        return EncryptedToClearError(Kind::TupleDecryption);
    }
    // `what`: the leaf type's text, "blob", or the ECDSA kind name.
    static EncryptedToClearError not_recoverable(std::string what) {
        return EncryptedToClearError(Kind::NotRecoverable, std::move(what));
    }
    static EncryptedToClearError invalid_type(tavex_type::TavexType type) {
        return EncryptedToClearError(Kind::InvalidType, std::move(type));
    }
    static EncryptedToClearError wrong_blob_size() {
        return EncryptedToClearError(Kind::WrongBlobSize);
    }
    static EncryptedToClearError party_values_not_found() {
        return EncryptedToClearError(Kind::PartyValuesNotFound);
    }
    static EncryptedToClearError not_enough_values() {
        return EncryptedToClearError(Kind::NotEnoughValues);
    }
    static EncryptedToClearError not_ecdsa_key_share() {
        return EncryptedToClearError(Kind::NotEcdsaKeyShare);
    }

    // InvalidType carries a type, not an error: no cause.
    std::optional<basic_types::ErrorRef> cause() const {
        if (kind_ == Kind::InvalidType) return std::nullopt;
        return wrapped_cause();
    }
    std::string to_string() const;

  private:
    using ErrorCore::ErrorCore;
};

// Converting clear values into field elements; nothing raises it.
//   NotEnoughValues  "not enough values"
//   Overflow         transparent
//   TypeError        transparent
//   UnsupportedType  "unsupported type {}"
class ClearModularError : public detail::ErrorCore<detail::ClearModularErrorKind,
                                                   math_lib::Overflow, tavex_type::TypeError> {
  public:
    using Kind = detail::ClearModularErrorKind;

    ClearModularError(math_lib::Overflow error) : ErrorCore(Kind::Overflow, error) {}
    ClearModularError(tavex_type::TypeError error) : ErrorCore(Kind::TypeError, std::move(error)) {}
    static ClearModularError not_enough_values() {
        return ClearModularError(Kind::NotEnoughValues);
    }
    static ClearModularError unsupported_type(std::string type) {
        return ClearModularError(Kind::UnsupportedType, std::move(type));
    }

    std::optional<basic_types::ErrorRef> cause() const { return wrapped_cause(); }
    std::string to_string() const;

  private:
    using ErrorCore::ErrorCore;
};

// The encrypted type check.
//   UnexpectedValues  "unexpected values found: [\"a\", \"b\"]"  (nothing raises it)
//   TypesDontMatch    "types don't match: {} != {}", the declared type's text, then the
//                     encrypted type's
class EncryptedValueValidationError {
  public:
    using Kind = detail::EncryptedValueValidationErrorKind;

    static EncryptedValueValidationError unexpected_values(std::vector<std::string> names) {
        return EncryptedValueValidationError(Kind::UnexpectedValues, std::move(names));
    }
    static EncryptedValueValidationError types_dont_match(std::string declared,
                                                          std::string encrypted) {
        return EncryptedValueValidationError(Kind::TypesDontMatch,
                                             {std::move(declared), std::move(encrypted)});
    }

    Kind kind() const noexcept { return kind_; }
    // The unexpected names, or the two type texts (declared first).
    const std::vector<std::string>& texts() const noexcept { return texts_; }

    std::string to_string() const;
    friend bool operator==(const EncryptedValueValidationError&,
                           const EncryptedValueValidationError&) = default;

  private:
    EncryptedValueValidationError(Kind kind, std::vector<std::string> texts)
        : kind_(kind), texts_(std::move(texts)) {}

    Kind kind_;
    std::vector<std::string> texts_;
};

}  // namespace tavex_value
