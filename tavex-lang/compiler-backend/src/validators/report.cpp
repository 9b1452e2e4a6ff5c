/*
 * Holds the text of validation findings and keeps its total size within a budget. A FindingText
 * keeps plain text and, separately, types at the offsets where they appear, so a type is measured
 * through its recorded measures and written only when there is room. A ValidationContext records a
 * report while the report's quoted length fits the budget; once one does not, that report and
 * every later one are only counted. A closing report then says how many were left out. The extra
 * bytes that quoting adds to a type are worked out by QuotedTypeLengths and cached per compound
 * node. Reports come out either as plain lines or as quoted, escaped strings.
 */
#include "tavex_compiler_backend/validation_report.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "basic_types/debug_text.hpp"
#include "tavex_type/type_table.hpp"

namespace tavex_compiler_backend::validators::report {

namespace {

using basic_types::CappedText;
using tavex_type::TavexType;
using tavex_type::TavexTypeKind;

std::uint64_t text_length_of(const TavexType& type, bool debug) {
    // The lengths come from the type's measures, so no text has to be made to learn them.
    return debug ? type.measures().debug_text_length : type.measures().text_length;
}

void write_type(CappedText& out, const TavexType& type, bool debug) {
    // Once `out` is full, a type is not written; its length is only added to the left-out count.
    if (out.full()) {
        out.count_left_out(text_length_of(type, debug));
    } else if (debug) {
        type.write_debug_text(out);
    } else {
        type.write_text(out);
    }
}

// Walks a report's line: `separator` for the joining texts, `message` for each issue's text.
template <class Separator, class Message>
void visit_line(const ValidationReport& report, Separator&& separator, Message&& message) {
    // An issue without a source reference goes in parentheses right after the text before it. The
    // others are joined with ": " once something has been written. An empty message with a
    // reference does not start the line, so "" followed by "b" gives "b", not ": b".
    bool empty = true;
    for (const IssueMessage& issue : report.issues) {
        if (!issue.source_ref) {
            separator(" (");
            message(issue.message);
            separator(")");
            empty = false;
            continue;
        }
        if (!empty) separator(": ");
        message(issue.message);
        if (issue.message.length() != 0) empty = false;
    }
}

}  // namespace

namespace detail {

// The bytes that quoting adds to a type's text. A type's text is words, digits and punctuation
// that quoting keeps, except in the names of Object members, which it shows quoted already:
// there quoting again adds one byte for each `"` and `\`. Worked out once per node, which it
// holds, so that a node it knows is never freed and its address given to another.
class QuotedTypeLengths {
  public:
    std::uint64_t added_by_quoting(const TavexType& type) {
        // A type with no Object anywhere inside it adds nothing, and the walk is skipped.
        if (!type.measures().has_object) return 0;
        // Post order on an explicit stack: a node is taken up twice, first to push its
        // children, then to add up theirs.
        struct Frame {
            const TavexType* type;
            bool children_done;
        };
        std::vector<Frame> frames{{&type, false}};
        std::uint64_t visited = 0;
        while (!frames.empty()) {
            const Frame frame = frames.back();
            frames.pop_back();
            const TavexType& node = *frame.type;
            // Nodes with no Object below them, and nodes already worked out, are skipped. So a
            // subtree shared within one type, or across calls, is walked only once.
            if (!node.measures().has_object || added_.contains(node_of(node))) continue;
            ++visited;
            if (!frame.children_done) {
                // The node is pushed back beneath its children, so it is taken up again only after
                // all of them have been worked out.
                frames.push_back({&node, true});
                node.visit_children([&](const TavexType& child) {
                    frames.push_back({&child, false});
                });
                continue;
            }
            std::uint64_t added = 0;
            // Each child is known by now: it was either worked out before this second visit, or it
            // has no Object and adds 0.
            node.visit_children([&](const TavexType& child) { added += known(child); });
            if (node.to_type_kind() == TavexTypeKind::Object) {
                for (const auto& [name, member] : node.object().types) {
                    const std::string quoted = basic_types::quote_debug(name);
                    added += static_cast<std::uint64_t>(
                        std::count_if(quoted.begin(), quoted.end(),
                                      [](char c) { return c == '"' || c == '\\'; }));
                }
            }
            added_.emplace(node_of(node), Known{node, added});
        }
        // The number of nodes actually worked out is passed on to the type table's visit count.
        tavex_type::TypeTable::count_active_visits(visited);
        return known(type);
    }

  private:
    // A compound node by the address of its fields, which the node holds for its lifetime.
    static const void* node_of(const TavexType& type) {
        switch (type.to_type_kind()) {
            case TavexTypeKind::Array:
                return &type.array();
            case TavexTypeKind::Tuple:
                return &type.tuple();
            case TavexTypeKind::NTuple:
                return &type.n_tuple();
            default:
                return &type.object();
        }
    }

    std::uint64_t known(const TavexType& type) const {
        // Relies on every node with an Object below it having been worked out already; at() throws
        // otherwise.
        return type.measures().has_object ? added_.at(node_of(type)).added : 0;
    }

    struct Known {
        TavexType node;
        std::uint64_t added;
    };
    std::unordered_map<const void*, Known> added_;
};

}  // namespace detail

namespace {

using detail::QuotedTypeLengths;

// Past any budget, and short of overflowing when added to.
constexpr std::uint64_t kLongText = std::uint64_t{1} << 62;

// The bytes of a message as quoting shows it, its types measured, not made.
std::uint64_t quoted_length(const FindingText& message, QuotedTypeLengths& lengths) {
    CappedText escaped(0);  // keeps nothing: counts what escaping makes of the words
    std::uint64_t types = 0;
    message.visit(
        [&escaped](std::string_view text) { basic_types::write_debug_escaped(escaped, text); },
        [&](const TavexType& type, bool debug) {
            // Both the type's length and its quoting bytes are capped before they are added, then
            // the running total is capped again, so it stays at or below 2^62.
            types += std::min(text_length_of(type, debug), kLongText) +
                     std::min(lengths.added_by_quoting(type), kLongText);
            types = std::min(types, kLongText);
        });
    return std::min<std::uint64_t>(escaped.length(), kLongText) + types;
}

// The same of a report's line; the separators are words that quoting keeps.
std::uint64_t quoted_line_length(const ValidationReport& report, QuotedTypeLengths& lengths) {
    std::uint64_t length = 0;
    visit_line(report, [&length](std::string_view separator) { length += separator.size(); },
               [&](const FindingText& message) {
                   // Each message's length is added and then capped, so a line of many long
                   // messages stays at 2^62 at most.
                   length = std::min(length + quoted_length(message, lengths), kLongText);
               });
    return length;
}

// Appends a type's text as quoting shows it, making no more of it than `out` has room for.
void write_quoted_type(CappedText& out, const TavexType& type, bool debug,
                       QuotedTypeLengths& lengths) {
    const std::uint64_t length = text_length_of(type, debug);
    const std::uint64_t quoted = length + lengths.added_by_quoting(type);
    // When `out` is already full, no text is made; the whole quoted length counts as left out.
    if (out.full()) {
        out.count_left_out(quoted);
        return;
    }
    // Quoting never shortens a text, so the room of `out` in raw text fills it. The raw text
    // is cut at a code point boundary, at most three bytes short of its own room.
    constexpr std::size_t kRawSlack = 4 + CappedText::MARKER_ROOM;
    const std::size_t room = out.room();
    // The raw text is made whole when it fits the room, or when the room is so large that adding
    // the slack would overflow size_t.
    const bool whole = length <= room || room > std::numeric_limits<std::size_t>::max() - kRawSlack;
    // Otherwise the raw text is limited to the room plus slack, which is enough to fill `out` once
    // it is escaped.
    CappedText raw = whole ? CappedText() : CappedText(room + kRawSlack);
    write_type(raw, type, debug);
    const bool cut = raw.full();
    const std::size_t kept = raw.length() - raw.left_out();
    std::string made = std::move(raw).finish();
    // Resizing to the kept bytes drops whatever finish adds after them, so only the type's own
    // text is escaped into `out`.
    made.resize(kept);
    const std::size_t before = out.length();
    basic_types::write_debug_escaped(out, made);
    // When the raw text was cut, whatever part of the quoted length `out` did not take is counted
    // as left out: a quoted length of 100 with 30 bytes taken counts 70.
    if (cut) out.count_left_out(quoted - (out.length() - before));
}

}  // namespace

FindingText& FindingText::append_number(std::uint64_t number) {
    text_ += std::to_string(number);
    return *this;
}

FindingText& FindingText::append_type(const TavexType& type) {
    // The type is not written now. It is recorded at the current text offset, so it can be
    // measured or written later in that place.
    types_.push_back({text_.size(), type, false});
    return *this;
}

FindingText& FindingText::append_debug_type(const TavexType& type) {
    types_.push_back({text_.size(), type, true});
    return *this;
}

// The length before quoting: the plain text plus each type's text length in its own form.
std::uint64_t FindingText::length() const noexcept {
    std::uint64_t length = text_.size();
    for (const NamedType& named : types_) length += text_length_of(named.type, named.debug);
    return length;
}

void FindingText::write(CappedText& out) const {
    visit([&out](std::string_view text) { out += text; },
          [&out](const TavexType& type, bool debug) { write_type(out, type, debug); });
}

std::string FindingText::to_string() const {
    CappedText out;
    write(out);
    return std::move(out).finish();
}

void ValidationReport::write_line(CappedText& out) const {
    visit_line(*this, [&out](std::string_view separator) { out += separator; },
               [&out](const FindingText& message) { message.write(out); });
}

// With subject "x", count 3, noun "finding", position 7 and predicate "are left out", this gives
// "x, but 3 more findings from finding 7 on are left out".
FindingText closing_text(FindingText subject, std::uint64_t count, std::string_view noun,
                         std::uint64_t position, std::string_view predicate) {
    subject += ", but ";
    subject.append_number(count);
    subject += " more ";
    subject += noun;
    subject += "s from ";
    subject += noun;
    subject += " ";
    subject.append_number(position);
    subject += " on ";
    subject += predicate;
    return subject;
}

bool ValidationContext::keeps(const FindingText& message) {
    // True only while nothing has been left out and the message's quoted length still fits the
    // budget.
    return left_out_.count == 0 && fits(quoted_length(message, quoted_lengths_.get()));
}

void ValidationContext::record(ValidationReport report) {
    // Once one is left out, so is every later one: unmeasured.
    const std::uint64_t length =
        left_out_.count == 0 ? quoted_line_length(report, quoted_lengths_.get()) : 0;
    if (!fits(length)) {
        leave_out(1, report.source_ref);
        return;
    }
    // The held text grows by the line's quoted length, capped at the budget, plus the fixed
    // allowance `kAroundLine` for what surrounds each line.
    held_text_ += std::min(length, TEXT_BUDGET) + kAroundLine;
    reports.push_back(std::move(report));
}

bool ValidationContext::fits(std::uint64_t quoted_length) const noexcept {
    if (left_out_.count != 0) return false;
    // The first report is always kept, whatever its length, so at least one finding is shown in
    // full.
    if (held_text_ == 0) return true;
    const std::uint64_t room = TEXT_BUDGET - std::min(held_text_, TEXT_BUDGET);
    // The room is the budget minus the held text, and 0 once the budget is passed. A line fits
    // only when both it and its allowance fit in that room.
    return room >= kAroundLine && quoted_length <= room - kAroundLine;
}

detail::QuotedTypeLengths& ValidationContext::QuotedLengthsCache::get() {
    // The length cache is made on first use, so a context that never measures anything never
    // allocates it.
    if (!lengths_) lengths_ = std::make_shared<detail::QuotedTypeLengths>();
    return *lengths_;
}

void ValidationContext::leave_out(std::uint64_t count, mir_model::SourceRefIndex source_ref,
                                  std::optional<FindingText> run_closing) {
    // A count of zero changes nothing.
    if (count == 0) return;
    // The first leave-out fixes where the gap begins and its source reference. A run's closing
    // text is kept only while that first leave-out remains the only one.
    if (left_out_.count == 0) {
        left_out_.from_finding = reports.size();
        left_out_.source_ref = source_ref;
        left_out_.run_closing = std::move(run_closing);
    } else {
        left_out_.run_closing.reset();
    }
    left_out_.count += count;
}

std::optional<ValidationReport> ValidationContext::closing_report() const {
    if (left_out_.count == 0) return std::nullopt;
    // When the single leave-out supplied its own closing text, that text is used; otherwise a
    // generic text counts the findings left out, starting from the report index held when the
    // first one was left out.
    FindingText message =
        left_out_.run_closing
            ? *left_out_.run_closing
            : closing_text("validation findings fill the failure text", left_out_.count,
                           "finding", left_out_.from_finding, "are left out");
    std::vector<IssueMessage> issues;
    issues.push_back({std::move(message), left_out_.source_ref});
    return ValidationReport{std::move(issues), left_out_.source_ref};
}

std::vector<std::string> ValidationContext::into_report_lines() && {
    const std::optional<ValidationReport> closing = closing_report();
    std::vector<std::string> lines;
    lines.reserve(reports.size() + (closing ? 1 : 0));
    const auto add_line = [&lines](const ValidationReport& report) {
        CappedText line;
        report.write_line(line);
        lines.push_back(std::move(line).finish());
    };
    for (const ValidationReport& report : reports) add_line(report);
    if (closing) add_line(*closing);
    *this = ValidationContext();
    return lines;
}

void ValidationContext::write_quoted_lines(CappedText& out, std::string_view separator) const {
    // A fresh length cache is used here, because this method is const and the context's cached
    // lengths are reached only through a non-const get().
    QuotedTypeLengths lengths;
    const auto escaped = [&out](std::string_view text) {
        basic_types::write_debug_escaped(out, text);
    };
    bool first = true;
    const auto write_quoted = [&](const ValidationReport& report) {
        if (!first) out += separator;
        first = false;
        // Each report becomes one double-quoted string, with `separator` between reports; the
        // closing report comes last.
        out += '"';
        visit_line(report, escaped, [&](const FindingText& message) {
            message.visit(escaped, [&](const TavexType& type, bool debug) {
                write_quoted_type(out, type, debug, lengths);
            });
        });
        out += '"';
    };
    for (const ValidationReport& report : reports) write_quoted(report);
    if (const std::optional<ValidationReport> closing = closing_report()) write_quoted(*closing);
}

void report_incompatible_type_with_source_ref(ValidationContext& context,
                                              const TavexType& expected, const TavexType& found,
                                              mir_model::SourceRefIndex source_ref) {
    // Both types are written in debug form, each between backticks.
    FindingText message = "expected `";
    message.append_debug_type(expected);
    message += "`, found `";
    message.append_debug_type(found);
    message += "`";
    detail::append_single_issue(context, std::move(message), source_ref);
}

namespace detail {

basic_types::Result<mir_model::SourceRefIndex, ValidationError> checked_source_ref(
    const mir_model::model::ProgramMIR& program, mir_model::SourceRefIndex index) {
    // Only checks that the index resolves; on success the same index is returned unchanged.
    auto source_ref = program.source_ref(index);
    if (!source_ref) return basic_types::Err{ValidationError(source_ref.error().message())};
    return index;
}

void append_single_issue(ValidationContext& context, FindingText message,
                         mir_model::SourceRefIndex source_ref) {
    std::vector<IssueMessage> issues;
    issues.push_back({std::move(message), source_ref});
    // A report with one issue; the report and its issue share the same source reference.
    context.record({std::move(issues), source_ref});
}

}  // namespace detail

}  // namespace tavex_compiler_backend::validators::report
