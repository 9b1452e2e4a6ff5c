#include "math_lib/random.hpp"

#include <pthread.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace math_lib {
namespace {

// sodium_init is idempotent and thread-safe; without it no random byte can be trusted.
void ensure_sodium() {
    static const bool initialised = sodium_init() >= 0;
    if (!initialised) std::abort();
}

// Counts the forks this process descends from. A child handler bumps it, so a generator
// compares one integer per draw instead of asking the kernel for its process id.
std::atomic<std::uint64_t> fork_generation{0};

void on_fork_child() { fork_generation.fetch_add(1, std::memory_order_relaxed); }

// A registration that fails (the process is out of memory) throws, and the next call tries again.
std::uint64_t current_fork_generation() {
    static const bool registered = [] {
        if (pthread_atfork(nullptr, nullptr, on_fork_child) != 0) throw std::bad_alloc();
        return true;
    }();
    (void)registered;
    return fork_generation.load(std::memory_order_relaxed);
}

// Each thread's generator lives on the heap, reached through a word of static thread-local
// storage: a module loaded at run time gets its other thread-local storage from the loader on
// first touch, and the loader stops the process when that allocation fails. The key's
// destructor frees (and so wipes) the generator when its thread ends.
void release_generator(void* rng) { delete static_cast<ThreadRng*>(rng); }

pthread_key_t generator_key() {
    static const pthread_key_t key = [] {
        pthread_key_t made;
        if (pthread_key_create(&made, &release_generator) != 0) throw std::bad_alloc();
        return made;
    }();
    return key;
}

[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadRng* thread_generator = nullptr;

}  // namespace

void fill_os_random(std::span<std::uint8_t> out) {
    ensure_sodium();
    randombytes_buf(out.data(), out.size());
}

ThreadRng::ThreadRng() {
    ensure_sodium();
    reseed();
}

ThreadRng::~ThreadRng() {
    sodium_memzero(key_.data(), key_.size());
    sodium_memzero(block_.data(), block_.size());
}

void ThreadRng::reseed() {
    randombytes_buf(key_.data(), key_.size());
    sodium_memzero(block_.data(), block_.size());
    available_ = 0;
    fork_generation_ = current_fork_generation();
}

void ThreadRng::refill() {
    static_assert(kKeyBytes == crypto_stream_chacha20_KEYBYTES);
    // Every key is used for a single block, so the nonce can stay fixed.
    static constexpr std::array<std::uint8_t, crypto_stream_chacha20_NONCEBYTES> nonce{};
    crypto_stream_chacha20(block_.data(), block_.size(), nonce.data(), key_.data());
    std::copy_n(block_.begin(), kKeyBytes, key_.begin());
    sodium_memzero(block_.data(), kKeyBytes);
    available_ = kBlockBytes - kKeyBytes;
}

void ThreadRng::fill_bytes(std::span<std::uint8_t> out) {
    if (current_fork_generation() != fork_generation_) reseed();
    while (!out.empty()) {
        if (available_ == 0) refill();
        const std::size_t take = std::min(available_, out.size());
        std::uint8_t* const source = block_.data() + (kBlockBytes - available_);
        std::copy_n(source, take, out.begin());
        sodium_memzero(source, take);
        available_ -= take;
        out = out.subspan(take);
    }
}

std::uint64_t ThreadRng::next_u64() {
    std::array<std::uint8_t, 8> bytes;
    fill_bytes(bytes);
    const std::uint64_t value = FixedUint<1>::from_le_bytes(bytes).low_u64();
    sodium_memzero(bytes.data(), bytes.size());
    return value;
}

ThreadRng& thread_rng() {
    if (thread_generator != nullptr) return *thread_generator;
    const pthread_key_t key = generator_key();
    auto rng = std::make_unique<ThreadRng>();
    if (pthread_setspecific(key, rng.get()) != 0) throw std::bad_alloc();
    thread_generator = rng.release();
    return *thread_generator;
}

}  // namespace math_lib
