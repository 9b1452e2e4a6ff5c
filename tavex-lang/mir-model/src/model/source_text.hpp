#pragma once

// Cutting source texts by character position, for snippets.
//
// Positions count characters: Unicode scalar values of well-formed UTF-8, and every byte that
// is not part of a well-formed sequence as one character of its own, so that any byte string
// is cut without error.

#include <cstddef>
#include <string_view>
#include <vector>

namespace mir_model::model::detail {

// An index of one text, built in one pass: the byte offset of every 64th character, and for
// each block of 64 characters whether it holds anything but white space. With it a stretch is
// found and trimmed in time bounded by the block size, however long the text or the stretch.
class SourceTextIndex {
  public:
    explicit SourceTextIndex(std::string_view text);

    // The characters [start, end) (`end` clamped to the text's end; empty when not above
    // `start`) without their leading and trailing white space (the Unicode White_Space set).
    std::string_view trimmed_stretch(std::size_t start, std::size_t end) const;

  private:
    static constexpr std::size_t BLOCK = 64;

    struct Found {
        std::size_t begin;  // byte offset of the character
        std::size_t end;    // byte offset just after it
    };

    // The first non-blank character among [from, end) inside the block of `from`.
    bool first_in_block(std::size_t from, std::size_t end, Found& found) const;
    // The last non-blank character among [block start, end) of `block`.
    bool last_in_block(std::size_t block, std::size_t end, Found& found) const;
    std::size_t byte_offset(std::size_t character) const;

    std::string_view text_;
    std::size_t characters_ = 0;
    std::vector<std::size_t> block_offset_;        // first byte of each block
    std::vector<std::size_t> next_nonblank_;       // first block >= b with non-blank text
    std::vector<std::size_t> previous_nonblank_;   // last block <= b with non-blank text
};

}  // namespace mir_model::model::detail
