// Masking and unmasking meet the leaves of a tree in one order: a compound's last child is
// taken next. When several leaves of one value fail, the leaf met first reports, so both
// directions name the same failing leaf.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "tavex_value/encrypted/masking.hpp"
#include "tavex_value/encrypted/unmasking.hpp"

namespace tavex_value::encrypted {
namespace {

using basic_types::PartyId;
using P = math_lib::U64SafePrime;
using ClearValue = TavexValue<Clear>;
using EncodedValue = TavexValue<Encrypted<Encoded>>;
using Sharer = shamir_sharing::ShamirSecretSharer<P>;

// A party id made of one byte.
PartyId party(std::uint8_t byte) {
    return PartyId(std::vector<std::uint8_t>{byte});
}

// A fixed signature whose two scalars are 3 and 4, both non-zero, so the `*` on the `from` result
// is taken only on a present value.
ecdsa_keypair::EcdsaSignature signature() {
    const auto scalar = [](std::uint8_t byte) {
        const std::array<std::uint8_t, 1> bytes{byte};
        return *ecdsa_keypair::NonZero<ecdsa_keypair::Scalar>::from(
            ecdsa_keypair::Scalar::from_be_bytes(bytes).value());
    };
    return ecdsa_keypair::EcdsaSignature{scalar(3), scalar(4)};
}

// A fixed private key built from a 32-byte array.
ClearValue private_key() {
    std::array<std::uint8_t, 32> bytes{};
    bytes[31] = 0x2b;
    return ClearValue::new_ecdsa_private_key(
        ecdsa_keypair::EcdsaPrivateKey::from_bytes(bytes).value());
}

// A key and a signature cannot be split for a single party: both leaves fail.
TEST(WalkOrder, MaskingReportsTheLeafMetFirst) {
    // With a single listed party, both the key leaf and the signature leaf fail to mask, so the
    // reported error shows which leaf was visited first.
    const Sharer sharer = Sharer::create(PartyId(), 0, {party(1)}).value();
    const char* const key_error = "Creating shares of an ecdsa private key failed";
    const char* const signature_error =
        "Error during accumulation process for ecdsa signature generation.";
    // Builds a three-member n-tuple; the last member, a plain integer, masks without error.
    const auto n_tuple = [](ClearValue a, ClearValue b, ClearValue c) {
        std::vector<ClearValue> values;
        values.push_back(std::move(a));
        values.push_back(std::move(b));
        values.push_back(std::move(c));
        return ClearValue::new_n_tuple(std::move(values)).value();
    };
    // Each case pairs a value with the error of the leaf expected first. In Tuple(key, signature)
    // the right child, the signature, is met first. Swapping them reports the key. In the n-tuple,
    // the trailing integer passes, so the signature before it reports.
    const struct {
        ClearValue value;
        const char* error;
    } cases[] = {
        {ClearValue::new_tuple(private_key(), ClearValue::new_ecdsa_signature(signature()))
             .value(),
         signature_error},
        {ClearValue::new_tuple(ClearValue::new_ecdsa_signature(signature()), private_key())
             .value(),
         key_error},
        {n_tuple(private_key(), ClearValue::new_ecdsa_signature(signature()),
                 ClearValue::new_integer(1)),
         signature_error},
        // Tuple(Tuple(a, b), c) meets c, then b, then a.
        {ClearValue::new_tuple(
             ClearValue::new_tuple(ClearValue::new_ecdsa_signature(signature()), private_key())
                 .value(),
             ClearValue::new_boolean(true))
             .value(),
         key_error},
    };
    // Every case must fail, and the streamed debug text identifies the failing case.
    for (const auto& c : cases) {
        const auto jar = tavex_value_clear_to_tavex_value_encrypted<P>(c.value, sharer);
        ASSERT_FALSE(jar);
        EXPECT_EQ(jar.error().to_string(), c.error) << c.value.debug_string();
    }
}

// Public leaves that the parties disagree on fail with the text of their type.
TEST(WalkOrder, UnmaskingReportsTheLeafMetFirst) {
    // Two parties each supply a value below. Every case has two leaves on which the parties
    // disagree, so the report shows which of them is visited first.
    const Sharer sharer = Sharer::create(PartyId(), 1, {party(1), party(2)}).value();
    // Leaves are built from modular numbers in encoded form, so the two parties' values can be
    // made to agree or differ.
    const auto integer = [](std::uint32_t v) {
        return EncodedValue::new_integer(math_lib::ModularNumber<P>::from_u32(v).encode());
    };
    const auto boolean = [](std::uint32_t v) {
        return EncodedValue::new_boolean(math_lib::ModularNumber<P>::from_u32(v).encode());
    };
    const auto tuple = [](EncodedValue left, EncodedValue right) {
        return EncodedValue::new_tuple(std::move(left), std::move(right)).value();
    };
    // In the first two cases the right leaf's type is the one reported. In the third case the
    // outer right integer is 5 for both parties and passes, so the inner tuple's right Boolean
    // reports.
    const struct {
        EncodedValue first;
        EncodedValue second;
        const char* error;
    } cases[] = {
        {tuple(integer(1), boolean(0)), tuple(integer(2), boolean(1)),
         "provided encrypted Boolean do not match"},
        {tuple(boolean(0), integer(1)), tuple(boolean(1), integer(2)),
         "provided encrypted Integer do not match"},
        {tuple(tuple(integer(1), boolean(0)), integer(5)),
         tuple(tuple(integer(2), boolean(1)), integer(5)),
         "provided encrypted Boolean do not match"},
    };
    for (const auto& c : cases) {
        // The jar is sized for two parties and gets one value from each before unmasking.
        basic_types::PartyJar<EncodedValue> jar(2);
        ASSERT_TRUE(jar.add_element(party(1), c.first));
        ASSERT_TRUE(jar.add_element(party(2), c.second));
        const auto clear = tavex_value_encrypted_to_tavex_value_clear<P>(jar, sharer);
        ASSERT_FALSE(clear);
        EXPECT_EQ(clear.error().to_string(), c.error) << c.first.debug_string();
    }
}

}  // namespace
}  // namespace tavex_value::encrypted
