#pragma once

// Snippets and source information of one program. A text form writes the source information
// of every line, many lines citing one reference, so each reference's file is found by its
// name once and then by its position, and each file's character index is built once: the
// name's length and the file's text are paid once, each line after that costs a few steps,
// however long the name or the text.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "basic_types/capped_text.hpp"
#include "basic_types/result.hpp"
#include "mir_model/program.hpp"
#include "source_text.hpp"

namespace mir_model::model::detail {

class SourceLookup {
  public:
    explicit SourceLookup(const ProgramMIR& program) : program_(program) {}

    // The snippet of `source_ref`, its file found by name.
    basic_types::Result<std::string_view, MessageError> snippet(const SourceRef& source_ref);
    // "{snippet}  -> {file}:{lineno}" of the reference at `index` (`ProgramMIR::source_info`).
    // Past the cap of `out` its pieces are only counted, by their lengths.
    void append_source_info(basic_types::CappedText& out, SourceRefIndex index);

  private:
    // Where a file is in `files_`, or one of these.
    static constexpr std::uint32_t NOT_LOOKED_UP = 0;
    static constexpr std::uint32_t NO_SUCH_FILE = 1;
    static constexpr std::uint32_t FIRST_FILE = 2;

    // The position of the file named `name`, its index built when first found.
    std::uint32_t position_of(const std::string& name, basic_types::CappedText* work);
    basic_types::Result<std::string_view, MessageError> snippet_at(
        std::uint32_t position, const SourceRef& source_ref) const;

    const ProgramMIR& program_;
    std::vector<SourceTextIndex> files_;                            // at position - FIRST_FILE
    std::unordered_map<const std::string*, std::uint32_t> found_;  // by text in the program
    std::vector<std::uint32_t> reference_files_;  // per source reference, made on first use
};

// Appends the operation's line of the text form (no line feed).
void append_operation_line(basic_types::CappedText& out, const Operation& operation,
                           SourceLookup& lookup);

}  // namespace mir_model::model::detail
