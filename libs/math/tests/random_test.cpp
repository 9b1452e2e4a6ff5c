#include "math_lib/random.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <deque>
#include <latch>
#include <thread>
#include <utility>
#include <vector>

namespace math_lib {
namespace {

// Hands out prepared bytes, so the rejection path of uniform_below can be driven.
struct ScriptedRng {
    std::deque<std::uint8_t> bytes;
    void fill_bytes(std::span<std::uint8_t> out) {
        for (auto& b : out) {
            b = bytes.front();
            bytes.pop_front();
        }
    }
};

TEST(UniformBelow, RejectsDrawsAtOrAboveTheBound) {
    // Bound 5 has 3 bits: the draws 7 and 5 are rejected, 4 is taken; the high bits of each
    // draw are masked away.
    ScriptedRng rng{{0xff, 0, 0, 0, 0,    0,    0,    0xff, 0x05, 0,    0,    0,
                     0,    0, 0, 0, 0xfc, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
    EXPECT_EQ(uniform_below(rng, Uint64::from_u64(5)), Uint64::from_u64(4));
    EXPECT_TRUE(rng.bytes.empty());
}

TEST(UniformBelow, StaysBelowTheBound) {
    const auto bound =
        Uint256::from_hex("1000000000000000000000000000000000000000000000000000000000000001");
    for (int i = 0; i < 200; ++i) EXPECT_LT(thread_rng().gen_below(bound), bound);
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(thread_rng().gen_below(Uint64::one()).is_zero());
}

TEST(DrawUniformBelow, ReplacesARejectedDrawByAFreshOne) {
    // One run of three draws below 5 (3 bits): 1, 7 and 3. The 7 is replaced by a fresh
    // uniform_below, which rejects 6 and takes 2; the values keep their positions.
    ScriptedRng rng{{1, 0, 0, 0, 0, 0, 0, 0, 0xf7, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0,
                     6, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0, 0, 0, 0, 0, 0, 0}};
    std::vector<std::pair<std::size_t, std::uint64_t>> drawn;
    draw_uniform_below(rng, Uint64::from_u64(5), 3, [&](std::size_t i, const Uint64& value) {
        drawn.emplace_back(i, value.low_u64());
    });
    EXPECT_EQ(drawn, (std::vector<std::pair<std::size_t, std::uint64_t>>{{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_TRUE(rng.bytes.empty());
}

TEST(DrawUniformBelow, EveryIndexOnceAcrossRuns) {
    const auto bound =
        Uint256::from_hex("1000000000000000000000000000000000000000000000000000000000000001");
    for (const std::size_t count : {0, 1, 7, 8, 9, 100}) {
        std::vector<std::size_t> indices;
        std::vector<Uint256> values;
        draw_uniform_below(thread_rng(), bound, count, [&](std::size_t i, const Uint256& value) {
            indices.push_back(i);
            values.push_back(value);
        });
        ASSERT_EQ(indices.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(indices[i], i);
            EXPECT_LT(values[i], bound);
        }
        if (count > 1) {
            EXPECT_NE(values.front(), values.back());
        }
    }
}

TEST(ThreadRng, SuccessiveDrawsDiffer) {
    std::array<std::uint8_t, 1000> first{}, second{};
    thread_rng().fill_bytes(first);
    thread_rng().fill_bytes(second);
    EXPECT_NE(first, second);
    EXPECT_NE(thread_rng().next_u64(), thread_rng().next_u64());
}

// Threads alive together hold generators of their own, with streams of their own; a thread's
// generator goes when the thread ends (the sanitizer build's leak check sees one that stays).
TEST(ThreadRng, EveryThreadHasItsOwn) {
    constexpr std::size_t kThreads = 4;
    std::array<const ThreadRng*, kThreads> generators{};
    std::array<std::array<std::uint8_t, 32>, kThreads> drawn{};
    std::latch all_drawn(kThreads);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            generators[i] = &thread_rng();
            thread_rng().fill_bytes(drawn[i]);
            all_drawn.arrive_and_wait();
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t i = 0; i < kThreads; ++i) {
        EXPECT_NE(generators[i], &thread_rng());
        for (std::size_t j = i + 1; j < kThreads; ++j) {
            EXPECT_NE(generators[i], generators[j]);
            EXPECT_NE(drawn[i], drawn[j]);
        }
    }
}

TEST(OsRandom, FillsTheSpan) {
    std::array<std::uint8_t, 64> first{}, second{};
    fill_os_random(first);
    fill_os_random(second);
    EXPECT_NE(first, second);
}

TEST(ThreadRng, ForkedChildDoesNotContinueTheParentStream) {
    // Consume part of a block first: the parent then holds buffered keystream that a child
    // which failed to reseed would hand out as well.
    std::array<std::uint8_t, 16> warm{};
    thread_rng().fill_bytes(warm);

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::array<std::uint8_t, 64> drawn{};
        thread_rng().fill_bytes(drawn);
        const bool written =
            write(pipe_fds[1], drawn.data(), drawn.size()) == static_cast<ssize_t>(drawn.size());
        _exit(written ? 0 : 1);
    }
    close(pipe_fds[1]);
    std::array<std::uint8_t, 64> parent{}, from_child{};
    thread_rng().fill_bytes(parent);
    ASSERT_EQ(read(pipe_fds[0], from_child.data(), from_child.size()),
              static_cast<ssize_t>(from_child.size()));
    close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(parent, from_child);
}

}  // namespace
}  // namespace math_lib
