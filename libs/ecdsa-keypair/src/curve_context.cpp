/*
 * Creates the process's single libsecp256k1 context and randomises it with a 32-byte seed from the
 * operating system's entropy source.
 */
#include "curve_context.hpp"

#include <sodium.h>

#include <array>
#include <cassert>
#include <cstdint>

#include "math_lib/random.hpp"

namespace ecdsa_keypair {
namespace {

// Randomisation blinds the multiplications by G that involve secret scalars.
class RandomisedContext {
  public:
    RandomisedContext() : context_(secp256k1_context_create(SECP256K1_CONTEXT_NONE)) {
        std::array<std::uint8_t, 32> seed;
        math_lib::fill_os_random(seed);
        [[maybe_unused]] const int randomised = secp256k1_context_randomize(context_, seed.data());
        // The seed is wiped as soon as the context has taken it, so no copy of it stays behind on
        // the stack.
        sodium_memzero(seed.data(), seed.size());
        assert(randomised == 1);
    }
    ~RandomisedContext() { secp256k1_context_destroy(context_); }
    RandomisedContext(const RandomisedContext&) = delete;
    RandomisedContext& operator=(const RandomisedContext&) = delete;

    const secp256k1_context* get() const { return context_; }

  private:
    secp256k1_context* context_;
};

}  // namespace

const secp256k1_context* curve_context() {
    // A function-local static is built once, on the first call, even when threads race to make
    // that call.
    static const RandomisedContext context;
    return context.get();
}

}  // namespace ecdsa_keypair
