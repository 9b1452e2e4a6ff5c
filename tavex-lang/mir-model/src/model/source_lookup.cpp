/*
 * Resolves source references to text. A file is looked up by name once, and its character index is
 * built on first use and kept in files_. Later lines reuse the position cached per reference.
 * Snippets are the trimmed character stretch of a reference. Source info writes snippet, arrow,
 * file name and line number into a capped text, charging the name's and the text's lengths as work
 * when first met.
 */
#include "source_lookup.hpp"

#include <cstddef>
#include <limits>
#include <utility>

namespace mir_model::model::detail {

// Positions are 32-bit: one is made only for a file found and indexed, and an index takes tens
// of bytes, so memory runs out long before positions do.
std::uint32_t SourceLookup::position_of(const std::string& name, basic_types::CappedText* work) {
    if (work != nullptr) work->count_work(name.size());
    const auto file = program_.source_files.find(name);
    if (file == program_.source_files.end()) return NO_SUCH_FILE;
    const std::string* text = &file->second;
    // Keyed by the address of the stored text, so each program file gets one index. A new file's
    // position is files_.size() + FIRST_FILE: the first file found gets 2, which lands at
    // files_[0].
    const auto [found, added] =
        found_.try_emplace(text, static_cast<std::uint32_t>(files_.size() + FIRST_FILE));
    if (added) {
        if (work != nullptr) work->count_work(text->size());
        files_.emplace_back(*text);
    }
    return found->second;
}

basic_types::Result<std::string_view, MessageError> SourceLookup::snippet_at(
    std::uint32_t position, const SourceRef& source_ref) const {
    // An unknown file yields an empty snippet, not an error.
    if (position == NO_SUCH_FILE) return std::string_view();
    const std::size_t start = source_ref.offset;
    const std::size_t length = source_ref.length;
    // Checks that start + length cannot wrap before it is passed on as the end.
    if (length > std::numeric_limits<std::size_t>::max() - start) {
        return basic_types::Err{MessageError("end offset overflow")};
    }
    return files_[position - FIRST_FILE].trimmed_stretch(start, start + length);
}

basic_types::Result<std::string_view, MessageError> SourceLookup::snippet(
    const SourceRef& source_ref) {
    return snippet_at(position_of(source_ref.file, nullptr), source_ref);
}

void SourceLookup::append_source_info(basic_types::CappedText& out, SourceRefIndex index) {
    auto source_ref = program_.source_ref(index);
    if (!source_ref) return;
    const SourceRef& ref = source_ref.value();
    // Sized on first use to one slot per source reference, all NOT_LOOKED_UP; source_ref above has
    // already bounds-checked the index.
    if (reference_files_.empty()) {
        reference_files_.assign(program_.source_refs.size(), NOT_LOOKED_UP);
    }
    std::uint32_t& position = reference_files_[static_cast<std::size_t>(index.value())];
    if (position == NOT_LOOKED_UP) position = position_of(ref.file, &out);
    // On an offset error the snippet and arrow are left out, but the file and line still follow.
    if (auto text = snippet_at(position, ref)) {
        out += text.value();
        out += "  -> ";
    }
    out += ref.file;
    out += ':';
    basic_types::append_decimal(out, ref.lineno);
}

}  // namespace mir_model::model::detail

namespace mir_model::model {

basic_types::Result<std::string, MessageError> ProgramMIR::snippet(
    const SourceRef& source_ref) const {
    // A fresh lookup per call, so the whole file is indexed for this one snippet.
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
