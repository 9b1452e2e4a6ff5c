#pragma once

// ECDSA signatures over secp256k1, their additive splitting into shares of s, and their
// recovery in low-s form.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "basic_types/result.hpp"
#include "ecdsa_keypair/non_zero.hpp"
#include "ecdsa_keypair/scalar.hpp"

namespace ecdsa_keypair {

// Splitting a signature among fewer than two parties (the one variant, AccumulateShares).
struct EcdsaSignatureError {
    std::string to_string() const {
        return "Error during accumulation process for ecdsa signature generation.";
    }
    std::string debug_string() const { return "AccumulateShares"; }
    friend bool operator==(const EcdsaSignatureError&, const EcdsaSignatureError&) = default;
};

struct EcdsaSignatureShare;

struct EcdsaSignature {
    NonZero<Scalar> r;
    NonZero<Scalar> s;

    // {r, N − s} when N − s < s, else the signature unchanged; so s ≤ (N − 1)/2 afterwards.
    // Branch-free in s.
    EcdsaSignature normalize_s() const;

    // n shares {r, σ_j}: σ_0 … σ_(n−2) random non-zero from the operating system's entropy
    // source, σ_(n−1) = s − (σ_0 + … + σ_(n−2)) mod N, which may be zero. Fails for n ≤ 1.
    basic_types::Result<std::vector<EcdsaSignatureShare>, EcdsaSignatureError> generate_shares(
        std::uint16_t n) const;

    friend bool operator==(const EcdsaSignature&, const EcdsaSignature&) = default;

    // The same text for every signature: neither scalar is shown.
    std::string to_string() const {
        return "EcdsaSignature { r: " + r.to_string() + ", s: " + s.to_string() + " }";
    }
};

// One party's share of a signature: the signature's r and its part σ of s; either may be
// zero.
struct EcdsaSignatureShare {
    Scalar r;
    Scalar sigma;

    // The signature {r, Σσ mod N} in low-s form. None when there are no shares, when r is
    // zero, when the shares do not all carry the same r, or when the σ sum to zero.
    static std::optional<EcdsaSignature> recover(std::span<const EcdsaSignatureShare> shares);

    friend bool operator==(const EcdsaSignatureShare&, const EcdsaSignatureShare&) = default;
};

}  // namespace ecdsa_keypair
