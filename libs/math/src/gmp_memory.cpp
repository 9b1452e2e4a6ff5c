#include "math_lib/gmp_memory.hpp"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace math_lib::gmp_memory {

static_assert(GMP_NAIL_BITS == 0 && GMP_NUMB_BITS == 64, "limbs are 64-bit words");
static_assert(sizeof(mp_limb_t) == sizeof(unsigned long));

// The memory functions' way into a reserve.
struct ReserveAccess {
    static void* take(Reserve& reserve, std::size_t bytes) noexcept { return reserve.take(bytes); }
    static void* resize(Reserve& reserve, void* block, std::size_t old_bytes,
                        std::size_t new_bytes) noexcept {
        return reserve.resize(block, old_bytes, new_bytes);
    }
    static void give_back(Reserve& reserve, void* block, std::size_t bytes) noexcept {
        reserve.give_back(block, bytes);
    }
    static Reserve* outer(const Reserve& reserve) noexcept { return reserve.outer_; }
};

namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);

std::size_t rounded(std::size_t bytes) {
    return (bytes + kAlignment - 1) & ~(kAlignment - 1);
}

// The calling thread's side of the memory functions: plain data, so that reaching it costs no
// initialisation check on every allocation of the process.
struct ThreadMemory {
    Reserve* reserve = nullptr;  // the innermost armed reserve
    void* prepared = nullptr;    // a destination's block, for the next request of its size
    std::size_t prepared_bytes = 0;
    Usage usage{};
};
thread_local constinit ThreadMemory thread_memory;

[[noreturn]] void out_of_memory_inside_gmp(std::size_t bytes) {
    std::fprintf(stderr, "GMP: no memory for an allocation that nothing reserved (size=%zu)\n",
                 bytes);
    std::abort();
}

void note_unreserved(ThreadMemory& memory, std::size_t bytes) {
    ++(memory.reserve != nullptr ? memory.usage.fell_through : memory.usage.unreserved);
    memory.usage.largest_unreserved = std::max(memory.usage.largest_unreserved, bytes);
}

void* take_prepared(ThreadMemory& memory) {
    void* block = memory.prepared;
    memory.prepared = nullptr;
    return block;
}

Reserve* owner_of(const ThreadMemory& memory, const void* block) {
    for (Reserve* reserve = memory.reserve; reserve != nullptr;
         reserve = ReserveAccess::outer(*reserve)) {
        if (reserve->holds(block)) return reserve;
    }
    return nullptr;
}

void* allocate(std::size_t bytes) {
    ThreadMemory& memory = thread_memory;
    if (memory.prepared != nullptr && bytes == memory.prepared_bytes) return take_prepared(memory);
    if (memory.reserve != nullptr) {
        if (void* block = ReserveAccess::take(*memory.reserve, bytes)) {
            ++memory.usage.served;
            return block;
        }
    }
    note_unreserved(memory, bytes);
    void* block = std::malloc(std::max<std::size_t>(bytes, 1));
    if (block == nullptr) out_of_memory_inside_gmp(bytes);
    return block;
}

void release(void* block, std::size_t bytes) {
    if (Reserve* owner = owner_of(thread_memory, block)) {
        ReserveAccess::give_back(*owner, block, bytes);
        return;
    }
    std::free(block);
}

void* reallocate(void* block, std::size_t old_bytes, std::size_t new_bytes) {
    ThreadMemory& memory = thread_memory;
    Reserve* owner = owner_of(memory, block);
    const bool prepared = memory.prepared != nullptr && new_bytes == memory.prepared_bytes;
    if (owner == nullptr && !prepared) {
        note_unreserved(memory, new_bytes);
        void* moved = std::realloc(block, std::max<std::size_t>(new_bytes, 1));
        if (moved == nullptr) out_of_memory_inside_gmp(new_bytes);
        return moved;
    }
    if (owner != nullptr && !prepared) {
        if (void* same = ReserveAccess::resize(*owner, block, old_bytes, new_bytes)) return same;
    }
    void* moved = allocate(new_bytes);
    std::memcpy(moved, block, std::min(old_bytes, new_bytes));
    release(block, old_bytes);
    return moved;
}

void install() {
    static const bool installed = [] {
        mp_set_memory_functions(&allocate, &reallocate, &release);
        return true;
    }();
    (void)installed;
}

// Installed as the library loads, so that every GMP allocation of the process is counted; the
// entry points install too, for a caller that runs before this initialiser.
[[maybe_unused]] const bool installed_at_load = (install(), true);

// An upper bound on the bits of a number of `digits` decimal digits: log2(10) < 3.3219281.
std::size_t bits_of_decimal_digits(std::size_t digits) {
    return digits * 3 + (digits * 32192810 + 99999999) / 100000000;
}

// Past this many digits the bound on bits could overflow; no such number fits in memory anyway.
constexpr std::size_t kMaxDecimalDigits = std::size_t{1} << 32;

}  // namespace

// ---- the reserve ------------------------------------------------------------------------------

Reserve::Reserve(std::size_t bytes) {
    install();
    if (bytes > 0) {
        capacity_ = rounded(bytes);
        base_ = static_cast<std::byte*>(std::malloc(capacity_));
        if (base_ == nullptr) {
            capacity_ = 0;
            return;
        }
    }
    outer_ = thread_memory.reserve;
    thread_memory.reserve = this;
    armed_ = true;
}

Reserve::~Reserve() {
    if (!armed_) return;
    assert(thread_memory.reserve == this && "reserves end in the order they were armed");
    assert(live_ == 0 && "GMP kept a block of the reserve past its call");
    thread_memory.reserve = outer_;
    std::free(base_);
}

bool Reserve::holds(const void* block) const noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const auto base = reinterpret_cast<std::uintptr_t>(base_);
    return base_ != nullptr && address >= base && address < base + capacity_;
}

void* Reserve::take(std::size_t bytes) noexcept {
    const std::size_t size = rounded(bytes);
    if (bytes == 0 || size > capacity_ - top_) return nullptr;
    void* block = base_ + top_;
    top_ += size;
    ++live_;
    high_water_ = std::max(high_water_, top_);
    return block;
}

// The last block grows or shrinks in place; another shrinks in place; else nothing.
void* Reserve::resize(void* block, std::size_t old_bytes, std::size_t new_bytes) noexcept {
    const auto offset = static_cast<std::size_t>(static_cast<std::byte*>(block) - base_);
    const std::size_t old_size = rounded(old_bytes);
    const std::size_t new_size = rounded(new_bytes);
    if (offset + old_size == top_) {
        if (new_size == 0 || new_size > capacity_ - offset) return nullptr;
        top_ = offset + new_size;
        high_water_ = std::max(high_water_, top_);
        return block;
    }
    return new_size != 0 && new_size <= old_size ? block : nullptr;
}

// GMP frees its temporaries last made first, so the space comes back as it goes; a block freed
// out of that order leaves a gap until the reserve empties.
void Reserve::give_back(void* block, std::size_t bytes) noexcept {
    assert(live_ > 0);
    const auto offset = static_cast<std::size_t>(static_cast<std::byte*>(block) - base_);
    --live_;
    if (live_ == 0) {
        top_ = 0;
    } else if (offset + rounded(bytes) == top_) {
        top_ = offset;
    }
}

// Measured at every width up to 2^20 bits (GMP 6.2): parsing asks for at most 3.8 times the
// result's bytes, and past 200 limbs 3.72; writing text at most 6.6 times the operand's past 200
// limbs, and below that under 2 KiB. The reserves give a third more and 8 KiB.
std::size_t decimal_digits_scratch(std::size_t limbs) {
    return limbs * sizeof(mp_limb_t) * 5 + 8192;
}
std::size_t decimal_text_scratch(std::size_t limbs) {
    return limbs * sizeof(mp_limb_t) * 9 + 8192;
}

// Not installing here: should the functions not be installed yet, GMP's own allocator leaves
// the block untaken, and it is freed below.
Outcome<void> prepare_limbs(mpz_ptr number, std::size_t limbs) {
    if (limbs == 0 || limbs > static_cast<std::size_t>(INT_MAX))
        return basic_types::Err{OutOfMemory{}};
    const std::size_t bytes = limbs * sizeof(mp_limb_t);
    void* block = std::malloc(bytes);
    if (block == nullptr) return basic_types::Err{OutOfMemory{}};
    ThreadMemory& memory = thread_memory;
    memory.prepared = block;
    memory.prepared_bytes = bytes;
    mpz_realloc2(number, static_cast<mp_bitcnt_t>(limbs) * GMP_NUMB_BITS);
    // GMP asks for exactly that block; should it not have, the block is not needed.
    if (memory.prepared != nullptr) std::free(take_prepared(memory));
    return {};
}

Usage usage() noexcept {
    return thread_memory.usage;
}

// ---- the operations ---------------------------------------------------------------------------

namespace {

void assign_zero(mpz_class& number) {
    mpz_class zero;  // no limbs
    number.swap(zero);
}

}  // namespace

Outcome<void> assign_copy(mpz_class& number, const mpz_class& value) {
    const std::size_t limbs = mpz_size(value.get_mpz_t());
    if (limbs == 0) {
        assign_zero(number);
        return {};
    }
    ZARNEL_TRY_VOID(prepare_limbs(number.get_mpz_t(), limbs));
    mpz_set(number.get_mpz_t(), value.get_mpz_t());
    return {};
}

Outcome<void> assign_limbs(mpz_class& number, std::span<const mp_limb_t> limbs, bool negative) {
    const auto given = static_cast<mp_size_t>(limbs.size());
    mpz_t view;  // reads `limbs` in place, its high zero limbs left out
    mpz_roinit_n(view, limbs.data(), negative ? -given : given);
    const std::size_t size = mpz_size(view);
    if (size == 0) {
        assign_zero(number);
        return {};
    }
    ZARNEL_TRY_VOID(prepare_limbs(number.get_mpz_t(), size));
    mpz_set(number.get_mpz_t(), view);
    return {};
}

Outcome<void> assign_long(mpz_class& number, long value) {
    const mp_limb_t magnitude =
        value < 0 ? mp_limb_t{0} - static_cast<mp_limb_t>(value) : static_cast<mp_limb_t>(value);
    return assign_limbs(number, std::span(&magnitude, 1), value < 0);
}

Outcome<void> assign_bytes(mpz_class& number, std::span<const std::uint8_t> bytes, bool negative) {
    std::size_t size = bytes.size();
    while (size > 0 && bytes[size - 1] == 0) --size;
    if (size == 0) {
        assign_zero(number);
        return {};
    }
    const std::size_t limbs = (size + sizeof(mp_limb_t) - 1) / sizeof(mp_limb_t);
    ZARNEL_TRY_VOID(prepare_limbs(number.get_mpz_t(), limbs));
    mp_limb_t* digits = mpz_limbs_write(number.get_mpz_t(), static_cast<mp_size_t>(limbs));
    std::fill_n(digits, limbs, mp_limb_t{0});
    for (std::size_t i = 0; i < size; ++i) {
        digits[i / sizeof(mp_limb_t)] |= static_cast<mp_limb_t>(bytes[i])
                                         << (8 * (i % sizeof(mp_limb_t)));
    }
    const auto written = static_cast<mp_size_t>(limbs);
    mpz_limbs_finish(number.get_mpz_t(), negative ? -written : written);
    return {};
}

Outcome<void> assign_decimal_digits(mpz_class& number, std::span<const unsigned char> digits) {
    while (!digits.empty() && digits.front() == 0) digits = digits.subspan(1);
    if (digits.empty()) {
        assign_zero(number);
        return {};
    }
    if (digits.size() > kMaxDecimalDigits) return basic_types::Err{OutOfMemory{}};
    // mpn_set_str writes into room for the widest number of that many digits and one limb more.
    const std::size_t limbs = bits_of_decimal_digits(digits.size()) / GMP_NUMB_BITS + 2;
    // The scratch first: should either fail, `number` is as it was.
    const Reserve scratch(decimal_digits_scratch(limbs));
    if (!scratch.armed()) return basic_types::Err{OutOfMemory{}};
    ZARNEL_TRY_VOID(prepare_limbs(number.get_mpz_t(), limbs));
    mp_limb_t* room = mpz_limbs_write(number.get_mpz_t(), static_cast<mp_size_t>(limbs));
    const mp_size_t written = mpn_set_str(room, digits.data(), digits.size(), 10);
    mpz_limbs_finish(number.get_mpz_t(), written);
    return {};
}

Outcome<std::string> to_text(const mpz_class& value, int base) {
    assert(base == 10 || base == 16);
    // The digits, a sign and the terminating zero that GMP writes.
    std::string text(mpz_sizeinbase(value.get_mpz_t(), base) + 2, '\0');
    // Base 16 needs no temporaries: the reserve of nothing counts any that GMP asks for.
    const Reserve scratch(base == 16 ? 0 : decimal_text_scratch(mpz_size(value.get_mpz_t())));
    if (!scratch.armed()) return basic_types::Err{OutOfMemory{}};
    mpz_get_str(text.data(), base, value.get_mpz_t());
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace math_lib::gmp_memory
