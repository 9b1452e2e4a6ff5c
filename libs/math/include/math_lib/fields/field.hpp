#pragma once

// The interface that polynomials, interpolation, matrices and Shamir sharing are written
// against, and its two implementations: the prime fields and GF(2^8). A field type has no
// state; it names the element type and the inner type (the plain form of an element that
// serves as an abscissa and as a map key) and converts between them.

#include <gmpxx.h>

#include <sodium.h>

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "basic_types/result.hpp"
#include "math_lib/galois/galois.hpp"
#include "math_lib/modular/modular.hpp"
#include "math_lib/random.hpp"

namespace math_lib {

struct TooManyElements {
    std::string to_string() const { return "too many elements"; }
    std::string debug_string() const { return "TooManyElements"; }
    friend bool operator==(const TooManyElements&, const TooManyElements&) = default;
};

template <class F>
concept Field = requires(const typename F::Element& element, const typename F::Inner& inner,
                         std::uint32_t count, ThreadRng& rng) {
    { F::as_element(inner) } -> std::same_as<typename F::Element>;
    { F::as_inner(element) } -> std::same_as<typename F::Inner>;
    {
        F::inner_elements(count)
        } -> std::same_as<basic_types::Result<std::vector<typename F::Inner>, TooManyElements>>;
    { F::gen_random_element(rng) } -> std::same_as<typename F::Element>;
};

static_assert(ModularInverse<ModularNumber<U64SafePrime>> && Inv<ModularNumber<U64SafePrime>>);
static_assert(ModularInverse<ModularNumber<U256SophiePrime>> &&
              Inv<ModularNumber<U256SophiePrime>>);
static_assert(Inv<GF256>);

template <PrimeModulus T>
struct PrimeField {
    using Element = ModularNumber<T>;
    using Inner = typename T::Uint;

    // An inner value at or above the modulus stands for its remainder.
    static constexpr Element as_element(const Inner& inner) { return Element::from_uint(inner); }
    static constexpr Inner as_inner(const Element& element) { return element.into_value(); }
    // 0 .. count − 1; every count fits the width.
    static basic_types::Result<std::vector<Inner>, TooManyElements> inner_elements(
        std::uint32_t count) {
        std::vector<Inner> out;
        out.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) out.push_back(Inner::from_u64(i));
        return out;
    }
    template <CryptoRng R>
    static Element gen_random_element(R& rng) {
        return Element::gen_random_with_rng(rng);
    }
    // Uniform elements for every entry of `out`, cheaper per element than gen_random_element
    // when drawn several at a time.
    template <CryptoRng R>
    static void fill_random_elements(R& rng, std::span<Element> out) {
        Element::fill_random_with_rng(rng, out);
    }
};

struct BinaryExtField {
    using Element = GF256;
    using Inner = std::uint8_t;

    static constexpr Element as_element(Inner inner) { return GF256(inner); }
    static constexpr Inner as_inner(const Element& element) { return element.to_u8(); }
    // The bytes 0 .. count − 1; a count above 255 does not fit a byte.
    static basic_types::Result<std::vector<Inner>, TooManyElements> inner_elements(
        std::uint32_t count) {
        if (count > 255) return basic_types::Err{TooManyElements{}};
        std::vector<Inner> out;
        out.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) out.push_back(static_cast<Inner>(i));
        return out;
    }
    template <CryptoRng R>
    static Element gen_random_element(R& rng) {
        return GF256::gen_random_with_rng(rng);
    }
    // Uniform elements for every entry of `out`: every byte is an element.
    template <CryptoRng R>
    static void fill_random_elements(R& rng, std::span<Element> out) {
        std::array<std::uint8_t, 256> bytes;
        for (std::size_t start = 0; start < out.size(); start += bytes.size()) {
            const std::span<std::uint8_t> run =
                std::span(bytes).first(std::min(bytes.size(), out.size() - start));
            rng.fill_bytes(run);
            for (std::size_t i = 0; i < run.size(); ++i) out[start + i] = GF256(run[i]);
            sodium_memzero(run.data(), run.size());
        }
    }
};

static_assert(Field<PrimeField<U64SafePrime>>);
static_assert(Field<BinaryExtField>);

// True for 1, false for 0, nothing for any other value.
inline std::optional<bool> boolean_from_bigint(const mpz_class& value) {
    if (value == 0) return false;
    if (value == 1) return true;
    return std::nullopt;
}

}  // namespace math_lib
