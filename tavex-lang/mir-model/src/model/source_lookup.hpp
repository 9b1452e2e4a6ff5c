#pragma once

// Snippets and source information of one program, with one character index per source file
// built on first use, so that a text form of many operations reads each file once.

#include <string>
#include <string_view>
#include <unordered_map>

#include "basic_types/capped_text.hpp"
#include "basic_types/result.hpp"
#include "mir_model/program.hpp"
#include "source_text.hpp"

namespace mir_model::model::detail {

class SourceLookup {
  public:
    explicit SourceLookup(const ProgramMIR& program) : program_(program) {}

    basic_types::Result<std::string_view, MessageError> snippet(const SourceRef& source_ref);
    void append_source_info(basic_types::CappedText& out, SourceRefIndex index);

  private:
    const ProgramMIR& program_;
    std::unordered_map<const std::string*, SourceTextIndex> indexes_;  // by text in the program
};

// Appends the operation's line of the text form (no line feed).
void append_operation_line(basic_types::CappedText& out, const Operation& operation,
                           SourceLookup& lookup);

}  // namespace mir_model::model::detail
