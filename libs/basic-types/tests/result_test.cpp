/*
 * Tests Result. ZARNEL_TRY unwraps a value, or returns early with the error converted to the
 * calling function's error type. Values may be move-only, and a Result<void, E> tests true on
 * success. UnimplementedError's two texts are checked at the end.
 */
#include "basic_types/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "basic_types/unimplemented_error.hpp"

namespace {

using basic_types::Err;
using basic_types::Result;

struct Inner {
    std::string to_string() const { return "inner"; }
};
struct Outer {
    Outer(Inner) {}
    std::string to_string() const { return "outer: inner"; }
};

// Fails for odd n, so quarter(6) passes its first step (6 to 3) and fails on the second.
Result<int, Inner> half(int n) {
    if (n % 2 != 0) return Err{Inner{}};
    return n / 2;
}

Result<int, Outer> quarter(int n) {
    // When half fails, its Inner error is returned converted to Outer through Outer's constructor.
    ZARNEL_TRY(const int h, half(n));
    ZARNEL_TRY(const int q, half(h));
    return q;
}

TEST(Result, PropagatesAndConvertsErrors) {
    EXPECT_EQ(quarter(8).value(), 2);
    const auto failed = quarter(6);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().to_string(), "outer: inner");
}

TEST(Result, HoldsMoveOnlyValues) {
    Result<std::unique_ptr<int>, Inner> r = std::make_unique<int>(7);
    ASSERT_TRUE(r);
    auto owned = std::move(r).value();
    EXPECT_EQ(*owned, 7);
}

TEST(Result, VoidResult) {
    const auto check = [](bool fail) -> Result<void, Inner> {
        if (fail) return Err{Inner{}};
        return {};
    };
    EXPECT_TRUE(check(false));
    EXPECT_FALSE(check(true));
}

TEST(UnimplementedError, Texts) {
    // An empty argument leaves the message starting with a space.
    EXPECT_EQ(basic_types::UnimplementedError("").to_string(), " is unimplemented");
    // debug_string puts the argument in double quotes, with its inner quotes escaped.
    EXPECT_EQ(basic_types::UnimplementedError("blob \"x\"").debug_string(),
              "UnimplementedError(\"blob \\\"x\\\"\")");
}

}  // namespace
