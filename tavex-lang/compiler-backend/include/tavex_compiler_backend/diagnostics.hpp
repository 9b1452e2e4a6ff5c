#pragma once

// A small renderer of diagnostics: a report at a span of a source file, with a code, a
// message, labels on the source text and one note, written against a cache of source texts.
// `ValidationContext::print` builds one per validation report.
//
//     Diagnostic diagnostic(Span{"main.tx", 8, 13});
//     diagnostic.set_code(3);
//     diagnostic.set_message("program validation failed");
//     diagnostic.add_label({Span{"main.tx", 8, 13}, paint("forbidden", Colour::Red), Colour::Red});
//     diagnostic.set_note(paint("Allowed operands are: ...", Colour::Cyan));
//     ZARNEL_TRY_VOID(diagnostic.write(SourceCache(program), std::cerr));
//
// Layout, with 1-based line and column numbers counted in characters:
//
//     error[3]: program validation failed
//      --> main.tx:1:9
//       |
//     1 | let c = a << b
//       |         ^^^^^^ left-shift's right operand is forbidden
//       |
//       = note: Allowed operands are: left-shifts and input
//
// Each label shows the line its span starts on, underlined up to the span's end or the line's
// end (one caret for an empty span); a label in another file than the report's is introduced
// by " ::: file:line:column". A file the cache does not know is shown by its name alone,
// followed by " = Failed to fetch source '{name}'". With colour on, painted texts are wrapped
// in ANSI escapes and the carets take their label's colour.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "basic_types/result.hpp"
#include "mir_model/program.hpp"

namespace tavex_compiler_backend {

enum class Colour : std::uint8_t { Red, Cyan };

// A text with a foreground colour.
struct PaintedText {
    std::string text;
    Colour colour;

    friend bool operator==(const PaintedText&, const PaintedText&) = default;
};

inline PaintedText paint(std::string text, Colour colour) { return {std::move(text), colour}; }

// Characters [start, end) of the file `file`.
struct Span {
    std::string file;
    std::size_t start = 0;
    std::size_t end = 0;

    friend bool operator==(const Span&, const Span&) = default;
};

struct Label {
    Span span;
    PaintedText message;
    Colour colour;
};

// A source text, indexed by line for locating character positions. The text is read once,
// when the source is made; a location is found without reading its line.
class Source {
  public:
    explicit Source(std::string_view text);

    struct Location {
        std::size_t line;         // 0-based
        std::size_t column;       // 0-based, in characters
        std::string_view text;    // the line, without its line break
        std::size_t characters;   // of `text`
    };
    // The line and column of character `position`; positions past the end are located at the
    // end of the text.
    Location locate(std::size_t position) const;

  private:
    struct Line {
        std::size_t first_character;
        std::size_t characters;  // before the line break
        std::size_t byte_begin;
        std::size_t byte_end;    // before the line break
    };
    std::string_view text_;
    std::vector<Line> lines_;
};

// The failure of a source lookup: "Failed to fetch source '{name}'".
struct SourceFetchError {
    std::string name;
    std::string to_string() const { return "Failed to fetch source '" + name + "'"; }
};

// One prepared source per entry of a program's `source_files`, keyed by file name. Borrows
// the texts from the program, which must outlive it. Files are never opened: an unknown name
// is a failed lookup.
class SourceCache {
  public:
    explicit SourceCache(const mir_model::model::ProgramMIR& program);
    basic_types::Result<const Source*, SourceFetchError> fetch(std::string_view name) const;

  private:
    std::map<std::string, Source, std::less<>> sources_;
};

// Writing to the stream failed: "failed to write the diagnostic".
struct DiagnosticWriteError {
    std::string to_string() const { return "failed to write the diagnostic"; }
};

class Diagnostic {
  public:
    explicit Diagnostic(Span location) : location_(std::move(location)) {}

    void set_code(std::int32_t code) { code_ = code; }
    void set_message(std::string message) { message_ = std::move(message); }
    void add_label(Label label) { labels_.push_back(std::move(label)); }
    // Replaces any earlier note.
    void set_note(PaintedText note) { note_ = std::move(note); }

    basic_types::Result<void, DiagnosticWriteError> write(const SourceCache& sources,
                                                          std::ostream& out,
                                                          bool colour = true) const;

  private:
    Span location_;
    std::optional<std::int32_t> code_;
    std::string message_;
    std::vector<Label> labels_;
    std::optional<PaintedText> note_;
};

// The source cache for a program's own source files.
SourceCache sources_cache(const mir_model::model::ProgramMIR& program);

}  // namespace tavex_compiler_backend
