/*
 * Builds, in one pass over a text, a table per 64-character block: its first byte offset and
 * whether it holds anything but white space. It then uses that table to cut character ranges and
 * trim their white space. Each trimmed_stretch call decodes only within the blocks at the two ends
 * of the range and jumps over blank blocks through the next and previous tables.
 */
#include "source_text.hpp"

#include <algorithm>
#include <limits>

#include "basic_types/debug_text.hpp"

namespace mir_model::model::detail {
namespace {

constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

struct Character {
    char32_t code_point;  // U+FFFD for a byte outside well-formed UTF-8
    // Bytes taken by the character; 1 for a replaced malformed byte.
    std::size_t length;
};

Character read_character(std::string_view text, std::size_t pos) {
    char32_t code_point = 0;
    const std::size_t length = basic_types::decode_utf8(text, pos, code_point);
    // A zero length marks a malformed byte, which becomes one U+FFFD character so that scanning
    // always advances.
    if (length == 0) return {0xfffd, 1};
    return {code_point, length};
}

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
           c == 0x205f || c == 0x3000;
}

}  // namespace

SourceTextIndex::SourceTextIndex(std::string_view text) : text_(text) {
    std::vector<bool> nonblank;
    for (std::size_t pos = 0; pos < text.size();) {
        // A new block starts at every 64th character, recording its first byte and starting out as
        // blank.
        if (characters_ % BLOCK == 0) {
            block_offset_.push_back(pos);
            nonblank.push_back(false);
        }
        const Character c = read_character(text, pos);
        if (!is_white_space(c.code_point)) nonblank.back() = true;
        pos += c.length;
        ++characters_;
    }
    const std::size_t blocks = block_offset_.size();
    // One extra NONE slot past the last block lets next_nonblank_[b + 1] be read for the last
    // block, and for start / BLOCK + 1.
    next_nonblank_.assign(blocks + 1, NONE);
    for (std::size_t b = blocks; b-- > 0;) {
        next_nonblank_[b] = nonblank[b] ? b : next_nonblank_[b + 1];
    }
    previous_nonblank_.assign(blocks, NONE);
    for (std::size_t b = 0; b < blocks; ++b) {
        previous_nonblank_[b] = nonblank[b] ? b : (b == 0 ? NONE : previous_nonblank_[b - 1]);
    }
}

std::size_t SourceTextIndex::byte_offset(std::size_t character) const {
    // Jumps to the block's first byte, then decodes at most 63 characters forward.
    std::size_t pos = block_offset_[character / BLOCK];
    for (std::size_t skip = character % BLOCK; skip > 0; --skip) {
        pos += read_character(text_, pos).length;
    }
    return pos;
}

bool SourceTextIndex::first_in_block(std::size_t from, std::size_t end, Found& found) const {
    const std::size_t stop = std::min(end, (from / BLOCK + 1) * BLOCK);
    std::size_t pos = byte_offset(from);
    for (std::size_t character = from; character < stop; ++character) {
        const Character c = read_character(text_, pos);
        if (!is_white_space(c.code_point)) {
            found = {pos, pos + c.length};
            return true;
        }
        pos += c.length;
    }
    return false;
}

bool SourceTextIndex::last_in_block(std::size_t block, std::size_t end, Found& found) const {
    const std::size_t stop = std::min(end, (block + 1) * BLOCK);
    std::size_t pos = block_offset_[block];
    bool any = false;
    for (std::size_t character = block * BLOCK; character < stop; ++character) {
        const Character c = read_character(text_, pos);
        if (!is_white_space(c.code_point)) {
            found = {pos, pos + c.length};
            any = true;
        }
        pos += c.length;
    }
    return any;
}

std::string_view SourceTextIndex::trimmed_stretch(std::size_t start, std::size_t end) const {
    end = std::min(end, characters_);
    if (start >= end) return {};

    Found first{};
    if (!first_in_block(start, end, first)) {
        // The start block has nothing non-blank before its end, so the search jumps to the next
        // non-blank block. With start 70 and end 200, characters 70 to 127 are scanned, then
        // next_nonblank_[2] names the block to search, which must begin before 200.
        const std::size_t block = next_nonblank_[start / BLOCK + 1];
        if (block == NONE || block * BLOCK >= end || !first_in_block(block * BLOCK, end, first)) {
            return {};
        }
    }
    // A non-blank character lies in [start, end), so one of these blocks finds the last one.
    Found last{};
    // end_block holds character end - 1; when it holds only blanks, the last non-blank lies in the
    // nearest earlier non-blank block.
    const std::size_t end_block = (end - 1) / BLOCK;
    if (!last_in_block(end_block, end, last)) {
        last_in_block(previous_nonblank_[end_block - 1], end, last);
    }
    return text_.substr(first.begin, last.end - first.begin);
}

}  // namespace mir_model::model::detail
