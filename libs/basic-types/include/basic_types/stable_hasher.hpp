#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace basic_types {

// A fixed, unkeyed, fast 64-bit hasher for in-process hash maps. It takes the same writes
// as the other hashers that identifiers feed (`write_u64`, `write`), so the values it gives
// are the same on every run. Not for use where an attacker chooses many keys of one map.
class StableHasher {
  public:
    void write_u64(std::uint64_t word) { absorb(word); }

    void write(std::span<const std::uint8_t> bytes) {
        std::size_t i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            absorb(word);
        }
        const std::size_t tail = bytes.size() - i;
        if (tail != 0) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + i, tail);
            // The unused top byte records the tail length, so that "a" and "a\0" differ.
            absorb(word ^ (static_cast<std::uint64_t>(tail) << 56));
        }
    }

    std::uint64_t finish() const {
        std::uint64_t x = state_;
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebULL;
        x ^= x >> 31;
        return x;
    }

  private:
    void absorb(std::uint64_t word) {
        state_ = (state_ ^ word) * 0x9e3779b97f4a7c15ULL;
        state_ ^= state_ >> 29;
    }

    std::uint64_t state_ = 0x243f6a8885a308d3ULL;
};

}  // namespace basic_types
