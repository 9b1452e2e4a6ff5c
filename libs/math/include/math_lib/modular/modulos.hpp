#pragma once

// The nine moduli of the system. For each width of 64, 128 and 256 bits: a safe prime p,
// its Sophie Germain prime q = (p − 1)/2 and the even semiprime p − 1 = 2q. Each modulus is
// a type of its own, so numbers of different moduli never mix; the tag names it at run time.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>

#include "basic_types/result.hpp"
#include "math_lib/modular/repr.hpp"
#include "math_lib/montgomery.hpp"
#include "math_lib/pseudo_mersenne.hpp"

namespace math_lib {

// The one-byte tag of a modulus, as it travels with encoded numbers.
enum class EncodedModulo : std::uint8_t {
    U64SafePrime = 0,
    U64SophiePrime = 1,
    U64SemiPrime = 2,
    U128SafePrime = 3,
    U128SophiePrime = 4,
    U128SemiPrime = 5,
    U256SafePrime = 6,
    U256SophiePrime = 7,
    U256SemiPrime = 8,
};

enum class ModulusKind : std::uint8_t { SafePrime, SophiePrime, SemiPrime };

// How the numbers of a modulus are held and multiplied.
enum class ModulusArithmetic : std::uint8_t {
    // The even semiprimes: canonical values, addition and subtraction only.
    AdditiveOnly,
    // The Sophie Germain primes: Montgomery residues.
    Montgomery,
    // The safe primes, each 2^k − c with a small c: canonical values, products folded at 2^k.
    PseudoMersenne,
};

// The traits every modulus type carries: width, modulus, tag, kind and the arithmetic its
// numbers use. Prime moduli carry the constants of their arithmetic, computed at compile time.
template <std::size_t Limbs, FixedUint<Limbs> M, EncodedModulo Tag, ModulusKind Kind>
struct ModulusTraits {
    using Uint = FixedUint<Limbs>;
    static constexpr std::size_t kLimbs = Limbs;
    static constexpr std::size_t kBits = 64 * Limbs;
    static constexpr std::size_t kBytes = 8 * Limbs;
    static constexpr Uint kModulus = M;
    static constexpr EncodedModulo kTag = Tag;
    static constexpr ModulusKind kKind = Kind;
    static constexpr bool kIsPrime = Kind != ModulusKind::SemiPrime;
    static constexpr ModulusArithmetic kArithmetic =
        Kind == ModulusKind::SafePrime     ? ModulusArithmetic::PseudoMersenne
        : Kind == ModulusKind::SophiePrime ? ModulusArithmetic::Montgomery
                                           : ModulusArithmetic::AdditiveOnly;

    // The form in which numbers are held: a residue of the same width. Here it is the
    // canonical value itself; the Sophie Germain primes replace both conversions.
    using Arithmetic = Uint;
    static constexpr Arithmetic to_arithmetic(const Uint& u) { return u; }
    static constexpr Uint to_normal(const Arithmetic& a) { return a; }

    // Addition, subtraction and negation are the same for canonical values and for Montgomery
    // residues; multiplication differs by form and is offered by the prime moduli only.
    static constexpr Arithmetic add_mod(const Arithmetic& a, const Arithmetic& b) {
        return math_lib::add_mod(a, b, M);
    }
    static constexpr Arithmetic sub_mod(const Arithmetic& a, const Arithmetic& b) {
        return math_lib::sub_mod(a, b, M);
    }
    static constexpr Arithmetic neg_mod(const Arithmetic& a) {
        return math_lib::neg_mod(a, M);
    }
};

template <std::size_t Limbs, FixedUint<Limbs> M, EncodedModulo Tag>
struct SophiePrimeModulusTraits : ModulusTraits<Limbs, M, Tag, ModulusKind::SophiePrime> {
    using Uint = FixedUint<Limbs>;
    using Arithmetic = Uint;
    static constexpr MontgomeryParams<Limbs> kMontgomery = MontgomeryParams<Limbs>::for_modulus(M);

    // u below m into its Montgomery residue u·R mod m, and back.
    static constexpr Arithmetic to_arithmetic(const Uint& u) {
        return to_montgomery(u, kMontgomery);
    }
    static constexpr Uint to_normal(const Arithmetic& a) {
        return from_montgomery(a, kMontgomery);
    }
    static constexpr Arithmetic mul_mod(const Arithmetic& a, const Arithmetic& b) {
        return montgomery_mul(a, b, kMontgomery);
    }
};

template <std::size_t Limbs, FixedUint<Limbs> M, EncodedModulo Tag>
struct SafePrimeModulusTraits : ModulusTraits<Limbs, M, Tag, ModulusKind::SafePrime> {
    using Arithmetic = FixedUint<Limbs>;
    static constexpr PseudoMersenneParams<Limbs> kPseudoMersenne =
        PseudoMersenneParams<Limbs>::for_modulus(M);

    static constexpr Arithmetic mul_mod(const Arithmetic& a, const Arithmetic& b) {
        return pseudo_mersenne_mul(a, b, kPseudoMersenne);
    }
};

struct U64SophiePrime
    : SophiePrimeModulusTraits<1, Uint64::from_hex("7fffffffe0100001"),
                               EncodedModulo::U64SophiePrime> {};
struct U64SemiPrime : ModulusTraits<1, Uint64::from_hex("ffffffffc0200002"),
                                    EncodedModulo::U64SemiPrime, ModulusKind::SemiPrime> {};
struct U64SafePrime : SafePrimeModulusTraits<1, Uint64::from_hex("ffffffffc0200003"),
                                             EncodedModulo::U64SafePrime> {
    using SophiePrime = U64SophiePrime;
    using SemiPrime = U64SemiPrime;
};

struct U128SophiePrime
    : SophiePrimeModulusTraits<2, Uint128::from_hex("7fffffffffffffffffffffffb0a00001"),
                               EncodedModulo::U128SophiePrime> {};
struct U128SemiPrime : ModulusTraits<2, Uint128::from_hex("ffffffffffffffffffffffff61400002"),
                                     EncodedModulo::U128SemiPrime, ModulusKind::SemiPrime> {};
struct U128SafePrime
    : SafePrimeModulusTraits<2, Uint128::from_hex("ffffffffffffffffffffffff61400003"),
                             EncodedModulo::U128SafePrime> {
    using SophiePrime = U128SophiePrime;
    using SemiPrime = U128SemiPrime;
};

struct U256SophiePrime
    : SophiePrimeModulusTraits<4,
                               Uint256::from_hex("7fffffffffffffffffffffffffffffff"
                                                 "ffffffffffffffffffffffffcc600001"),
                               EncodedModulo::U256SophiePrime> {};
struct U256SemiPrime : ModulusTraits<4,
                                     Uint256::from_hex("ffffffffffffffffffffffffffffffff"
                                                       "ffffffffffffffffffffffff98c00002"),
                                     EncodedModulo::U256SemiPrime, ModulusKind::SemiPrime> {};
struct U256SafePrime
    : SafePrimeModulusTraits<4,
                             Uint256::from_hex("ffffffffffffffffffffffffffffffff"
                                               "ffffffffffffffffffffffff98c00003"),
                             EncodedModulo::U256SafePrime> {
    using SophiePrime = U256SophiePrime;
    using SemiPrime = U256SemiPrime;
};

// A modulus names its normal type (the fixed-width canonical value) and its arithmetic type
// (the form its numbers are held in), and converts between them.
template <class T>
concept UintType = requires(const typename T::Uint& u, const typename T::Arithmetic& a) {
    { T::to_arithmetic(u) } -> std::same_as<typename T::Arithmetic>;
    { T::to_normal(a) } -> std::same_as<typename T::Uint>;
};

// Arithmetic modulo m on the arithmetic form, operands by reference, a new value as result.
template <class T>
concept ModOps = requires(const typename T::Arithmetic& a, const typename T::Arithmetic& b) {
    { T::add_mod(a, b) } -> std::same_as<typename T::Arithmetic>;
    { T::sub_mod(a, b) } -> std::same_as<typename T::Arithmetic>;
    { T::mul_mod(a, b) } -> std::same_as<typename T::Arithmetic>;
    { T::neg_mod(a) } -> std::same_as<typename T::Arithmetic>;
};

template <class T>
concept ModulusType = UintType<T> && AsBits<typename T::Uint> &&
                      TryFromU8Slice<typename T::Uint> && ToU8Vec<typename T::Uint> &&
                      ToBigUint<typename T::Uint> && RemEuclid<typename T::Uint> && requires {
    { T::kModulus } -> std::convertible_to<typename T::Uint>;
    { T::kTag } -> std::convertible_to<EncodedModulo>;
    { T::kIsPrime } -> std::convertible_to<bool>;
    { T::kArithmetic } -> std::convertible_to<ModulusArithmetic>;
};

// The six moduli that are primes: their numbers form a field. The even semiprimes offer
// addition, subtraction and negation only, so a product modulo them does not compile.
template <class T>
concept PrimeModulus = ModulusType<T> && ModOps<T> && T::kIsPrime;

template <class T>
concept SafePrimeModulus = PrimeModulus<T> && T::kKind == ModulusKind::SafePrime;

static_assert(PrimeModulus<U64SafePrime> && PrimeModulus<U128SafePrime> &&
              PrimeModulus<U256SafePrime>);
static_assert(PrimeModulus<U64SophiePrime> && PrimeModulus<U128SophiePrime> &&
              PrimeModulus<U256SophiePrime>);
static_assert(ModulusType<U64SemiPrime> && !ModOps<U64SemiPrime>);
static_assert(ModulusType<U128SemiPrime> && !ModOps<U128SemiPrime>);
static_assert(ModulusType<U256SemiPrime> && !ModOps<U256SemiPrime>);

// Width in bits of the modulus a tag names: 64 for the tags 0 to 2, 128 for 3 to 5, else 256.
constexpr std::uint32_t bits(EncodedModulo tag) {
    const auto value = static_cast<std::uint8_t>(tag);
    if (value <= 2) return 64;
    if (value <= 5) return 128;
    return 256;
}

struct SafePrimeBitsNotSupported {
    std::string to_string() const { return "Supported prime sizes are 64, 128, and 256"; }
    std::string debug_string() const { return "SafePrimeBitsNotSupported"; }
};

inline basic_types::Result<EncodedModulo, SafePrimeBitsNotSupported> try_safe_prime_from_bits(
    std::uint32_t bits) {
    switch (bits) {
        case 64:
            return EncodedModulo::U64SafePrime;
        case 128:
            return EncodedModulo::U128SafePrime;
        case 256:
            return EncodedModulo::U256SafePrime;
        default:
            return basic_types::Err{SafePrimeBitsNotSupported{}};
    }
}

// Calls `visit.template operator()<T>()` with the modulus type T that the tag names: the one
// place where a run-time tag picks an instance of the generic code.
template <class Visitor>
decltype(auto) visit_modulus(EncodedModulo tag, Visitor&& visit) {
    switch (tag) {
        case EncodedModulo::U64SafePrime:
            return visit.template operator()<U64SafePrime>();
        case EncodedModulo::U64SophiePrime:
            return visit.template operator()<U64SophiePrime>();
        case EncodedModulo::U64SemiPrime:
            return visit.template operator()<U64SemiPrime>();
        case EncodedModulo::U128SafePrime:
            return visit.template operator()<U128SafePrime>();
        case EncodedModulo::U128SophiePrime:
            return visit.template operator()<U128SophiePrime>();
        case EncodedModulo::U128SemiPrime:
            return visit.template operator()<U128SemiPrime>();
        case EncodedModulo::U256SafePrime:
            return visit.template operator()<U256SafePrime>();
        case EncodedModulo::U256SophiePrime:
            return visit.template operator()<U256SophiePrime>();
        case EncodedModulo::U256SemiPrime:
            break;
    }
    return visit.template operator()<U256SemiPrime>();
}

}  // namespace math_lib
