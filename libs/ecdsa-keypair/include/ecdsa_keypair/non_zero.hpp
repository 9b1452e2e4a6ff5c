#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace ecdsa_keypair {

// A value of T that is known not to be zero (a scalar other than 0, a point other than
// the identity). T provides `is_zero()`.
template <class T>
class NonZero {
  public:
    static std::optional<NonZero> from(T value) {
        if (value.is_zero()) return std::nullopt;
        return NonZero(std::move(value));
    }

    // For values that are non-zero by construction (the negation of a non-zero scalar).
    static NonZero from_non_zero(T value) {
        assert(!value.is_zero());
        return NonZero(std::move(value));
    }

    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }

    friend bool operator==(const NonZero& a, const NonZero& b) { return a.value_ == b.value_; }

    std::string to_string() const { return "NonZero(" + value_.to_string() + ")"; }

  private:
    explicit NonZero(T value) : value_(std::move(value)) {}

    T value_;
};

}  // namespace ecdsa_keypair
