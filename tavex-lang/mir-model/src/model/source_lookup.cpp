#include "source_lookup.hpp"

#include <cstddef>
#include <limits>
#include <utility>

namespace mir_model::model::detail {

basic_types::Result<std::string_view, MessageError> SourceLookup::snippet(
    const SourceRef& source_ref) {
    const auto file = program_.source_files.find(source_ref.file);
    if (file == program_.source_files.end()) return std::string_view();
    const std::size_t start = source_ref.offset;
    const std::size_t length = source_ref.length;
    if (length > std::numeric_limits<std::size_t>::max() - start) {
        return basic_types::Err{MessageError("end offset overflow")};
    }
    const std::string* text = &file->second;
    auto index = indexes_.find(text);
    if (index == indexes_.end()) index = indexes_.emplace(text, SourceTextIndex(*text)).first;
    return index->second.trimmed_stretch(start, start + length);
}

void SourceLookup::append_source_info(basic_types::CappedText& out, SourceRefIndex index) {
    auto source_ref = program_.source_ref(index);
    if (!source_ref) return;
    const SourceRef& ref = source_ref.value();
    if (auto text = snippet(ref)) {
        out += text.value();
        out += "  -> ";
    }
    out += ref.file;
    out += ':';
    out += std::to_string(ref.lineno);
}

}  // namespace mir_model::model::detail

namespace mir_model::model {

basic_types::Result<std::string, MessageError> ProgramMIR::snippet(
    const SourceRef& source_ref) const {
    detail::SourceLookup lookup(*this);
    ZARNEL_TRY(std::string_view text, lookup.snippet(source_ref));
    return std::string(text);
}

std::string ProgramMIR::source_info(SourceRefIndex index) const {
    basic_types::CappedText out;
    detail::SourceLookup(*this).append_source_info(out, index);
    return std::move(out).finish();
}

}  // namespace mir_model::model
