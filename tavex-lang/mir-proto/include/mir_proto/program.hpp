#pragma once

// Package zarnel.tavex.mir.v1: the program container. `ProgramMir` is the one message that
// is decoded from bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "basic_types/result.hpp"
#include "mir_proto/decode_error.hpp"
#include "mir_proto/operations.hpp"
#include "mir_proto/types.hpp"

namespace mir_proto::zarnel::tavex::mir::v1 {

struct TavexFunctionArg {
    std::string name{};                          // 1
    std::optional<types::v1::TavexType> type{};  // 2
    std::uint64_t source_ref_index = 0;          // 3

    void clear() { *this = TavexFunctionArg{}; }
    bool operator==(const TavexFunctionArg&) const = default;
};

struct OperationMapEntry {
    std::uint64_t id = 0;                                  // 1
    std::optional<operations::v1::Operation> operation{};  // 2

    void clear() { *this = OperationMapEntry{}; }
    bool operator==(const OperationMapEntry&) const = default;
};

struct TavexFunction {
    std::uint64_t id = 0;                               // 1
    std::vector<TavexFunctionArg> args{};               // 2
    std::string name{};                                 // 3
    std::vector<OperationMapEntry> operations{};        // 4
    std::uint64_t return_operation_id = 0;              // 5
    std::optional<types::v1::TavexType> return_type{};  // 6
    std::uint64_t source_ref_index = 0;                 // 7

    void clear() { *this = TavexFunction{}; }
    bool operator==(const TavexFunction&) const = default;
};

struct Party {
    std::string name{};                  // 1
    std::uint64_t source_ref_index = 0;  // 2

    void clear() { *this = Party{}; }
    bool operator==(const Party&) const = default;
};

struct Input {
    std::optional<types::v1::TavexType> type{};  // 1
    std::string party{};                         // 2
    std::string name{};                          // 3
    std::string doc{};                           // 4
    std::uint64_t source_ref_index = 0;          // 5

    void clear() { *this = Input{}; }
    bool operator==(const Input&) const = default;
};

// Field number 1 is unused.
struct Literal {
    std::string name{};                          // 2
    std::string value{};                         // 3
    std::optional<types::v1::TavexType> type{};  // 4

    void clear() { *this = Literal{}; }
    bool operator==(const Literal&) const = default;
};

struct Output {
    std::string name{};                          // 1
    std::uint64_t operation_id = 0;              // 2
    std::string party{};                         // 3
    std::optional<types::v1::TavexType> type{};  // 4
    std::uint64_t source_ref_index = 0;          // 5

    void clear() { *this = Output{}; }
    bool operator==(const Output&) const = default;
};

struct SourceRef {
    std::string file{};        // 1
    std::uint32_t lineno = 0;  // 2
    std::uint32_t offset = 0;  // 3
    std::uint32_t length = 0;  // 4

    void clear() { *this = SourceRef{}; }
    bool operator==(const SourceRef&) const = default;
};

// Takes the top-level fields of a `ProgramMir` one element at a time, as `ProgramMir::decode_into`
// reads them, so that a reader of a large program need not hold the whole message at once.
// Elements come in the order of the bytes, each complete; map entries as key and value. A
// function comes in pieces, so that its lists are not held as messages either: `begin_function`,
// then its arguments and body entries in the order of the bytes, then the function itself with
// its other fields and both lists empty.
class ProgramMirSink {
  public:
    // How many elements of one repeated field a level of the bytes holds: all of them, and
    // those whose content has room for a type field (4 bytes: the field's key and length and
    // those of the type's member), which every record with a required type needs.
    struct ElementCount {
        std::size_t all = 0;
        std::size_t room_for_a_type = 0;
    };
    // Indexed by field number (1 to 8; entry 0 is unused): those of `ProgramMir`, or of one
    // `TavexFunction`.
    using ElementCounts = std::array<ElementCount, 9>;
    // The content a type field takes at least.
    static constexpr std::size_t kSmallestTypeField = 4;

    virtual ~ProgramMirSink() = default;
    // Called once, before any element, from a first pass over the top level that reads keys and
    // lengths only. When the bytes fail, the counts stop where that pass stopped.
    virtual void expect(const ElementCounts& counts) = 0;
    // Called before the pieces of each function, with the counts of its fields, from a first
    // pass over the function's level alone.
    virtual void begin_function(const ElementCounts& counts) = 0;
    virtual void take_argument(TavexFunctionArg argument) = 0;
    virtual void take_body_operation(OperationMapEntry operation) = 0;
    // The function whose pieces came since `begin_function`, without its `args` and
    // `operations`.
    virtual void take(TavexFunction function) = 0;
    virtual void take(Party party) = 0;
    virtual void take(Input input) = 0;
    virtual void take(Literal literal) = 0;
    virtual void take(Output output) = 0;
    virtual void take(OperationMapEntry operation) = 0;
    virtual void take_source_file(std::string name, std::string text) = 0;
    virtual void take(SourceRef source_ref) = 0;
};

struct ProgramMir {
    std::vector<TavexFunction> functions{};             // 1
    std::vector<Party> parties{};                       // 2
    std::vector<Input> inputs{};                        // 3
    std::vector<Literal> literals{};                    // 4
    std::vector<Output> outputs{};                      // 5
    std::vector<OperationMapEntry> operations{};        // 6
    std::map<std::string, std::string> source_files{};  // 7
    std::vector<SourceRef> source_refs{};               // 8

    // The whole of `bytes` as one message (no length prefix, no framing), or why it is not
    // well-formed. Nothing of a message that fails to decode is kept.
    static basic_types::Result<ProgramMir, DecodeError> decode(std::span<const std::uint8_t> bytes);
    static basic_types::Result<ProgramMir, DecodeError> decode(std::string_view bytes) {
        return decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    // The same reading, every element handed to `sink` as soon as it is read. When the bytes
    // fail, the elements handed over so far are part of no message and must be dropped.
    static basic_types::Result<void, DecodeError> decode_into(std::span<const std::uint8_t> bytes,
                                                              ProgramMirSink& sink);

    void clear() { *this = ProgramMir{}; }
    bool operator==(const ProgramMir&) const = default;
};

}  // namespace mir_proto::zarnel::tavex::mir::v1
