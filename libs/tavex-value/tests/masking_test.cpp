/*
 * Tests the conversion of clear values into one encrypted value per party, and the encoding of
 * those values, for each of the three safe primes. The typed fixture builds one degree-1 sharer
 * for three parties given out of order. Its helpers pull each party's leaf share and recover the
 * field element through that sharer. Each test masks a clear value or tree and checks that the
 * resulting jar lists parties in ascending order. It then recovers the shares, compares the public
 * copies, or checks the error text. The encoding tests walk the encoded trees depth-first to check
 * each field element's byte width and prime tag.
 */
#include "tavex_value/encrypted/masking.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tavex_value/encoders.hpp"
#include "tavex_value/encrypted/sharing.hpp"

namespace tavex_value::encrypted {
namespace {

using basic_types::PartyId;
using ClearValue = TavexValue<Clear>;

// Builds a one-byte party id; the order checks expect party(j + 1) at position j of every jar.
PartyId party(std::uint8_t byte) {
    return PartyId(std::vector<std::uint8_t>{byte});
}

// A fixed 32-byte key with only its first and last bytes set, so every call returns an equal key
// and recovered keys can be compared against a fresh call.
ecdsa_keypair::EcdsaPrivateKey private_key() {
    std::array<std::uint8_t, 32> bytes{};
    bytes[0] = 0x11;
    bytes[31] = 0x5a;
    return ecdsa_keypair::EcdsaPrivateKey::from_bytes(bytes).value();
}

// A signature with r = 3 and s = 4, each read as a one-byte big-endian scalar; both are non-zero,
// so the NonZero wrapper can be dereferenced.
ecdsa_keypair::EcdsaSignature signature() {
    const auto scalar = [](std::uint8_t byte) {
        const std::array<std::uint8_t, 1> bytes{byte};
        return *ecdsa_keypair::NonZero<ecdsa_keypair::Scalar>::from(
            ecdsa_keypair::Scalar::from_be_bytes(bytes).value());
    };
    return ecdsa_keypair::EcdsaSignature{scalar(3), scalar(4)};
}

// insert_or_assign means a repeated name keeps its last value; values are moved out of `members`
// into the map.
ClearValue object_of(std::vector<std::pair<std::string, ClearValue>> members) {
    ClearValue::ObjectMap map;
    for (auto& [name, value] : members) map.insert_or_assign(name, std::move(value));
    return ClearValue::new_object(std::move(map)).value();
}

// Only for non-empty lists; empty arrays are built with new_array and an element type where a test
// needs them.
ClearValue array_of(std::vector<ClearValue> values) {
    return ClearValue::new_array_non_empty(std::move(values)).value();
}

// Moves each argument into the vector in argument order; elements of an initializer list are const
// and could only be copied.
template <class... V>
std::vector<ClearValue> list(V... values) {
    std::vector<ClearValue> out;
    (out.push_back(std::move(values)), ...);
    return out;
}

template <class P>
class Masking : public testing::Test {
  protected:
    using Element = math_lib::ModularNumber<P>;
    using PartyValue = TavexValue<Encrypted<P>>;
    using Sharer = shamir_sharing::ShamirSecretSharer<P>;

    // The sharer's own id is a default PartyId; `degree` is the polynomial degree, so degree + 1
    // shares are needed to recover.
    static Sharer sharer_for(std::vector<PartyId> parties, std::uint64_t degree) {
        return Sharer::create(PartyId(), degree, std::move(parties)).value();
    }

    // Parties given out of order: every result must come in ascending order.
    const Sharer sharer = sharer_for({party(3), party(1), party(2)}, 1);
    // p is the prime as an integer; h = (p - 1) / 2 is the largest signed magnitude that masking
    // accepts, as the overflow test shows (±h pass, ±(h + 1) fail). For p = 23, h = 11, and -1 is
    // stored as 22.
    const mpz_class p = P::kModulus.to_biguint();
    const mpz_class h = (p - 1) / 2;

    // Aborts the test through value() if the shares do not recover.
    Element recover(std::vector<std::pair<PartyId, Element>> shares) const {
        return sharer.recover(shares).value();
    }

    // The field element of each party's leaf, given the leaf's payload accessor.
    template <class Get>
    Element recover_leaves(const basic_types::PartyJar<PartyValue>& jar, Get get) const {
        // Collects one (owner, element) pair per party in jar order; `get` returns null when the
        // leaf is not of the expected share kind.
        std::vector<std::pair<PartyId, Element>> shares;
        for (const auto& [owner, value] : jar.elements()) {
            const Element* share = get(value);
            EXPECT_NE(share, nullptr);
            shares.emplace_back(owner, *share);
        }
        return recover(std::move(shares));
    }

    // The element's integer representative in [0, p), so a negative secret shows as p minus its
    // magnitude.
    static mpz_class canonical(const Element& element) { return element.to_unsigned_integer(); }

    // The sharer was built with parties 3, 1, 2; this checks the jar holds exactly three parties
    // in the order 1, 2, 3.
    void expect_party_order(const auto& jar) const {
        ASSERT_EQ(jar.size(), 3u);
        for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(jar.elements()[j].first, party(j + 1));
    }
};

using SafePrimes =
    testing::Types<math_lib::U64SafePrime, math_lib::U128SafePrime, math_lib::U256SafePrime>;
// Every typed test below runs once per prime width.
TYPED_TEST_SUITE(Masking, SafePrimes);

// Covers the extreme in-range values of each scalar kind and checks that each recovers from its
// three shares.
TYPED_TEST(Masking, SecretScalarsBecomeSharesThatRecover) {
    using P = TypeParam;
    using PV = typename TestFixture::PartyValue;
    // -1 recovers as p - 1, since negative integers wrap modulo p.
    const auto integer_shares =
        tavex_value_to_share<P>(ClearValue::new_secret_integer(-1), this->sharer).value();
    this->expect_party_order(integer_shares);
    EXPECT_EQ(this->canonical(this->recover_leaves(
                  integer_shares, [](const PV& v) { return v.as_shamir_share_integer(); })),
              this->p - 1);

    // -h is the smallest signed value accepted; converting the recovered element back through
    // TavexInt must give -h again, not p - h.
    const auto bound = tavex_value_to_share<P>(
        ClearValue::new_secret_integer(TavexInt(mpz_class(-this->h))), this->sharer);
    ASSERT_TRUE(bound);
    EXPECT_EQ(*TavexInt(this->recover_leaves(
                  *bound, [](const PV& v) { return v.as_shamir_share_integer(); })),
              -this->h);

    // p - 1 is the largest unsigned value that fits in the field.
    const auto unsigned_shares = tavex_value_to_share<P>(
        ClearValue::new_secret_unsigned_integer(TavexUint(mpz_class(this->p - 1))), this->sharer);
    ASSERT_TRUE(unsigned_shares);
    EXPECT_EQ(
        this->canonical(this->recover_leaves(
            *unsigned_shares, [](const PV& v) { return v.as_shamir_share_unsigned_integer(); })),
        this->p - 1);

    // Booleans are shared as the elements 1 and 0.
    for (const bool flag : {true, false}) {
        const auto boolean_shares =
            tavex_value_to_share<P>(ClearValue::new_secret_boolean(flag), this->sharer).value();
        EXPECT_EQ(this->canonical(this->recover_leaves(
                      boolean_shares, [](const PV& v) { return v.as_shamir_share_boolean(); })),
                  flag ? 1 : 0);
    }

    // Every call draws a fresh polynomial.
    const auto again =
        tavex_value_to_share<P>(ClearValue::new_secret_integer(-1), this->sharer).value();
    // Masking -1 a second time must give party 1 a different share; equal shares would mean the
    // polynomial's random coefficient was reused.
    EXPECT_NE(again.elements()[0].second, integer_shares.elements()[0].second);
}

// h + 1 and -h - 1 lie just outside the signed range and fail with Overflow whether the leaf is
// secret or public.
TYPED_TEST(Masking, OutOfRangeIntegersOverflow) {
    using P = TypeParam;
    for (const mpz_class& refused : {mpz_class(this->h + 1), mpz_class(-this->h - 1)}) {
        for (auto leaf : {ClearValue::new_secret_integer(TavexInt(mpz_class(refused))),
                          ClearValue::new_integer(TavexInt(mpz_class(refused)))}) {
            const auto shares = tavex_value_to_share<P>(leaf, this->sharer);
            ASSERT_FALSE(shares);
            EXPECT_EQ(shares.error().kind(), ClearToEncryptedError::Kind::Overflow);
            EXPECT_EQ(shares.error().to_string(), "overflow");
        }
    }
    // p itself does not fit as an unsigned value: p - 1 passes above, so p is the first value
    // refused.
    const auto unsigned_overflow = tavex_value_to_share<P>(
        ClearValue::new_secret_unsigned_integer(TavexUint(mpz_class(this->p))), this->sharer);
    ASSERT_FALSE(unsigned_overflow);
    EXPECT_EQ(unsigned_overflow.error().to_string(), "overflow");
}

// Public leaves are copied to every party rather than shared.
TYPED_TEST(Masking, PublicLeavesAreTheSameForEveryParty) {
    using P = TypeParam;
    using Element = typename TestFixture::Element;
    const auto integer = tavex_value_to_share<P>(ClearValue::new_integer(-5), this->sharer).value();
    this->expect_party_order(integer);
    for (const auto& [owner, value] : integer.elements()) {
        ASSERT_NE(value.as_integer(), nullptr);
        // -5 becomes the field element p - 5 at each of the three parties.
        EXPECT_EQ(this->canonical(*value.as_integer()), this->p - 5);
    }
    const auto boolean =
        tavex_value_to_share<P>(ClearValue::new_boolean(true), this->sharer).value();
    for (const auto& [owner, value] : boolean.elements())
        EXPECT_EQ(*value.as_boolean(), Element::ONE);

    // A store id with one non-zero byte; each party must receive it byte for byte.
    std::array<std::uint8_t, 16> store_id{};
    store_id[3] = 9;
    const auto stores =
        tavex_value_to_share<P>(ClearValue::new_store_id(store_id), this->sharer).value();
    for (const auto& [owner, value] : stores.elements()) EXPECT_EQ(*value.as_store_id(), store_id);
}

// Secret blobs are split into chunks of c bytes, and each chunk is shared as one field element.
TYPED_TEST(Masking, BlobsAreSharedChunkByChunk) {
    using P = TypeParam;
    using Element = typename TestFixture::Element;
    constexpr std::size_t c = blob_chunk_size<P>();
    // The lengths cover an empty blob, one partial chunk, exactly one chunk, one byte over, and
    // several chunks with a partial tail.
    for (const std::size_t length : {std::size_t{0}, std::size_t{2}, c, c + 1, 3 * c + 2}) {
        std::vector<std::uint8_t> bytes(length);
        // Bytes 1, 2, 3, ... make each chunk's content distinct, so a chunk recovered in the wrong
        // position would fail the comparison.
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
        const auto jar =
            tavex_value_to_share<P>(ClearValue::new_secret_blob(bytes), this->sharer).value();
        this->expect_party_order(jar);
        // Ceiling division: with c = 7 and length 3c + 2 = 23, (23 + 6) / 7 = 4 chunks; length 0
        // gives 0 chunks.
        const std::size_t chunks = (length + c - 1) / c;
        for (const auto& [owner, value] : jar.elements()) {
            ASSERT_NE(value.as_secret_blob(), nullptr);
            EXPECT_EQ(value.as_secret_blob()->values().size(), chunks);
            // original_size keeps the true length, because the last chunk may be padded.
            EXPECT_EQ(value.as_secret_blob()->original_size(), length);
        }
        // Each chunk recovers to its bytes read little-endian.
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            std::vector<std::pair<PartyId, Element>> shares;
            for (const auto& [owner, value] : jar.elements()) {
                shares.emplace_back(owner, value.as_secret_blob()->values()[chunk]);
            }
            const auto recovered = this->recover(std::move(shares)).to_byte_vector();
            const std::size_t begin = chunk * c, end = std::min(length, begin + c);
            std::vector<std::uint8_t> expected(bytes.begin() + begin, bytes.begin() + end);
            // The recovered element's byte vector can be longer than the chunk, so the expected
            // bytes are padded with zeros to its width.
            expected.resize(recovered.size(), 0);
            EXPECT_EQ(recovered, expected) << "chunk " << chunk << " of " << length;
        }
    }
    // 01 02 is the number 513.
    const auto small =
        tavex_value_to_share<P>(ClearValue::new_secret_blob(std::vector<std::uint8_t>{1, 2}),
                                this->sharer)
            .value();
    std::vector<std::pair<PartyId, Element>> shares;
    for (const auto& [owner, value] : small.elements()) {
        shares.emplace_back(owner, value.as_secret_blob()->values()[0]);
    }
    // Little-endian reading: 1 + 2 * 256 = 513.
    EXPECT_EQ(this->canonical(this->recover(std::move(shares))), 513);
}

// ECDSA keys and signatures are split by their own schemes rather than the field sharer, but they
// must still follow the party order.
TYPED_TEST(Masking, EcdsaMaterialIsSplitInPartyOrder) {
    using P = TypeParam;
    const auto keys =
        tavex_value_to_share<P>(ClearValue::new_ecdsa_private_key(private_key()), this->sharer)
            .value();
    this->expect_party_order(keys);
    std::vector<ecdsa_keypair::EcdsaPrivateKeyShare> key_shares;
    for (std::size_t j = 0; j < 3; ++j) {
        const auto* share = keys.elements()[j].second.as_ecdsa_private_key();
        ASSERT_NE(share, nullptr);
        // The key share's index i must equal the party's position j (0, 1, 2).
        EXPECT_EQ(share->as_inner().i(), j);
        key_shares.push_back(*share);
    }
    // The three key shares together must give back the original key.
    EXPECT_EQ(ecdsa_keypair::EcdsaPrivateKey::recover(std::move(key_shares)).value(),
              private_key());

    const auto signatures =
        tavex_value_to_share<P>(ClearValue::new_ecdsa_signature(signature()), this->sharer).value();
    std::vector<ecdsa_keypair::EcdsaSignatureShare> signature_shares;
    for (const auto& [owner, value] : signatures.elements()) {
        signature_shares.push_back(*value.as_ecdsa_signature());
    }
    // Signature shares are combined by EcdsaSignatureShare::recover; party order is not checked
    // for them.
    EXPECT_EQ(ecdsa_keypair::EcdsaSignatureShare::recover(signature_shares), signature());
}

// With a single party and degree 0, ECDSA material is refused with its own error text, while
// field-shared kinds still succeed.
TYPED_TEST(Masking, OnePartyRefusesOnlyEcdsaMaterial) {
    using P = TypeParam;
    // One party at degree 0, so any secret is fully held by that party.
    const auto alone = TestFixture::sharer_for({party(7)}, 0);
    const auto key =
        tavex_value_to_share<P>(ClearValue::new_ecdsa_private_key(private_key()), alone);
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error().to_string(), "Creating shares of an ecdsa private key failed");
    const auto sig = tavex_value_to_share<P>(ClearValue::new_ecdsa_signature(signature()), alone);
    ASSERT_FALSE(sig);
    EXPECT_EQ(sig.error().to_string(),
              "Error during accumulation process for ecdsa signature generation.");

    const auto secret = tavex_value_to_share<P>(ClearValue::new_secret_integer(12), alone);
    ASSERT_TRUE(secret);
    ASSERT_EQ(secret->size(), 1u);
    // Degree 0: the one share is the secret itself.
    EXPECT_EQ(this->canonical(*secret->elements()[0].second.as_shamir_share_integer()), 12);
    // A blob is still accepted by a single party; only the ECDSA kinds fail.
    EXPECT_TRUE(tavex_value_to_share<P>(
        ClearValue::new_secret_blob(std::vector<std::uint8_t>{1, 2, 3}), alone));
}

// A tree with every clear leaf kind, compounds of every kind, nested.
ClearValue every_kind() {
    std::array<std::uint8_t, 33> public_key{};
    public_key[0] = 3;
    std::array<std::uint8_t, 32> digest{};
    digest[1] = 8;
    // It holds 2 secret integers, 1 secret unsigned integer and 1 secret boolean, and 3 public
    // field numbers in "mixed" (integer, unsigned, boolean). It also has a 40-byte blob, ECDSA
    // material, and an empty n-tuple and empty object; the count check in the encoding test relies
    // on these numbers.
    return object_of({
        {"scalars",
         array_of(list(ClearValue::new_secret_integer(-7), ClearValue::new_secret_integer(8)))},
        {"pair", ClearValue::new_tuple(ClearValue::new_secret_unsigned_integer(9u),
                                       ClearValue::new_secret_boolean(true))
                     .value()},
        {"mixed",
         ClearValue::new_n_tuple(
             list(ClearValue::new_integer(-2), ClearValue::new_unsigned_integer(3u),
                  ClearValue::new_boolean(false), ClearValue::new_ecdsa_digest_message(digest),
                  ClearValue::new_ecdsa_public_key(ecdsa_keypair::EcdsaPublicKeyArray(public_key)),
                  ClearValue::new_store_id(std::array<std::uint8_t, 16>{})))
             .value()},
        {"blob", ClearValue::new_secret_blob(std::vector<std::uint8_t>(40, 0xab))},
        {"key", ClearValue::new_ecdsa_private_key(private_key())},
        {"signature", ClearValue::new_ecdsa_signature(signature())},
        {"empty", ClearValue::new_n_tuple({}).value()},
        {"nothing", ClearValue::new_object({}).value()},
    });
}

// Masking a whole tree must give every party the same shape with secret leaves turned into shares
// in place.
TYPED_TEST(Masking, EveryPartyGetsTheShapeWithSharesInPlace) {
    using P = TypeParam;
    const ClearValue clear = every_kind();
    const auto jar = tavex_value_clear_to_tavex_value_encrypted<P>(clear, this->sharer);
    ASSERT_TRUE(jar) << jar.error().to_string();
    this->expect_party_order(*jar);
    // Secret leaf kinds become their ShamirShare counterparts, while public, digest, public-key
    // and store-id leaves keep their kinds; member order follows insertion order.
    const std::string expected_type =
        "Object { types: HashableIndexMap({\"scalars\": Array { inner_type: ShamirShareInteger, "
        "size: 2 }, \"pair\": Tuple { left_type: ShamirShareUnsignedInteger, right_type: "
        "ShamirShareBoolean }, \"mixed\": NTuple { types: [Integer, UnsignedInteger, Boolean, "
        "EcdsaDigestMessage, EcdsaPublicKey, StoreId] }, \"blob\": SecretBlob, \"key\": "
        "EcdsaPrivateKey, \"signature\": EcdsaSignature, \"empty\": NTuple { types: [] }, "
        "\"nothing\": Object { types: HashableIndexMap({}) }}) }";
    const auto& first = jar->elements()[0].second;
    for (std::size_t j = 0; j < 3; ++j) {
        const auto& tree = jar->elements()[j].second;
        EXPECT_EQ(tree.to_type().debug_string(), expected_type);
        // Masking replaces leaves only, so the nesting depth stays the same.
        EXPECT_EQ(tree.recursion_depth(), clear.recursion_depth());
        const auto& members = tree.as_object()->values;
        // Public leaves are equal everywhere; the blob keeps its chunk count; key shares follow
        // the party order.
        EXPECT_EQ(*members.find("mixed"), *first.as_object()->values.find("mixed"));
        EXPECT_EQ(members.find("blob")->as_secret_blob()->values().size(),
                  (40 + blob_chunk_size<P>() - 1) / blob_chunk_size<P>());
        // Key shares are numbered by party position, as in the ECDSA test.
        EXPECT_EQ(members.find("key")->as_ecdsa_private_key()->as_inner().i(), j);
        EXPECT_TRUE(members.find("empty")->is_n_tuple());
        EXPECT_EQ(members.find("empty")->child_count(), 0u);
        EXPECT_TRUE(members.find("nothing")->is_object());
        EXPECT_EQ(members.find("nothing")->child_count(), 0u);
    }
    // Element order and tuple sides survive: the array's shares recover in order.
    for (std::size_t element = 0; element < 2; ++element) {
        std::vector<std::pair<PartyId, typename TestFixture::Element>> shares;
        for (const auto& [owner, tree] : jar->elements()) {
            shares.emplace_back(owner, *tree.as_object()
                                            ->values.find("scalars")
                                            ->as_array()
                                            ->values[element]
                                            .as_shamir_share_integer());
        }
        EXPECT_EQ(*TavexInt(this->recover(std::move(shares))), element == 0 ? -7 : 8);
    }
}

// An empty array fails masking at the root and nested inside an array, a tuple, or an n-tuple
// within an object.
TYPED_TEST(Masking, EmptyArraysAreRefusedAtAnyDepth) {
    using P = TypeParam;
    const auto empty = [] {
        // An empty array still carries its element type, so it can be built even though masking
        // rejects it.
        return ClearValue::new_array(TavexType::new_secret_integer(), {}).value();
    };
    for (const ClearValue& value :
         {empty(), array_of(list(empty())),
          ClearValue::new_tuple(ClearValue::new_integer(1), empty()).value(),
          object_of({{"a", ClearValue::new_n_tuple(list(empty())).value()}})}) {
        const auto jar = tavex_value_clear_to_tavex_value_encrypted<P>(value, this->sharer);
        ASSERT_FALSE(jar);
        EXPECT_EQ(jar.error().to_string(), "only a non-empty vector is allowed");
    }
}

// A compound without parts, at the root or inside, is every party's own empty compound.
TYPED_TEST(Masking, EmptyNTuplesAndObjectsGoToEveryParty) {
    using P = TypeParam;
    // Unlike empty arrays, empty n-tuples and objects are accepted, both at the root and nested.
    const ClearValue empty_n_tuple = ClearValue::new_n_tuple({}).value();
    const ClearValue empty_object = object_of({});
    for (const ClearValue& value :
         {empty_n_tuple, empty_object,
          ClearValue::new_tuple(empty_object, ClearValue::new_integer(1)).value()}) {
        const auto jar = tavex_value_clear_to_tavex_value_encrypted<P>(value, this->sharer);
        ASSERT_TRUE(jar) << jar.error().to_string();
        // The jar has one entry per sharer party, even though the tree holds no leaf to share.
        ASSERT_EQ(jar->size(), this->sharer.party_count());
        for (const auto& [party, tree] : jar->elements()) {
            EXPECT_EQ(tree.to_type(), value.to_type()) << value.debug_string();
        }
    }
}

// A named set is masked into one named set per party, each holding every name.
TYPED_TEST(Masking, NamedSetsGiveEveryPartyEveryName) {
    using P = TypeParam;
    NamedValues<Clear> values;
    values.emplace("x", ClearValue::new_integer(7));
    values.emplace("s", ClearValue::new_secret_integer(5));
    values.emplace("b", ClearValue::new_secret_blob(std::vector<std::uint8_t>{1, 2, 3}));
    values.emplace("t", ClearValue::new_tuple(ClearValue::new_boolean(true), every_kind()).value());
    const auto jar =
        tavex_values_clear_to_tavex_values_encrypted<P>(std::move(values), this->sharer);
    ASSERT_TRUE(jar) << jar.error().to_string();
    this->expect_party_order(*jar);
    std::vector<std::pair<PartyId, typename TestFixture::Element>> shares;
    for (const auto& [owner, set] : jar->elements()) {
        ASSERT_EQ(set.size(), 4u);
        // The public "x" is copied as 7 to every party, while the secret "s" is collected for
        // recovery below.
        EXPECT_EQ(this->canonical(*set.at("x").as_integer()), 7);
        shares.emplace_back(owner, *set.at("s").as_shamir_share_integer());
        EXPECT_TRUE(set.at("b").is_secret_blob());
        EXPECT_TRUE(set.at("t").as_tuple()->right->is_object());
    }
    EXPECT_EQ(this->canonical(this->recover(std::move(shares))), 5);

    // An empty input gives a jar without parties; the encoded road agrees.
    const auto nothing = tavex_values_clear_to_tavex_values_encrypted<P>({}, this->sharer);
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->size(), 0u);
    const auto nothing_encoded = tavex_values_clear_to_encoded_shares<P>({}, this->sharer);
    ASSERT_TRUE(nothing_encoded);
    EXPECT_EQ(nothing_encoded->size(), 0u);
}

// A single name that overflows makes the whole call fail with that name's error; no partial result
// is returned.
TYPED_TEST(Masking, OneFailingNameFailsTheCall) {
    using P = TypeParam;
    NamedValues<Clear> values;
    values.emplace("fine", ClearValue::new_secret_integer(1));
    // h + 1 is one past the signed range, as in the overflow test.
    values.emplace("too big", ClearValue::new_secret_integer(TavexInt(mpz_class(this->h + 1))));
    const auto jar =
        tavex_values_clear_to_tavex_values_encrypted<P>(std::move(values), this->sharer);
    ASSERT_FALSE(jar);
    EXPECT_EQ(jar.error().to_string(), "overflow");
}

TYPED_TEST(Masking, EncodingKeepsTheShapeAndTagsEveryElement) {
    using P = TypeParam;
    NamedValues<Clear> values;
    values.emplace("all", every_kind());
    values.emplace("flag", ClearValue::new_boolean(true));
    auto masked =
        tavex_values_clear_to_tavex_values_encrypted<P>(std::move(values), this->sharer).value();
    // Each party's set is encoded twice, once from a copy and once by move; both paths must
    // produce equal results.
    for (auto& [owner, set] : std::move(masked).into_elements()) {
        const auto copied = encode<P>(set);
        ASSERT_TRUE(copied) << copied.error().to_string();
        const auto encoded = encode<P>(std::move(set));
        ASSERT_TRUE(encoded);
        ASSERT_EQ(encoded->size(), 2u);
        EXPECT_EQ(*copied, *encoded);

        const auto& flag = *encoded->at("flag").as_boolean();
        // The encoded one is P::kBytes bytes long with only its first byte set, tagged with the
        // prime's tag.
        std::vector<std::uint8_t> one(P::kBytes, 0);
        one[0] = 1;
        EXPECT_EQ(flag, math_lib::EncodedModularNumber::new_unchecked(one, P::kTag));

        const auto& tree = encoded->at("all");
        EXPECT_EQ(tree.to_type().debug_string().find("ShamirShareInteger") != std::string::npos,
                  true);
        // Every field element has the prime's width and tag.
        std::vector<const TavexValue<Encrypted<Encoded>>*> pending{&tree};
        std::size_t numbers = 0;
        while (!pending.empty()) {
            const auto& node = *pending.back();
            pending.pop_back();
            // Children are pushed in reverse, so they are popped and visited in order.
            for (std::size_t i = node.child_count(); i-- > 0;) pending.push_back(&node.child(i));
            std::vector<const math_lib::EncodedModularNumber*> elements;
            // At most one accessor is non-null for a node; each one found adds a field element to
            // check.
            for (const auto* number :
                 {node.as_integer(), node.as_unsigned_integer(), node.as_boolean(),
                  node.as_shamir_share_integer(), node.as_shamir_share_unsigned_integer(),
                  node.as_shamir_share_boolean()}) {
                if (number) elements.push_back(number);
            }
            if (const auto* blob = node.as_secret_blob()) {
                EXPECT_EQ(blob->original_size(), 40u);
                for (const auto& chunk : blob->values()) elements.push_back(&chunk);
            }
            for (const auto* number : elements) {
                EXPECT_EQ(number->as_bytes().size(), P::kBytes);
                EXPECT_EQ(number->modulo(), P::kTag);
                ++numbers;
            }
        }
        // The count is 2 secret integers + 1 secret unsigned + 1 secret boolean + 3 public numbers
        // in "mixed" + the 40-byte blob's chunks; ECDSA, digest, key and store-id leaves are not
        // field elements.
        EXPECT_EQ(numbers, 2 + 1 + 1 + 3 + (40 + blob_chunk_size<P>() - 1) / blob_chunk_size<P>());
    }
}

// Encodes shapes that masking rejects or never produces, built directly as party values.
TYPED_TEST(Masking, EncodingOfTreesMaskingNeverMakes) {
    using P = TypeParam;
    using PV = typename TestFixture::PartyValue;
    using Element = typename TestFixture::Element;
    // encode keeps an empty array together with its element type.
    const auto empty_array = PV::new_array(TavexType::new_integer(), {}).value();
    const auto encoded_array = encode<P>(empty_array).value();
    EXPECT_EQ(encoded_array.as_array()->inner_type, TavexType::new_integer());
    EXPECT_TRUE(encoded_array.as_array()->values.empty());

    // An empty blob keeps its original_size of 12 through encoding.
    const auto empty_blob = PV::new_secret_blob(BlobPrimitiveType<Element>({}, 12));
    const auto encoded_blob = encode<P>(empty_blob).value();
    EXPECT_TRUE(encoded_blob.as_secret_blob()->values().empty());
    EXPECT_EQ(encoded_blob.as_secret_blob()->original_size(), 12u);

    typename PV::ObjectMap members;
    members.insert_or_assign("b", PV::new_integer(Element::ONE));
    members.insert_or_assign("a", PV::new_tuple(PV::new_integer(Element::ZERO),
                                                PV::new_shamir_share_boolean(Element::ONE))
                                      .value());
    const auto object = encode<P>(PV::new_object(std::move(members)).value()).value();
    // Members stay in insertion order: "b" was inserted first, so it stays ahead of "a" after
    // encoding.
    EXPECT_EQ(object.as_object()->values.entry(0).first, "b");
    EXPECT_TRUE(
        object.as_object()->values.entry(1).second.as_tuple()->right->is_shamir_share_boolean());

    // An empty named set encodes to an empty set.
    EXPECT_TRUE(encode<P>(NamedValues<Encrypted<P>>{}).value().empty());

    // A party's shares never show in debug texts.
    EXPECT_EQ(PV::new_shamir_share_integer(Element::ONE).debug_string(), "ShamirShareInteger(..)");
    EXPECT_EQ(encode<P>(PV::new_integer(Element::ONE)).value().debug_string(), "Integer(..)");
}

// The exact chunk sizes per prime; the blob tests above derive their chunk counts from these
// values.
TEST(BlobChunkSize, PerPrime) {
    EXPECT_EQ(blob_chunk_size<math_lib::U64SafePrime>(), 7u);
    EXPECT_EQ(blob_chunk_size<math_lib::U128SafePrime>(), 15u);
    EXPECT_EQ(blob_chunk_size<math_lib::U256SafePrime>(), 31u);
}

}  // namespace
}  // namespace tavex_value::encrypted
