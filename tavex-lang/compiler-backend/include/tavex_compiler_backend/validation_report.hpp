#pragma once

// The findings of one validation run and the report operations that record them.
//
// A finding is a report: one or three `IssueMessage`s and the source reference of the element
// that the report is about. Report operations prepare their texts first, then look up the
// source references (in the order each one documents), then append; a failed lookup returns
// its hard error ("source ref with index {index} not found") and appends nothing. A source
// reference is held by its index into the validated program's list, checked when the report is
// made, and a type by its handle: a finding costs its own words, however long the file name it
// points into or the type it names, and a context outlives the program it was built from.
//
// Texts are made when they are written. Into a capped text (`basic_types::CappedText`), no
// more is made than fits: the rest is counted from the types' measures. So the failure text of
// any number of findings that name a type of any size costs its cap, and quoted, one look at
// each node with an Object below it of the types named.
//
// The findings of one run have one budget: as much text as a failure text can show
// (`ValidationContext::TEXT_BUDGET`). Once the findings kept hold that much, each later one is
// counted instead of kept, and one closing finding says how many were left out. A finding so
// costs memory only while it can still be shown, however many the program raises.
//
// An element is an operation record, an `Operation`, or a program `Input` or `Output`: anything
// whose type, name word and source reference the element interfaces give.

#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basic_types/capped_text.hpp"
#include "basic_types/result.hpp"
#include "mir_model/elements.hpp"
#include "mir_model/program.hpp"
#include "mir_model/records.hpp"
#include "tavex_compiler_backend/validation_error.hpp"
#include "tavex_type/lib.hpp"

namespace tavex_compiler_backend::validators::report {

// The text of a finding: its words, names and numbers as one text, and each type it names by
// its handle at its place in that text.
//
//     FindingText text = "reveal input type is public: ";
//     text.append_debug_type(operand.ty());
class FindingText {
  public:
    FindingText() = default;
    FindingText(std::string text) : text_(std::move(text)) {}
    FindingText(const char* text) : text_(text) {}

    FindingText& operator+=(std::string_view text) {
        text_ += text;
        return *this;
    }
    FindingText& append_number(std::uint64_t number);
    // The type's display text (`TavexType::to_string`), or its debug text.
    FindingText& append_type(const tavex_type::TavexType& type);
    FindingText& append_debug_type(const tavex_type::TavexType& type);

    // The text's length in bytes, the types' from their measures.
    std::uint64_t length() const noexcept;
    // Appends the text to `out`; past its cap the types are only counted.
    void write(basic_types::CappedText& out) const;
    // The whole text.
    std::string to_string() const;

    // Hands over the pieces in text order: `text(std::string_view)` for the runs of words,
    // names and numbers, `type(const TavexType&, bool debug)` for each type.
    template <class Text, class Type>
    void visit(Text&& text, Type&& type) const {
        std::size_t from = 0;
        for (const NamedType& named : types_) {
            text(std::string_view(text_).substr(from, named.at - from));
            type(named.type, named.debug);
            from = named.at;
        }
        text(std::string_view(text_).substr(from));
    }

    // Equal texts, however they are split into pieces. Both texts are made: for tests.
    friend bool operator==(const FindingText& a, const FindingText& b) {
        return a.length() == b.length() && a.to_string() == b.to_string();
    }

  private:
    struct NamedType {
        std::size_t at;  // the type's text stands before text_[at]
        tavex_type::TavexType type;
        bool debug;
    };

    std::string text_;
    std::vector<NamedType> types_;  // in text order
};

// One finding inside a report. Without a source reference it is a note that points nowhere.
struct IssueMessage {
    FindingText message;
    std::optional<mir_model::SourceRefIndex> source_ref;

    // The message alone, with or without a source reference.
    std::string to_string() const { return message.to_string(); }

    friend bool operator==(const IssueMessage&, const IssueMessage&) = default;
};

// The issues of one finding, in the order the report operation built them, and the source
// reference of the element that it is about.
struct ValidationReport {
    std::vector<IssueMessage> issues;
    mir_model::SourceRefIndex source_ref;

    // The report's line: an issue with a source reference is appended after ": " (alone while
    // the line is still empty); one without is appended as " ({message})". The report's own
    // source reference plays no part. Past the cap of `out` the types are only counted.
    void write_line(basic_types::CappedText& out) const;

    friend bool operator==(const ValidationReport&, const ValidationReport&) = default;
};

// The closing finding of a run of findings left out, in one shape for every run:
// "{subject}, but {count} more {noun}s from {noun} {position} on {predicate}", position counted
// from 0 in the run's own order.
FindingText closing_text(FindingText subject, std::uint64_t count, std::string_view noun,
                         std::uint64_t position, std::string_view predicate);

namespace detail {
class QuotedTypeLengths;
}  // namespace detail

class ValidationContext {
  public:
    // The text the kept findings may hold: what a failure text can show, less room for the
    // words a caller puts around the findings and for a closing finding of a few KiB, so that
    // the closing finding is shown too. A finding takes its line as quoting shows it, its two
    // quotes and a separator (", "), the types it names measured, not made.
    static constexpr std::uint64_t TEXT_BUDGET = basic_types::FAILURE_TEXT_CAP - 4096;

    // The findings kept, in the order they were raised. The report operations add to it
    // through `record`, which keeps the budget.
    std::vector<ValidationReport> reports;

    // True exactly when nothing was reported, kept or left out.
    bool is_successful() const noexcept { return reports.empty() && left_out_.count == 0; }

    // True when a finding of one issue, `message`, recorded now, is kept: while the kept
    // findings and it fit the budget, and as long as nothing was left out, so that the
    // findings left out are the last ones of the run. The first finding is always kept.
    bool keeps(const FindingText& message);

    // Keeps `report` if it fits as `keeps` says; otherwise counts it as left out.
    void record(ValidationReport report);

    // Counts `count` findings that were not made, the first of them about `source_ref`.
    // `run_closing` is the closing finding that names them as a run of their own, such as the
    // elements of one array New that differ from its first; it stands for everything left out
    // only while nothing else is.
    void leave_out(std::uint64_t count, mir_model::SourceRefIndex source_ref,
                   std::optional<FindingText> run_closing = std::nullopt);

    // The findings counted instead of kept.
    std::uint64_t left_out() const noexcept { return left_out_.count; }

    // After the findings kept, the finding that stands for those left out, if any: the closing
    // of their run when they are one run alone, otherwise "validation findings fill the failure
    // text, but {count} more findings from finding {position} on are left out". It is about the
    // first finding left out (the run's element, for a run).
    std::optional<ValidationReport> closing_report() const;

    // One line per report (`ValidationReport::write_line`), in report order and the closing
    // finding last, each made whole.
    std::vector<std::string> into_report_lines() &&;

    // Every line, the closing finding's last, as `basic_types::quote_debug` shows it, the lines
    // joined by `separator`: the findings in a failure text. Once `out` is full, every later
    // line is counted from the measures of its types and made no further; a type's quoted
    // length is worked out once per node for the whole call, however many findings name it.
    void write_quoted_lines(basic_types::CappedText& out, std::string_view separator) const;

    // Renders every report, in order, the closing finding last, as a diagnostic against the
    // source files of `program` (the program that was validated), to `out`. Fails with "offset
    // overflow", "source ref with index {index} not found" (for a program other than the
    // validated one) or a write failure; the reports before it stay written. Each report's
    // texts are made whole while it is rendered.
    basic_types::Result<void, ValidationError> print(const mir_model::model::ProgramMIR& program,
                                                     std::ostream& out = std::cerr) const;

    // The same findings kept and left out.
    friend bool operator==(const ValidationContext& a, const ValidationContext& b) {
        return a.reports == b.reports && a.held_text_ == b.held_text_ &&
               a.left_out_ == b.left_out_;
    }

  private:
    static constexpr std::uint64_t kAroundLine = 4;  // its quotes and the separator

    // Whether a finding whose line quoting shows in `quoted_length` bytes is kept.
    bool fits(std::uint64_t quoted_length) const noexcept;

    // What quoting adds to the types the findings name, worked out once per node while they
    // are recorded. A cache, which a copy of the context starts without (held by a shared
    // pointer only because its type is complete in the sources alone).
    class QuotedLengthsCache {
      public:
        QuotedLengthsCache() = default;
        QuotedLengthsCache(const QuotedLengthsCache&) noexcept {}
        QuotedLengthsCache& operator=(const QuotedLengthsCache&) noexcept {
            lengths_.reset();
            return *this;
        }
        QuotedLengthsCache(QuotedLengthsCache&&) noexcept = default;
        QuotedLengthsCache& operator=(QuotedLengthsCache&&) noexcept = default;

        detail::QuotedTypeLengths& get();

      private:
        std::shared_ptr<detail::QuotedTypeLengths> lengths_;
    };

    struct LeftOut {
        std::uint64_t count = 0;
        std::uint64_t from_finding = 0;  // the first one's position among all findings
        mir_model::SourceRefIndex source_ref{};
        std::optional<FindingText> run_closing;

        friend bool operator==(const LeftOut&, const LeftOut&) = default;
    };

    // The text of the findings kept through `record`, each with `kAroundLine`; past the budget
    // once the first finding alone passes it.
    std::uint64_t held_text_ = 0;
    LeftOut left_out_;
    QuotedLengthsCache quoted_lengths_;
};

namespace detail {

// The element interfaces are free functions on records and members of `Operation`; these read
// either.
template <class Element>
const tavex_type::TavexType& type_of(const Element& element) {
    if constexpr (requires { element.ty(); }) {
        return element.ty();
    } else {
        return ty(element);
    }
}
template <class Element>
std::string_view name_of(const Element& element) {
    if constexpr (requires { element.name(); }) {
        return element.name();
    } else {
        return name(element);
    }
}
template <class Element>
mir_model::SourceRefIndex source_ref_of(const Element& element) {
    if constexpr (requires { element.source_ref_index(); }) {
        return element.source_ref_index();
    } else {
        return source_ref_index(element);
    }
}

// `index`, once the program is known to hold a reference there.
basic_types::Result<mir_model::SourceRefIndex, ValidationError> checked_source_ref(
    const mir_model::model::ProgramMIR& program, mir_model::SourceRefIndex index);

void append_single_issue(ValidationContext& context, FindingText message,
                         mir_model::SourceRefIndex source_ref);

}  // namespace detail

// One issue, `message` unchanged, at the element's source reference.
template <class Element>
basic_types::Result<void, ValidationError> report_error(ValidationContext& context,
                                                        const Element& element,
                                                        FindingText message,
                                                        const mir_model::model::ProgramMIR& program) {
    ZARNEL_TRY(auto source_ref,
               detail::checked_source_ref(program, detail::source_ref_of(element)));
    detail::append_single_issue(context, std::move(message), source_ref);
    return {};
}

// "expected `{expected}`, found `{found}`", both in their debug text, at `source_ref`.
void report_incompatible_type_with_source_ref(ValidationContext& context,
                                              const tavex_type::TavexType& expected,
                                              const tavex_type::TavexType& found,
                                              mir_model::SourceRefIndex source_ref);

// The element's type as expected and the operation's as found, at the operation's source
// reference (the element's own is not looked up).
template <class Element>
basic_types::Result<void, ValidationError> report_incompatible_type(
    ValidationContext& context, const Element& element, const mir_model::model::Operation& operation,
    const mir_model::model::ProgramMIR& program) {
    ZARNEL_TRY(auto source_ref, detail::checked_source_ref(program, operation.source_ref_index()));
    report_incompatible_type_with_source_ref(context, detail::type_of(element), operation.ty(),
                                             source_ref);
    return {};
}

// "expected `{expected}`, found `{found}`": the expected type in its display text, the
// element's type in its debug text; at the element's source reference.
template <class Element>
basic_types::Result<void, ValidationError> report_unexpected_type(
    ValidationContext& context, const tavex_type::TavexType& expected, const Element& element,
    const mir_model::model::ProgramMIR& program) {
    FindingText message = "expected `";
    message.append_type(expected);
    message += "`, found `";
    message.append_debug_type(detail::type_of(element));
    message += "`";
    ZARNEL_TRY(auto source_ref,
               detail::checked_source_ref(program, detail::source_ref_of(element)));
    detail::append_single_issue(context, std::move(message), source_ref);
    return {};
}

// "invalid type `{operand's type, debug text}` for operation {element's name word}", at the
// operand's source reference.
template <class Element>
basic_types::Result<void, ValidationError> report_invalid_type(
    ValidationContext& context, const Element& element, const mir_model::model::Operation& operand,
    const mir_model::model::ProgramMIR& program) {
    FindingText message = "invalid type `";
    message.append_debug_type(operand.ty());
    message += "` for operation ";
    message += detail::name_of(element);
    ZARNEL_TRY(auto source_ref, detail::checked_source_ref(program, operand.source_ref_index()));
    detail::append_single_issue(context, std::move(message), source_ref);
    return {};
}

// Three issues: "{element}'s {position} operand is forbidden" at the element, "{operand}
// operations cannot be used as {element} operands" at the operand, and the note "Allowed
// operands are: {element}s and input" (names are the kinds' name words). Looks up the
// element's source reference, the operand's, then the element's again for the report.
template <class Element>
basic_types::Result<void, ValidationError> report_invalid_operand(
    ValidationContext& context, const Element& element, const mir_model::model::Operation& operand,
    std::string_view position, const mir_model::model::ProgramMIR& program) {
    const std::string element_name(detail::name_of(element));
    std::string forbidden = element_name + "'s " + std::string(position) + " operand is forbidden";
    std::string not_usable = std::string(operand.name()) + " operations cannot be used as " +
                             element_name + " operands";
    std::string allowed = "Allowed operands are: " + element_name + "s and input";
    ZARNEL_TRY(auto element_ref,
               detail::checked_source_ref(program, detail::source_ref_of(element)));
    ZARNEL_TRY(auto operand_ref, detail::checked_source_ref(program, operand.source_ref_index()));
    ZARNEL_TRY(auto report_ref,
               detail::checked_source_ref(program, detail::source_ref_of(element)));
    std::vector<IssueMessage> issues;
    issues.push_back({std::move(forbidden), element_ref});
    issues.push_back({std::move(not_usable), operand_ref});
    issues.push_back({std::move(allowed), std::nullopt});
    context.record({std::move(issues), report_ref});
    return {};
}

}  // namespace tavex_compiler_backend::validators::report
