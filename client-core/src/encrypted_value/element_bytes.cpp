/*
 * Holds a byte string either inline in `storage_` or, when it is longer than `inline_capacity`, in
 * a heap buffer whose pointer and size are written into `storage_`. `length_` tells the two apart:
 * it is the byte count when inline, and `heap_marker` when on the heap. Copy, move and `release()`
 * all branch on `on_heap()` so that each heap buffer has one owner and is freed once.
 */
#include "zarnel_client_core/encrypted_value.hpp"

#include <cstring>

namespace zarnel_client_core::encrypted_value {

namespace {

// Copies up to 32 bytes as at most two overlapping fixed-size moves: a copy of variable length
// would cost more than the bytes themselves.
void copy_short(std::uint8_t* to, const std::uint8_t* from, std::size_t size) noexcept {
    // For a size from Chunk to 2*Chunk, one copy from the front and one ending at the back cover
    // every byte. For size 20 with Chunk 16, bytes 0..15 and 4..19 are copied, overlapping on
    // 4..15.
    const auto two_overlapping = [&]<std::size_t Chunk>() {
        std::memcpy(to, from, Chunk);
        std::memcpy(to + size - Chunk, from + size - Chunk, Chunk);
    };
    if (size >= 16) {
        two_overlapping.template operator()<16>();
    } else if (size >= 8) {
        two_overlapping.template operator()<8>();
    } else if (size >= 4) {
        two_overlapping.template operator()<4>();
    } else {
        for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
    }
}

}  // namespace

// Inline data keeps its byte count in `length_`. Longer data goes to a new heap buffer, and
// `length_` is set to `heap_marker`.
ElementBytes::ElementBytes(std::span<const std::uint8_t> bytes) : storage_{} {
    if (bytes.size() <= inline_capacity) {
        copy_short(storage_, bytes.data(), bytes.size());
        length_ = static_cast<std::uint8_t>(bytes.size());
        return;
    }
    // The pointer and size are stored bytewise into `storage_`, where `heap_part()` reads them
    // back.
    const HeapPart part{new std::uint8_t[bytes.size()], bytes.size()};
    std::memcpy(part.data, bytes.data(), bytes.size());
    std::memcpy(storage_, &part, sizeof part);
    length_ = heap_marker;
}

ElementBytes::ElementBytes(const ElementBytes& other) : storage_{} {
    if (other.on_heap()) {
        *this = ElementBytes(other.view());
    } else {
        // Copies the whole fixed-size inline area rather than `length_` bytes, so one
        // constant-size move serves every inline length.
        std::memcpy(storage_, other.storage_, inline_capacity);
        length_ = other.length_;
    }
}

ElementBytes& ElementBytes::operator=(const ElementBytes& other) {
    // Builds a full copy first and then moves it in, so the old contents are released only after
    // the copy is made.
    if (this != &other) *this = ElementBytes(other);
    return *this;
}

ElementBytes& ElementBytes::operator=(ElementBytes&& other) noexcept {
    if (this != &other) {
        // Frees any heap buffer this object owns before it takes over the buffer from `other`.
        release();
        std::memcpy(storage_, other.storage_, inline_capacity);
        length_ = other.length_;
        // Leaves `other` empty and inline, so its later `release()` or destruction does not delete
        // the buffer now owned here.
        other.length_ = 0;
    }
    return *this;
}

void ElementBytes::release() noexcept {
    if (on_heap()) delete[] heap_part().data;
    length_ = 0;
}

bool operator==(const ElementBytes& a, const ElementBytes& b) noexcept {
    const std::size_t size = a.size();
    // Two empty values compare equal without reading `data()`.
    return size == b.size() && (size == 0 || std::memcmp(a.data(), b.data(), size) == 0);
}

}  // namespace zarnel_client_core::encrypted_value
