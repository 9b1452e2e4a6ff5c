#pragma once

// SipHash-1-3 (one compression round per word, three finalisation rounds), fed in pieces.
// With both keys zero it gives the interpreter's hash of the same bytes when its hash
// randomisation is off, which is what PartyId.__hash__ promises; under the process key of
// `keyed_hash.hpp` it keys the maps that outside data fills.

#include <cstddef>
#include <cstdint>
#include <span>

namespace basic_types {

class SipHasher13 {
  public:
    SipHasher13(std::uint64_t key0, std::uint64_t key1)
        : v0_(key0 ^ 0x736f6d6570736575ULL),
          v1_(key1 ^ 0x646f72616e646f6dULL),
          v2_(key0 ^ 0x6c7967656e657261ULL),
          v3_(key1 ^ 0x7465646279746573ULL) {}

    // As its 8 bytes, least significant first.
    void write_u64(std::uint64_t word) {
        std::uint8_t bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
        write(bytes);
    }

    void write(std::span<const std::uint8_t> bytes) {
        length_ += bytes.size();
        std::size_t i = 0;
        if (pending_count_ != 0) {
            while (pending_count_ < 8 && i < bytes.size()) pending_[pending_count_++] = bytes[i++];
            if (pending_count_ < 8) return;
            compress(load(pending_));
            pending_count_ = 0;
        }
        for (; i + 8 <= bytes.size(); i += 8) compress(load(bytes.data() + i));
        while (i < bytes.size()) pending_[pending_count_++] = bytes[i++];
    }

    std::uint64_t finish() const {
        SipHasher13 state = *this;
        std::uint64_t last = static_cast<std::uint64_t>(length_ & 0xff) << 56;
        for (std::size_t i = 0; i < state.pending_count_; ++i) {
            last |= static_cast<std::uint64_t>(state.pending_[i]) << (8 * i);
        }
        state.compress(last);
        state.v2_ ^= 0xff;
        state.round();
        state.round();
        state.round();
        return state.v0_ ^ state.v1_ ^ state.v2_ ^ state.v3_;
    }

  private:
    static std::uint64_t load(const std::uint8_t* bytes) {
        std::uint64_t word = 0;
        for (int i = 0; i < 8; ++i) word |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
        return word;
    }
    static std::uint64_t rotate(std::uint64_t x, int bits) {
        return (x << bits) | (x >> (64 - bits));
    }

    void compress(std::uint64_t word) {
        v3_ ^= word;
        round();
        v0_ ^= word;
    }

    void round() {
        v0_ += v1_;
        v1_ = rotate(v1_, 13);
        v1_ ^= v0_;
        v0_ = rotate(v0_, 32);
        v2_ += v3_;
        v3_ = rotate(v3_, 16);
        v3_ ^= v2_;
        v0_ += v3_;
        v3_ = rotate(v3_, 21);
        v3_ ^= v0_;
        v2_ += v1_;
        v1_ = rotate(v1_, 17);
        v1_ ^= v2_;
        v2_ = rotate(v2_, 32);
    }

    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint8_t pending_[8] = {};
    std::size_t pending_count_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace basic_types
