#include "basic_types/capped_text.hpp"

#include <algorithm>

namespace basic_types {

CappedText& CappedText::operator+=(std::string_view piece) {
    if (full()) {
        left_out_ += piece.size();
        return *this;
    }
    const std::size_t room = keep_ - text_.size();
    if (piece.size() <= room) {
        text_ += piece;
        return *this;
    }
    std::size_t fits = room;
    // Back up to the first byte of a code point, so that the kept text stays valid UTF-8.
    while (fits > 0 && (static_cast<unsigned char>(piece[fits]) & 0xC0) == 0x80) --fits;
    text_ += piece.substr(0, fits);
    left_out_ = piece.size() - fits;
    return *this;
}

void CappedText::append(std::size_t count, char c) {
    const std::size_t fits = full() ? 0 : std::min(count, keep_ - text_.size());
    text_.append(fits, c);
    left_out_ += count - fits;
}

std::string CappedText::finish() && {
    if (full()) text_ += " [... " + std::to_string(left_out_) + " bytes left out]";
    return std::move(text_);
}

}  // namespace basic_types
