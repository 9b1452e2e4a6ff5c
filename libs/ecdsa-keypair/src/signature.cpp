/*
 * Normalizes ECDSA signatures to low s and splits s into additive shares that each carry r.
 * recover requires the same non-zero r in every share, adds the sigma values modulo N, and refuses
 * a zero total. It returns the low-s form, so splits of a high-s signature and of its low-s twin
 * recover to the same signature.
 */
#include "ecdsa_keypair/signature.hpp"

namespace ecdsa_keypair {

EcdsaSignature EcdsaSignature::normalize_s() const {
    const Scalar negated = -s.get();
    // The two are never equal: N is odd.
    const Scalar low = select(less_than(negated, s.get()), negated, s.get());
    return EcdsaSignature{r, NonZero<Scalar>::from_non_zero(low)};
}

basic_types::Result<std::vector<EcdsaSignatureShare>, EcdsaSignatureError>
EcdsaSignature::generate_shares(std::uint16_t n) const {
    // Share counts of 0 and 1 are refused.
    if (n <= 1) return basic_types::Err{EcdsaSignatureError{}};
    std::vector<EcdsaSignatureShare> shares;
    shares.reserve(n);
    Scalar balance = s.get();
    // Makes n − 1 random sigma values, then one share with s minus their total, so all n add up to
    // s. For n = 2 the shares are sigma and s − sigma.
    for (std::uint16_t j = 0; j + 1 < n; ++j) {
        const NonZero<Scalar> sigma = Scalar::random_non_zero();
        balance -= sigma.get();
        shares.push_back(EcdsaSignatureShare{r.get(), sigma.get()});
    }
    shares.push_back(EcdsaSignatureShare{r.get(), balance});
    return shares;
}

std::optional<EcdsaSignature> EcdsaSignatureShare::recover(
    std::span<const EcdsaSignatureShare> shares) {
    if (shares.empty()) return std::nullopt;
    const auto r = NonZero<Scalar>::from(shares.front().r);
    if (!r) return std::nullopt;
    Scalar s;
    for (const auto& share : shares) {
        // Every share must name the same r: otherwise the result would depend on which
        // share happens to come first.
        if (!(share.r == r->get())) return std::nullopt;
        s += share.sigma;
    }
    auto non_zero_s = NonZero<Scalar>::from(s);
    if (!non_zero_s) return std::nullopt;
    return EcdsaSignature{*r, std::move(*non_zero_s)}.normalize_s();
}

}  // namespace ecdsa_keypair
