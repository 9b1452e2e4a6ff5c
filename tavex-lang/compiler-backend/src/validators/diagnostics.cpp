// The diagnostics renderer and the rendering of validation reports.

#include "tavex_compiler_backend/diagnostics.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include "tavex_compiler_backend/validation_report.hpp"

namespace tavex_compiler_backend {

namespace {

// The byte length of the character at `pos`: a well-formed UTF-8 sequence, or one byte.
std::size_t character_length(std::string_view text, std::size_t pos) {
    // The mask on the lead byte picks the length: 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx
    // gives 4. Any other byte, including a stray continuation byte, counts as one character of one
    // byte.
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    std::size_t length = 1;
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
    }
    // A sequence that would run past the end of the text is counted as a single byte; the caller
    // keeps `pos` below the size, so the subtraction cannot wrap.
    if (length > text.size() - pos) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        // Every byte after the lead must look like 10xxxxxx; otherwise only the lead is taken.
        if ((static_cast<std::uint8_t>(text[pos + i]) & 0xc0) != 0x80) return 1;
    }
    return length;
}

// ANSI sequence that ends any colour set before it.
constexpr std::string_view kReset = "\x1b[0m";

std::string_view escape(Colour colour) {
    // Red gets the red escape, and every other colour gets cyan.
    return colour == Colour::Red ? "\x1b[31m" : "\x1b[36m";
}

std::string coloured(std::string_view text, Colour colour, bool colour_on) {
    if (!colour_on) return std::string(text);
    std::string out(escape(colour));
    out += text;
    out += kReset;
    return out;
}

std::size_t digits(std::size_t number) {
    std::size_t count = 1;
    while (number >= 10) number /= 10, ++count;
    return count;
}

// Lines and columns are kept from 0 and shown from 1.
std::string place(const Span& span, const Source::Location& location) {
    return span.file + ":" + std::to_string(location.line + 1) + ":" +
           std::to_string(location.column + 1);
}

}  // namespace

// Splits the text into lines and records four things for each: its first character index, counted
// in characters rather than bytes, its character count, and its byte range without the line
// ending.
Source::Source(std::string_view text) : text_(text) {
    std::size_t characters = 0;
    std::size_t line_begin = 0;
    std::size_t line_first_character = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = character_length(text, pos);
        ++characters;
        pos += length;
        // A newline ends a line only when it is a character of its own, never when it is the last
        // byte of a longer sequence.
        if (text[pos - 1] == '\n' && length == 1) {
            std::size_t end = pos - 1;
            std::size_t line_characters = characters - 1 - line_first_character;
            // A "\r\n" ending drops the '\r' from both the byte range and the count. For "ab\r\n",
            // `characters` is 4 at the newline, so the count is 4-1-0=3, then 2, and the byte end
            // goes from 3 to 2.
            if (end > line_begin && text[end - 1] == '\r') --end, --line_characters;
            lines_.push_back({line_first_character, line_characters, line_begin, end});
            line_begin = pos;
            line_first_character = characters;
        }
    }
    // The text after the last newline always becomes a line, empty when the text ends in a
    // newline. So `lines_` is never empty and its first line starts at character 0.
    lines_.push_back(
        {line_first_character, characters - line_first_character, line_begin, text.size()});
}

// `position` is a character index. Because the first line starts at 0, upper_bound never returns
// begin, and stepping back one is always valid.
Source::Location Source::locate(std::size_t position) const {
    // The last line that starts at or before the position.
    const auto after = std::upper_bound(
        lines_.begin(), lines_.end(), position,
        [](std::size_t p, const Line& line) { return p < line.first_character; });
    const Line& line = *std::prev(after);
    const std::string_view line_text = text_.substr(line.byte_begin, line.byte_end - line.byte_begin);
    // A position past the line's last character is clamped to the end. For a 5-character line that
    // starts at character 10, position 17 gives column 5.
    const std::size_t column = std::min(position - line.first_character, line.characters);
    return {static_cast<std::size_t>(std::distance(lines_.begin(), after) - 1), column, line_text,
            line.characters};
}

SourceCache::SourceCache(const mir_model::model::ProgramMIR& program) {
    // One Source per file name; emplace keeps the first text when two files share a name.
    for (const auto& [name, text] : program.source_files) sources_.emplace(name, Source(text));
}

basic_types::Result<const Source*, SourceFetchError> SourceCache::fetch(
    std::string_view name) const {
    const auto found = sources_.find(name);
    if (found == sources_.end()) return basic_types::Err{SourceFetchError{std::string(name)}};
    return &found->second;
}

SourceCache sources_cache(const mir_model::model::ProgramMIR& program) { return SourceCache(program); }

basic_types::Result<void, DiagnosticWriteError> Diagnostic::write(const SourceCache& sources,
                                                                  std::ostream& out,
                                                                  bool colour) const {
    // A label together with its start location, which is set only when the label's file is known,
    // and the number of characters it marks.
    struct Located {
        const Label* label;
        std::optional<Source::Location> start;
        std::size_t carets = 1;
    };
    std::vector<Located> located;
    located.reserve(labels_.size());
    std::size_t widest_line = 1;
    for (const Label& label : labels_) {
        Located entry{&label, std::nullopt};
        if (auto source = sources.fetch(label.span.file)) {
            const Source::Location start = source.value()->locate(label.span.start);
            const Source::Location end = source.value()->locate(label.span.end);
            // A label that spans lines is marked to the end of its first line. Start column 4 and
            // end column 9 on the same line give 5 carets, and an empty or reversed span still
            // gets one.
            const std::size_t last = end.line == start.line ? end.column : start.characters;
            entry.carets = std::max<std::size_t>(1, last > start.column ? last - start.column : 0);
            entry.start = start;
            // The gutter is sized for the largest line number among located labels: line index 99
            // shows as "100", so the padding is 3 spaces.
            widest_line = std::max(widest_line, start.line + 1);
        }
        located.push_back(entry);
    }
    const std::string pad(digits(widest_line), ' ');

    std::string text = "error";
    if (code_) text += "[" + std::to_string(*code_) + "]";
    text += ": " + message_ + "\n";
    auto location_source = sources.fetch(location_.file);
    if (location_source) {
        text += pad + "--> " +
                place(location_, location_source.value()->locate(location_.start)) + "\n";
    } else {
        text += pad + "--> " + location_.file + "\n";
        // When the main location's file is unknown, its name is printed with the fetch error
        // instead of a file:line:col place.
        text += pad + " = " + location_source.error().to_string() + "\n";
    }
    if (!located.empty()) text += pad + " |\n";
    for (const Located& entry : located) {
        const Label& label = *entry.label;
        // A label whose file is unknown prints its message after the fetch error, without source
        // text or carets.
        if (!entry.start) {
            text += pad + " = " + SourceFetchError{label.span.file}.to_string() + ": " +
                    coloured(label.message.text, label.message.colour, colour) + "\n";
            continue;
        }
        const Source::Location& start = *entry.start;
        // A label in a file other than the main location's gets its own file:line:col header.
        if (label.span.file != location_.file) text += pad + "::: " + place(label.span, start) + "\n";
        const std::string number = std::to_string(start.line + 1);
        // The line number is right-aligned in the gutter; `pad` is never shorter than the number,
        // because `widest_line` covers every located label.
        text += std::string(pad.size() - number.size(), ' ') + number + " | ";
        text += start.text;
        text += "\n" + pad + " | ";
        // Tabs are kept so that the carets line up under the characters they mark.
        std::size_t column = 0;
        // Steps through the line one character at a time, by byte length, and adds one padding
        // character per column. The loop stops at the start column, which never exceeds the line's
        // character count.
        for (std::size_t pos = 0; column < start.column; pos += character_length(start.text, pos)) {
            text += start.text[pos] == '\t' ? '\t' : ' ';
            ++column;
        }
        text += coloured(std::string(entry.carets, '^'), label.colour, colour);
        text += " " + coloured(label.message.text, label.message.colour, colour) + "\n";
    }
    if (note_) {
        text += pad + " |\n";
        text += pad + " = note: " + coloured(note_->text, note_->colour, colour) + "\n";
    }
    // The whole diagnostic is built as one string and written at once; the stream state after
    // flushing decides whether the write failed.
    out << text;
    out.flush();
    if (!out) return basic_types::Err{DiagnosticWriteError{}};
    return {};
}

namespace validators::report {
namespace {

// Resolves a source reference into a span from `offset` to `offset + length` in its file.
basic_types::Result<Span, ValidationError> span_of(const mir_model::model::ProgramMIR& program,
                                                   mir_model::SourceRefIndex index) {
    auto found = program.source_ref(index);
    if (!found) return basic_types::Err{ValidationError(found.error().message())};
    const mir_model::SourceRef& source_ref = found->get();
    const std::size_t start = source_ref.offset;
    const std::size_t length = source_ref.length;
    // Refuses a sum that would wrap past the largest size_t, rather than producing a span whose
    // end lies before its start.
    if (length > std::numeric_limits<std::size_t>::max() - start) {
        return basic_types::Err{ValidationError("offset overflow")};
    }
    return Span{source_ref.file, start, start + length};
}

}  // namespace

basic_types::Result<void, ValidationError> ValidationContext::print(
    const mir_model::model::ProgramMIR& program, std::ostream& out) const {
    // The cache only reads the program, so one serves every report: each source text is
    // prepared once, however many reports point into it.
    std::optional<SourceCache> sources;
    const auto render =
        [&](const ValidationReport& report) -> basic_types::Result<void, ValidationError> {
        // A report without issues prints nothing, and it does not cause the source cache to be
        // built.
        if (report.issues.empty()) return {};
        ZARNEL_TRY(Span location, span_of(program, report.source_ref));
        Diagnostic diagnostic(std::move(location));
        // Every validation diagnostic carries code 3 and the same headline, and its issues supply
        // the detail.
        diagnostic.set_code(3);
        diagnostic.set_message("program validation failed");
        for (const IssueMessage& issue : report.issues) {
            // Issues that have a source reference become red labels under their source line;
            // issues without one go to the cyan note.
            if (issue.source_ref) {
                ZARNEL_TRY(Span span, span_of(program, *issue.source_ref));
                diagnostic.add_label(
                    {std::move(span), paint(issue.to_string(), Colour::Red), Colour::Red});
            } else {
                diagnostic.set_note(paint(issue.to_string(), Colour::Cyan));
            }
        }
        // The cache is built on the first report that actually prints, so a run in which no report
        // prints never reads any source text.
        if (!sources) sources.emplace(program);
        auto written = diagnostic.write(*sources, out);
        if (!written) return basic_types::Err{ValidationError(written.error().to_string())};
        return {};
    };
    // Stored reports print in order, and the closing report, if any, prints last; the first
    // failure stops the printing.
    for (const ValidationReport& report : reports) ZARNEL_TRY_VOID(render(report));
    if (const std::optional<ValidationReport> closing = closing_report()) {
        ZARNEL_TRY_VOID(render(*closing));
    }
    return {};
}

}  // namespace validators::report

}  // namespace tavex_compiler_backend
