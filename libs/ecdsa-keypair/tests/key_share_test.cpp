/*
 * Tests ValidatedKeyShare::validate against a genuine three-party dealing built by the fixture.
 * The fixture makes three random secrets, their public shares as generator multiples, and the
 * shared public key as the generator times their sum modulo N. Each genuine share must validate
 * with its own index and secret. Altered parts must be refused with the kind of the first rule
 * they break, which shows the rules run in a fixed order.
 */
#include "ecdsa_keypair/key_share.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace ecdsa_keypair {
namespace {

NonZero<Point> times_g(const Scalar& k) {
    // Unwraps without checking, so k must not be zero.
    return *NonZero<Point>::from(Point::mul_generator(k));
}

// The parts of share i of a genuine three-party dealing.
class KeyShareValidationTest : public ::testing::Test {
  protected:
    KeyShareValidationTest() {
        // d adds up the secrets modulo N and becomes the dealt key.
        Scalar d;
        for (int k = 0; k < 3; ++k) {
            xs.push_back(SecretScalar::random_non_zero());
            public_shares.push_back(times_g(xs.back()->expose()));
            d += xs.back()->expose();
        }
        shared_public_key.emplace(times_g(d));
    }

    KeyShareParts parts(std::uint16_t i) const {
        return KeyShareParts{i, xs[i], *shared_public_key, public_shares};
    }

    std::vector<NonZero<SecretScalar>> xs;
    std::vector<NonZero<Point>> public_shares;
    std::optional<NonZero<Point>> shared_public_key;
};

TEST_F(KeyShareValidationTest, AcceptsTheSharesOfADealing) {
    for (std::uint16_t i = 0; i < 3; ++i) {
        const auto share = ValidatedKeyShare::validate(parts(i));
        ASSERT_TRUE(share.has_value());
        EXPECT_EQ(share->i(), i);
        EXPECT_EQ(share->x(), xs[i]);
    }
}

TEST_F(KeyShareValidationTest, RulesAreTestedInOrder) {
    using Kind = KeyShareValidationError::Kind;
    struct Case {
        std::string name;
        KeyShareParts parts;
        Kind expected;
    };
    KeyShareParts out_of_range = parts(0);
    // Three parties have indices 0 to 2, so 3 is out of range.
    out_of_range.i = 3;
    // Also fails rule 2, which comes later.
    KeyShareParts out_of_range_and_mismatched = parts(0);
    // Only public_shares[0] remains, so index 1 is out of range for one party, and IndexOutOfRange
    // must still come before the later failure.
    out_of_range_and_mismatched.public_shares.erase(
        out_of_range_and_mismatched.public_shares.begin() + 1,
        out_of_range_and_mismatched.public_shares.end());
    out_of_range_and_mismatched.i = 1;
    KeyShareParts under_another_index = parts(0);
    // Secret x0 is claimed at index 1, whose public share is made from a different secret.
    under_another_index.i = 1;
    // A single party whose public share is also the shared key, so only the party count can fail.
    KeyShareParts one_party{0, xs[0], public_shares[0], {public_shares[0]}};
    KeyShareParts wrong_sum = parts(0);
    // The shares stay genuine, but the shared key is replaced by one party's public share.
    wrong_sum.shared_public_key = public_shares[1];
    KeyShareParts too_many = parts(0);  // 65,536 parties; the sum no longer matches either
    // The case expects TooManyParties to be reported ahead of the now-wrong sum.
    too_many.public_shares.resize(65536, public_shares[2]);

    const std::vector<Case> cases = {
        {"index out of range", out_of_range, Kind::IndexOutOfRange},
        {"index before mismatch", out_of_range_and_mismatched, Kind::IndexOutOfRange},
        {"share under another index", under_another_index, Kind::SecretShareMismatch},
        {"too many parties", too_many, Kind::TooManyParties},
        {"one party", one_party, Kind::TooFewParties},
        {"sum differs", wrong_sum, Kind::SharedPublicKeyMismatch},
    };
    for (const auto& c : cases) {
        const auto share = ValidatedKeyShare::validate(c.parts);
        ASSERT_FALSE(share.has_value()) << c.name;
        EXPECT_EQ(share.error().kind(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace ecdsa_keypair
