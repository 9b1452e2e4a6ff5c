#include "math_lib/gmp_memory.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>
#include <string>
#include <thread>
#include <vector>

// Under the address sanitizer, its allocator owns the address space: an allocation it cannot
// serve stops the process instead of failing.
#if defined(__SANITIZE_ADDRESS__)
#define ZARNEL_ADDRESS_SPACE_IS_THE_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARNEL_ADDRESS_SPACE_IS_THE_SANITIZERS 1
#endif
#endif

namespace math_lib::gmp_memory {
namespace {

// The widest integer the module takes from a program or a caller has 2^20 bits.
constexpr std::size_t kWidestBits = std::size_t{1} << 20;

// What GMP asked of the memory functions on this thread while `run` ran.
template <class F>
Usage usage_during(F&& run) {
    const Usage before = usage();
    run();
    const Usage after = usage();
    return {.served = after.served - before.served,
            .fell_through = after.fell_through - before.fell_through,
            .unreserved = after.unreserved - before.unreserved,
            .largest_unreserved = 0};
}

mpz_class all_ones(std::size_t bits) {
    mpz_class number;
    mpz_ui_pow_ui(number.get_mpz_t(), 2, bits);
    return number - 1;
}

std::vector<unsigned char> digit_values(const std::string& text) {
    std::vector<unsigned char> digits;
    for (const char c : text) digits.push_back(static_cast<unsigned char>(c - '0'));
    return digits;
}

// The operations' results, as values.
mpz_class copied(const mpz_class& value) {
    mpz_class number;
    EXPECT_TRUE(assign_copy(number, value));
    return number;
}
mpz_class of_long(long value) {
    mpz_class number;
    EXPECT_TRUE(assign_long(number, value));
    return number;
}
mpz_class of_limbs(std::span<const mp_limb_t> limbs, bool negative = false) {
    mpz_class number;
    EXPECT_TRUE(assign_limbs(number, limbs, negative));
    return number;
}
mpz_class of_bytes(std::span<const std::uint8_t> bytes, bool negative = false) {
    mpz_class number;
    EXPECT_TRUE(assign_bytes(number, bytes, negative));
    return number;
}
mpz_class of_digits(std::span<const unsigned char> digits) {
    mpz_class number;
    EXPECT_TRUE(assign_decimal_digits(number, digits));
    return number;
}

// Widths from one bit to the widest, a tenth apart, with the edges of a limb and the widths
// where GMP's temporaries were measured at their largest.
std::vector<std::size_t> sampled_widths() {
    std::vector<std::size_t> widths{
        1, 63, 64, 65, 255, 256, 7010, 13914 * 64, 961'660, kWidestBits - 1, kWidestBits};
    for (std::size_t bits = 100; bits < kWidestBits; bits += bits / 10) widths.push_back(bits);
    return widths;
}

TEST(GmpMemory, OperationsGiveGmpsValues) {
    const mpz_class wide = all_ones(300) * -7;
    EXPECT_EQ(copied(wide), wide);
    EXPECT_EQ(copied(mpz_class()), 0);
    EXPECT_EQ(of_long(0), 0);
    EXPECT_EQ(of_long(-5), -5);
    EXPECT_EQ(of_long(LONG_MIN), mpz_class(LONG_MIN));
    EXPECT_EQ(of_long(LONG_MAX), mpz_class(LONG_MAX));

    const std::vector<mp_limb_t> limbs{3, 1, 0, 0};
    EXPECT_EQ(of_limbs(limbs), (mpz_class(1) << 64) + 3);
    EXPECT_EQ(of_limbs(limbs, true), -((mpz_class(1) << 64) + 3));
    EXPECT_EQ(of_limbs({}), 0);

    const std::vector<std::uint8_t> bytes{0x01, 0x02, 0, 0, 0, 0, 0, 0, 0x09, 0, 0};
    EXPECT_EQ(of_bytes(bytes), (mpz_class(9) << 64) + 0x0201);
    EXPECT_EQ(of_bytes(bytes, true), -((mpz_class(9) << 64) + 0x0201));
    EXPECT_EQ(of_bytes(std::vector<std::uint8_t>{0, 0}), 0);

    EXPECT_EQ(of_digits(digit_values("000120")), 120);
    EXPECT_EQ(of_digits(digit_values("000")), 0);
    EXPECT_EQ(of_digits({}), 0);

    EXPECT_EQ(to_text(mpz_class(-255), 16).value(), "-ff");
    EXPECT_EQ(to_text(mpz_class(-255), 10).value(), "-255");
    EXPECT_EQ(to_text(mpz_class(), 10).value(), "0");
    EXPECT_EQ(to_text(wide, 10).value(), wide.get_str(10));
}

// The reserve each operation arms covers GMP's own need with a margin, and nothing the
// operations ask for goes to malloc unprepared, at every sampled width up to the widest.
TEST(GmpMemory, WidestOperandsNeverFallThrough) {
    std::size_t widest_parse_need = 0;
    std::size_t widest_text_need = 0;
    for (const std::size_t bits : sampled_widths()) {
        const mpz_class number = all_ones(bits);
        const std::string decimal = number.get_str(10);
        const std::vector<unsigned char> digits = digit_values(decimal);
        const std::size_t limbs = mpz_size(number.get_mpz_t());
        std::vector<std::uint8_t> bytes(limbs * sizeof(mp_limb_t));
        mpz_export(bytes.data(), nullptr, -1, 1, 0, 0, number.get_mpz_t());

        // GMP's need, measured under a reserve larger than any.
        std::size_t parse_need = 0;
        std::size_t text_need = 0;
        {
            mpz_class parsed;
            const std::size_t room = limbs + 2;
            ASSERT_TRUE(prepare_limbs(parsed.get_mpz_t(), room));
            const Reserve measure(64 << 20);
            mp_limb_t* out = mpz_limbs_write(parsed.get_mpz_t(), static_cast<mp_size_t>(room));
            mpz_limbs_finish(parsed.get_mpz_t(),
                             mpn_set_str(out, digits.data(), digits.size(), 10));
            parse_need = measure.high_water();
        }
        {
            std::string text(decimal.size() + 2, '\0');
            const Reserve measure(64 << 20);
            mpz_get_str(text.data(), 10, number.get_mpz_t());
            text_need = measure.high_water();
        }
        EXPECT_GE(decimal_digits_scratch(limbs + 1), parse_need + parse_need / 5) << bits;
        EXPECT_GE(decimal_text_scratch(limbs), text_need + text_need / 5) << bits;
        if (bits == kWidestBits) {
            widest_parse_need = parse_need;
            widest_text_need = text_need;
        }

        const mpz_class negative = -number;
        const std::string hexadecimal = number.get_str(16);
        const Usage used = usage_during([&] {
            EXPECT_EQ(of_digits(digits), number) << bits;
            EXPECT_EQ(to_text(negative, 10).value(), "-" + decimal) << bits;
            EXPECT_EQ(to_text(number, 16).value(), hexadecimal) << bits;
            EXPECT_EQ(of_bytes(bytes, true), negative) << bits;
            EXPECT_EQ(copied(negative), negative) << bits;
        });
        EXPECT_EQ(used.fell_through, 0u) << bits;
        EXPECT_EQ(used.unreserved, 0u) << bits;
    }
    RecordProperty("widest_parse_scratch_bytes", std::to_string(widest_parse_need));
    RecordProperty("widest_text_scratch_bytes", std::to_string(widest_text_need));
}

TEST(GmpMemory, ReserveServesGmpAndTakesItsTemporariesBack) {
    const mpz_class number = all_ones(kWidestBits);
    std::string text(mpz_sizeinbase(number.get_mpz_t(), 10) + 2, '\0');
    const Reserve reserve(4 << 20);
    ASSERT_TRUE(reserve.armed());
    const Usage first = usage_during([&] { mpz_get_str(text.data(), 10, number.get_mpz_t()); });
    const std::size_t high_water = reserve.high_water();
    EXPECT_GT(first.served, 0u);
    EXPECT_EQ(first.fell_through, 0u);
    EXPECT_GT(high_water, 0u);
    // The same call again fits in the same space: every temporary came back.
    const Usage second = usage_during([&] { mpz_get_str(text.data(), 10, number.get_mpz_t()); });
    EXPECT_EQ(second.served, first.served);
    EXPECT_EQ(reserve.high_water(), high_water);
}

TEST(GmpMemory, WhatTheReserveCannotServeFallsThroughAndIsCounted) {
    const mpz_class number = all_ones(kWidestBits);
    std::string text(mpz_sizeinbase(number.get_mpz_t(), 10) + 2, '\0');
    const Usage used = usage_during([&] {
        const Reserve small(1024);
        mpz_get_str(text.data(), 10, number.get_mpz_t());
    });
    EXPECT_GT(used.fell_through, 0u);
    EXPECT_EQ(used.unreserved, 0u);
    EXPECT_GE(usage().largest_unreserved, 1024u);
    EXPECT_EQ(text.c_str(), number.get_str(10));
    // Outside any reserve the same asks are counted as unreserved.
    const Usage outside = usage_during([&] { mpz_get_str(text.data(), 10, number.get_mpz_t()); });
    EXPECT_EQ(outside.fell_through, 0u);
    EXPECT_GT(outside.unreserved, 0u);
}

// A result's limbs are a plain block prepared beforehand, never the reserve's: they stay valid
// after it ends, and GMP frees them as any other.
TEST(GmpMemory, ResultOutlivesTheReserve) {
    mpz_class power;
    power = 1;  // a value kept when the room is made
    ASSERT_TRUE(prepare_limbs(power.get_mpz_t(), 16));
    EXPECT_EQ(power, 1);
    const Usage used = usage_during([&] {
        const Reserve reserve(1 << 16);
        mpz_ui_pow_ui(power.get_mpz_t(), 3, 300);  // 476 bits: well within the room
        EXPECT_FALSE(reserve.holds(mpz_limbs_read(power.get_mpz_t())));
    });
    EXPECT_EQ(used.fell_through + used.unreserved, 0u);
    mpz_class expected;
    mpz_ui_pow_ui(expected.get_mpz_t(), 3, 300);
    EXPECT_EQ(power, expected);

    // The same for the operations, whose own reserve ends before they return.
    const mpz_class wide = all_ones(kWidestBits);
    mpz_class parsed;
    {
        const Reserve outer(1 << 16);
        ASSERT_TRUE(assign_decimal_digits(parsed, digit_values(wide.get_str(10))));
        EXPECT_FALSE(outer.holds(mpz_limbs_read(parsed.get_mpz_t())));
    }
    parsed += 1;
    EXPECT_EQ(parsed, wide + 1);
}

// GMP's three memory functions, as installed.
struct MemoryFunctions {
    void* (*allocate)(std::size_t);
    void* (*reallocate)(void*, std::size_t, std::size_t);
    void (*release)(void*, std::size_t);
};
MemoryFunctions installed() {
    const Reserve install(0);
    MemoryFunctions functions{};
    mp_get_memory_functions(&functions.allocate, &functions.reallocate, &functions.release);
    return functions;
}

TEST(GmpMemory, NestedReserveServesInPlaceOfTheOuter) {
    const MemoryFunctions gmp = installed();
    const Reserve outer(4096);
    void* from_outer = gmp.allocate(100);
    EXPECT_TRUE(outer.holds(from_outer));
    {
        const Reserve inner(4096);
        void* from_inner = gmp.allocate(100);
        EXPECT_TRUE(inner.holds(from_inner));
        EXPECT_FALSE(outer.holds(from_inner));
        // A block of the outer reserve freed meanwhile goes back to it.
        gmp.release(from_outer, 100);
        gmp.release(from_inner, 100);
    }
    // The outer reserve is empty again: it serves from its start.
    void* again = gmp.allocate(100);
    EXPECT_EQ(again, from_outer);
    gmp.release(again, 100);
}

TEST(GmpMemory, ReallocationStaysInTheReserveWhileItFits) {
    const MemoryFunctions gmp = installed();
    const Reserve reserve(1024);
    auto* first = static_cast<unsigned char*>(gmp.allocate(64));
    auto* last = static_cast<unsigned char*>(gmp.allocate(64));
    first[0] = 7;
    last[0] = 9;
    // The last block grows in place; another one moves within the reserve.
    EXPECT_EQ(gmp.reallocate(last, 64, 128), last);
    auto* moved = static_cast<unsigned char*>(gmp.reallocate(first, 64, 256));
    EXPECT_NE(moved, first);
    EXPECT_TRUE(reserve.holds(moved));
    EXPECT_EQ(moved[0], 7);
    // Past the reserve's room the block goes to malloc, counted, with its contents.
    unsigned char* outside = nullptr;
    const Usage used = usage_during(
        [&] { outside = static_cast<unsigned char*>(gmp.reallocate(moved, 256, 4096)); });
    EXPECT_EQ(used.fell_through, 1u);
    EXPECT_FALSE(reserve.holds(outside));
    EXPECT_EQ(outside[0], 7);
    gmp.release(outside, 4096);
    gmp.release(last, 128);
}

TEST(GmpMemory, EachThreadHasItsOwnReserve) {
    const mpz_class number = all_ones(kWidestBits / 4);
    const std::string expected = number.get_str(10);
    const Usage before = usage();
    std::vector<Usage> used(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < used.size(); ++t) {
        threads.emplace_back([&, t] {
            used[t] = usage_during([&] {
                for (int round = 0; round < 5; ++round) {
                    EXPECT_EQ(to_text(number, 10).value(), expected);
                }
            });
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const Usage& thread_used : used) {
        EXPECT_GT(thread_used.served, 0u);
        EXPECT_EQ(thread_used.fell_through + thread_used.unreserved, 0u);
    }
    EXPECT_EQ(usage().served, before.served);
}

TEST(GmpMemory, MemoryThatCannotBeHadIsAnError) {
#ifndef ZARNEL_ADDRESS_SPACE_IS_THE_SANITIZERS
    const Reserve unavailable(SIZE_MAX / 2);
    EXPECT_FALSE(unavailable.armed());
#endif
    mpz_class number;
    EXPECT_FALSE(prepare_limbs(number.get_mpz_t(), std::size_t{INT_MAX} + 1));
    EXPECT_FALSE(prepare_limbs(number.get_mpz_t(), 0));
}

#ifndef ZARNEL_ADDRESS_SPACE_IS_THE_SANITIZERS
// Fills memory with wide numbers, parsed and written out, under an address space of
// `room` bytes beyond what the process maps now; exits with 3 once one of them finds memory
// short, as it must, and dies by GMP's abort should GMP itself find it short.
[[noreturn]] void fill_until_short(const std::vector<unsigned char>& digits, std::size_t room) {
    std::vector<mpz_class> kept;
    std::vector<std::string> texts;
    kept.reserve(1 << 16);
    texts.reserve(1 << 16);
    std::size_t mapped_pages = 0;
    if (FILE* status = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(status, "%zu", &mapped_pages) != 1) mapped_pages = 0;
        std::fclose(status);
    }
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = mapped_pages * 4096 + room;
    setrlimit(RLIMIT_AS, &limit);
    try {
        for (;;) {
            mpz_class parsed;
            if (!assign_decimal_digits(parsed, digits)) std::exit(3);
            auto text = to_text(parsed, 10);  // its std::string may throw
            if (!text) std::exit(3);
            kept.push_back(std::move(parsed));
            texts.push_back(std::move(text).value());
        }
    } catch (const std::bad_alloc&) {
        std::exit(3);
    }
}
#endif

// Wherever the limit falls, memory running short ends in OutOfMemory, never in GMP's abort.
TEST(GmpMemoryDeathTest, ShortAddressSpaceEndsInOutOfMemory) {
#ifdef ZARNEL_ADDRESS_SPACE_IS_THE_SANITIZERS
    GTEST_SKIP() << "the address sanitizer owns the address space";
#else
    // Wide enough that GMP's temporaries leave its stack for the heap, narrow enough to be quick.
    const std::vector<unsigned char> digits = digit_values(all_ones(1 << 17).get_str(10));
    for (std::size_t room = 1 << 20; room < (6 << 20); room += 160 << 10) {
        EXPECT_EXIT(fill_until_short(digits, room), testing::ExitedWithCode(3), "") << room;
    }
#endif
}

}  // namespace
}  // namespace math_lib::gmp_memory
