// Unmasking of share trees built from any bytes: it never crashes, hangs or blows up memory;
// every outcome is a value or an error.
//
// The bytes are read as a small program. Three header bytes pick the prime, the number of the
// masker's parties (1 to 6, identifiers 1 to n) and the degree. Then, until the bytes run out
// or eight entries are made, each entry is a party identifier (1 to 8, so some are strangers),
// a name count and, per name, a name byte and a tree. A tree is a postfix list of at most 64
// operations on a stack: leaves of every kind (numbers of the right or a wrong width and tag,
// blobs with any size, signature and key shares) and compounds that take their children off
// the stack. Missing bytes read as zero.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ecdsa_keypair/privatekey.hpp"
#include "ecdsa_keypair/signature.hpp"
#include "math_lib/modular/encoding.hpp"
#include "tavex_value/value.hpp"
#include "zarnel_client_core/secret_masker.hpp"

namespace {

using zarnel_client_core::SecretMasker;
using zarnel_client_core::ShareTree;
using Element = math_lib::EncodedModularNumber;

constexpr std::size_t kMaxParties = 6;
constexpr std::size_t kMaxEntries = 8;
constexpr std::size_t kMaxOperations = 64;

class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool done() const { return next_ >= bytes_.size(); }
    std::uint8_t byte() { return done() ? 0 : bytes_[next_++]; }
    std::vector<std::uint8_t> take(std::size_t count) {
        std::vector<std::uint8_t> out(count);
        for (std::uint8_t& b : out) b = byte();
        return out;
    }
    template <std::size_t N>
    std::array<std::uint8_t, N> array() {
        std::array<std::uint8_t, N> out;
        for (std::uint8_t& b : out) b = byte();
        return out;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
};

struct Prime {
    math_lib::EncodedModulo tag;
    std::size_t width;
};
constexpr std::array<Prime, 3> kPrimes = {Prime{math_lib::EncodedModulo::U64SafePrime, 8},
                                          Prime{math_lib::EncodedModulo::U128SafePrime, 16},
                                          Prime{math_lib::EncodedModulo::U256SafePrime, 32}};

basic_types::PartyId party(std::uint8_t number) {
    return basic_types::PartyId(std::vector<std::uint8_t>{number});
}

// One masker per prime, party count and degree, made on first use.
const SecretMasker& masker(std::size_t prime, std::size_t party_count, std::size_t degree) {
    static std::array<std::optional<SecretMasker>, 3 * kMaxParties * kMaxParties> makers;
    auto& slot = makers[(prime * kMaxParties + party_count - 1) * kMaxParties + degree];
    if (!slot) {
        std::vector<basic_types::PartyId> parties;
        for (std::size_t i = 1; i <= party_count; ++i) {
            parties.push_back(party(static_cast<std::uint8_t>(i)));
        }
        constexpr decltype(&SecretMasker::new_64_bit_safe_prime) constructors[] = {
            &SecretMasker::new_64_bit_safe_prime, &SecretMasker::new_128_bit_safe_prime,
            &SecretMasker::new_256_bit_safe_prime};
        slot.emplace(constructors[prime](degree, std::move(parties)).value());
    }
    return *slot;
}

// Key shares of one dealing per party count, so that key leaves can be whole or partial.
const std::vector<ecdsa_keypair::EcdsaPrivateKeyShare>& key_shares(std::size_t party_count) {
    static std::array<std::vector<ecdsa_keypair::EcdsaPrivateKeyShare>, kMaxParties + 1> dealt;
    auto& shares = dealt[party_count];
    if (shares.empty()) {
        std::array<std::uint8_t, 32> bytes{};
        bytes[31] = 0x2a;
        shares = ecdsa_keypair::EcdsaPrivateKey::from_bytes(bytes)
                     .value()
                     .generate_shares(static_cast<std::uint16_t>(party_count))
                     .value();
    }
    return shares;
}

class TreeBuilder {
  public:
    TreeBuilder(Reader& reader, const Prime& prime, std::size_t party_count)
        : in_(reader), prime_(prime), party_count_(party_count) {}

    ShareTree tree() {
        std::vector<ShareTree> stack;
        for (std::size_t op = 0; op < kMaxOperations && !in_.done(); ++op) {
            const std::uint8_t code = in_.byte();
            if (code % 16 < 12) {
                stack.push_back(leaf(code % 16));
            } else {
                compound(code % 16, stack);
            }
        }
        if (stack.empty()) return ShareTree::new_shamir_share_integer(number());
        if (stack.size() == 1) return std::move(stack.back());
        auto all = ShareTree::new_n_tuple(std::move(stack));
        return all ? std::move(all).value() : ShareTree::new_store_id(in_.array<16>());
    }

  private:
    // The prime's width and tag, or one byte short, or another prime's tag.
    Element number() {
        const std::uint8_t control = in_.byte();
        const std::size_t width = prime_.width - (control & 1);
        const auto tag = (control & 2) != 0 ? kPrimes[(control >> 2) % 3].tag : prime_.tag;
        return Element::new_unchecked(in_.take(width), tag);
    }

    ecdsa_keypair::Scalar scalar() {
        const auto bytes = in_.array<32>();
        auto scalar = ecdsa_keypair::Scalar::from_be_bytes(bytes);
        return scalar ? std::move(scalar).value() : ecdsa_keypair::Scalar::one();
    }

    ShareTree leaf(unsigned kind) {
        switch (kind) {
            case 0:
                return ShareTree::new_shamir_share_integer(number());
            case 1:
                return ShareTree::new_shamir_share_unsigned_integer(number());
            case 2:
                return ShareTree::new_shamir_share_boolean(number());
            case 3:
                return ShareTree::new_integer(number());
            case 4:
                return ShareTree::new_unsigned_integer(number());
            case 5:
                return ShareTree::new_boolean(number());
            case 6: {
                const std::uint8_t control = in_.byte();
                std::uint64_t size = in_.byte();
                // Now and then a size of eight bytes, up to 2^64 − 1.
                if ((control & 0x80) != 0) {
                    for (const std::uint8_t b : in_.take(8)) size = (size << 8) | b;
                }
                std::vector<Element> chunks;
                for (std::size_t i = 0; i < control % 4; ++i) chunks.push_back(number());
                return ShareTree::new_secret_blob(
                    tavex_value::BlobPrimitiveType<Element>(std::move(chunks), size));
            }
            case 7: {
                ecdsa_keypair::Scalar r = scalar();
                return ShareTree::new_ecdsa_signature(
                    ecdsa_keypair::EcdsaSignatureShare{std::move(r), scalar()});
            }
            case 8: {
                const std::uint8_t which = in_.byte();
                if (party_count_ < 2) return ShareTree::new_store_id(in_.array<16>());
                return ShareTree::new_ecdsa_private_key(
                    key_shares(party_count_)[which % party_count_]);
            }
            case 9:
                return ShareTree::new_ecdsa_digest_message(in_.array<32>());
            case 10:
                return ShareTree::new_ecdsa_public_key(
                    ecdsa_keypair::EcdsaPublicKeyArray(in_.array<33>()));
            default:
                return ShareTree::new_store_id(in_.array<16>());
        }
    }

    // Takes up to `count` children off the stack, first child deepest.
    static std::vector<ShareTree> pop(std::vector<ShareTree>& stack, std::size_t count) {
        const std::size_t taken = std::min(count, stack.size());
        std::vector<ShareTree> children(std::make_move_iterator(stack.end() - static_cast<std::ptrdiff_t>(taken)),
                                        std::make_move_iterator(stack.end()));
        stack.erase(stack.end() - static_cast<std::ptrdiff_t>(taken), stack.end());
        return children;
    }

    void compound(unsigned kind, std::vector<ShareTree>& stack) {
        const std::uint8_t count = in_.byte();
        // A compound its constructor refuses (types, depth) is left out.
        const auto keep = [&](auto built) {
            if (built) stack.push_back(std::move(built).value());
        };
        switch (kind) {
            case 12: {
                auto children = pop(stack, 1 + count % 4);
                auto inner = children.empty() ? tavex_type::TavexType::new_shamir_share_integer()
                                              : children.front().to_type();
                keep(ShareTree::new_array(std::move(inner), std::move(children)));
                break;
            }
            case 13: {
                auto children = pop(stack, 2);
                if (children.size() == 2) {
                    keep(ShareTree::new_tuple(std::move(children[0]), std::move(children[1])));
                }
                break;
            }
            case 14:
                keep(ShareTree::new_n_tuple(pop(stack, count % 4)));
                break;
            default: {
                ShareTree::ObjectMap members;
                for (ShareTree& child : pop(stack, count % 4)) {
                    std::string name(1, static_cast<char>('a' + in_.byte() % 4));
                    members.insert_or_assign(std::move(name), std::move(child));
                }
                keep(ShareTree::new_object(std::move(members)));
            }
        }
    }

    Reader& in_;
    const Prime& prime_;
    std::size_t party_count_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(std::span(data, size));
    const std::size_t prime = in.byte() % 3;
    const std::size_t party_count = 1 + in.byte() % kMaxParties;
    const std::size_t degree = in.byte() % party_count;

    zarnel_client_core::PartyShareTrees jar(party_count);
    for (std::size_t entry = 0; entry < kMaxEntries && !in.done(); ++entry) {
        const auto holder = party(static_cast<std::uint8_t>(1 + in.byte() % 8));
        zarnel_client_core::NamedShareTrees named;
        const std::size_t names = in.byte() % 4;
        for (std::size_t i = 0; i < names; ++i) {
            std::string name(1, static_cast<char>('a' + in.byte() % 4));
            named.insert_or_assign(std::move(name),
                                   TreeBuilder(in, kPrimes[prime], party_count).tree());
        }
        (void)jar.add_element(holder, std::move(named));
    }
    auto result = masker(prime, party_count, degree).unmask(jar);
    // Display texts of every outcome are made too: they walk the same trees.
    if (!result) (void)result.error().to_string();
    return 0;
}
