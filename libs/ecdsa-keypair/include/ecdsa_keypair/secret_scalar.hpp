#pragma once

// A secret scalar: private keys and key shares. Its value lives in one allocation shared by
// every copy and is wiped when the last copy goes (a Scalar wipes itself on destruction).
// Copies are cheap; there is no moved-from state, so a SecretScalar always holds a value.

#include <memory>
#include <string>

#include "ecdsa_keypair/scalar.hpp"

namespace ecdsa_keypair {

class SecretScalar {
  public:
    explicit SecretScalar(const Scalar& value) : storage_(std::make_shared<const Scalar>(value)) {}
    SecretScalar(const SecretScalar&) = default;
    SecretScalar& operator=(const SecretScalar&) = default;

    // Uniform over 1 … N − 1, from the operating system's entropy source.
    static NonZero<SecretScalar> random_non_zero();

    const Scalar& expose() const { return *storage_; }
    bool is_zero() const { return storage_->is_zero(); }

    // Constant time.
    friend bool operator==(const SecretScalar& a, const SecretScalar& b) {
        return *a.storage_ == *b.storage_;
    }

    std::string to_string() const { return "SecretScalar"; }

  private:
    std::shared_ptr<const Scalar> storage_;
};

}  // namespace ecdsa_keypair
