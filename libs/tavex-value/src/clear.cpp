/*
 * Renders clear values as text, each node written as its kind name followed by its contents in
 * parentheses. to_string runs the shared encode_or_decode walk with TextState. The walk hands
 * try_from each node together with the strings already rendered for its children, so compound
 * values are assembled from their leaves upward.
 */
#include "tavex_value/clear.hpp"

#include <span>

#include "tavex_value/encoders.hpp"

namespace tavex_value::clear {
namespace {

using ClearValue = TavexValue<Clear>;
using Text = basic_types::Result<std::string, EncodeVariableError>;

// Parts are separated by ", " with no trailing separator. An empty span gives an empty string, so
// an empty array prints as Array().
std::string join(std::span<const std::string> parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) out += ", ";
        out += parts[i];
    }
    return out;
}

// Uses the same layout as join, but writes each byte as a decimal number, e.g. bytes {1, 255} give
// "1, 255".
std::string join_bytes(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) out += ", ";
        out += std::to_string(bytes[i]);
    }
    return out;
}

// Numbers and keys are written with their own to_string. Booleans are written as true or false.
// Byte-backed kinds list their bytes in decimal.
std::string scalar_text(const ClearValue& leaf) {
    const std::string kind(leaf.to_type_kind().name());
    switch (leaf.to_type_kind()) {
        case TavexTypeKind::Integer:
            return kind + "(" + leaf.as_integer()->to_string() + ")";
        case TavexTypeKind::SecretInteger:
            return kind + "(" + leaf.as_secret_integer()->to_string() + ")";
        case TavexTypeKind::UnsignedInteger:
            return kind + "(" + leaf.as_unsigned_integer()->to_string() + ")";
        case TavexTypeKind::SecretUnsignedInteger:
            return kind + "(" + leaf.as_secret_unsigned_integer()->to_string() + ")";
        case TavexTypeKind::Boolean:
            return kind + (*leaf.as_boolean() ? "(true)" : "(false)");
        case TavexTypeKind::SecretBoolean:
            return kind + (*leaf.as_secret_boolean() ? "(true)" : "(false)");
        case TavexTypeKind::EcdsaPrivateKey:
            return kind + "(" + leaf.as_ecdsa_private_key()->to_string() + ")";
        case TavexTypeKind::EcdsaSignature:
            return kind + "(" + leaf.as_ecdsa_signature()->to_string() + ")";
        // Secret blobs are labelled Blob rather than by their kind name.
        case TavexTypeKind::SecretBlob:
            return "Blob(" + join_bytes(*leaf.as_secret_blob()) + ")";
        case TavexTypeKind::EcdsaDigestMessage:
            return kind + "(" + join_bytes(*leaf.as_ecdsa_digest_message()) + ")";
        case TavexTypeKind::EcdsaPublicKey:
            return kind + "(" + join_bytes(leaf.as_ecdsa_public_key()->bytes()) + ")";
        case TavexTypeKind::StoreId:
            return kind + "(" + join_bytes(*leaf.as_store_id()) + ")";
        default:
            // Clear values hold no shares.
            return {};
    }
}

// The state of the text form's walk.
struct TextState : EncodeVariableState<Clear, std::string> {
    using EncodeVariableState::EncodeVariableState;
};

Text try_from(TextState&& state) {
    const ClearValue& node = state.value();
    // Leaves have no children and are rendered directly by scalar_text.
    if (!node.is_compound()) return scalar_text(node);
    std::vector<std::string>& children = state.contents();
    switch (node.to_type_kind()) {
        case TavexTypeKind::Array:
            return "Array(" + join(children) + ")";
        case TavexTypeKind::Tuple:
            // A tuple has two members, so only the first two child strings are used.
            return "Tuple(" + children[0] + ", " + children[1] + ")";
        case TavexTypeKind::NTuple:
            return "NTuple(" + join(children) + ")";
        default: {
            // Any other compound kind is read as an object. Member names are taken in entry order
            // and paired by index with the child strings, giving name:text.
            const auto& members = node.as_object()->values;
            std::string out = "Object(";
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (i != 0) out += ", ";
                out += members.entry(i).first + ":" + children[i];
            }
            return out + ")";
        }
    }
}

}  // namespace

std::string to_string(const ClearValue& value) {
    // The walk's result is unwrapped with value() rather than returned as an error.
    return encode_or_decode<TextState, EncodeVariableError>(value).value();
}

}  // namespace tavex_value::clear
