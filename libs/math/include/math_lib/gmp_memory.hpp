#pragma once

// GMP numbers that never run out of memory inside GMP.
//
// GMP cannot recover from an allocation that fails: its own allocator aborts the process, and
// the memory functions it calls may neither return null nor unwind. So every GMP number this
// code makes, copies or writes out goes through the functions below, which take all the memory
// the GMP call will ask for before GMP runs. Taking it is an ordinary allocation whose failure
// is `OutOfMemory`, with nothing changed; once it is taken, nothing inside GMP allocates.
//
// Two kinds of memory are taken:
// - the result's limbs, from malloc, at the width the result can reach: GMP finds the
//   destination large enough and never grows it, and the block is the number's own afterwards
//   (mpz_clear frees it);
// - a scratch reserve for GMP's temporaries, armed on the calling thread for one call
//   (`Reserve`): every allocation GMP makes while it is armed is served from it, and the
//   temporaries that GMP frees go back to it. Its size is GMP's measured need at the operand's
//   width, with a margin (gmp_memory_test holds it for the widest operands the module admits).
//
// Numbers of a prime's width (at most 256 bits) are made the same way. Their temporaries stay
// on GMP's stack, but their limbs are a heap block like any other, and near an address-space
// limit a small allocation fails as readily as a large one.
//
// The memory functions are installed with mp_set_memory_functions before the first of these
// calls. Outside a reserve they call malloc, realloc and free, as GMP's defaults do, so blocks
// made before they were installed, or by another library with the defaults, pass freely
// between the two. An allocation that neither a prepared destination nor a reserve serves
// falls through to malloc and is counted (`usage`); should that malloc fail, the process stops
// as GMP's own allocator would.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>

#include "basic_types/result.hpp"

namespace math_lib::gmp_memory {

// The memory a GMP call needs could not be taken; GMP was not called.
struct OutOfMemory {
    std::string to_string() const { return "out of memory"; }
    std::string debug_string() const { return "OutOfMemory"; }
    friend bool operator==(const OutOfMemory&, const OutOfMemory&) = default;
};

template <class T>
using Outcome = basic_types::Result<T, OutOfMemory>;

// ---- the operations ---------------------------------------------------------------------------
//
// Each sets `number`, which the caller holds, so that the result is never moved on its way out;
// on OutOfMemory `number` is left as it was.

// A copy of `value`, its limbs sized to it.
Outcome<void> assign_copy(mpz_class& number, const mpz_class& value);

// The magnitude `limbs`, least significant first, negated when `negative`.
Outcome<void> assign_limbs(mpz_class& number, std::span<const mp_limb_t> limbs,
                           bool negative = false);
Outcome<void> assign_long(mpz_class& number, long value);

// The magnitude `bytes`, least significant first, negated when `negative`.
Outcome<void> assign_bytes(mpz_class& number, std::span<const std::uint8_t> bytes,
                           bool negative = false);

// The decimal digits `digits`, most significant first, each a value 0 .. 9 (not a character).
Outcome<void> assign_decimal_digits(mpz_class& number, std::span<const unsigned char> digits);

// The digits of `value` in base 10 or 16 (lower-case), "-" before negative values.
Outcome<std::string> to_text(const mpz_class& value, int base);

// For a caller whose contract reports a memory shortage as std::bad_alloc, as the standard
// containers do: copy constructors and the texts of values. The binding layer turns it into
// MemoryError.
inline void or_bad_alloc(const Outcome<void>& outcome) {
    if (!outcome) throw std::bad_alloc();
}
inline std::string or_bad_alloc(Outcome<std::string>&& outcome) {
    if (!outcome) throw std::bad_alloc();
    return std::move(outcome).value();
}

// ---- the reserve ------------------------------------------------------------------------------

// Scratch for GMP's temporaries, armed on the calling thread from construction to destruction:
// GMP's allocations are served from it while they fit, its frees and reallocations of them go
// back to it. A reserve armed inside another serves in its place until it ends; blocks of the
// outer one still go back to theirs. Whoever arms it makes sure that GMP keeps none of its
// blocks past the call (a result's limbs come from `prepare_limbs`), so nothing outlives it.
class Reserve {
  public:
    // `bytes` of scratch; false (`armed()`) when they cannot be had, and then nothing is armed.
    explicit Reserve(std::size_t bytes);
    ~Reserve();
    Reserve(const Reserve&) = delete;
    Reserve& operator=(const Reserve&) = delete;

    bool armed() const noexcept { return armed_; }
    // The most bytes in use at once so far.
    std::size_t high_water() const noexcept { return high_water_; }
    // Whether `block` lies in this reserve.
    bool holds(const void* block) const noexcept;

  private:
    friend struct ReserveAccess;  // the memory functions

    void* take(std::size_t bytes) noexcept;
    void* resize(void* block, std::size_t old_bytes, std::size_t new_bytes) noexcept;
    void give_back(void* block, std::size_t bytes) noexcept;

    std::byte* base_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t top_ = 0;
    std::size_t live_ = 0;
    std::size_t high_water_ = 0;
    Reserve* outer_ = nullptr;
    bool armed_ = false;
};

// The scratch that assign_decimal_digits arms for a result of `limbs` limbs, and that to_text in
// base 10 arms for an operand of `limbs` limbs.
std::size_t decimal_digits_scratch(std::size_t limbs);
std::size_t decimal_text_scratch(std::size_t limbs);

// Gives `number` room for `limbs` limbs (at least one) from malloc, keeping its value when it
// fits; GMP is called only once the block is had.
Outcome<void> prepare_limbs(mpz_ptr number, std::size_t limbs);

// What GMP asked of the memory functions on the calling thread since it started.
struct Usage {
    std::uint64_t served = 0;        // allocations served from a reserve
    std::uint64_t fell_through = 0;  // allocations under a reserve that it could not serve
    std::uint64_t unreserved = 0;    // allocations under no reserve
    // The bytes of the largest allocation of either kind that went to malloc.
    std::size_t largest_unreserved = 0;
};
Usage usage() noexcept;

}  // namespace math_lib::gmp_memory
