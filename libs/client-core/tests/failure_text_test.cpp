#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "basic_types/capped_text.hpp"
#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"
#include "zarnel_client_core/program_metadata.hpp"

namespace {

using program_auditor::ProgramAuditorError;

// Findings of one issue each, with these texts.
ProgramAuditorError::Findings findings(const std::vector<std::string>& texts) {
    ProgramAuditorError::Findings context;
    for (const std::string& text : texts) {
        const mir_model::SourceRefIndex at(0);
        context.reports.push_back({{{text, at}}, at});
    }
    return context;
}

TEST(FailureText, ShortTextsAreWhole) {
    const std::vector<ProgramAuditorError> errors = {
        ProgramAuditorError::unexpected("error while deserializing MIR x"),
        ProgramAuditorError::invalid_mir(findings({"input a is not used", "say \"hi\""})),
        ProgramAuditorError::invalid_program({"max_memory", "too much"}),
    };
    for (const ProgramAuditorError& error : errors) {
        EXPECT_EQ(zarnel_client_core::failure_text(error), error.to_string());
    }
}

// 64 findings of 64 KiB each: about 4 MiB of findings list, of which the caller sees the head.
TEST(FailureText, LongTextsStopAtTheCap) {
    const std::vector<std::string> reports(64, std::string(1 << 16, 'n'));
    const ProgramAuditorError error = ProgramAuditorError::invalid_mir(findings(reports));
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

// `count` additions X + X of Integer result over one Random X of type `wide`: two findings per
// addition, each naming the type.
mir_model::model::ProgramMIR additions_over(const tavex_type::TavexType& wide,
                                           std::int64_t count) {
    using mir_model::OperationId;
    mir_model::model::ProgramMIR program;
    program.parties.push_back({.name = "p"});
    program.source_refs.push_back({.file = "main.py", .lineno = 1});
    program.operations.emplace(OperationId(1), mir_model::model::Random{.id = OperationId(1),
                                                                       .ty = wide});
    for (std::int64_t id = 2; id < 2 + count; ++id) {
        program.operations.emplace(
            OperationId(id),
            mir_model::model::Addition{.id = OperationId(id), .left = OperationId(1),
                                       .right = OperationId(1),
                                       .ty = tavex_type::TavexType::new_integer()});
    }
    return program;
}

// Findings that name a type whose text passes the cap alone (findings of smaller ones stop at
// their budget, short of the cap): the caller's text is the head of the whole text, and the
// marker counts the rest exactly, also where quoting adds to what the type's own text measures.
TEST(FailureText, FindingsNamingALargeTypeStopAtTheCap) {
    using tavex_type::TavexType;
    TavexType::MemberMap members;
    for (int i = 0; i < 60000; ++i) {
        members.insert_or_assign("m\"" + std::to_string(i), TavexType::new_integer());
    }
    const TavexType types[] = {
        TavexType::make_n_tuple(std::vector<TavexType>(200000, TavexType::new_integer())),
        TavexType::make_array(TavexType::make_object(std::move(members)), 2),
    };
    for (const TavexType& wide : types) {
        const auto measured =
            program_auditor::ProgramAuditorRequest::from_mir(additions_over(wide, 20));
        ASSERT_FALSE(measured);
        ASSERT_EQ(measured.error().kind(), ProgramAuditorError::Kind::InvalidMIR);
        const std::string whole = measured.error().to_string();
        ASSERT_GT(whole.size(), basic_types::FAILURE_TEXT_CAP);
        const std::string shown = zarnel_client_core::failure_text(measured.error());
        EXPECT_LE(shown.size(), basic_types::FAILURE_TEXT_CAP);
        const std::size_t kept = shown.rfind(" [... ");
        ASSERT_NE(kept, std::string::npos);
        EXPECT_EQ(shown.substr(0, kept), whole.substr(0, kept));
        EXPECT_EQ(shown.substr(kept),
                  " [... " + std::to_string(whole.size() - kept) + " bytes left out]");
    }
}

}  // namespace
