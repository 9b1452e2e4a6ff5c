/*
 * Tests that per-party encoded leaf copies turn back into clear values, either by Shamir recovery
 * or by an equality check across copies. A secret test builds a LeafRecovery from a sharer and
 * asks it for a holders view over a list of party pointers. It wraps the encoded values with
 * leaf_copies and passes both to an encrypted_values_to_* function, then checks the Result for a
 * value or an exact error text. Public copies, blobs and ECDSA keys and signatures have their own
 * entry points. The typed fixture runs each case for the U64SafePrime, U128SafePrime and
 * U256SafePrime fields.
 */
#include "tavex_value/encrypted/recovery.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tavex_value/encoders.hpp"

namespace tavex_value::encrypted {
namespace {

using basic_types::PartyId;
using tavex_type::TavexType;
using ClearValue = TavexValue<Clear>;
using EncodedValue = TavexValue<Encrypted<Encoded>>;

// Each distinct byte gives a distinct id, so party(1) to party(5) are five different parties.
PartyId party(std::uint8_t byte) {
    return PartyId(std::vector<std::uint8_t>{byte});
}

// Wraps each value in a LeafCopy, keeping the input order, because the recovery functions take
// copies rather than the values themselves.
std::vector<LeafCopy> leaf_copies(const std::vector<EncodedValue>& values) {
    std::vector<LeafCopy> out;
    for (const EncodedValue& value : values) out.emplace_back(value);
    return out;
}

template <class P>
class Recovery : public testing::Test {
  protected:
    using Element = math_lib::ModularNumber<P>;
    using Sharer = shamir_sharing::ShamirSecretSharer<P>;

    // h is the boundary of the signed reading: an element up to h reads as itself, and above h it
    // reads as element − p. For p = 23, h = 11, so 12 reads as −11 and 22 reads as −1.
    const mpz_class p = P::kModulus.to_biguint();
    const mpz_class h = (p - 1) / 2;
    // Tests refer to parties by position in this vector: position 0 is party(1) and position 4 is
    // party(5).
    const std::vector<PartyId> parties = {party(1), party(2), party(3), party(4), party(5)};
    // Five parties, degree 2.
    const Sharer sharer = Sharer::create(PartyId(), 2, parties).value();
    // One party, degree 0: its share is the secret itself.
    const Sharer single = Sharer::create(PartyId(), 0, {party(1)}).value();

    // The test only passes values below p, so the conversion is expected to succeed.
    static Element element(const mpz_class& value) { return Element::try_from(value).value(); }

    // Integer shares are the variant that most tests use for a secret leaf.
    static EncodedValue share(const Element& value) {
        return EncodedValue::new_shamir_share_integer(value.encode());
    }

    // Shares of `secret` for the parties at `positions` (indexes into `parties`).
    std::vector<EncodedValue> shares_of(const Element& secret,
                                        const std::vector<std::size_t>& positions) const {
        // All the returned copies come from a single generate_shares call, so they lie on one
        // polynomial. Positions must index into parties, and each of those parties must be among
        // the sharer's parties for find to succeed.
        const auto shares = sharer.generate_shares(secret).value();
        std::vector<EncodedValue> out;
        for (const std::size_t i : positions) out.push_back(share(*shares.find(parties[i])));
        return out;
    }

    // The pointers point into the fixture's parties vector, so they stay valid for the whole test.
    // A repeated position yields a repeated pointer, which one test relies on.
    std::vector<const PartyId*> holders_at(const std::vector<std::size_t>& positions) const {
        std::vector<const PartyId*> out;
        for (const std::size_t i : positions) out.push_back(&parties[i]);
        return out;
    }

    // The one-party reading of `value` as `requested`.
    basic_types::Result<ClearValue, EncryptedToClearError> read(const Element& value,
                                                                const TavexType& requested) const {
        // With the degree-0 sharer the single copy is the secret itself, so this helper tests only
        // how an element is interpreted as the requested type.
        LeafRecovery<P> recovery(single);
        const std::vector<EncodedValue> copies{share(value)};
        // `{&holder, 1}` is a one-element span of party pointers, which is the shape that
        // holders() takes.
        const PartyId* holder = &single.parties()[0];
        return encrypted_values_to_secret<P>(recovery.holders({&holder, 1}), leaf_copies(copies),
                                             requested);
    }
};

using SafePrimes =
    testing::Types<math_lib::U64SafePrime, math_lib::U128SafePrime, math_lib::U256SafePrime>;
TYPED_TEST_SUITE(Recovery, SafePrimes);

// The cases mark the edges of each reading. p − 1 reads as −1 when signed and as itself when
// unsigned. h is the largest positive signed value and h + 1 is the most negative. The element 2
// reads as true and 0 reads as false.
TYPED_TEST(Recovery, ReadsElementsByTheRequestedType) {
    const mpz_class& p = this->p;
    const mpz_class& h = this->h;
    struct Case {
        mpz_class element;
        TavexType requested;
        ClearValue expected;
    };
    const std::vector<Case> cases = {
        {p - 1, TavexType::new_secret_integer(), ClearValue::new_secret_integer(TavexInt(-1))},
        {h, TavexType::new_secret_integer(), ClearValue::new_secret_integer(TavexInt(mpz_class(h)))},
        {h + 1, TavexType::new_secret_integer(),
         ClearValue::new_secret_integer(TavexInt(mpz_class(-h)))},
        {p - 1, TavexType::new_secret_unsigned_integer(),
         ClearValue::new_secret_unsigned_integer(TavexUint(mpz_class(p - 1)))},
        {2, TavexType::new_secret_boolean(), ClearValue::new_secret_boolean(true)},
        {0, TavexType::new_secret_boolean(), ClearValue::new_secret_boolean(false)},
    };
    for (const Case& c : cases) {
        const auto value = this->read(this->element(c.element), c.requested);
        ASSERT_TRUE(value) << value.error().to_string();
        EXPECT_EQ(*value, c.expected) << c.element.get_str();
    }
    // A public type requested from the share road is refused by name, not read as a secret.
    const auto other = this->read(this->element(1), TavexType::new_integer());
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().to_string(), "invalid type: Integer");
}

TYPED_TEST(Recovery, SubsetsAndTheFullSetShareOneInstance) {
    // One instance meets several sets of parties; each must get its own coefficients.
    LeafRecovery<TypeParam> recovery(this->sharer);
    // The sets mix sizes 3, 4 and 5 and repeat {1, 3, 4} and the full set, so a coefficient set
    // cached for one membership would be hit again by the other.
    const std::vector<std::vector<std::size_t>> sets = {{0, 1, 2},    {1, 3, 4}, {0, 1, 2, 3, 4},
                                                        {0, 2, 3, 4}, {1, 3, 4}, {0, 1, 2, 3, 4}};
    // Round 1 shares 1001 instead of 1000, so a value carried over from round 0 would fail the
    // comparison.
    for (std::uint32_t round = 0; round < 2; ++round) {
        for (const auto& positions : sets) {
            const auto secret = TestFixture::Element::from_u32(1000 + round);
            const auto copies = this->shares_of(secret, positions);
            const auto holders = recovery.holders(this->holders_at(positions));
            ASSERT_TRUE(holders.can_recover());
            const auto value = encrypted_values_to_secret<TypeParam>(
                holders, leaf_copies(copies), TavexType::new_secret_unsigned_integer());
            ASSERT_TRUE(value) << value.error().to_string();
            EXPECT_EQ(*value, ClearValue::new_secret_unsigned_integer(TavexUint(1000u + round)));
        }
    }
}

// Two copies under degree 2 are one short of degree + 1. can_recover already says no, and the
// recovery call then fails with a message naming the requested type.
TYPED_TEST(Recovery, SharesNeedDegreePlusOneKnownParties) {
    LeafRecovery<TypeParam> recovery(this->sharer);
    const auto secret = TestFixture::Element::from_u32(5);
    const auto copies = this->shares_of(secret, {0, 4});
    const auto holders = recovery.holders(this->holders_at({0, 4}));
    EXPECT_FALSE(holders.can_recover());
    const auto value = encrypted_values_to_secret<TypeParam>(holders, leaf_copies(copies),
                                                             TavexType::new_secret_boolean());
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().to_string(), "SecretBoolean could not be recovered from shares");

    // Three holders, but one of them is not a party of the sharer.
    const PartyId stranger = party(9);
    // Only parties 1 and 2 belong to the sharer, so three holders still leave two known parties,
    // which is below degree + 1.
    std::vector<const PartyId*> with_stranger = this->holders_at({0, 1});
    with_stranger.push_back(&stranger);
    EXPECT_FALSE(recovery.holders(with_stranger).can_recover());
    // Five holders, but one party twice: not the full set.
    EXPECT_FALSE(recovery.holders(this->holders_at({0, 1, 2, 2, 3})).can_recover());
}

// The first copy's variant sets the expected kind. The error names the variant that differs from
// it: the other parties' ShamirShareInteger when copy 0 is relabelled, or the relabelled copy's
// own variant otherwise.
TYPED_TEST(Recovery, OneShareVariantPerLeafAndNothingElse) {
    using Element = typename TestFixture::Element;
    LeafRecovery<TypeParam> recovery(this->sharer);
    // The copies follow the order of shares.elements() and are paired index by index with the
    // holders at positions 0 to 4. −7 is shared so that the signed reading of p − 7 is also
    // checked.
    const auto shares = this->sharer.generate_shares(-Element::from_u32(7)).value();
    std::vector<EncodedValue> copies;
    for (const auto& [owner, element] : shares.elements()) {
        copies.push_back(EncodedValue::new_shamir_share_integer(element.encode()));
    }
    const auto holders = recovery.holders(this->holders_at({0, 1, 2, 3, 4}));
    const auto value = encrypted_values_to_secret<TypeParam>(holders, leaf_copies(copies),
                                                             TavexType::new_secret_integer());
    ASSERT_TRUE(value) << value.error().to_string();
    EXPECT_EQ(*value, ClearValue::new_secret_integer(TavexInt(-7)));

    // Each call tampers with a fresh copy of the honest vector. It returns the error text, or an
    // empty string if recovery unexpectedly succeeded.
    const auto fail_with = [&](std::size_t victim, EncodedValue replacement) {
        auto tampered = copies;
        tampered[victim] = std::move(replacement);
        const auto result = encrypted_values_to_secret<TypeParam>(holders, leaf_copies(tampered),
                                                                  TavexType::new_secret_integer());
        EXPECT_FALSE(result);
        return result ? std::string() : result.error().to_string();
    };
    // The same share relabelled: whichever party it is, the leaf does not read as another kind.
    const auto relabelled = [&](std::size_t victim) {
        return EncodedValue::new_shamir_share_boolean(
            *copies[victim].as_shamir_share_integer());
    };
    EXPECT_EQ(fail_with(0, relabelled(0)), "invalid type: ShamirShareInteger");
    EXPECT_EQ(fail_with(2, relabelled(2)), "invalid type: ShamirShareBoolean");
    // A public Integer among the share copies is refused by its variant name.
    EXPECT_EQ(fail_with(3, EncodedValue::new_integer(Element::ONE.encode())),
              "invalid type: Integer");
    // A share of another prime's tag, and one of another width.
    const auto tag = Element::ONE.encode().modulo();
    // The bytes have the right width and only the modulo tag differs, so the failure comes from
    // the tag check.
    const auto other_tag = static_cast<math_lib::EncodedModulo>((static_cast<int>(tag) + 1) % 9);
    EXPECT_EQ(fail_with(1, EncodedValue::new_shamir_share_integer(
                               math_lib::EncodedModularNumber::new_unchecked(
                                   std::vector<std::uint8_t>(TypeParam::kBytes), other_tag))),
              "modulo mismatch");
    // Here the tag is right but the value is one byte short of kBytes, which gives the length
    // error instead.
    EXPECT_EQ(fail_with(1, EncodedValue::new_shamir_share_integer(
                               math_lib::EncodedModularNumber::new_unchecked(
                                   std::vector<std::uint8_t>(TypeParam::kBytes - 1), tag))),
              "invalid value length");
}

// A share with one bit of its bytes flipped (the low bit keeps it below the prime).
EncodedValue flip_low_bit(const EncodedValue& copy) {
    // The dereference assumes a ShamirShareInteger leaf, and every caller passes one.
    const math_lib::EncodedModularNumber& share = *copy.as_shamir_share_integer();
    std::vector<std::uint8_t> bytes = share.as_bytes();
    bytes[0] ^= 1;
    // new_unchecked keeps the original modulo tag, so the only difference from the honest copy is
    // the flipped bit.
    return EncodedValue::new_shamir_share_integer(
        math_lib::EncodedModularNumber::new_unchecked(std::move(bytes), share.modulo()));
}

// Each case checks that the honest copies recover first, then flips one copy and expects a failure
// rather than a different value.
TYPED_TEST(Recovery, RedundantSharesMustLieOnOnePolynomial) {
    using Element = typename TestFixture::Element;
    const auto secret = Element::from_u32(424242);
    struct Case {
        std::vector<std::size_t> positions;
        std::size_t victim;  // index into positions
    };
    // Degree 2: four or five shares hold one or two checks; any one of them may be the bad one.
    for (const Case& c : std::vector<Case>{{{0, 1, 2, 3, 4}, 0},
                                           {{0, 1, 2, 3, 4}, 4},
                                           {{0, 2, 3, 4}, 1},
                                           {{1, 2, 3, 4}, 3}}) {
        // Each case gets a fresh LeafRecovery, so no state from an earlier set carries over.
        LeafRecovery<TypeParam> recovery(this->sharer);
        auto copies = this->shares_of(secret, c.positions);
        const auto holders = recovery.holders(this->holders_at(c.positions));
        const auto honest = encrypted_values_to_secret<TypeParam>(holders, leaf_copies(copies),
                                                                  TavexType::new_secret_integer());
        ASSERT_TRUE(honest) << honest.error().to_string();
        EXPECT_EQ(*honest, ClearValue::new_secret_integer(TavexInt(424242)));

        // The victim is an index into positions: victim 1 of {0, 2, 3, 4} is the party at position
        // 2.
        copies[c.victim] = flip_low_bit(copies[c.victim]);
        const auto tampered = encrypted_values_to_secret<TypeParam>(
            holders, leaf_copies(copies), TavexType::new_secret_integer());
        ASSERT_FALSE(tampered) << c.positions.size() << " shares, victim " << c.victim;
        EXPECT_EQ(tampered.error().to_string(), "SecretInteger could not be recovered from shares");
    }

    // Exactly degree + 1 shares leave nothing to check: a bad share gives another value.
    LeafRecovery<TypeParam> recovery(this->sharer);
    // Three copies under degree 2 fix the polynomial exactly, so a wrong share still interpolates
    // to a value, just another one.
    auto copies = this->shares_of(secret, {0, 1, 2});
    copies[1] = flip_low_bit(copies[1]);
    const auto unchecked = encrypted_values_to_secret<TypeParam>(
        recovery.holders(this->holders_at({0, 1, 2})), leaf_copies(copies),
        TavexType::new_secret_integer());
    ASSERT_TRUE(unchecked) << unchecked.error().to_string();
    EXPECT_NE(*unchecked, ClearValue::new_secret_integer(TavexInt(424242)));
}

// Any one corrupted share among more than degree + 1 fails the leaf: ten parties, degrees 1 to
// 4, every set size from degree + 2 to ten, every position, a random non-zero error.
TYPED_TEST(Recovery, AnySingleCorruptedRedundantShareIsDetected) {
    using Element = typename TestFixture::Element;
    using Field = math_lib::PrimeField<TypeParam>;
    // The ids 7, 14, …, 70 are spaced apart rather than consecutive.
    std::vector<PartyId> ten;
    for (std::uint8_t i = 1; i <= 10; ++i) ten.push_back(party(static_cast<std::uint8_t>(i * 7)));
    auto& rng = math_lib::thread_rng();
    for (std::uint64_t degree = 1; degree <= 4; ++degree) {
        const auto sharer = TestFixture::Sharer::create(PartyId(), degree, ten).value();
        const auto& parties = sharer.parties();
        // Starting at degree + 2 leaves at least one redundant share, so every set has a check.
        for (std::size_t count = degree + 2; count <= parties.size(); ++count) {
            // The first `count` parties after a rotation by `count`, so sets differ in members.
            std::vector<std::size_t> positions;
            // With ten parties, count 4 gives positions 4, 5, 6, 7, and count 9 gives 9, 0, …, 7,
            // which leaves out position 8.
            for (std::size_t k = 0; k < count; ++k) positions.push_back((k + count) % parties.size());
            // holders_list and elements are both built from these sorted positions, so index k of
            // each refers to the same party.
            std::ranges::sort(positions);
            std::vector<const PartyId*> holders_list;
            for (const std::size_t i : positions) holders_list.push_back(&parties[i]);

            LeafRecovery<TypeParam> recovery(sharer);
            const auto holders = recovery.holders(holders_list);
            const Element secret = Field::gen_random_element(rng);
            const auto shares = sharer.generate_shares(secret).value();
            std::vector<Element> elements;
            for (const std::size_t i : positions) elements.push_back(*shares.find(parties[i]));
            for (std::size_t victim = 0; victim < count; ++victim) {
                // A zero error would leave the share unchanged and the test meaningless, so zero
                // is replaced by ONE.
                Element error = Field::gen_random_element(rng);
                if (error.is_zero()) error = Element::ONE;
                std::vector<EncodedValue> copies;
                for (std::size_t k = 0; k < count; ++k) {
                    // The unsigned share variant is used here, so this test also covers that
                    // variant's recovery path.
                    copies.push_back(EncodedValue::new_shamir_share_unsigned_integer(
                        (k == victim ? elements[k] + error : elements[k]).encode()));
                }
                const auto result = encrypted_values_to_secret<TypeParam>(
                    holders, leaf_copies(copies), TavexType::new_secret_unsigned_integer());
                ASSERT_FALSE(result) << "degree " << degree << ", " << count << " shares, victim "
                                     << victim;
                EXPECT_EQ(result.error().to_string(),
                          "SecretUnsignedInteger could not be recovered from shares");
            }
            // The same holders and shares without an error recover the random secret. This shows
            // that each failure above came from the single changed share.
            std::vector<EncodedValue> honest;
            for (const Element& element : elements) {
                honest.push_back(EncodedValue::new_shamir_share_unsigned_integer(element.encode()));
            }
            const auto value = encrypted_values_to_secret<TypeParam>(
                holders, leaf_copies(honest), TavexType::new_secret_unsigned_integer());
            ASSERT_TRUE(value) << value.error().to_string();
            EXPECT_EQ(*value, ClearValue::new_secret_unsigned_integer(TavexUint(secret)));
        }
    }
}

// A one-party, degree-0 sharer makes each chunk element equal its share, so the test exercises
// only how chunks are joined and size-checked. Each chunk carries c = blob_chunk_size bytes.
TYPED_TEST(Recovery, BlobsJoinTheirChunksAndRefuseOverfullOnes) {
    using Element = typename TestFixture::Element;
    using Blob = BlobPrimitiveType<math_lib::EncodedModularNumber>;
    constexpr std::size_t c = blob_chunk_size<TypeParam>();
    LeafRecovery<TypeParam> recovery(this->single);
    const PartyId* holder = &this->single.parties()[0];
    const auto holders = recovery.holders({&holder, 1});

    // A chunk element from little-endian bytes.
    const auto chunk = [](std::vector<std::uint8_t> bytes) {
        // Zero-pads the bytes to the full element width. The overfull case writes a byte at index
        // c, so c is below kBytes.
        bytes.resize(TypeParam::kBytes);
        return Element::try_from(bytes).value().encode();
    };
    const auto recover = [&](std::vector<math_lib::EncodedModularNumber> chunks,
                             std::uint64_t size) {
        const std::vector<EncodedValue> copies{EncodedValue::new_secret_blob(Blob(chunks, size))};
        return encrypted_values_to_secret_blob<TypeParam>(holders, leaf_copies(copies));
    };

    // c + 3 bytes: a full chunk and three bytes of the second.
    std::vector<std::uint8_t> bytes(c + 3);
    // The bytes run 1, 2, …, c + 3, so a reordered or dropped byte changes the result.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    const std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + c);
    const std::vector<std::uint8_t> tail(bytes.begin() + c, bytes.end());
    // c + 3 bytes need two chunks: all of head in the first, and the three tail bytes in the
    // second.
    const auto joined = recover({chunk(head), chunk(tail)}, bytes.size());
    ASSERT_TRUE(joined) << joined.error().to_string();
    EXPECT_EQ(*joined, ClearValue::new_secret_blob(bytes));

    // An empty blob has no chunks and size 0, and it recovers as an empty byte vector.
    const auto empty = recover({}, 0);
    ASSERT_TRUE(empty) << empty.error().to_string();
    EXPECT_EQ(*empty, ClearValue::new_secret_blob(std::vector<std::uint8_t>()));

    // A chunk element with a byte above the chunk, and a last chunk longer than the blob.
    auto overfull = head;
    overfull.push_back(1);
    // The second case's last chunk holds four bytes, while the size c + 3 leaves room for only
    // three.
    for (const auto& [chunks, size] :
         std::vector<std::pair<std::vector<math_lib::EncodedModularNumber>, std::uint64_t>>{
             {{chunk(overfull), chunk(tail)}, bytes.size()},
             {{chunk(head), chunk({1, 2, 3, 4})}, bytes.size()}}) {
        const auto result = recover(chunks, size);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().to_string(), "blob could not be recovered from shares");
    }

    // A leaf that is not a blob is reported as a missing value, not as a type error.
    const std::vector<EncodedValue> not_a_blob{EncodedValue::new_integer(Element::ONE.encode())};
    const auto missing =
        encrypted_values_to_secret_blob<TypeParam>(holders, leaf_copies(not_a_blob));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().to_string(), "party values not found");
}

// Public copies pass only when every copy is identical, and then the value is decoded once.
TYPED_TEST(Recovery, PublicCopiesMustAllBeEqual) {
    using Element = typename TestFixture::Element;
    // Only identity between copies matters here; the key bytes are not otherwise constrained by
    // this test.
    std::array<std::uint8_t, 33> key_bytes{};
    key_bytes.fill(0x5e);
    const auto public_key =
        EncodedValue::new_ecdsa_public_key(ecdsa_keypair::EcdsaPublicKeyArray(key_bytes));
    const std::vector<EncodedValue> keys(3, public_key);
    const auto key = encrypted_values_to_public_variable<TypeParam>(leaf_copies(keys));
    ASSERT_TRUE(key) << key.error().to_string();
    EXPECT_EQ(*key,
              ClearValue::new_ecdsa_public_key(ecdsa_keypair::EcdsaPublicKeyArray(key_bytes)));

    // A public Integer uses the same signed reading as a secret one: p − 2 decodes as −2.
    const std::vector<EncodedValue> minus_two(
        4, EncodedValue::new_integer((-Element::from_u32(2)).encode()));
    EXPECT_EQ(*encrypted_values_to_public_variable<TypeParam>(leaf_copies(minus_two)),
              ClearValue::new_integer(TavexInt(-2)));

    // Unequal copies fail before anything is decoded, even when both would decode.
    const std::vector<EncodedValue> differing{
        EncodedValue::new_unsigned_integer(Element::from_u32(1).encode()),
        EncodedValue::new_unsigned_integer(Element::from_u32(2).encode())};
    // Both copies would decode on their own, but they differ, so the error names the
    // UnsignedInteger variant.
    const auto mismatch = encrypted_values_to_public_variable<TypeParam>(leaf_copies(differing));
    ASSERT_FALSE(mismatch);
    EXPECT_EQ(mismatch.error().to_string(), "provided encrypted UnsignedInteger do not match");

    // With no copies at all, the call reports missing values.
    const auto none = encrypted_values_to_public_variable<TypeParam>({});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().to_string(), "party values not found");
}

// A key split into three shares recovers only from all three, with from_every_party set.
TEST(EcdsaRecovery, KeysNeedEveryShareOfOneDealing) {
    std::array<std::uint8_t, 32> bytes{};
    bytes[31] = 0x2a;
    const auto key = ecdsa_keypair::EcdsaPrivateKey::from_bytes(bytes).value();
    const auto shares = key.generate_shares(3).value();
    std::vector<EncodedValue> copies;
    for (const auto& share : shares) copies.push_back(EncodedValue::new_ecdsa_private_key(share));
    const auto recover = [](const std::vector<EncodedValue>& values, bool from_every_party) {
        return encrypted_values_to_ecdsa_private_key(leaf_copies(values), from_every_party);
    };

    const auto recovered = recover(copies, true);
    ASSERT_TRUE(recovered) << recovered.error().to_string();
    EXPECT_EQ(*recovered, ClearValue::new_ecdsa_private_key(key));

    // A complete dealing that does not come from every party of the sharer, and an incomplete
    // one that does.
    const std::vector<EncodedValue> two(copies.begin(), copies.begin() + 2);
    // Both failure modes give the same error: every share but the flag false, or two of three
    // shares with the flag true.
    for (const auto& [values, from_every_party] :
         {std::pair(copies, false), std::pair(two, true)}) {
        const auto refused = recover(values, from_every_party);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().to_string(), "EcdsaPrivateKey could not be recovered from shares");
    }

    auto mixed = copies;
    // A StoreId among the key shares fails by its type whether or not the flag is set. The type
    // check therefore runs before the completeness check.
    mixed[1] = EncodedValue::new_store_id(std::array<std::uint8_t, 16>{});
    for (const bool from_every_party : {true, false}) {
        const auto wrong_kind = recover(mixed, from_every_party);
        ASSERT_FALSE(wrong_kind);
        EXPECT_EQ(wrong_kind.error().to_string(), "invalid type: StoreId");
    }
}

// A signature share carries r and a sigma. Recovery needs every r equal and non-zero, sums the
// sigmas into s, refuses a zero sum, and returns s in low-s form.
TEST(EcdsaRecovery, SignaturesNeedOneRAndANonZeroSum) {
    using ecdsa_keypair::EcdsaSignatureShare;
    using ecdsa_keypair::Scalar;
    const auto scalar = [](std::uint64_t n) {
        return Scalar::from_uint(math_lib::Uint256::from_u64(n)).value();
    };
    const auto recover = [](std::vector<EcdsaSignatureShare> shares, bool from_every_party = true) {
        std::vector<EncodedValue> copies;
        for (const auto& share : shares) copies.push_back(EncodedValue::new_ecdsa_signature(share));
        return encrypted_values_to_ecdsa_signature(leaf_copies(copies), from_every_party);
    };
    const auto expected = [&](std::uint64_t r, std::uint64_t s) {
        return ClearValue::new_ecdsa_signature(
            ecdsa_keypair::EcdsaSignature{*ecdsa_keypair::NonZero<Scalar>::from(scalar(r)),
                                          *ecdsa_keypair::NonZero<Scalar>::from(scalar(s))});
    };

    // One share: its r, and its sigma as s in low-s form (N − 5 becomes 5).
    const auto single = recover({{scalar(7), -scalar(5)}});
    ASSERT_TRUE(single) << single.error().to_string();
    EXPECT_EQ(*single, expected(7, 5));
    // One share's sigma may be zero. Only the sum has to be non-zero: 2 + 0 + 9 = 11.
    EXPECT_EQ(*recover({{scalar(7), scalar(2)}, {scalar(7), scalar(0)}, {scalar(7), scalar(9)}}),
              expected(7, 11));

    struct Failing {
        std::vector<EcdsaSignatureShare> shares;
        bool from_every_party;
    };
    // In order, the failing cases are: r values that differ (7 and 8), sigmas summing to zero (2 −
    // 2), a zero r, and sound shares with from_every_party false.
    for (const auto& [shares, from_every_party] : std::vector<Failing>{
             {{{scalar(7), scalar(2)}, {scalar(8), scalar(3)}}, true},
             {{{scalar(7), scalar(2)}, {scalar(7), -scalar(2)}}, true},
             {{{scalar(0), scalar(2)}, {scalar(0), scalar(3)}}, true},
             // Sound shares, but not from every party among whom s was split.
             {{{scalar(7), scalar(2)}, {scalar(7), scalar(9)}}, false}}) {
        const auto result = recover(shares, from_every_party);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().to_string(), "EcdsaSignature could not be recovered from shares");
    }

    // A Shamir share among the signature shares is refused by naming its variant.
    std::vector<EncodedValue> mixed{
        EncodedValue::new_ecdsa_signature(EcdsaSignatureShare{scalar(7), scalar(2)})};
    mixed.push_back(EncodedValue::new_shamir_share_integer(
        math_lib::ModularNumber<math_lib::U64SafePrime>::ONE.encode()));
    const auto wrong_kind = encrypted_values_to_ecdsa_signature(leaf_copies(mixed), true);
    ASSERT_FALSE(wrong_kind);
    EXPECT_EQ(wrong_kind.error().to_string(), "invalid type: ShamirShareInteger");
}

}  // namespace
}  // namespace tavex_value::encrypted
