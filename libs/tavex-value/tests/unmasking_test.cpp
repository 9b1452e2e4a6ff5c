/*
 * Tests the full road from clear named values to per-party encoded share sets and back again, for
 * three safe primes. mask masks a ClearSet with the fixture's sharer and encodes each party's set.
 * jar_of shuffles those sets and packs them into a PartyJar, and unmask calls
 * tavex_values_encrypted_to_tavex_values_clear with the same sharer. Tests cover round trips of
 * every value kind, threshold and party checks, tampered or mismatched trees, blob size checks and
 * ECDSA completeness, each by its exact error text. Helpers at file scope build values and rewrite
 * single nodes inside encoded trees.
 */
#include "tavex_value/encrypted/unmasking.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tavex_value/encoders.hpp"
#include "tavex_value/encrypted/masking.hpp"

namespace tavex_value::encrypted {
namespace {

using basic_types::PartyId;
using basic_types::PartyJar;
using tavex_type::TavexType;
using ClearValue = TavexValue<Clear>;
using EncodedValue = TavexValue<Encrypted<Encoded>>;
using EncodedSet = NamedValues<Encrypted<Encoded>>;
using ClearSet = NamedValues<Clear>;

// Each distinct byte gives a distinct party id.
PartyId party(std::uint8_t byte) {
    return PartyId(std::vector<std::uint8_t>{byte});
}

// The dereference assumes the value is non-zero; every caller passes a non-zero r or s.
ecdsa_keypair::NonZero<ecdsa_keypair::Scalar> scalar_of(const math_lib::Uint256& value) {
    return *ecdsa_keypair::NonZero<ecdsa_keypair::Scalar>::from(
        ecdsa_keypair::Scalar::from_uint(value).value());
}

ecdsa_keypair::EcdsaPrivateKey private_key() {
    std::array<std::uint8_t, 32> bytes{};
    bytes[0] = 0x3c;
    bytes[31] = 0x99;
    return ecdsa_keypair::EcdsaPrivateKey::from_bytes(bytes).value();
}

// r takes a small 64-bit value, while s takes a full 256-bit value so that the high-s case can be
// built.
ecdsa_keypair::EcdsaSignature signature(std::uint64_t r, const math_lib::Uint256& s) {
    return ecdsa_keypair::EcdsaSignature{scalar_of(math_lib::Uint256::from_u64(r)), scalar_of(s)};
}

// The bytes go 251, 244, 237, … wrapping modulo 256. Because 7 is odd, they repeat only every 256
// bytes, so a shifted chunk shows up.
std::vector<std::uint8_t> bytes_of(std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(251 - 7 * i);
    return bytes;
}

// Members are inserted in list order, and that order is what member_names checks later. A repeated
// name would replace the earlier value.
template <class V>
ClearValue object_of(std::vector<std::pair<std::string, V>> members) {
    typename V::ObjectMap map;
    for (auto& [name, value] : members) map.insert_or_assign(name, std::move(value));
    return V::new_object(std::move(map)).value();
}

// The fold pushes the arguments in call order.
template <class... V>
std::vector<ClearValue> list(V... values) {
    std::vector<ClearValue> out;
    (out.push_back(std::move(values)), ...);
    return out;
}

ClearValue secret_int(long value) {
    return ClearValue::new_secret_integer(TavexInt(value));
}

// Member names in order, which object equality does not look at.
std::vector<std::string> member_names(const ClearValue& object) {
    // Reads names in stored order because EXPECT_EQ on objects would not catch a reordering.
    std::vector<std::string> names;
    for (const auto& [name, member] : object.as_object()->values) names.push_back(name);
    return names;
}

template <class P>
class Unmasking : public testing::Test {
  protected:
    using Sharer = shamir_sharing::ShamirSecretSharer<P>;
    using PartySets = std::vector<std::pair<PartyId, EncodedSet>>;

    // Five parties, degree 2: any three recover a secret.
    const Sharer sharer =
        Sharer::create(PartyId(), 2, {party(5), party(1), party(4), party(2), party(3)}).value();
    // h = (p − 1) / 2 is the largest positive signed value and −h the most negative, which
    // every_kind uses as bounds.
    const mpz_class p = P::kModulus.to_biguint();
    const mpz_class h = (p - 1) / 2;

    // Every party's encoded named set, in ascending party order.
    PartySets mask(ClearSet values) const {
        auto jar = tavex_values_clear_to_tavex_values_encrypted<P>(std::move(values), sharer);
        EXPECT_TRUE(jar) << jar.error().to_string();
        PartySets sets;
        // into_elements yields each owner with its named set, and each set is encoded separately
        // for that prime.
        for (auto& [owner, named] : std::move(jar).value().into_elements()) {
            sets.emplace_back(owner, encode<P>(std::move(named)).value());
        }
        return sets;
    }

    // The sets handed over in a shuffled order; the jar puts them in party order.
    static PartyJar<EncodedSet> jar_of(PartySets sets, std::uint32_t seed = 7) {
        // A seeded mt19937 makes the shuffle repeatable. Different seeds change the order in which
        // sets reach the jar, which the jar must absorb.
        std::mt19937 shuffle(seed);
        std::ranges::shuffle(sets, shuffle);
        // The jar is sized to the number of sets, and each add is checked so that a refused party
        // shows up.
        PartyJar<EncodedSet> jar(sets.size());
        for (auto& [owner, named] : sets) EXPECT_TRUE(jar.add_element(owner, std::move(named)));
        return jar;
    }

    basic_types::Result<ClearSet, EncryptedToClearError> unmask(
        const PartyJar<EncodedSet>& jar) const {
        return tavex_values_encrypted_to_tavex_values_clear<P>(jar, sharer);
    }

    // Returns "no failure" when unmasking succeeds, so the comparison against an expected error
    // text also fails visibly in that case.
    std::string failure(const PartySets& sets) const {
        const auto result = unmask(jar_of(sets));
        EXPECT_FALSE(result);
        return result ? std::string("no failure") : result.error().to_string();
    }

    // A set holding every kind of value, compounds nested in every way.
    ClearSet every_kind() const {
        // Blob lengths straddle the chunk boundary: 0 gives no chunks, c gives exactly one, c + 1
        // gives two, and 2c + 3 gives three.
        constexpr std::size_t c = blob_chunk_size<P>();
        ClearSet set;
        set.emplace("integer", ClearValue::new_integer(TavexInt(-5)));
        // The public integer at h and the secrets at h and −h sit on the edges of the signed
        // range, and p − 1 on the edge of the unsigned range.
        set.emplace("integer_max", ClearValue::new_integer(TavexInt(mpz_class(h))));
        set.emplace("unsigned", ClearValue::new_unsigned_integer(TavexUint(p - 1)));
        set.emplace("boolean", ClearValue::new_boolean(true));
        set.emplace("secret_max", ClearValue::new_secret_integer(TavexInt(mpz_class(h))));
        set.emplace("secret_min", ClearValue::new_secret_integer(TavexInt(mpz_class(-h))));
        set.emplace("secret_minus_one", secret_int(-1));
        set.emplace("secret_zero", secret_int(0));
        set.emplace("secret_unsigned", ClearValue::new_secret_unsigned_integer(TavexUint(p - 1)));
        set.emplace("secret_true", ClearValue::new_secret_boolean(true));
        set.emplace("secret_false", ClearValue::new_secret_boolean(false));
        set.emplace("blob_empty", ClearValue::new_secret_blob(std::vector<std::uint8_t>()));
        set.emplace("blob_one_chunk", ClearValue::new_secret_blob(bytes_of(c)));
        set.emplace("blob_two_chunks", ClearValue::new_secret_blob(bytes_of(c + 1)));
        set.emplace("blob_long", ClearValue::new_secret_blob(bytes_of(100)));
        set.emplace("key", ClearValue::new_ecdsa_private_key(private_key()));
        set.emplace("signature", ClearValue::new_ecdsa_signature(
                                     signature(3, math_lib::Uint256::from_u64(1234567))));
        std::array<std::uint8_t, 32> digest{};
        digest.fill(0xd1);
        set.emplace("digest", ClearValue::new_ecdsa_digest_message(digest));
        std::array<std::uint8_t, 33> public_key{};
        public_key[0] = 0x02;
        public_key[32] = 0x77;
        set.emplace("public_key", ClearValue::new_ecdsa_public_key(
                                      ecdsa_keypair::EcdsaPublicKeyArray(public_key)));
        std::array<std::uint8_t, 16> store_id{};
        store_id[15] = 0x42;
        set.emplace("store_id", ClearValue::new_store_id(store_id));
        set.emplace("array", ClearValue::new_array_non_empty(
                                 list(secret_int(10), secret_int(-20), secret_int(30)))
                                 .value());
        set.emplace(
            "tuple_of_tuple",
            ClearValue::new_tuple(
                ClearValue::new_tuple(secret_int(1), ClearValue::new_boolean(false)).value(),
                ClearValue::new_secret_blob(bytes_of(2 * c + 3)))
                .value());
        set.emplace("n_tuple", ClearValue::new_n_tuple(
                                   list(ClearValue::new_tuple(secret_int(4), secret_int(5)).value(),
                                        ClearValue::new_unsigned_integer(TavexUint(6u))))
                                   .value());
        // The members y, x, a are not in alphabetical order, so a round trip that sorted them
        // would fail member_names.
        set.emplace("object",
                    object_of<ClearValue>(
                        {{"y", ClearValue::new_secret_boolean(true)},
                         {"x", ClearValue::new_tuple(secret_int(7), secret_int(8)).value()},
                         {"a", ClearValue::new_store_id(store_id)}}));
        set.emplace("array_of_objects",
                    ClearValue::new_array_non_empty(
                        list(object_of<ClearValue>({{"k", secret_int(1)}, {"v", secret_int(2)}}),
                             object_of<ClearValue>({{"k", secret_int(3)}, {"v", secret_int(4)}})))
                        .value());
        // Empty compounds hold no leaves at all, so they must pass through without any share to
        // recover.
        set.emplace("empty_n_tuple", ClearValue::new_n_tuple({}).value());
        set.emplace("empty_object", object_of<ClearValue>({}));
        return set;
    }
};

using SafePrimes =
    testing::Types<math_lib::U64SafePrime, math_lib::U128SafePrime, math_lib::U256SafePrime>;
TYPED_TEST_SUITE(Unmasking, SafePrimes);

// The integers that come back are made through gmp_memory: GMP allocates nothing of its own
// on either road.
TYPED_TEST(Unmasking, GmpAllocatesNothingOfItsOwn) {
    ClearSet input = this->every_kind();
    // Everything between the two snapshots (masking, encoding and unmasking) is counted, so equal
    // counters cover both directions.
    const math_lib::gmp_memory::Usage before = math_lib::gmp_memory::usage();
    const auto output = this->unmask(this->jar_of(this->mask(input)));
    const math_lib::gmp_memory::Usage after = math_lib::gmp_memory::usage();
    ASSERT_TRUE(output) << output.error().to_string();
    EXPECT_EQ(after.unreserved, before.unreserved);
    EXPECT_EQ(after.fell_through, before.fell_through);
}

// Three seeds give three arrival orders into the jar, and each must give back the same set.
TYPED_TEST(Unmasking, RoundTripsEveryKindOfValue) {
    const ClearSet input = this->every_kind();
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        const auto output = this->unmask(this->jar_of(this->mask(input), seed));
        ASSERT_TRUE(output) << output.error().to_string();
        ASSERT_EQ(output->size(), input.size());
        for (const auto& [name, value] : input) {
            ASSERT_TRUE(output->contains(name)) << name;
            EXPECT_EQ(output->at(name), value) << name;
        }
        // Object equality ignores order, so member order is checked separately here.
        EXPECT_EQ(member_names(output->at("object")), (std::vector<std::string>{"y", "x", "a"}));
    }
}

// Masking does not change a high s; unmasking returns the low-s twin, so this round trip
// deliberately does not give back the input.
TYPED_TEST(Unmasking, SignaturesComeBackInLowSForm) {
    // s = N − 2 is in the upper half; its low-s twin is 2.
    const auto high = signature(9, ecdsa_keypair::kCurveOrder - math_lib::Uint256::from_u64(2));
    ClearSet input;
    input.emplace("signature", ClearValue::new_ecdsa_signature(high));
    const auto output = this->unmask(this->jar_of(this->mask(std::move(input))));
    ASSERT_TRUE(output) << output.error().to_string();
    const auto* recovered = output->at("signature").as_ecdsa_signature();
    ASSERT_NE(recovered, nullptr);
    EXPECT_FALSE(*recovered == high);
    EXPECT_EQ(*recovered, signature(9, math_lib::Uint256::from_u64(2)));
}

// Five parties give ten three-party subsets, and each must recover every value in its own separate
// call.
TYPED_TEST(Unmasking, AnyThresholdOfPartiesRecoversAndFewerFail) {
    ClearSet input;
    input.emplace("secret", secret_int(-77));
    input.emplace("blob", ClearValue::new_secret_blob(bytes_of(40)));
    input.emplace("array", ClearValue::new_array_non_empty(
                               list(ClearValue::new_secret_unsigned_integer(TavexUint(1u)),
                                    ClearValue::new_secret_unsigned_integer(TavexUint(2u))))
                               .value());
    input.emplace("public", ClearValue::new_integer(TavexInt(12)));
    const auto sets = this->mask(input);

    // Every subset of three of the five parties, in one call after another.
    for (std::size_t a = 0; a < sets.size(); ++a) {
        for (std::size_t b = a + 1; b < sets.size(); ++b) {
            for (std::size_t c = b + 1; c < sets.size(); ++c) {
                const auto output = this->unmask(this->jar_of({sets[a], sets[b], sets[c]}));
                ASSERT_TRUE(output) << output.error().to_string();
                EXPECT_EQ(*output, input) << a << b << c;
            }
        }
    }
    // Two parties (the degree) interpolate a polynomial of too low a degree.
    const auto only = [&](const char* name) {
        typename TestFixture::PartySets two;
        // Parties 1 and 3 each keep only the named value, so the failure text belongs to that one
        // leaf.
        for (std::size_t i : {1u, 3u}) {
            EncodedSet set;
            set.emplace(name, sets[i].second.at(name));
            two.emplace_back(sets[i].first, std::move(set));
        }
        return two;
    };
    EXPECT_EQ(this->failure(only("secret")), "SecretInteger could not be recovered from shares");
    EXPECT_EQ(this->failure(only("blob")), "blob could not be recovered from shares");
    // For the array, the error names the element type, SecretUnsignedInteger, because recovery
    // fails at the element leaves.
    EXPECT_EQ(this->failure(only("array")),
              "SecretUnsignedInteger could not be recovered from shares");
    // Public values need no threshold.
    EXPECT_TRUE(this->unmask(this->jar_of(only("public"))));
}

// Six sets are sent, with party(9) carrying party 1's copy. An unknown party makes the secret fail
// instead of being ignored.
TYPED_TEST(Unmasking, APartyOutsideTheSharerFails) {
    ClearSet input;
    input.emplace("secret", secret_int(5));
    auto sets = this->mask(std::move(input));
    sets.emplace_back(party(9), sets.front().second);
    EXPECT_EQ(this->failure(sets), "SecretInteger could not be recovered from shares");
}

TYPED_TEST(Unmasking, TamperedPublicCopiesDoNotMatch) {
    ClearSet input;
    input.emplace("public", ClearValue::new_integer(TavexInt(12)));
    auto sets = this->mask(std::move(input));
    // Another number in the same encoding, which would decode fine.
    sets[3].second.at("public") =
        EncodedValue::new_integer(math_lib::ModularNumber<TypeParam>::from_u32(13).encode());
    EXPECT_EQ(this->failure(sets), "provided encrypted Integer do not match");
}

// Party 3 sends a deviating tree while the other four send the usual one. The error names the
// deviating node's type at the point where the shapes first differ.
TYPED_TEST(Unmasking, ShapesThatDifferFromTheFirstPartyFail) {
    using Element = math_lib::ModularNumber<TypeParam>;
    const auto share = [](std::uint32_t n) {
        return EncodedValue::new_shamir_share_integer(Element::from_u32(n).encode());
    };
    const auto array = [&](std::size_t length) {
        std::vector<EncodedValue> values;
        for (std::size_t i = 0; i < length; ++i) values.push_back(share(1));
        return EncodedValue::new_array(TavexType::new_shamir_share_integer(), std::move(values))
            .value();
    };
    const auto tuple = EncodedValue::new_tuple(share(1), share(2)).value();
    std::vector<EncodedValue> pair;
    pair.push_back(share(1));
    pair.push_back(share(2));
    const auto n_tuple = EncodedValue::new_n_tuple(pair).value();
    const auto object = [&](const char* first, const char* second) {
        EncodedValue::ObjectMap members;
        members.insert_or_assign(first, share(1));
        members.insert_or_assign(second, share(2));
        return EncodedValue::new_object(std::move(members)).value();
    };
    struct Case {
        EncodedValue usual;
        EncodedValue deviating;
    };
    // Objects differ by a member name, or only by member order, so order counts as part of an
    // object's shape.
    const std::vector<Case> cases = {
        {tuple, n_tuple},
        {array(3), array(2)},
        {n_tuple, EncodedValue::new_n_tuple({share(1)}).value()},
        {object("a", "b"), object("a", "c")},
        {object("a", "b"), object("b", "a")},
        {tuple, share(1)},
        // Deeper down: the right side of a tuple.
        {EncodedValue::new_tuple(share(1), array(2)).value(),
         EncodedValue::new_tuple(share(1), array(1)).value()},
    };
    for (const Case& c : cases) {
        typename TestFixture::PartySets sets;
        for (std::uint8_t i = 1; i <= 5; ++i) {
            EncodedSet set;
            set.emplace("value", i == 3 ? c.deviating : c.usual);
            sets.emplace_back(party(i), std::move(set));
        }
        // When both trees are tuples, the mismatch is found one level down in the right child, so
        // the expected text uses that child's type.
        const EncodedValue& reported =
            c.deviating.is_tuple() && c.usual.is_tuple() ? c.deviating.child(1) : c.deviating;
        EXPECT_EQ(this->failure(sets), "invalid type: " + reported.to_type().to_string());
    }
}

TYPED_TEST(Unmasking, BlobCopiesMustAgreeOnTheirSize) {
    using Element = math_lib::ModularNumber<TypeParam>;
    // 2c + 1 bytes make three chunks, and the rewrites below move the size or chunk count away
    // from that.
    constexpr std::uint64_t c = blob_chunk_size<TypeParam>();
    ClearSet input;
    input.emplace("blob", ClearValue::new_secret_blob(bytes_of(2 * c + 1)));
    const auto sets = this->mask(std::move(input));

    // Each case rewrites the blob of one party, or of every party.
    using Rewrite = std::pair<std::vector<math_lib::EncodedModularNumber>, std::uint64_t>;
    // Rewrites party `victim`'s blob, or every party's blob when victim equals the number of sets.
    const auto with = [&](std::size_t victim, auto rewrite) {
        auto tampered = sets;
        for (std::size_t i = 0; i < tampered.size(); ++i) {
            if (victim != i && victim != tampered.size()) continue;
            EncodedValue& leaf = tampered[i].second.at("blob");
            // Copies the chunks and size out so the rewrite can change them before the blob is
            // rebuilt.
            Rewrite blob{leaf.as_secret_blob()->values(), leaf.as_secret_blob()->original_size()};
            rewrite(blob);
            leaf = EncodedValue::new_secret_blob(
                BlobPrimitiveType<math_lib::EncodedModularNumber>(blob.first, blob.second));
        }
        return this->failure(tampered);
    };
    const std::size_t everyone = sets.size();
    // The first three cases make one party's copy disagree with the others on the size or the
    // number of chunks.
    EXPECT_EQ(with(2, [](Rewrite& b) { b.second -= 1; }), "wrong blob size");
    EXPECT_EQ(with(2, [](Rewrite& b) { b.first.pop_back(); }), "wrong blob size");
    EXPECT_EQ(with(2, [](Rewrite& b) { b.first.push_back(b.first.back()); }), "wrong blob size");
    EXPECT_EQ(with(0, [](Rewrite& b) { b.first.pop_back(); }), "wrong blob size");
    // All copies agree, but the length needs another chunk count.
    EXPECT_EQ(with(everyone, [&](Rewrite& b) { b.second = 3 * c + 1; }), "wrong blob size");
    EXPECT_EQ(with(everyone, [&](Rewrite& b) { b.second = 2 * c; }), "wrong blob size");
    EXPECT_EQ(with(everyone,
                   [&](Rewrite& b) {
                       b.first.clear();
                       b.second = 1;
                   }),
              "wrong blob size");
    // A share of the right count but another prime's width.
    EXPECT_EQ(with(1,
                   [](Rewrite& b) {
                       // The chunk count is right, but one chunk is kBytes + 8 wide under this
                       // prime's tag.
                       b.first[0] = math_lib::EncodedModularNumber::new_unchecked(
                           std::vector<std::uint8_t>(TypeParam::kBytes + 8),
                           Element::ZERO.encode().modulo());
                   }),
              "invalid value length");
}

TYPED_TEST(Unmasking, ASignatureCopyThatIsAShamirShareFails) {
    ClearSet input;
    input.emplace("signature",
                  ClearValue::new_ecdsa_signature(signature(3, math_lib::Uint256::from_u64(4))));
    auto sets = this->mask(std::move(input));
    // Party 2's signature copy becomes a Shamir share, and the error names that variant.
    sets[2].second.at("signature") = EncodedValue::new_shamir_share_integer(
        math_lib::ModularNumber<TypeParam>::from_u32(1).encode());
    EXPECT_EQ(this->failure(sets), "invalid type: ShamirShareInteger");
}

TYPED_TEST(Unmasking, KeysAndSignaturesNeedEveryShare) {
    ClearSet input;
    input.emplace("key", ClearValue::new_ecdsa_private_key(private_key()));
    auto keys = this->mask(std::move(input));
    // Dropping the last set leaves four parties. That is above the degree-2 threshold, but the key
    // needs every party's share.
    keys.pop_back();
    EXPECT_EQ(this->failure(keys), "EcdsaPrivateKey could not be recovered from shares");

    ClearSet signed_input;
    signed_input.emplace(
        "signature", ClearValue::new_ecdsa_signature(signature(3, math_lib::Uint256::from_u64(4))));
    auto signatures = this->mask(std::move(signed_input));
    const auto* share = signatures[1].second.at("signature").as_ecdsa_signature();
    // Only r changes, to one, so the copies no longer share a single r.
    signatures[1].second.at("signature") = EncodedValue::new_ecdsa_signature(
        ecdsa_keypair::EcdsaSignatureShare{ecdsa_keypair::Scalar::one(), share->sigma});
    EXPECT_EQ(this->failure(signatures), "EcdsaSignature could not be recovered from shares");
}

// An empty blob has no chunk share to recover, yet it is a secret like any other: too few of
// the sharer's parties, or a party it does not know, recover none, alone or inside a compound.
TYPED_TEST(Unmasking, AnEmptyBlobNeedsTheThresholdLikeEverySecret) {
    using Blob = BlobPrimitiveType<math_lib::EncodedModularNumber>;
    const ClearValue empty = ClearValue::new_secret_blob(std::vector<std::uint8_t>());
    ClearSet input;
    input.emplace("blob", empty);
    input.emplace("array", ClearValue::new_array_non_empty(list(empty, empty)).value());
    input.emplace("tuple",
                  ClearValue::new_tuple(ClearValue::new_integer(TavexInt(1)), empty).value());
    // Parties 0, 2 and 4 meet the threshold, so the empty blobs recover, alone and inside
    // compounds.
    const auto sets = this->mask(input);
    const auto output = this->unmask(this->jar_of({sets[0], sets[2], sets[4]}));
    ASSERT_TRUE(output) << output.error().to_string();
    EXPECT_EQ(*output, input);

    // The named value of the parties at `positions`, each party once.
    const auto only = [&](const std::string& name, std::vector<std::size_t> positions) {
        // Each chosen party contributes only the named value, at most once.
        typename TestFixture::PartySets chosen;
        for (const std::size_t i : positions) {
            EncodedSet set;
            set.emplace(name, sets[i].second.at(name));
            chosen.emplace_back(sets[i].first, std::move(set));
        }
        return chosen;
    };
    const auto stranger = [] {
        EncodedSet set;
        // The stranger's blob is empty and well formed, so only its unknown party makes it fail.
        set.emplace("blob", EncodedValue::new_secret_blob(Blob({}, 0)));
        return std::pair(party(9), std::move(set));
    };
    auto with_stranger = only("blob", {0, 1, 2});
    with_stranger.push_back(stranger());
    // One party adds a name that no other party returned.
    auto injected = sets;
    // Only party 3 returns "injected", so that name has one party, which is below the threshold.
    injected[3].second.emplace("injected", sets[3].second.at("blob"));

    const std::vector<std::pair<std::string, typename TestFixture::PartySets>> refused{
        {"one party", only("blob", {2})},
        {"the degree's count of parties", only("blob", {0, 4})},
        {"a party outside the sharer", {stranger()}},
        {"three parties and one outside the sharer", with_stranger},
        {"a name that one party added", injected},
        {"in an array", only("array", {1, 3})},
        {"in a tuple", only("tuple", {1, 3})},
    };
    for (const auto& [label, refused_sets] : refused) {
        EXPECT_EQ(this->failure(refused_sets), "blob could not be recovered from shares") << label;
    }
}

// A key or signature dealt among two parties, handed to a sharer of three: from two of its
// parties, or from two it does not know, it is not every party's share.
TYPED_TEST(Unmasking, AKeyDealtAmongOtherPartiesIsRefused) {
    using Sharer = typename TestFixture::Sharer;
    // Both sharers have degree 1. The dealer has two parties and `three` has three, with the first
    // two in common.
    const Sharer dealer = Sharer::create(PartyId(), 1, {party(1), party(2)}).value();
    const Sharer three = Sharer::create(PartyId(), 1, {party(1), party(2), party(3)}).value();
    ClearSet input;
    input.emplace("key", ClearValue::new_ecdsa_private_key(private_key()));
    input.emplace("signature",
                  ClearValue::new_ecdsa_signature(signature(3, math_lib::Uint256::from_u64(4))));
    auto masked = tavex_values_clear_to_tavex_values_encrypted<TypeParam>(input, dealer).value();
    typename TestFixture::PartySets sets;
    for (auto& [owner, named] : std::move(masked).into_elements()) {
        sets.emplace_back(owner, encode<TypeParam>(std::move(named)).value());
    }
    const auto unmask = [&](const Sharer& sharer, const std::vector<PartyId>& holders,
                            const std::string& name) {
        PartyJar<EncodedSet> jar(holders.size());
        // sets[i] is handed over under holders[i]. In the second case, the shares of parties 1 and
        // 2 arrive under the ids 7 and 8.
        for (std::size_t i = 0; i < holders.size(); ++i) {
            EncodedSet set;
            set.emplace(name, sets[i].second.at(name));
            EXPECT_TRUE(jar.add_element(holders[i], std::move(set)));
        }
        return tavex_values_encrypted_to_tavex_values_clear<TypeParam>(jar, sharer);
    };
    for (const std::string name : {"key", "signature"}) {
        // Under the dealer's own sharer, the two shares are every share and recover the input.
        const auto dealt = unmask(dealer, {party(1), party(2)}, name);
        ASSERT_TRUE(dealt) << dealt.error().to_string();
        EXPECT_EQ(dealt->at(name), input.at(name));

        const std::string text = (name == "key" ? "EcdsaPrivateKey" : "EcdsaSignature") +
                                 std::string(" could not be recovered from shares");
        // Under `three`, parties 1 and 2 are not all of its parties, and 7 and 8 are unknown to
        // it, so both are refused.
        for (const std::vector<PartyId>& holders :
             {std::vector{party(1), party(2)}, std::vector{party(7), party(8)}}) {
            const auto refused = unmask(three, holders, name);
            ASSERT_FALSE(refused) << name;
            EXPECT_EQ(refused.error().to_string(), text);
        }
    }
}

// `root` with the node at `path` (child positions from the root down) replaced by `leaf`.
// The test trees are a few levels deep, so the helper recurses.
EncodedValue replaced(const EncodedValue& root, std::span<const std::size_t> path,
                      EncodedValue leaf) {
    // An empty path replaces the root itself. Otherwise each child is copied, and only the one on
    // the path is rebuilt recursively.
    if (path.empty()) return leaf;
    std::vector<EncodedValue> children;
    for (std::size_t i = 0; i < root.child_count(); ++i) {
        children.push_back(i == path.front() ? replaced(root.child(i), path.subspan(1), leaf)
                                             : root.child(i));
    }
    // The test paths pass only through tuples, n-tuples and objects. Every other kind falls to the
    // object branch, which takes member names by position from the original.
    switch (root.to_type_kind()) {
        case TavexTypeKind::Tuple:
            return EncodedValue::new_tuple(std::move(children[0]), std::move(children[1])).value();
        case TavexTypeKind::NTuple:
            return EncodedValue::new_n_tuple(std::move(children)).value();
        default: {
            EncodedValue::ObjectMap members;
            for (std::size_t i = 0; i < children.size(); ++i) {
                members.insert_or_assign(root.as_object()->values.entry(i).first,
                                         std::move(children[i]));
            }
            return EncodedValue::new_object(std::move(members)).value();
        }
    }
}

// The same share bytes under another share variant.
EncodedValue relabelled(const EncodedValue& share) {
    // The dereference assumes an integer share, as in the relabelling cases.
    return EncodedValue::new_shamir_share_boolean(*share.as_shamir_share_integer());
}

// One bit flipped in a share of an integer, or in the second chunk of a blob.
EncodedValue flipped(const EncodedValue& leaf) {
    // Flips bit zero of the first byte and keeps the modulo tag, so only the value changes.
    const auto flip = [](const math_lib::EncodedModularNumber& number) {
        std::vector<std::uint8_t> bytes = number.as_bytes();
        bytes[0] ^= 1;
        return math_lib::EncodedModularNumber::new_unchecked(std::move(bytes), number.modulo());
    };
    if (const auto* blob = leaf.as_secret_blob()) {
        auto chunks = blob->values();
        // The blob in this test has three chunks, so index 1 exists.
        chunks[1] = flip(chunks[1]);
        return EncodedValue::new_secret_blob(
            BlobPrimitiveType<math_lib::EncodedModularNumber>(chunks, blob->original_size()));
    }
    if (const auto* share = leaf.as_shamir_share_integer()) {
        return EncodedValue::new_shamir_share_integer(flip(*share));
    }
    // Any other leaf is treated as an unsigned integer share.
    return EncodedValue::new_shamir_share_unsigned_integer(
        flip(*leaf.as_shamir_share_unsigned_integer()));
}

// Tampered and partial share trees give an error, never another value. The walk meets the
// object first, then the signature, the blob and the first secret.
TYPED_TEST(Unmasking, TamperedTreesNeverGiveAnotherValue) {
    constexpr std::size_t c = blob_chunk_size<TypeParam>();
    // The value is built by a lambda so that two independent maskings of equal input can be made.
    const auto value = [] {
        ClearSet input;
        input.emplace(
            "v", ClearValue::new_n_tuple(
                     list(secret_int(-7),
                          ClearValue::new_tuple(
                              ClearValue::new_secret_blob(bytes_of(2 * c + 1)),
                              ClearValue::new_ecdsa_signature(
                                  signature(3, math_lib::Uint256::from_u64(4))))
                              .value(),
                          object_of<ClearValue>(
                              {{"k", ClearValue::new_secret_unsigned_integer(TavexUint(9u))}})))
                     .value());
        return input;
    };
    const auto sets = this->mask(value());
    // The second masking is used only to give one party a tree from another dealing.
    const auto other_masking = this->mask(value());
    using Sets = typename TestFixture::PartySets;
    using Path = std::vector<std::size_t>;
    // Party `victim`'s tree with the node at `path` rewritten.
    const auto rewrite = [&](std::size_t victim, Path path, auto change) {
        Sets tampered = sets;
        EncodedValue& root = tampered[victim].second.at("v");
        const EncodedValue* node = &root;
        // Finds the node at the path so that the change can read the original leaf.
        for (const std::size_t i : path) node = &node->child(i);
        root = replaced(root, path, change(*node));
        return tampered;
    };
    struct Case {
        const char* attack;
        Sets sets;
        std::string expected;
    };
    // Four parties still meet the threshold for the secrets, so a missing party fails first at the
    // signature, which needs every share. Swapped or foreign trees fail at the object member,
    // which the walk meets first.
    const std::vector<Case> cases = {
        {"one party's trees missing", Sets(sets.begin(), sets.end() - 1),
         "EcdsaSignature could not be recovered from shares"},
        {"the first party's share relabelled", rewrite(0, {0}, relabelled),
         "invalid type: ShamirShareInteger"},
        {"another party's share relabelled", rewrite(3, {0}, relabelled),
         "invalid type: ShamirShareBoolean"},
        {"a bit of a share flipped", rewrite(2, {0}, flipped),
         "SecretInteger could not be recovered from shares"},
        {"a bit of a blob chunk flipped", rewrite(4, {1, 0}, flipped),
         "blob could not be recovered from shares"},
        {"a bit of a member's share flipped", rewrite(1, {2, 0}, flipped),
         "SecretUnsignedInteger could not be recovered from shares"},
        {"two parties' trees swapped",
         [&] {
             Sets swapped = sets;
             std::swap(swapped[1].second, swapped[2].second);
             return swapped;
         }(),
         "SecretUnsignedInteger could not be recovered from shares"},
        {"one party's trees from another masking",
         [&] {
             Sets mixed = sets;
             mixed[3].second = other_masking[3].second;
             return mixed;
         }(),
         "SecretUnsignedInteger could not be recovered from shares"},
    };
    // The untouched sets unmask, so each failure below comes from its own change.
    ASSERT_TRUE(this->unmask(this->jar_of(sets)));
    for (const Case& c : cases) EXPECT_EQ(this->failure(c.sets), c.expected) << c.attack;
}

TYPED_TEST(Unmasking, AnEmptyArrayIsRefused) {
    typename TestFixture::PartySets sets;
    for (std::uint8_t i = 1; i <= 5; ++i) {
        EncodedSet set;
        set.emplace("empty",
                    EncodedValue::new_array(TavexType::new_shamir_share_integer(), {}).value());
        sets.emplace_back(party(i), std::move(set));
    }
    // An array with no elements is refused even when every party sends the same one.
    EXPECT_EQ(this->failure(sets), "only a non-empty vector is allowed");
}

TYPED_TEST(Unmasking, EmptyInputsGiveNothing) {
    // An empty jar, or parties with empty sets, give an empty result rather than an error.
    EXPECT_TRUE(this->unmask(PartyJar<EncodedSet>(0))->empty());
    typename TestFixture::PartySets empty_sets{{party(1), {}}, {party(2), {}}};
    EXPECT_TRUE(this->unmask(this->jar_of(empty_sets))->empty());

    // The single-value entry point instead treats an empty jar as an error, even when its capacity
    // is 5.
    const auto single = tavex_value_encrypted_to_tavex_value_clear<TypeParam>(
        PartyJar<EncodedValue>(5), this->sharer);
    ASSERT_FALSE(single);
    EXPECT_EQ(single.error().to_string(), "party jar provided is empty");
}

TYPED_TEST(Unmasking, ANameFromSomePartiesOnlyUsesThoseParties) {
    ClearSet input;
    input.emplace("public", ClearValue::new_integer(TavexInt(-3)));
    input.emplace("secret", secret_int(21));
    auto sets = this->mask(std::move(input));
    // Only parties 1 and 4 return the public value, parties 0, 2 and 3 the secret.
    for (const std::size_t i : {0u, 2u, 3u}) sets[i].second.erase("public");
    for (const std::size_t i : {1u, 4u}) sets[i].second.erase("secret");
    const auto output = this->unmask(this->jar_of(sets));
    ASSERT_TRUE(output) << output.error().to_string();
    EXPECT_EQ(output->at("public"), ClearValue::new_integer(TavexInt(-3)));
    EXPECT_EQ(output->at("secret"), secret_int(21));
}

TYPED_TEST(Unmasking, OneFailingNameFailsTheWholeCall) {
    ClearSet input;
    input.emplace("good", secret_int(1));
    input.emplace("tampered", ClearValue::new_boolean(true));
    auto sets = this->mask(std::move(input));
    // Party 4's public boolean is changed to another well-formed encoding. The mismatch fails the
    // whole call, so "good" is not returned either.
    sets[4].second.at("tampered") =
        EncodedValue::new_boolean(math_lib::ModularNumber<TypeParam>::ZERO.encode());
    EXPECT_EQ(this->failure(sets), "provided encrypted Boolean do not match");
}

TYPED_TEST(Unmasking, DeepValuesRoundTrip) {
    // A secret wrapped in 99 arrays (depth 100), and a chain of 99 tuples.
    ClearValue arrays = secret_int(-8);
    ClearValue tuples = ClearValue::new_secret_boolean(true);
    // 99 iterations wrap the starting leaf, giving a depth of 100 for both chains. The booleans
    // alternate so that a dropped level would show.
    for (int level = 1; level < 100; ++level) {
        arrays = ClearValue::new_array_non_empty(list(std::move(arrays))).value();
        tuples = ClearValue::new_tuple(ClearValue::new_boolean(level % 2 == 0), std::move(tuples))
                     .value();
    }
    ClearSet input;
    input.emplace("arrays", std::move(arrays));
    input.emplace("tuples", std::move(tuples));
    const auto output = this->unmask(this->jar_of(this->mask(input)));
    ASSERT_TRUE(output) << output.error().to_string();
    EXPECT_EQ(*output, input);
}

// Shares masked and encoded under the 64-bit prime are unmasked under the 128-bit one, and the
// modulo tag check refuses them.
TEST(UnmaskingPrimes, SharesOfAnotherPrimeDoNotDecode) {
    std::vector<PartyId> parties = {party(1), party(2), party(3)};
    const auto small =
        shamir_sharing::ShamirSecretSharer<math_lib::U64SafePrime>::create(PartyId(), 1, parties)
            .value();
    const auto large =
        shamir_sharing::ShamirSecretSharer<math_lib::U128SafePrime>::create(PartyId(), 1, parties)
            .value();
    ClearSet input;
    input.emplace("secret", secret_int(2));
    auto masked = tavex_values_clear_to_tavex_values_encrypted<math_lib::U64SafePrime>(
                      std::move(input), small)
                      .value();
    PartyJar<EncodedSet> jar(3);
    for (auto& [owner, named] : std::move(masked).into_elements()) {
        ASSERT_TRUE(jar.add_element(owner, encode<math_lib::U64SafePrime>(named).value()));
    }
    const auto result =
        tavex_values_encrypted_to_tavex_values_clear<math_lib::U128SafePrime>(jar, large);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(), "modulo mismatch");
}

}  // namespace
}  // namespace tavex_value::encrypted
