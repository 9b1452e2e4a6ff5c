#include "tavex_compiler_backend/validation_report.hpp"

namespace tavex_compiler_backend::validators::report {

std::vector<std::string> ValidationContext::into_report_lines() && {
    std::vector<std::string> lines;
    lines.reserve(reports.size());
    for (ValidationReport& report : reports) {
        std::string line;
        for (IssueMessage& issue : report.issues) {
            if (!issue.source_ref) {
                line += " (" + issue.message + ")";
            } else if (line.empty()) {
                line = std::move(issue.message);
            } else {
                line += ": " + issue.message;
            }
        }
        lines.push_back(std::move(line));
    }
    reports.clear();
    return lines;
}

void report_incompatible_type_with_source_ref(ValidationContext& context,
                                              const tavex_type::TavexType& expected,
                                              const tavex_type::TavexType& found,
                                              mir_model::SourceRefIndex source_ref) {
    detail::append_single_issue(
        context, "expected `" + expected.debug_string() + "`, found `" + found.debug_string() + "`",
        source_ref);
}

namespace detail {

basic_types::Result<mir_model::SourceRefIndex, ValidationError> checked_source_ref(
    const mir_model::model::ProgramMIR& program, mir_model::SourceRefIndex index) {
    auto source_ref = program.source_ref(index);
    if (!source_ref) return basic_types::Err{ValidationError(source_ref.error().message())};
    return index;
}

void append_single_issue(ValidationContext& context, std::string message,
                         mir_model::SourceRefIndex source_ref) {
    std::vector<IssueMessage> issues;
    issues.push_back({std::move(message), source_ref});
    context.reports.push_back({std::move(issues), source_ref});
}

}  // namespace detail

}  // namespace tavex_compiler_backend::validators::report
