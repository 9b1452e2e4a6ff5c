#include <cstddef>
#include <cstdint>
#include <map>
#include <type_traits>
#include <vector>

#include "mir_model/program.hpp"

namespace mir_model {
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

}  // namespace

// Depth first from every function in list order, each body in ascending id order, on an
// explicit stack: call chains can be as long as the function list. A function's state is kept
// under the first function bearing its id, the one that `function` finds.
basic_types::Result<void, MIRProgramMalformed> ProgramMIR::check_function_recursion() const {
    std::map<OperationId, std::size_t> first_position;
    for (std::size_t i = 0; i < functions.size(); ++i) {
        first_position.try_emplace(functions[i].id, i);
    }

    enum class State : std::uint8_t { Unvisited, OnPath, Cleared };
    std::vector<State> state(functions.size(), State::Unvisited);

    struct Frame {
        const TavexFunction* function;
        std::size_t key;  // position of the first function with this id
        OperationMap::const_iterator next;
    };
    std::vector<Frame> stack;
    const auto enter = [&](const TavexFunction& function, std::size_t key) {
        if (state[key] == State::Cleared) return;
        state[key] = State::OnPath;
        stack.push_back({&function, key, function.operations.begin()});
    };

    for (const TavexFunction& start : functions) {
        enter(start, first_position.find(start.id)->second);
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const OperationId* callee_id = nullptr;
            while (frame.next != frame.function->operations.end() && callee_id == nullptr) {
                callee_id = called_function(frame.next->second);
                ++frame.next;
            }
            if (callee_id == nullptr) {
                state[frame.key] = State::Cleared;
                stack.pop_back();
                continue;
            }
            const auto callee = first_position.find(*callee_id);
            if (callee == first_position.end()) {
                return basic_types::Err{MIRProgramMalformed::missing_function()};
            }
            const TavexFunction& callee_function = functions[callee->second];
            if (state[callee->second] == State::OnPath) {
                return basic_types::Err{
                    MIRProgramMalformed::function_recursion(callee_function.name)};
            }
            enter(callee_function, callee->second);
        }
    }
    return {};
}

}  // namespace mir_model
