/*
 * Converts between the value library's types and share trees and the module's encrypted forms, for
 * types and for values, in both directions. Each direction walks nested Arrays and Tuples with an
 * explicit stack of frames instead of recursion. A frame opens a compound node and collects one
 * converted result per child in `done`. Once every child is done, it closes into the compound and
 * hands it to the frame below, or returns it when the stack empties. On the encrypted side,
 * compound members live in Python objects, so going out wraps them (wrap_type, wrap_value) and
 * coming back extracts copies (extract_type, extract_value). Coming back charges every node to an
 * expansion budget, refuses to take another child once max_depth frames are open, and tags each
 * field element with the given modulo.
 */
#include "zarnel_client_core/encrypted_value/conversion.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ecdsa_keypair/key_share.hpp"
#include "ecdsa_keypair/point.hpp"
#include "ecdsa_keypair/privatekey.hpp"
#include "ecdsa_keypair/publickey.hpp"
#include "ecdsa_keypair/scalar.hpp"
#include "ecdsa_keypair/secret_scalar.hpp"
#include "ecdsa_keypair/signature.hpp"
#include "math_lib/modular/encoding.hpp"
#include "objects.hpp"

namespace zarnel_client_core::encrypted_value {

namespace {

using math_lib::EncodedModularNumber;
using tavex_type::TavexType;
using tavex_type::TavexTypeKind;
namespace tv = type_variants;
namespace vv = value_variants;

// One error shared by every place that meets a node kind it cannot map, including a compound that
// reaches a leaf conversion.
kit::Error unsupported_value() {
    return kit::value_error("Unsupported TavexValue variant for conversion to PyObject");
}

// ---- TavexType -> EncryptedTavexType ------------------------------------------------------

kit::PyResult<EncryptedTavexType> primitive_type_out(const TavexType& type) {
    // Only field-less kinds map here: Array, Tuple and any other kind fall to the default and fail
    // with ValueError naming the type, so callers route compounds through the frame walk. Two
    // variants carry other names: SecretBlob becomes ShamirShareSecretBlob, and EcdsaDigestMessage
    // becomes EcdsaMessageDigest.
    switch (type.to_type_kind()) {
        case TavexTypeKind::Integer:
            return EncryptedTavexType{tv::Integer{}};
        case TavexTypeKind::UnsignedInteger:
            return EncryptedTavexType{tv::UnsignedInteger{}};
        case TavexTypeKind::Boolean:
            return EncryptedTavexType{tv::Boolean{}};
        case TavexTypeKind::ShamirShareInteger:
            return EncryptedTavexType{tv::ShamirShareInteger{}};
        case TavexTypeKind::ShamirShareUnsignedInteger:
            return EncryptedTavexType{tv::ShamirShareUnsignedInteger{}};
        case TavexTypeKind::ShamirShareBoolean:
            return EncryptedTavexType{tv::ShamirShareBoolean{}};
        case TavexTypeKind::SecretBlob:
            return EncryptedTavexType{tv::ShamirShareSecretBlob{}};
        case TavexTypeKind::EcdsaDigestMessage:
            return EncryptedTavexType{tv::EcdsaMessageDigest{}};
        case TavexTypeKind::EcdsaSignature:
            return EncryptedTavexType{tv::EcdsaSignature{}};
        case TavexTypeKind::EcdsaPrivateKey:
            return EncryptedTavexType{tv::EcdsaPrivateKey{}};
        case TavexTypeKind::EcdsaPublicKey:
            return EncryptedTavexType{tv::EcdsaPublicKey{}};
        case TavexTypeKind::StoreId:
            return EncryptedTavexType{tv::StoreId{}};
        default:
            return kit::Err{kit::value_error("unsupported type: " + type.to_string())};
    }
}

// ---- EncryptedTavexType -> TavexType ------------------------------------------------------

// The primitive type of a field-less variant; none for Array and Tuple.
std::optional<TavexType> primitive_type_back(const EncryptedTavexType& type) {
    // Switches on the alternative's position in the variant, so these case numbers must follow the
    // declaration order of EncryptedTavexType's variant. Positions 7 and 8, and any past 13, fall
    // to the default. Inserting or reordering an alternative shifts this mapping without a compile
    // error.
    switch (type.variant.index()) {
        case 0:
            return TavexType::new_integer();
        case 1:
            return TavexType::new_unsigned_integer();
        case 2:
            return TavexType::new_boolean();
        case 3:
            return TavexType::new_shamir_share_integer();
        case 4:
            return TavexType::new_shamir_share_unsigned_integer();
        case 5:
            return TavexType::new_shamir_share_boolean();
        case 6:
            return TavexType::new_secret_blob();
        case 9:
            return TavexType::new_ecdsa_digest_message();
        case 10:
            return TavexType::new_ecdsa_signature();
        case 11:
            return TavexType::new_ecdsa_private_key();
        case 12:
            return TavexType::new_ecdsa_public_key();
        case 13:
            return TavexType::new_store_id();
        default:
            return std::nullopt;
    }
}

// One open compound of the walk back. `is_array` picks how `done` is closed, and `size` is the
// Array's length (0 for a Tuple). `done` fills with one converted type per entry of `children`, in
// order.
struct TypeFrame {
    bool is_array;
    std::uint64_t size;
    // Copies of the referenced types: one for an Array, left and right for a Tuple.
    std::vector<EncryptedTavexType> children;
    std::vector<TavexType> done;
};

// The referenced halves of a compound type, extracted before either is converted.
kit::PyResult<TypeFrame> open_type(const EncryptedTavexType& type) {
    // The frame owns copies of its children, so it does not rely on the inner type objects staying
    // alive while the walk goes on.
    if (const auto* array = std::get_if<tv::Array>(&type.variant)) {
        ZARNEL_TRY(EncryptedTavexType inner, extract_type(array->inner_type.get()));
        std::vector<EncryptedTavexType> children;
        children.push_back(std::move(inner));
        return TypeFrame{true, array->size, std::move(children), {}};
    }
    const auto& tuple = std::get<tv::Tuple>(type.variant);
    ZARNEL_TRY(EncryptedTavexType left, extract_type(tuple.left.get()));
    ZARNEL_TRY(EncryptedTavexType right, extract_type(tuple.right.get()));
    std::vector<EncryptedTavexType> children;
    children.push_back(std::move(left));
    children.push_back(std::move(right));
    return TypeFrame{false, 0, std::move(children), {}};
}

// ---- Share tree -> EncryptedTavexValue ----------------------------------------------------

template <std::size_t I>
auto take_payload(ShareTree&& leaf) {
    return std::move(*std::move(leaf).template into_if<I>());
}

// Keeps only the number's encoded bytes; the modulo tag is attached again by `tagged` on the way
// back.
ElementBytes number_bytes(const EncodedModularNumber& number) {
    return ElementBytes(std::span<const std::uint8_t>(number.as_bytes()));
}

template <std::size_t N>
Bytes to_bytes(const std::array<std::uint8_t, N>& array) {
    return Bytes(array.begin(), array.end());
}

Bytes compressed(const ecdsa_keypair::NonZero<ecdsa_keypair::Point>& point) {
    return point->to_sec1(true);
}

// Splits a validated key share into plain fields: the index, the secret scalar as little-endian
// bytes, and each point in compressed SEC1 form. The secret passes through a local array, which is
// wiped right after its bytes are copied into `out`.
EncryptedTavexValue key_share_out(const ecdsa_keypair::EcdsaPrivateKeyShare& share) {
    const ecdsa_keypair::ValidatedKeyShare& inner = share.as_inner();
    std::array<std::uint8_t, ecdsa_keypair::Scalar::kBytes> secret =
        inner.x()->expose().to_le_bytes();
    vv::EcdsaPrivateKey out{inner.i(), to_bytes(secret), compressed(inner.shared_public_key()), {}};
    sodium_memzero(secret.data(), secret.size());
    out.public_shares.reserve(inner.public_shares().size());
    // Public shares keep their order, and key_share_back reads them back in the same order.
    for (const auto& point : inner.public_shares()) out.public_shares.push_back(compressed(point));
    return EncryptedTavexValue{std::move(out)};
}

// Each numeric kind keeps only its bytes. A blob keeps its chunks' bytes plus its original_size,
// which the way back passes to BlobPrimitiveType. Compound kinds reach the default and fail, so
// create calls this only for leaves.
kit::PyResult<EncryptedTavexValue> leaf_out(ShareTree&& leaf) {
    switch (leaf.to_type_kind()) {
        case TavexTypeKind::Integer:
            return EncryptedTavexValue{vv::PublicInteger{
                number_bytes(take_payload<TavexTypeKind::Integer>(std::move(leaf)))}};
        case TavexTypeKind::UnsignedInteger:
            return EncryptedTavexValue{vv::PublicUnsignedInteger{
                number_bytes(take_payload<TavexTypeKind::UnsignedInteger>(std::move(leaf)))}};
        case TavexTypeKind::Boolean:
            return EncryptedTavexValue{vv::PublicBoolean{
                number_bytes(take_payload<TavexTypeKind::Boolean>(std::move(leaf)))}};
        case TavexTypeKind::ShamirShareInteger:
            return EncryptedTavexValue{vv::ShamirShareInteger{
                number_bytes(take_payload<TavexTypeKind::ShamirShareInteger>(std::move(leaf)))}};
        case TavexTypeKind::ShamirShareUnsignedInteger:
            return EncryptedTavexValue{vv::ShamirShareUnsignedInteger{number_bytes(
                take_payload<TavexTypeKind::ShamirShareUnsignedInteger>(std::move(leaf)))}};
        case TavexTypeKind::ShamirShareBoolean:
            return EncryptedTavexValue{vv::ShamirShareBoolean{
                number_bytes(take_payload<TavexTypeKind::ShamirShareBoolean>(std::move(leaf)))}};
        case TavexTypeKind::SecretBlob: {
            auto blob = take_payload<TavexTypeKind::SecretBlob>(std::move(leaf));
            const std::uint64_t original_size = blob.original_size();
            std::vector<EncodedModularNumber> chunks = std::move(blob).into_values();
            vv::ShamirSharesBlob out{{}, original_size};
            out.values.reserve(chunks.size());
            for (EncodedModularNumber& chunk : chunks)
                out.values.push_back(number_bytes(chunk));
            return EncryptedTavexValue{std::move(out)};
        }
        case TavexTypeKind::EcdsaPrivateKey:
            return key_share_out(*leaf.as_ecdsa_private_key());
        case TavexTypeKind::EcdsaDigestMessage:
            return EncryptedTavexValue{
                vv::EcdsaMessageDigest{to_bytes(*leaf.as_ecdsa_digest_message())}};
        case TavexTypeKind::EcdsaSignature: {
            const ecdsa_keypair::EcdsaSignatureShare& share = *leaf.as_ecdsa_signature();
            // Both signature scalars are written little-endian, matching Scalar::from_le_bytes in
            // signature_scalar on the way back.
            return EncryptedTavexValue{vv::EcdsaSignature{to_bytes(share.r.to_le_bytes()),
                                                          to_bytes(share.sigma.to_le_bytes())}};
        }
        case TavexTypeKind::EcdsaPublicKey:
            return EncryptedTavexValue{
                vv::EcdsaPublicKey{to_bytes(leaf.as_ecdsa_public_key()->bytes())}};
        case TavexTypeKind::StoreId:
            return EncryptedTavexValue{vv::StoreId{to_bytes(*leaf.as_store_id())}};
        default:
            return kit::Err{unsupported_value()};
    }
}

// One open compound of the walk out. `inner_type` is set only for an Array and is converted when
// the frame closes. `children` are the node's subtrees, each moved out once as its turn comes.
struct OutFrame {
    std::optional<TavexType> inner_type;  // set for an Array; a Tuple has none
    std::vector<ShareTree> children;
    std::vector<EncryptedTavexValue> done;
};

// Takes the compound apart by move; a Tuple's sides go in as left then right, so `done` ends in
// the same order.
kit::PyResult<OutFrame> open_out(ShareTree&& node) {
    switch (node.to_type_kind()) {
        case TavexTypeKind::Array: {
            auto array = *std::move(node).into_array();
            return OutFrame{std::move(array.inner_type), std::move(array.values), {}};
        }
        case TavexTypeKind::Tuple: {
            auto tuple = *std::move(node).into_tuple();
            std::vector<ShareTree> sides;
            sides.reserve(2);
            sides.push_back(std::move(*tuple.left));
            sides.push_back(std::move(*tuple.right));
            return OutFrame{std::nullopt, std::move(sides), {}};
        }
        default:
            return kit::Err{unsupported_value()};
    }
}

// An Array's element type goes through EncryptedTavexType::create, and its values stay inline. A
// Tuple's two sides are each wrapped in a new Python object, the form that vv::Tuple holds; if
// wrapping the right side fails, the left object's reference is released as `left` goes out of
// scope.
kit::PyResult<EncryptedTavexValue> close_out(OutFrame&& frame) {
    if (frame.inner_type) {
        ZARNEL_TRY(EncryptedTavexType inner, EncryptedTavexType::create(*frame.inner_type));
        return EncryptedTavexValue{vv::Array{std::move(inner), std::move(frame.done)}};
    }
    ZARNEL_TRY(kit::PyRef left, wrap_value(std::move(frame.done[0])));
    ZARNEL_TRY(kit::PyRef right, wrap_value(std::move(frame.done[1])));
    return EncryptedTavexValue{vv::Tuple{{std::move(left)}, {std::move(right)}}};
}

// ---- EncryptedTavexValue -> share tree ----------------------------------------------------

EncodedModularNumber tagged(const ElementBytes& bytes, math_lib::EncodedModulo modulo) {
    // Attaches the modulo tag to a copy of the raw bytes through new_unchecked. Every field
    // element on the way back, public ones included, receives the same tag.
    return EncodedModularNumber::new_unchecked(bytes.to_vector(), modulo);
}

// Accepts exactly N bytes only. For a digest N is 32, so 31 or 33 bytes fail with the given
// message before anything is copied.
template <std::size_t N>
kit::PyResult<std::array<std::uint8_t, N>> exactly(const Bytes& bytes, const char* message) {
    if (bytes.size() != N) return kit::Err{kit::value_error(message)};
    std::array<std::uint8_t, N> out;
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// Wipes a secret byte string when the scope ends, whichever way it ends.
class WipeOnExit {
  public:
    explicit WipeOnExit(Bytes& bytes) : bytes_(bytes) {}
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    ~WipeOnExit() { sodium_memzero(bytes_.data(), bytes_.size()); }

  private:
    // A reference, so the wipe reaches the caller's own buffer; the guard must not outlive that
    // buffer.
    Bytes& bytes_;
};

// Takes the share by reference, so the guard clears its secret bytes `x` inside the encrypted
// value itself, on success and on every early return from a failed parse or validation. The points
// are parsed first, then the secret scalar, and then the parts are validated together. A failed
// validation gives ValueError "validation error".
kit::PyResult<ShareTree> key_share_back(vv::EcdsaPrivateKey& share) {
    const WipeOnExit wipe(share.x);
    ZARNEL_TRY(auto shared_public_key, non_zero_point_from_bytes(share.shared_public_key));
    std::vector<ecdsa_keypair::NonZero<ecdsa_keypair::Point>> public_shares;
    public_shares.reserve(share.public_shares.size());
    for (const Bytes& bytes : share.public_shares) {
        ZARNEL_TRY(auto point, non_zero_point_from_bytes(bytes));
        public_shares.push_back(std::move(point));
    }
    ZARNEL_TRY(auto x, non_zero_secret_scalar_from_bytes(share.x));
    auto validated = ecdsa_keypair::ValidatedKeyShare::validate(ecdsa_keypair::KeyShareParts{
        share.i, std::move(x), std::move(shared_public_key), std::move(public_shares)});
    if (!validated) return kit::Err{kit::value_error("validation error")};
    return ShareTree::new_ecdsa_private_key(
        ecdsa_keypair::EcdsaPrivateKeyShare(std::move(validated).value()));
}

// A parse failure carries the library's reason after the prefix, for example "invalid signature r:
// " followed by that reason.
kit::PyResult<ecdsa_keypair::Scalar> signature_scalar(const Bytes& bytes, const char* prefix) {
    auto scalar = ecdsa_keypair::Scalar::from_le_bytes(bytes);
    if (!scalar)
        return kit::Err{kit::value_error(std::string(prefix).append(scalar.error().to_string()))};
    return std::move(scalar).value();
}

// Takes the value by non-const reference because the private-key branch wipes the value's secret
// bytes while it converts them.
kit::PyResult<ShareTree> leaf_back(EncryptedTavexValue& value, math_lib::EncodedModulo modulo) {
    return std::visit(
        [&](auto& leaf) -> kit::PyResult<ShareTree> {
            using Leaf = std::remove_cvref_t<decltype(leaf)>;
            if constexpr (std::is_same_v<Leaf, vv::ShamirShareInteger>) {
                return ShareTree::new_shamir_share_integer(tagged(leaf.value, modulo));
            } else if constexpr (std::is_same_v<Leaf, vv::ShamirShareUnsignedInteger>) {
                return ShareTree::new_shamir_share_unsigned_integer(tagged(leaf.value, modulo));
            } else if constexpr (std::is_same_v<Leaf, vv::ShamirShareBoolean>) {
                return ShareTree::new_shamir_share_boolean(tagged(leaf.value, modulo));
            } else if constexpr (std::is_same_v<Leaf, vv::PublicInteger>) {
                return ShareTree::new_integer(tagged(leaf.value, modulo));
            } else if constexpr (std::is_same_v<Leaf, vv::PublicUnsignedInteger>) {
                return ShareTree::new_unsigned_integer(tagged(leaf.value, modulo));
            } else if constexpr (std::is_same_v<Leaf, vv::PublicBoolean>) {
                return ShareTree::new_boolean(tagged(leaf.value, modulo));
            } else if constexpr (std::is_same_v<Leaf, vv::ShamirSharesBlob>) {
                std::vector<EncodedModularNumber> chunks;
                chunks.reserve(leaf.values.size());
                for (const ElementBytes& chunk : leaf.values) {
                    chunks.push_back(tagged(chunk, modulo));
                }
                return ShareTree::new_secret_blob(
                    tavex_value::BlobPrimitiveType<EncodedModularNumber>(std::move(chunks),
                                                                         leaf.original_size));
            } else if constexpr (std::is_same_v<Leaf, vv::EcdsaMessageDigest>) {
                ZARNEL_TRY(auto digest, exactly<32>(leaf.value, "invalid digest message length"));
                return ShareTree::new_ecdsa_digest_message(digest);
            } else if constexpr (std::is_same_v<Leaf, vv::EcdsaPublicKey>) {
                ZARNEL_TRY(auto key, exactly<ecdsa_keypair::EcdsaPublicKeyArray::kBytes>(
                                         leaf.value, "invalid public key length"));
                return ShareTree::new_ecdsa_public_key(ecdsa_keypair::EcdsaPublicKeyArray(key));
            } else if constexpr (std::is_same_v<Leaf, vv::StoreId>) {
                ZARNEL_TRY(auto id, exactly<16>(leaf.value, "invalid store id length"));
                return ShareTree::new_store_id(id);
            } else if constexpr (std::is_same_v<Leaf, Boxed<vv::EcdsaSignature>>) {
                ZARNEL_TRY(auto r, signature_scalar(leaf->r, "invalid signature r: "));
                ZARNEL_TRY(auto sigma, signature_scalar(leaf->sigma, "invalid signature sigma: "));
                return ShareTree::new_ecdsa_signature(ecdsa_keypair::EcdsaSignatureShare{r, sigma});
            } else if constexpr (std::is_same_v<Leaf, Boxed<vv::EcdsaPrivateKey>>) {
                return key_share_back(*leaf);
            } else {
                // Array and Tuple are walked by the caller.
                static_assert(std::is_same_v<Leaf, Boxed<vv::Array>> ||
                              std::is_same_v<Leaf, vv::Tuple>);
                // The static_assert makes any new variant alternative a compile error until it
                // gets a branch above. A compound that still arrives here fails at run time with
                // the unsupported error.
                return kit::Err{unsupported_value()};
            }
        },
        value.variant);
}

// These two kinds are the ones the walk back opens as frames; every other kind is a leaf for
// leaf_back.
bool is_compound(const EncryptedTavexValue& value) {
    return held<vv::Array>(value) != nullptr || held<vv::Tuple>(value) != nullptr;
}

// `shared` is passed to the budget for each child the frame takes, and to the Array's element type
// when the frame closes. It becomes true below any Tuple, whose members are copied out of Python
// objects.
struct BackFrame {
    bool shared;  // reached through a Tuple member (here or above)
    // An Array's element type and elements, or a Tuple's two member objects.
    std::optional<EncryptedTavexType> inner_type;
    std::vector<EncryptedTavexValue> elements;
    std::array<kit::PyRef, 2> members;
    std::vector<ShareTree> done;

    // An Array has as many children as it has elements, so an empty Array closes at once; a Tuple
    // has two.
    std::size_t child_count() const { return inner_type ? elements.size() : 2; }
};

// Takes the compound apart by move: an Array gives up its element type and elements, and a Tuple
// its two member objects. The members' values are extracted only when their turn comes in
// next_child.
BackFrame open_back(EncryptedTavexValue&& value, bool shared) {
    BackFrame frame{shared, std::nullopt, {}, {}, {}};
    if (auto* array = held<vv::Array>(value)) {
        frame.inner_type = std::move(array->inner_type);
        frame.elements = std::move(array->values);
    } else {
        auto& tuple = std::get<vv::Tuple>(value.variant);
        frame.members = {std::move(tuple.left.object), std::move(tuple.right.object)};
    }
    return frame;
}

// The next child of a frame: an element taken over, or a copy of a member object's value.
kit::PyResult<EncryptedTavexValue> next_child(BackFrame& frame) {
    // `done` holds one result per finished child, so its size is the index of the next child; each
    // element is moved out exactly once.
    const std::size_t index = frame.done.size();
    if (frame.inner_type) return std::move(frame.elements[index]);
    // Extracted fresh from the member object, so one object reached through two Tuples is
    // converted twice, and both copies are charged to the budget.
    return extract_value(frame.members[index].get());
}

// The Array's element type is converted with the same budget and the frame's shared flag, so types
// nested inside elements are charged too. A construction error from the library becomes
// ValueError, with the library's reason after "failed to create array: " or "failed to create
// tuple: ".
kit::PyResult<ShareTree> close_back(BackFrame&& frame, kit::ExpansionBudget& budget) {
    if (frame.inner_type) {
        ZARNEL_TRY(TavexType inner,
                   std::move(*frame.inner_type).into_tavex_type(budget, frame.shared));
        auto array = ShareTree::new_array(std::move(inner), std::move(frame.done));
        if (!array)
            return kit::Err{
                kit::value_error("failed to create array: " + array.error().to_string())};
        return std::move(array).value();
    }
    auto tuple = ShareTree::new_tuple(std::move(frame.done[0]), std::move(frame.done[1]));
    if (!tuple)
        return kit::Err{kit::value_error("failed to create tuple: " + tuple.error().to_string())};
    return std::move(tuple).value();
}

}  // namespace

// Builds bottom-up: every compound below the root is wrapped in a Python object by wrap_type, and
// the root is returned unwrapped. For Array(Tuple(Integer, Boolean), 3), the Array frame opens a
// Tuple frame. Integer and Boolean are converted and wrapped into the Tuple's `done`. The Tuple
// then closes, is wrapped, and lands in the Array's `done`. Finally the Array closes with size 3
// and, with the stack empty, is returned.
kit::PyResult<EncryptedTavexType> EncryptedTavexType::create(const TavexType& type) {
    struct Frame {
        // Points into the caller's `type`, which the walk does not change, so the pointer stays
        // valid as frames are added.
        const TavexType* node;
        std::vector<kit::PyRef> done;
    };
    const auto children = [](const TavexType& node) -> std::size_t {
        switch (node.to_type_kind()) {
            case TavexTypeKind::Array:
                return 1;
            case TavexTypeKind::Tuple:
                return 2;
            default:
                return 0;
        }
    };
    const auto child = [](const TavexType& node, std::size_t index) -> const TavexType& {
        if (node.to_type_kind() == TavexTypeKind::Array) return node.array().inner_type;
        return index == 0 ? node.tuple().left_type : node.tuple().right_type;
    };
    if (children(type) == 0) return primitive_type_out(type);

    std::vector<Frame> frames{{&type, {}}};
    for (;;) {
        // Taken again on each pass, because push_back can move the frames and leave an older
        // reference dangling.
        Frame& top = frames.back();
        if (top.done.size() < children(*top.node)) {
            const TavexType& next = child(*top.node, top.done.size());
            if (children(next) != 0) {
                frames.push_back({&next, {}});
                continue;
            }
            ZARNEL_TRY(EncryptedTavexType leaf, primitive_type_out(next));
            ZARNEL_TRY(kit::PyRef object, wrap_type(std::move(leaf)));
            top.done.push_back(std::move(object));
            continue;
        }
        EncryptedTavexType built =
            top.node->to_type_kind() == TavexTypeKind::Array
                ? EncryptedTavexType{tv::Array{std::move(top.done[0]), top.node->array().size}}
                : EncryptedTavexType{tv::Tuple{std::move(top.done[0]), std::move(top.done[1])}};
        frames.pop_back();
        if (frames.empty()) return built;
        ZARNEL_TRY(kit::PyRef object, wrap_type(std::move(built)));
        frames.back().done.push_back(std::move(object));
    }
}

// The root is charged with the caller's `shared`, and every child type below it is charged as
// shared. A field-less root is charged once and converted directly.
kit::PyResult<TavexType> EncryptedTavexType::into_tavex_type(kit::ExpansionBudget& budget,
                                                             bool shared) && {
    ZARNEL_TRY_VOID(budget.visit(shared));
    if (auto primitive = primitive_type_back(*this)) return std::move(*primitive);

    std::vector<TypeFrame> frames;
    {
        ZARNEL_TRY(TypeFrame frame, open_type(*this));
        frames.push_back(std::move(frame));
    }
    for (;;) {
        TypeFrame& top = frames.back();
        if (top.done.size() < top.children.size()) {
            // The depth check runs before the child is examined, so once max_depth frames are open
            // the walk fails with too_deep, even when the next child is a leaf.
            if (frames.size() >= max_depth) return kit::Err{too_deep()};
            const EncryptedTavexType& child = top.children[top.done.size()];
            ZARNEL_TRY_VOID(budget.visit(true));
            if (auto primitive = primitive_type_back(child)) {
                top.done.push_back(std::move(*primitive));
            } else {
                ZARNEL_TRY(TypeFrame frame, open_type(child));
                frames.push_back(std::move(frame));
            }
            continue;
        }
        TavexType built =
            top.is_array ? TavexType::make_array(std::move(top.done[0]), top.size)
                         : TavexType::make_tuple(std::move(top.done[0]), std::move(top.done[1]));
        frames.pop_back();
        if (frames.empty()) return built;
        frames.back().done.push_back(std::move(built));
    }
}

// A leaf converts directly. A compound is walked with OutFrame, and each node is closed by
// close_out once its children are converted.
kit::PyResult<EncryptedTavexValue> EncryptedTavexValue::create(ShareTree tree) {
    if (!tree.is_compound()) return leaf_out(std::move(tree));

    std::vector<OutFrame> frames;
    {
        ZARNEL_TRY(OutFrame frame, open_out(std::move(tree)));
        frames.push_back(std::move(frame));
    }
    for (;;) {
        OutFrame& top = frames.back();
        if (top.done.size() < top.children.size()) {
            // Moved into a local first, so the push_back below, which can move the frames, does
            // not disturb the child being converted.
            ShareTree child = std::move(top.children[top.done.size()]);
            if (child.is_compound()) {
                ZARNEL_TRY(OutFrame frame, open_out(std::move(child)));
                frames.push_back(std::move(frame));
            } else {
                ZARNEL_TRY(EncryptedTavexValue leaf, leaf_out(std::move(child)));
                top.done.push_back(std::move(leaf));
            }
            continue;
        }
        ZARNEL_TRY(EncryptedTavexValue built, close_out(std::move(top)));
        frames.pop_back();
        if (frames.empty()) return built;
        frames.back().done.push_back(std::move(built));
    }
}

// A lone leaf needs no budget and no frames. A compound gets a budget of its own, with the root
// charged as not shared. Each child is charged after it is taken and before it is converted, so
// the walk stops as soon as the budget refuses.
kit::PyResult<ShareTree> EncryptedTavexValue::into_tavex_value(
    math_lib::EncodedModulo modulo) && {
    if (!is_compound(*this)) return leaf_back(*this, modulo);

    kit::ExpansionBudget budget;
    ZARNEL_TRY_VOID(budget.visit(false));
    std::vector<BackFrame> frames;
    frames.push_back(open_back(std::move(*this), false));
    for (;;) {
        BackFrame& top = frames.back();
        if (top.done.size() < top.child_count()) {
            if (frames.size() >= max_depth) return kit::Err{too_deep()};
            // A child is shared if its frame is shared or its frame is a Tuple. For
            // Array(Tuple(Array(Integer))), the Tuple itself is not shared, while the inner Array
            // below it and that Array's Integer are.
            const bool shared = top.shared || !top.inner_type;
            ZARNEL_TRY(EncryptedTavexValue child, next_child(top));
            ZARNEL_TRY_VOID(budget.visit(shared));
            if (is_compound(child)) {
                frames.push_back(open_back(std::move(child), shared));
            } else {
                ZARNEL_TRY(ShareTree leaf, leaf_back(child, modulo));
                top.done.push_back(std::move(leaf));
            }
            continue;
        }
        ZARNEL_TRY(ShareTree built, close_back(std::move(top), budget));
        frames.pop_back();
        if (frames.empty()) return built;
        frames.back().done.push_back(std::move(built));
    }
}

// Parses SEC1 bytes. A parse failure gives ValueError "invalid bytes", and a parsed point that is
// zero gives "point is zero".
kit::PyResult<ecdsa_keypair::NonZero<ecdsa_keypair::Point>> non_zero_point_from_bytes(
    std::span<const std::uint8_t> bytes) {
    auto point = ecdsa_keypair::Point::from_sec1(bytes);
    if (!point) return kit::Err{kit::value_error("invalid bytes")};
    auto non_zero = ecdsa_keypair::NonZero<ecdsa_keypair::Point>::from(std::move(point).value());
    if (!non_zero) return kit::Err{kit::value_error("point is zero")};
    return std::move(*non_zero);
}

// Parses a little-endian scalar and holds it as a secret scalar; zero gives ValueError "scalar is
// zero". The input bytes are not wiped here; key_share_back wipes them through WipeOnExit.
kit::PyResult<ecdsa_keypair::NonZero<ecdsa_keypair::SecretScalar>>
non_zero_secret_scalar_from_bytes(std::span<const std::uint8_t> bytes) {
    auto scalar = ecdsa_keypair::Scalar::from_le_bytes(bytes);
    if (!scalar) return kit::Err{kit::value_error("invalid bytes")};
    auto non_zero = ecdsa_keypair::NonZero<ecdsa_keypair::SecretScalar>::from(
        ecdsa_keypair::SecretScalar(scalar.value()));
    if (!non_zero) return kit::Err{kit::value_error("scalar is zero")};
    return std::move(*non_zero);
}

}  // namespace zarnel_client_core::encrypted_value
