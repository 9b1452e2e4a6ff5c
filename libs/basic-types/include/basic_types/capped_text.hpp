#pragma once

// A text that keeps at most a fixed number of bytes and counts the rest, so that a failure
// text built from outside data costs the cap in memory however long it would have grown.
//
//     basic_types::CappedText text(basic_types::FAILURE_TEXT_CAP);
//     text += "Parties:\n";
//     std::string shown = std::move(text).finish();  // "... [... 123 bytes left out]" when cut
//
// Once a piece does not fit, it is cut at a code point boundary and every later byte is only
// counted: the kept text is always a prefix of the whole text, and the finished text, the
// marker included, is never longer than the cap.
//
// The text also meters the work of making it (`work()`): the bytes it keeps, one step for
// each piece it only counts, and what the writers add for the data they looked through to
// make their pieces. Tests read it to check that a text costs what it shows plus its inputs
// once, never their product.

#include <algorithm>
#include <cassert>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace basic_types {

// The longest failure text handed to a caller, the marker included: 1 MiB.
inline constexpr std::size_t FAILURE_TEXT_CAP = std::size_t{1} << 20;

class CappedText {
  public:
    // Room kept free for the marker " [... {count} bytes left out]" with a 20-digit count.
    static constexpr std::size_t MARKER_ROOM = 42;

    // Keeps everything.
    CappedText() = default;
    // Keeps at most `cap` bytes, the marker included; a cap below the marker's room keeps
    // no text, only the marker.
    explicit CappedText(std::size_t cap) : keep_(cap > MARKER_ROOM ? cap - MARKER_ROOM : 0) {}

    // Inline while the piece fits, the common case of every text form.
    CappedText& operator+=(std::string_view piece) {
        if (!full() && piece.size() <= keep_ - text_.size()) {
            text_ += piece;
            work_ += piece.size();
        } else {
            append_past_room(piece);
        }
        return *this;
    }
    CappedText& operator+=(char c) { return *this += std::string_view(&c, 1); }
    void append(std::size_t count, char c) {
        const std::size_t fits = full() ? 0 : std::min(count, keep_ - text_.size());
        text_.append(fits, c);
        left_out_ += count - fits;
        work_ += fits + (count == fits ? 0 : 1);
    }

    // Counts `bytes` more of the whole text, left out without being made; only for a text
    // that is full already, whose later bytes are only counted anyway.
    void count_left_out(std::size_t bytes) noexcept {
        assert(full() || bytes == 0);
        left_out_ += bytes;
        ++work_;
    }

    // Adds to the work meter what a writer looked through to make a piece: the bytes of a
    // name it compared, of a text it indexed.
    void count_work(std::uint64_t bytes) noexcept { work_ += bytes; }
    // Bytes kept, plus one per piece only counted, plus what writers added.
    std::uint64_t work() const noexcept { return work_; }

    // True once a byte was left out: nothing more is kept, later bytes are only counted.
    bool full() const noexcept { return left_out_ != 0; }
    // Bytes that can still be kept: none once full.
    std::size_t room() const noexcept { return full() ? 0 : keep_ - text_.size(); }
    // Bytes of the whole text so far, kept or left out.
    std::size_t length() const noexcept { return text_.size() + left_out_; }
    std::size_t left_out() const noexcept { return left_out_; }

    // The kept text, followed by the marker when anything was left out.
    std::string finish() &&;

  private:
    // Cuts `piece` at the cap, or only counts it once full.
    void append_past_room(std::string_view piece);

    std::string text_;
    std::size_t keep_ = std::numeric_limits<std::size_t>::max();
    std::size_t left_out_ = 0;
    std::uint64_t work_ = 0;
};

// Appends `number` in decimal, as `std::to_string` writes it, made on the stack.
template <std::integral Number>
void append_decimal(CappedText& out, Number number) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    out += std::string_view(digits, static_cast<std::size_t>(written.ptr - digits));
}

}  // namespace basic_types
