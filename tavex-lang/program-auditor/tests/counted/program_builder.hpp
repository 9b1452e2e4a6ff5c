#pragma once

// The ground of the counted tests' programs: one party "p" and one source reference, which
// every record cites; operations get consecutive ids from 1.

#include <cstdint>
#include <utility>

#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"

namespace program_auditor::testing {

class ProgramBuilder {
  public:
    ProgramBuilder() {
        program_.parties.push_back({.name = "p"});
        program_.source_files.emplace("main.py", "x = a + b\n");
        program_.source_refs.push_back({.file = "main.py", .lineno = 1, .offset = 0, .length = 9});
    }

    template <class Record>
    mir_model::OperationId add(Record record) {
        const mir_model::OperationId id(next_++);
        record.id = id;
        program_.operations.emplace(id, std::move(record));
        return id;
    }

    mir_model::model::ProgramMIR take() { return std::move(program_); }

  protected:
    mir_model::model::ProgramMIR program_;
    std::int64_t next_ = 1;
};

}  // namespace program_auditor::testing
