#pragma once

// The one random generator of the library: a per-thread ChaCha20 keystream keyed from the
// operating system, and direct draws of operating-system entropy.

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

#include "math_lib/modular/repr.hpp"

namespace math_lib {

// A cryptographically secure generator: fills a byte span with unpredictable bytes.
template <class R>
concept CryptoRng = requires(R& rng, std::span<std::uint8_t> out) {
    rng.fill_bytes(out);
};

// Bytes straight from the operating system's entropy source.
void fill_os_random(std::span<std::uint8_t> out);

// A uniformly distributed value in 0 .. bound − 1 (bound non-zero): draws of the bound's bit
// length, rejected until one falls below the bound, so no value is favoured. Every draw is
// accepted with probability above one half. The draws may become secrets (polynomial
// coefficients), so the raw bytes are wiped from the stack.
template <CryptoRng R, std::size_t Limbs>
FixedUint<Limbs> uniform_below(R& rng, const FixedUint<Limbs>& bound) {
    assert(!bound.is_zero());
    const std::size_t bits = bound.bits();
    const FixedUint<Limbs> mask = FixedUint<Limbs>::max() >> (FixedUint<Limbs>::kBits - bits);
    std::array<std::uint8_t, FixedUint<Limbs>::kBytes> bytes;
    for (;;) {
        rng.fill_bytes(bytes);
        const auto candidate = FixedUint<Limbs>::from_le_bytes(bytes) & mask;
        if (candidate < bound) {
            sodium_memzero(bytes.data(), bytes.size());
            return candidate;
        }
    }
}

// `count` uniform values in 0 .. bound − 1 (bound non-zero), handed to emit(index, value) in
// order: the bytes of a run of values come from one call of the generator, which saves its
// per-call cost when values are drawn several at a time. A draw at or above the bound is
// replaced by a fresh uniform_below, so each value is exactly as uniform as uniform_below's and
// independent of the others. The raw bytes are wiped.
template <CryptoRng R, std::size_t Limbs, class Emit>
void draw_uniform_below(R& rng, const FixedUint<Limbs>& bound, std::size_t count, Emit&& emit) {
    assert(!bound.is_zero());
    constexpr std::size_t kBytes = FixedUint<Limbs>::kBytes;
    constexpr std::size_t kRun = 256 / kBytes;
    const std::size_t bits = bound.bits();
    const FixedUint<Limbs> mask = FixedUint<Limbs>::max() >> (FixedUint<Limbs>::kBits - bits);
    std::array<std::uint8_t, kRun * kBytes> bytes;
    for (std::size_t start = 0; start < count; start += kRun) {
        const std::span<std::uint8_t> run =
            std::span(bytes).first(std::min(kRun, count - start) * kBytes);
        rng.fill_bytes(run);
        for (std::size_t i = 0; i * kBytes < run.size(); ++i) {
            const auto candidate =
                FixedUint<Limbs>::from_le_bytes(
                    std::span<const std::uint8_t, kBytes>(run.data() + i * kBytes, kBytes)) &
                mask;
            emit(start + i, candidate < bound ? candidate : uniform_below(rng, bound));
        }
        sodium_memzero(run.data(), run.size());
    }
}

// Fast-key-erasure ChaCha20: every refill draws a block of keystream whose first 32 bytes
// become the next key, so bytes already handed out cannot be recomputed from the state.
// The generator notices a fork (through a fork handler) and then reseeds from the operating
// system, so a forked child never continues its parent's stream. Served bytes are wiped from the
// buffer. Not copyable: a copy would repeat the stream.
class ThreadRng {
  public:
    ThreadRng();
    ~ThreadRng();
    ThreadRng(const ThreadRng&) = delete;
    ThreadRng& operator=(const ThreadRng&) = delete;

    void fill_bytes(std::span<std::uint8_t> out);
    std::uint64_t next_u64();

    template <std::size_t Limbs>
    FixedUint<Limbs> gen_below(const FixedUint<Limbs>& bound) {
        return uniform_below(*this, bound);
    }

  private:
    static constexpr std::size_t kKeyBytes = 32;
    static constexpr std::size_t kBlockBytes = 512;

    void reseed();
    void refill();

    std::array<std::uint8_t, kKeyBytes> key_;
    std::array<std::uint8_t, kBlockBytes> block_;
    std::size_t available_ = 0;  // unserved bytes at the end of block_
    std::uint64_t fork_generation_ = 0;
};

// The calling thread's generator, made and seeded on first use; std::bad_alloc when there is
// no memory for it.
ThreadRng& thread_rng();

}  // namespace math_lib
