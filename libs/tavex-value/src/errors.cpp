/*
 * Renders each error kind of the value library as text: `to_string` gives a human message and
 * `debug_string` a structured form that names the kind. Each method switches on the kind. A kind
 * that wraps another error fetches it through `wrapped<T>()` and delegates to that error's own
 * method, so messages nest to any depth. Kinds that carry a name take it from `text()`. A kind
 * that no case lists yields an empty string.
 */
#include "tavex_value/errors.hpp"

#include "basic_types/debug_text.hpp"

namespace tavex_value {

// For UnsupportedContainment the stored text leads the message: a text "x" gives "x can not
// contain elements".
std::string EncodeVariableError::to_string() const {
    switch (kind()) {
        case Kind::MissingData:
            return "the variable could not be transformed, data was missing";
        case Kind::UnsupportedContainment:
            return text() + " can not contain elements";
    }
    // Every listed case returns, so control gets here only if `kind()` holds a value that no case
    // names; the result is then an empty string.
    return {};
}

// Each debug form is the bare kind name. The stored text of UnsupportedContainment goes through
// `quote_debug`, so its bounds stay visible inside the parentheses.
std::string EncodeVariableError::debug_string() const {
    switch (kind()) {
        case Kind::MissingData:
            return "MissingData";
        case Kind::UnsupportedContainment:
            return "UnsupportedContainment(" + basic_types::quote_debug(text()) + ")";
    }
    return {};
}

// The fixed kinds give constant messages. Unimplemented, TransformVariableError and Type each read
// their payload through `wrapped<T>()` with the type tied to that kind, so a case must only ask
// for its own type.
std::string EncodingError::to_string() const {
    switch (kind()) {
        case Kind::PrimeTooSmall:
            return "supplied integer secret is too big";
        case Kind::OutOfBounds:
            return "out of bounds";
        case Kind::SecretBranchNotFound:
            return "secret for a tuple's branch not found";
        case Kind::Unimplemented:
            return "not implemented: " + wrapped<basic_types::UnimplementedError>()->to_string();
        case Kind::TransformVariableError:
            // This case adds no prefix, so the message is exactly the inner EncodeVariableError's,
            // for example the MissingData sentence.
            return wrapped<EncodeVariableError>()->to_string();
        case Kind::Type:
            return "type error: " + wrapped<tavex_type::TypeError>()->to_string();
    }
    return {};
}

// Wrapped kinds nest their payload's debug form in parentheses, for example
// TransformVariableError(MissingData), or Type(…) around a type error's own debug text.
std::string EncodingError::debug_string() const {
    switch (kind()) {
        case Kind::PrimeTooSmall:
            return "PrimeTooSmall";
        case Kind::OutOfBounds:
            return "OutOfBounds";
        case Kind::SecretBranchNotFound:
            return "SecretBranchNotFound";
        case Kind::Unimplemented:
            return "Unimplemented(" + wrapped<basic_types::UnimplementedError>()->debug_string() +
                   ")";
        case Kind::TransformVariableError:
            return "TransformVariableError(" + wrapped<EncodeVariableError>()->debug_string() + ")";
        case Kind::Type:
            return "Type(" + wrapped<tavex_type::TypeError>()->debug_string() + ")";
    }
    return {};
}

// The last three kinds are shared with EncodingError and render the same way, with the same
// prefixes and wrapped types.
std::string DecodingError::to_string() const {
    switch (kind()) {
        case Kind::Unsupported:
            return "unsupported decoding";
        case Kind::FromBigIntError:
            return "bigint error decoding a biguint";
        case Kind::FromUtf8Error:
            return "utf8 error decoding a string";
        case Kind::ModularDecoding:
            return "modular number decoding failed";
        case Kind::OutOfBounds:
            return "out of bounds";
        case Kind::Unimplemented:
            return "not implemented: " + wrapped<basic_types::UnimplementedError>()->to_string();
        case Kind::TransformVariableError:
            return wrapped<EncodeVariableError>()->to_string();
        case Kind::Type:
            return "type error: " + wrapped<tavex_type::TypeError>()->to_string();
    }
    return {};
}

// This mirrors `EncodingError::debug_string`: the kind's name, then the inner debug form in
// parentheses for wrapping kinds.
std::string DecodingError::debug_string() const {
    switch (kind()) {
        case Kind::Unsupported:
            return "Unsupported";
        case Kind::FromBigIntError:
            return "FromBigIntError";
        case Kind::FromUtf8Error:
            return "FromUtf8Error";
        case Kind::ModularDecoding:
            return "ModularDecoding";
        case Kind::OutOfBounds:
            return "OutOfBounds";
        case Kind::Unimplemented:
            return "Unimplemented(" + wrapped<basic_types::UnimplementedError>()->debug_string() +
                   ")";
        case Kind::TransformVariableError:
            return "TransformVariableError(" + wrapped<EncodeVariableError>()->debug_string() + ")";
        case Kind::Type:
            return "Type(" + wrapped<tavex_type::TypeError>()->debug_string() + ")";
    }
    return {};
}

// There is only a human form here. Most kinds forward the wrapped error's message without a
// prefix, so the outer kind cannot be seen in the text. The fixed kinds give constant sentences.
std::string ClearToEncryptedError::to_string() const {
    switch (kind()) {
        case Kind::DuplicatePartyShare:
            return wrapped<basic_types::DuplicatePartyShare>()->to_string();
        case Kind::NotEnoughBlindingFactorShares:
            return "not enough blinding factor shares";
        case Kind::TypeError:
            return wrapped<tavex_type::TypeError>()->to_string();
        case Kind::EncodingError:
            return wrapped<EncodingError>()->to_string();
        case Kind::GenerateSharesError:
            return wrapped<shamir_sharing::GenerateSharesError>()->to_string();
        case Kind::Overflow:
            return wrapped<math_lib::Overflow>()->to_string();
        case Kind::NotEnoughValues:
            return "not enough values";
        case Kind::EcdsaPrivateKeyError:
            return wrapped<ecdsa_keypair::EcdsaPrivateKeyError>()->to_string();
        case Kind::TooManyParties:
            return "Number of parties requested is too large for u16";
        case Kind::EcdsaSignatureError:
            return wrapped<ecdsa_keypair::EcdsaSignatureError>()->to_string();
    }
    return {};
}

// Two kinds embed `text()`: EncryptedValuesMismatch with text "shares" gives "provided encrypted
// shares do not match". InvalidType wraps a TavexType, not an error, and prints that type after
// its prefix.
std::string EncryptedToClearError::to_string() const {
    switch (kind()) {
        case Kind::EncodingError:
            return wrapped<EncodingError>()->to_string();
        case Kind::EmptyPartyJar:
            return "party jar provided is empty";
        case Kind::EncryptedValuesMismatch:
            return "provided encrypted " + text() + " do not match";
        case Kind::DecodeError:
            return wrapped<math_lib::DecodeError>()->to_string();
        case Kind::DecodingError:
            return wrapped<DecodingError>()->to_string();
        case Kind::BlobDecryption:
            return "blob decryption gone wrong";
        case Kind::DuplicatePartyShare:
            return wrapped<basic_types::DuplicatePartyShare>()->to_string();
        case Kind::TupleDecryption:
            return "tuple decryption gone wrong";
        case Kind::NotRecoverable:
            return text() + " could not be recovered from shares";
        case Kind::TryFromIntError:
            return wrapped<TryFromIntError>()->to_string();
        case Kind::InvalidType:
            return "invalid type: " + wrapped<tavex_type::TavexType>()->to_string();
        case Kind::UnimplementedError:
            return wrapped<basic_types::UnimplementedError>()->to_string();
        case Kind::WrongBlobSize:
            return "wrong blob size";
        case Kind::PartyValuesNotFound:
            return "party values not found";
        case Kind::NotEnoughValues:
            return "not enough values";
        case Kind::TypeError:
            return wrapped<tavex_type::TypeError>()->to_string();
        case Kind::NotEcdsaKeyShare:
            return "not possible to transform into ecdsa key share type";
    }
    return {};
}

// UnsupportedType appends the stored text after "unsupported type ". The other kinds are either
// fixed or forwarded from the wrapped error.
std::string ClearModularError::to_string() const {
    switch (kind()) {
        case Kind::NotEnoughValues:
            return "not enough values";
        case Kind::Overflow:
            return wrapped<math_lib::Overflow>()->to_string();
        case Kind::TypeError:
            return wrapped<tavex_type::TypeError>()->to_string();
        case Kind::UnsupportedType:
            return "unsupported type " + text();
    }
    return {};
}

// This reads `kind_` and `texts_` directly rather than going through accessors.
std::string EncryptedValueValidationError::to_string() const {
    switch (kind_) {
        // Each text is quoted and joined with ", ": texts a and b give "unexpected values found:
        // [" + quoted a + ", " + quoted b + "]". No texts give "[]".
        case Kind::UnexpectedValues: {
            std::string list = "[";
            for (std::size_t i = 0; i < texts_.size(); ++i) {
                if (i != 0) list += ", ";
                list += basic_types::quote_debug(texts_[i]);
            }
            return "unexpected values found: " + list + "]";
        }
        case Kind::TypesDontMatch:
            // Needs at least two texts. `check_encrypted_type` builds this kind from the declared
            // type's text and then the held type's, so the declared type prints on the left.
            return "types don't match: " + texts_[0] + " != " + texts_[1];
    }
    return {};
}

}  // namespace tavex_value
