#include "basic_types/capped_text.hpp"

#include <utility>

namespace basic_types {

void CappedText::append_past_room(std::string_view piece) {
    if (full()) {
        left_out_ += piece.size();
        ++work_;
        return;
    }
    std::size_t fits = keep_ - text_.size();
    // Back up to the first byte of a code point, so that the kept text stays valid UTF-8.
    while (fits > 0 && (static_cast<unsigned char>(piece[fits]) & 0xC0) == 0x80) --fits;
    text_ += piece.substr(0, fits);
    left_out_ = piece.size() - fits;
    work_ += fits + 1;
}

std::string CappedText::finish() && {
    if (full()) text_ += " [... " + std::to_string(left_out_) + " bytes left out]";
    return std::move(text_);
}

}  // namespace basic_types
