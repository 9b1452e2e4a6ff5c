#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_types/capped_text.hpp"
#include "zarnel_client_core/program_metadata.hpp"

namespace {

using program_auditor::ProgramAuditorError;

TEST(FailureText, ShortTextsAreWhole) {
    const std::vector<ProgramAuditorError> errors = {
        ProgramAuditorError::unexpected("error while deserializing MIR x"),
        ProgramAuditorError::invalid_mir({"input a is not used", "say \"hi\""}),
        ProgramAuditorError::invalid_program({"max_memory", "too much"}),
    };
    for (const ProgramAuditorError& error : errors) {
        EXPECT_EQ(zarnel_client_core::failure_text(error), error.to_string());
    }
}

// 64 findings of 64 KiB each: about 4 MiB of findings list, of which the caller sees the head.
TEST(FailureText, LongTextsStopAtTheCap) {
    const std::vector<std::string> reports(64, std::string(1 << 16, 'n'));
    const ProgramAuditorError error = ProgramAuditorError::invalid_mir(reports);
    const std::string whole = error.to_string();
    const std::string shown = zarnel_client_core::failure_text(error);
    EXPECT_LE(shown.size(), basic_types::FAILURE_TEXT_CAP);
    EXPECT_GT(shown.size(), basic_types::FAILURE_TEXT_CAP - basic_types::CappedText::MARKER_ROOM);
    const std::size_t kept = shown.rfind(" [... ");
    ASSERT_NE(kept, std::string::npos);
    EXPECT_EQ(shown.substr(0, kept), whole.substr(0, kept));
    EXPECT_EQ(shown.substr(kept),
              " [... " + std::to_string(whole.size() - kept) + " bytes left out]");
}

}  // namespace
