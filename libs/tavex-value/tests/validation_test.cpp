/*
 * Tests `check_encrypted_type`, which says whether a value of the encrypted type may stand for a
 * value of the declared type. The local `check` helper turns each result into "fits" or the
 * failure text, so each expectation reads as a single string. A declared secret integer or
 * unsigned integer fits only its Shamir share form. A store id or secret blob fits only itself.
 * Compounds are compared part by part: tuples right first, n-tuples and objects member by member,
 * objects by name. A mismatch deep inside names the two leaves, while a mismatch of shape names
 * the two whole types.
 */
#include "tavex_value/encrypted_type_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../tavex-lang/tavex-type/tests/test_types.hpp"

namespace tavex_value {
namespace {

using tavex_type::TavexType;

using namespace tavex_type::test_types;

// The failure text, or "fits".
std::string check(const TavexType& declared, const TavexType& encrypted) {
    // The result converts to true on success; only on failure is `error()` read for its display
    // text.
    const auto result = check_encrypted_type(declared, encrypted);
    return result ? "fits" : result.error().to_string();
}

// A declared secret leaf has to arrive in share form, while store ids and secret blobs are the
// same on both sides.
TEST(EncryptedTypeCheck, SecretsAreHeldAsSharesAndPublicLeavesAsThemselves) {
    EXPECT_EQ(check(TavexType::new_secret_integer(), TavexType::new_shamir_share_integer()),
              "fits");
    EXPECT_EQ(check(TavexType::new_secret_unsigned_integer(),
                    TavexType::new_shamir_share_unsigned_integer()),
              "fits");
    EXPECT_EQ(check(TavexType::new_store_id(), TavexType::new_store_id()), "fits");
    EXPECT_EQ(check(TavexType::new_secret_blob(), TavexType::new_secret_blob()), "fits");
    // An unconverted secret fails even though both sides print the same name, so equal types are
    // not enough to fit.
    EXPECT_EQ(check(TavexType::new_secret_integer(), TavexType::new_secret_integer()),
              "types don't match: SecretInteger != SecretInteger");
    EXPECT_EQ(check(TavexType::new_integer(), TavexType::new_shamir_share_integer()),
              "types don't match: Integer != ShamirShareInteger");
    // A share type on the declared side is rejected, even against the same share type.
    EXPECT_EQ(check(TavexType::new_shamir_share_boolean(), TavexType::new_shamir_share_boolean()),
              "types don't match: ShamirShareBoolean != ShamirShareBoolean");
}

TEST(EncryptedTypeCheck, CompoundsMatchPairByPair) {
    // Lengths 3 and 5 still fit: for arrays, only the element types are compared here.
    EXPECT_EQ(check(array_of(TavexType::new_secret_boolean(), 3),
                    array_of(TavexType::new_shamir_share_boolean(), 5)),
              "fits");
    // The right side is compared before the left one.
    EXPECT_EQ(check(tuple_of(TavexType::new_integer(), TavexType::new_secret_boolean()),
                    tuple_of(TavexType::new_boolean(), TavexType::new_shamir_share_integer())),
              "types don't match: SecretBoolean != ShamirShareInteger");
    // When the kinds differ, no pairwise walk happens and the report names both whole types.
    EXPECT_EQ(check(array_of(TavexType::new_integer(), 2),
                    tuple_of(TavexType::new_integer(), TavexType::new_integer())),
              "types don't match: Array [Integer:2] != Tuple (Integer, Integer)");
}

TEST(EncryptedTypeCheck, NTuplesAndObjectsMatchMemberByMember) {
    const auto declared_tuple =
        n_tuple_of({TavexType::new_secret_integer(), TavexType::new_ecdsa_signature()});
    EXPECT_EQ(check(declared_tuple, n_tuple_of({TavexType::new_shamir_share_integer(),
                                                TavexType::new_ecdsa_signature()})),
              "fits");
    // Two members against one do not fit, and a count mismatch reports the whole n-tuples rather
    // than a member.
    EXPECT_EQ(check(declared_tuple, n_tuple_of({TavexType::new_shamir_share_integer()})),
              "types don't match: " + declared_tuple.to_string() +
                  " != " + n_tuple_of({TavexType::new_shamir_share_integer()}).to_string());

    const auto declared_object =
        object_of({{"a", TavexType::new_secret_boolean()}, {"b", TavexType::new_integer()}});
    // Members are matched by name, so listing "b" before "a" on the encrypted side still fits.
    EXPECT_EQ(check(declared_object, object_of({{"b", TavexType::new_integer()},
                                                {"a", TavexType::new_shamir_share_boolean()}})),
              "fits");
    // With the names matching, the failure names only the member types that differ: Integer
    // against Boolean.
    EXPECT_EQ(check(declared_object, object_of({{"a", TavexType::new_shamir_share_boolean()},
                                                {"b", TavexType::new_boolean()}})),
              "types don't match: Integer != Boolean");
    const auto renamed =
        object_of({{"a", TavexType::new_shamir_share_boolean()}, {"c", TavexType::new_integer()}});
    // Changing the name "b" to "c" is a shape mismatch, so both whole object types are reported.
    EXPECT_EQ(check(declared_object, renamed),
              "types don't match: " + declared_object.to_string() + " != " + renamed.to_string());
}

}  // namespace
}  // namespace tavex_value
