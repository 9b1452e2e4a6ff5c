#include "zarnel_client_core/encrypted_value.hpp"

#include <cstring>

namespace zarnel_client_core::encrypted_value {

ElementBytes::ElementBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() <= inline_capacity) {
        if (!bytes.empty()) std::memcpy(storage_, bytes.data(), bytes.size());
        length_ = static_cast<std::uint8_t>(bytes.size());
        return;
    }
    const HeapPart part{new std::uint8_t[bytes.size()], bytes.size()};
    std::memcpy(part.data, bytes.data(), bytes.size());
    std::memcpy(storage_, &part, sizeof part);
    length_ = heap_marker;
}

ElementBytes::ElementBytes(ElementBytes&& other) noexcept : length_(other.length_) {
    // Inline bytes are copied; heap bytes change owner.
    std::memcpy(storage_, other.storage_, on_heap() ? sizeof(HeapPart) : length_);
    other.length_ = 0;
}

ElementBytes& ElementBytes::operator=(const ElementBytes& other) {
    if (this != &other) *this = ElementBytes(other);
    return *this;
}

ElementBytes& ElementBytes::operator=(ElementBytes&& other) noexcept {
    if (this != &other) {
        release();
        length_ = other.length_;
        std::memcpy(storage_, other.storage_, on_heap() ? sizeof(HeapPart) : length_);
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
    return size == b.size() && (size == 0 || std::memcmp(a.data(), b.data(), size) == 0);
}

}  // namespace zarnel_client_core::encrypted_value
