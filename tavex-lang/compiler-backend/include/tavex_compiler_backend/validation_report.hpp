#pragma once

// The findings of one validation run and the report operations that record them.
//
// A finding is a report: one or three `IssueMessage`s and the source reference of the element
// that the report is about. Report operations build their texts first, then look up the source
// references (in the order each one documents), then append; a failed lookup returns its hard
// error ("source ref with index {index} not found") and appends nothing. A source reference is
// held by its index into the validated program's list, checked when the report is made: a
// finding costs its own texts only, however long the file name it points into, and a context
// outlives the program it was built from.
//
// An element is an operation record, an `Operation`, or a program `Input` or `Output`: anything
// whose type, name word and source reference the element interfaces give.

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basic_types/result.hpp"
#include "mir_model/elements.hpp"
#include "mir_model/program.hpp"
#include "mir_model/records.hpp"
#include "tavex_compiler_backend/validation_error.hpp"
#include "tavex_type/tavex_type.hpp"

namespace tavex_compiler_backend::validators::report {

// One finding inside a report. Without a source reference it is a note that points nowhere.
struct IssueMessage {
    std::string message;
    std::optional<mir_model::SourceRefIndex> source_ref;

    // The message alone, with or without a source reference.
    const std::string& to_string() const noexcept { return message; }

    friend bool operator==(const IssueMessage&, const IssueMessage&) = default;
};

// The issues of one finding, in the order the report operation built them, and the source
// reference of the element that it is about.
struct ValidationReport {
    std::vector<IssueMessage> issues;
    mir_model::SourceRefIndex source_ref;

    friend bool operator==(const ValidationReport&, const ValidationReport&) = default;
};

class ValidationContext {
  public:
    std::vector<ValidationReport> reports;  // in the order they were raised

    // True exactly when nothing was reported.
    bool is_successful() const noexcept { return reports.empty(); }

    // One line per report, in report order. An issue with a source reference is appended
    // after ": " (alone while the line is still empty); one without is appended as
    // " ({message})". The report's own source reference plays no part.
    std::vector<std::string> into_report_lines() &&;

    // Renders every report, in order, as a diagnostic against the source files of `program`
    // (the program that was validated), to `out`. Fails with "offset overflow", "source ref
    // with index {index} not found" (for a program other than the validated one) or a write
    // failure; the reports before it stay written.
    basic_types::Result<void, ValidationError> print(const mir_model::model::ProgramMIR& program,
                                                     std::ostream& out = std::cerr) const;

    friend bool operator==(const ValidationContext&, const ValidationContext&) = default;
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

void append_single_issue(ValidationContext& context, std::string message,
                         mir_model::SourceRefIndex source_ref);

}  // namespace detail

// One issue, `message` unchanged, at the element's source reference.
template <class Element>
basic_types::Result<void, ValidationError> report_error(ValidationContext& context,
                                                        const Element& element,
                                                        std::string message,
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
    std::string message = "expected `" + expected.to_string() + "`, found `" +
                          detail::type_of(element).debug_string() + "`";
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
    std::string message = "invalid type `" + operand.ty().debug_string() + "` for operation " +
                          std::string(detail::name_of(element));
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
    context.reports.push_back({std::move(issues), report_ref});
    return {};
}

}  // namespace tavex_compiler_backend::validators::report
