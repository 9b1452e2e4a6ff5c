#pragma once

// `ProgramMIR`: a whole program in memory, with its functions, outputs and queries.
//
// A plain aggregate with public fields; it enforces no invariant of its own (a map key need
// not equal its operation's `id`, an output may name no operation, an index may point past
// `source_refs`), the compiler checks what it relies on. Every query is read-only.
//
//     ZARNEL_TRY(const Operation& op, program.operation(OperationId(12)));
//     std::string where = program.source_info(op.source_ref_index());

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basic_types/capped_text.hpp"
#include "basic_types/keyed_hash.hpp"
#include "basic_types/result.hpp"
#include "mir_model/elements.hpp"
#include "mir_model/identifiers.hpp"
#include "mir_model/operations.hpp"
#include "mir_model/records.hpp"
#include "mir_model/recursion.hpp"
#include "tavex_type/lib.hpp"

namespace mir_model::model {

// Operations by id, ascending.
using OperationMap = std::map<OperationId, Operation>;
// How often each input name is read. Names come from the program bytes, so they are hashed
// under the process key.
using InputReadings = std::unordered_map<std::string, std::size_t, basic_types::KeyedHash>;

// The failure of a query that can miss: a message and nothing else; callers add context.
class MessageError {
  public:
    explicit MessageError(std::string message) : message_(std::move(message)) {}
    const std::string& message() const noexcept { return message_; }
    std::string to_string() const { return message_; }
    friend bool operator==(const MessageError&, const MessageError&) = default;

  private:
    std::string message_{};
};

struct Output {
    std::string name{};
    OperationId operation_id{};  // the operation whose result is the output
    std::string party{};         // the name of the party that receives it
    tavex_type::TavexType ty{};
    SourceRefIndex source_ref_index{};
};

struct TavexFunctionArg {
    std::string name{};
    tavex_type::TavexType ty{};
    SourceRefIndex source_ref_index{};
};

// Function ids met by the recursion check.
using OperationIdSet = std::set<OperationId>;

struct TavexFunction {
    OperationId id{};  // what Map, Reduce and TavexFunctionCall name
    std::vector<TavexFunctionArg> args{};
    std::string name{};
    OperationMap operations{};  // the body
    OperationId return_operation_id{};
    tavex_type::TavexType return_type{};
    SourceRefIndex source_ref_index{};

    // One start of `ProgramMIR::check_function_recursion`: the calls of this function's body
    // and of every function they reach, depth first in ascending body id order. `path` holds
    // the functions on the current call chain, `cleared` those whose calls were all explored;
    // a function in `cleared` is not walked again. On success this function is in `cleared`
    // and `path` is as it was.
    basic_types::Result<void, utils::MIRProgramMalformed> detect_recursion(
        const ProgramMIR& program, OperationIdSet& path, OperationIdSet& cleared) const;
};

// Element interfaces (see elements.hpp).
inline std::string_view name(const Output& output) noexcept { return output.name; }
inline const tavex_type::TavexType& ty(const Output& output) noexcept { return output.ty; }
inline SourceRefIndex source_ref_index(const Output& output) noexcept {
    return output.source_ref_index;
}
inline std::string_view party(const Output& output) noexcept { return output.party; }
inline const tavex_type::TavexType& ty(const TavexFunctionArg& arg) noexcept { return arg.ty; }
inline SourceRefIndex source_ref_index(const TavexFunctionArg& arg) noexcept {
    return arg.source_ref_index;
}
inline const tavex_type::TavexType& ty(const TavexFunction& function) noexcept {
    return function.return_type;
}
inline SourceRefIndex source_ref_index(const TavexFunction& function) noexcept {
    return function.source_ref_index;
}

struct ProgramMIR {
    std::vector<TavexFunction> functions{};
    std::vector<Party> parties{};  // party order is the contract's numbering
    std::vector<Input> inputs{};
    std::vector<Literal> literals{};
    std::vector<Output> outputs{};
    OperationMap operations{};                          // top-level operations
    std::map<std::string, std::string> source_files{};  // file name -> whole text
    std::vector<SourceRef> source_refs{};

    // The first function (list order) whose `id` is `id`; null when none is. A linear search.
    const TavexFunction* function(OperationId id) const noexcept;

    // The top-level operation under key `id` (function bodies are not searched), or
    // "operation OperationId(12) not found in program MIR" ("operation invalid operation ID
    // not found in program MIR" for -1).
    basic_types::Result<std::reference_wrapper<const Operation>, MessageError> operation(
        OperationId id) const;

    // The reference at `index`, or "source ref with index 7 not found".
    basic_types::Result<std::reference_wrapper<const SourceRef>, MessageError> source_ref(
        SourceRefIndex index) const;

    // The stretch of source text that `source_ref` covers, cut by character positions and
    // trimmed of Unicode white space at both ends (inner line breaks stay). Empty when the
    // file is not in `source_files` or the stretch lies past the text's end. Fails only with
    // "end offset overflow", which needs a machine word narrower than 64 bits.
    basic_types::Result<std::string, MessageError> snippet(const SourceRef& source_ref) const;

    // "{snippet}  -> {file}:{lineno}", or "{file}:{lineno}" when the snippet fails, or the
    // empty text when `index` names no reference. Never fails. Like `snippet`, one call
    // indexes the file's text.
    std::string source_info(SourceRefIndex index) const;

    // Adds 1 under the `refers_to` name of every InputReference of `operations`.
    static void count_readings(InputReadings& readings, const OperationMap& operations);
    // The readings of the top-level operations, then of each function's body. Only names that
    // some InputReference reads appear.
    InputReadings count_inputs_readings() const;

    // A generator that starts after the largest top-level key (at 0 when there are no
    // operations). Ids used in function bodies are not consulted.
    OperationIdGenerator operation_id_generator() const noexcept;

    // Fails when a call chain of function bodies (through Map, Reduce and TavexFunctionCall)
    // comes back to a function on it, or names a function id that no function bears. Every
    // function is a starting point of `TavexFunction::detect_recursion`, in list order, and the
    // first error ends the check; each function's calls are explored once.
    basic_types::Result<void, utils::MIRProgramMalformed> check_function_recursion() const;

    // The text form: "Parties:\n", "Inputs:\n", "Literals:\n", "Outputs:\n", "Functions:\n" and
    // "Operations:\n", each followed by one line per element.
    std::string text_repr() const;
    // The text form appended to `out`. Past the cap of `out` nothing more is made: every later
    // line is counted from the lengths of its pieces (names and snippets by their sizes, types
    // by their measures), a few steps a piece, so that the cut marker states the whole text's
    // length. Each source reference's file is found once, so a capped text form costs its cap,
    // the names and source texts it cites once, and a few steps per line.
    void write_text_repr(basic_types::CappedText& out) const;
};

}  // namespace mir_model::model
