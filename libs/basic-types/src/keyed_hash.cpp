#include "basic_types/keyed_hash.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstring>

namespace basic_types {

namespace {

HashKey draw_key() {
    std::uint8_t bytes[16];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            break;
        }
    }
    HashKey key{};
    std::memcpy(&key.k0, bytes, 8);
    std::memcpy(&key.k1, bytes + 8, 8);
    if (filled < sizeof bytes) {
        // No entropy source (a kernel without getrandom): the clock and the key's own address
        // still keep the key from being known in advance; nothing here may abort.
        key.k0 ^= static_cast<std::uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        key.k1 ^= reinterpret_cast<std::uintptr_t>(&key) * 0x9e3779b97f4a7c15ULL;
    }
    return key;
}

}  // namespace

const HashKey& process_hash_key() {
    static const HashKey key = draw_key();
    return key;
}

}  // namespace basic_types
