#include <cstddef>
#include <map>
#include <type_traits>
#include <vector>

#include "mir_model/program.hpp"

namespace mir_model::model {
namespace {

// The function id that an operation calls: that of a Reduce, a Map or a TavexFunctionCall.
const OperationId* called_function(const Operation& operation) {
    return operation.visit([](const auto& record) -> const OperationId* {
        using R = std::remove_cvref_t<decltype(record)>;
        if constexpr (std::is_same_v<R, Reduce> || std::is_same_v<R, Map> ||
                      std::is_same_v<R, TavexFunctionCall>) {
            return &record.function_id;
        } else {
            return nullptr;
        }
    });
}

// The function that `ProgramMIR::function` finds for each id (the first in list order bearing
// it), looked up in logarithmic time.
class FunctionIndex {
  public:
    explicit FunctionIndex(const ProgramMIR& program) {
        for (const TavexFunction& function : program.functions) {
            first_by_id_.try_emplace(function.id, &function);
        }
    }

    const TavexFunction* find(OperationId id) const {
        const auto found = first_by_id_.find(id);
        return found == first_by_id_.end() ? nullptr : found->second;
    }

  private:
    std::map<OperationId, const TavexFunction*> first_by_id_;
};

// Depth first from `start`, each body in ascending id order, on an explicit stack: call chains
// can be as long as the function list.
basic_types::Result<void, utils::MIRProgramMalformed> walk_calls(const TavexFunction& start,
                                                                 const FunctionIndex& index,
                                                                 OperationIdSet& path,
                                                                 OperationIdSet& cleared) {
    struct Frame {
        const TavexFunction* function;
        OperationMap::const_iterator next;
    };
    std::vector<Frame> stack;
    const auto enter = [&](const TavexFunction& function) {
        if (cleared.contains(function.id)) return;
        path.insert(function.id);
        stack.push_back({&function, function.operations.begin()});
    };

    enter(start);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const OperationId* callee_id = nullptr;
        while (frame.next != frame.function->operations.end() && callee_id == nullptr) {
            callee_id = called_function(frame.next->second);
            ++frame.next;
        }
        if (callee_id == nullptr) {
            cleared.insert(frame.function->id);
            path.erase(frame.function->id);
            stack.pop_back();
            continue;
        }
        const TavexFunction* callee = index.find(*callee_id);
        if (callee == nullptr) {
            return basic_types::Err{utils::MIRProgramMalformed::missing_function()};
        }
        if (path.contains(callee->id)) {
            return basic_types::Err{utils::MIRProgramMalformed::function_recursion(callee->name)};
        }
        enter(*callee);
    }
    return {};
}

}  // namespace

basic_types::Result<void, utils::MIRProgramMalformed> TavexFunction::detect_recursion(
    const ProgramMIR& program, OperationIdSet& path, OperationIdSet& cleared) const {
    return walk_calls(*this, FunctionIndex(program), path, cleared);
}

// The index is built once for every start.
basic_types::Result<void, utils::MIRProgramMalformed> ProgramMIR::check_function_recursion() const {
    const FunctionIndex index(*this);
    OperationIdSet cleared;
    for (const TavexFunction& start : functions) {
        OperationIdSet path;
        ZARNEL_TRY_VOID(walk_calls(start, index, path, cleared));
    }
    return {};
}

}  // namespace mir_model::model
