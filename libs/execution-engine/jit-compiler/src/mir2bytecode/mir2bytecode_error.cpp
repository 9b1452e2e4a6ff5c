/*
 * Turns a MIR-to-bytecode translation error into a message, a debug form and an optional
 * underlying cause. Each error holds a kind and a variant payload: a list of texts, operation ids,
 * a limit, an address-count error, or a wrapped memory or literal-value error. texts() and
 * operation_id() read the payload and give an empty list or nullopt when it holds another
 * alternative. to_string() builds a sentence per kind from those parts. debug_string() prints the
 * kind's name with its payload in parentheses, and cause() hands out the wrapped memory or literal
 * error for chaining.
 */
#include "jit_compiler/mir2bytecode_error.hpp"

#include "basic_types/debug_text.hpp"

namespace jit_compiler::mir2bytecode {

namespace {

// Joins the names between brackets with ", " between them, each in quote_debug's form; an empty
// vector gives "[]", and two names give "[", first quoted, ", ", second quoted, "]".
std::string quoted_list(const std::vector<std::string>& names) {
    std::string text = "[";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0) text += ", ";
        text += basic_types::quote_debug(names[i]);
    }
    return text + "]";
}

}  // namespace

const std::vector<std::string>& MIR2BytecodeError::texts() const noexcept {
    // A function-local static lets the method return a reference in every case, so a kind whose
    // payload is not Texts yields an empty list that outlives the call.
    static const std::vector<std::string> none;
    const Texts* texts = std::get_if<Texts>(&payload_);
    return texts ? texts->values : none;
}

// Present only when the payload holds Ids; every other payload gives nullopt.
std::optional<mir_model::OperationId> MIR2BytecodeError::operation_id() const noexcept {
    const Ids* ids = std::get_if<Ids>(&payload_);
    if (ids == nullptr) return std::nullopt;
    return ids->id;
}

// Each kind reads the payload part its constructor stored. Kinds that index text expect at least
// that many texts, the id kinds expect an Ids payload, and AddressCount and
// NewElementsLimitExceeded read their alternative with std::get, which throws
// std::bad_variant_access if another one is stored.
std::string MIR2BytecodeError::to_string() const {
    const std::vector<std::string>& text = texts();
    const Ids* ids = std::get_if<Ids>(&payload_);
    switch (kind_) {
        case Kind::PartyNotFound:
            return "party " + text[0] + " was not found";
        case Kind::LiteralNotFound:
            return "literal " + text[0] + " was not found";
        case Kind::InputNotFound:
            return "input " + text[0] + " was not found";
        case Kind::InputsNotExist:
            // InputsNotExist alone lists every text, so it reports any number of missing inputs in
            // one message.
            return "inputs do not exist: " + quoted_list(text);
        case Kind::InputNotReferenced:
            return "inputs is not used: " + text[0];
        case Kind::OperationNotFound:
            return "operation " + ids->id.to_string() + " was not found";
        case Kind::MemoryAllocation:
            return "allocation in memory fail";
        case Kind::LiteralValueParsingFailed:
            return "failed parsing literal";
        case Kind::AddressNotAvailable:
            return "address is not available for " + text[0];
        case Kind::BytecodeElementNotCreated:
            return "construction of " + text[0] + " failed: " + text[1];
        case Kind::OperationNotSupported:
            return "operation is not supported";
        case Kind::AddressCount:
            return std::get<AddressCountError>(payload_).to_string();
        case Kind::ArrayAccessorOffset:
            return "offset calculation for an array accessor failed";
        case Kind::TupleAccessorOffset:
            return "offset calculation for a tuple accessor failed";
        case Kind::TupleAccessorIncompatibleType:
            return "incompatible sopurce type with a tuple accessor";
        case Kind::RedundantLoad:
            return "input " + text[0] + " is loaded multiple times";
        case Kind::UnsupportedInputType:
            return "input type is not supported: " + text[0];
        case Kind::OperationCycle:
            return "operation " + ids->id.to_string() + " depends on its own result";
        case Kind::OperationIdMismatch:
            // The two ids of the Ids payload: the operation's own id, then the key it was found
            // under.
            return "operation " + ids->id.to_string() + " is stored under " +
                   ids->key.to_string();
        case Kind::MemoryLimitExceeded:
            // The limit comes from the MAX_MEMORY_CELLS constant, not from the payload.
            return "program memory exceeds the limit of " +
                   std::to_string(models::memory::MAX_MEMORY_CELLS) + " cells";
        case Kind::NewElementCountMismatch:
            // members is what the declared type asks for and elements what the record supplies,
            // e.g. a value of 3 members built from 2 elements.
            return "operation " + ids->id.to_string() + " builds a value of " +
                   std::to_string(ids->members) + " members from " +
                   std::to_string(ids->elements) + " elements";
        case Kind::InputTypeMismatch:
            return "input " + text[0] + " is read as " + text[1] + " but declared as " + text[2];
        case Kind::NewElementsLimitExceeded:
            return "elements of the program's New operations exceed the limit of " +
                   std::to_string(std::get<Limit>(payload_).value);
        case Kind::DeclaredTypeMismatch:
            return text[0] + " is declared as " + text[1] + " but its value is " + text[2];
        case Kind::MemberOfWholeValue:
            return "operation " + text[0] + " reads a member of the result of " + text[1] +
                   ", which keeps its members in one cell";
    }
    // Reached only for a kind value outside the enumerators; it gives an empty message.
    return {};
}

std::string MIR2BytecodeError::debug_string() const {
    // Indexed by the kind's numeric value, so the names must stay in the order of the Kind
    // enumerators; a new kind needs its name at the same position.
    static constexpr const char* kNames[] = {
        "PartyNotFound",
        "LiteralNotFound",
        "InputNotFound",
        "InputsNotExist",
        "InputNotReferenced",
        "OperationNotFound",
        "MemoryAllocation",
        "LiteralValueParsingFailed",
        "AddressNotAvailable",
        "BytecodeElementNotCreated",
        "OperationNotSupported",
        "AddressCount",
        "ArrayAccessorOffset",
        "TupleAccessorOffset",
        "TupleAccessorIncompatibleType",
        "RedundantLoad",
        "UnsupportedInputType",
        "OperationCycle",
        "OperationIdMismatch",
        "MemoryLimitExceeded",
        "NewElementCountMismatch",
        "InputTypeMismatch",
        "NewElementsLimitExceeded",
        "DeclaredTypeMismatch",
        "MemberOfWholeValue",
    };
    std::string payload;
    // InputsNotExist uses the bracketed list, as in to_string, so its debug form reads e.g.
    // InputsNotExist([...]).
    if (kind_ == Kind::InputsNotExist) {
        payload = quoted_list(texts());
    } else if (const Texts* texts = std::get_if<Texts>(&payload_)) {
        for (std::size_t i = 0; i < texts->values.size(); ++i) {
            if (i != 0) payload += ", ";
            payload += basic_types::quote_debug(texts->values[i]);
        }
    } else if (const Ids* ids = std::get_if<Ids>(&payload_)) {
        payload = ids->id.debug_string();
        // Only the kinds that use the key and the two counts print them; other id kinds print just
        // the operation id.
        if (kind_ == Kind::OperationIdMismatch) payload += ", " + ids->key.debug_string();
        if (kind_ == Kind::NewElementCountMismatch) {
            payload += ", " + std::to_string(ids->members) + ", " + std::to_string(ids->elements);
        }
    } else if (const Limit* limit = std::get_if<Limit>(&payload_)) {
        payload = std::to_string(limit->value);
    } else if (const auto* memory = memory_error()) {
        payload = memory->debug_string();
    } else if (const auto* literal = literal_value_error()) {
        payload = literal->debug_string();
    } else if (const auto* count = std::get_if<AddressCountError>(&payload_)) {
        payload = count->debug_string();
    }
    std::string text = kNames[static_cast<std::size_t>(kind_)];
    // Kinds with no payload print only their name, e.g. MemoryAllocation; InputsNotExist always
    // gets parentheses, giving InputsNotExist([]) for an empty list.
    if (!payload.empty() || kind_ == Kind::InputsNotExist) text += "(" + payload + ")";
    return text;
}

// Only the wrapped memory and literal-value errors count as a cause; an AddressCountError payload
// and every other kind report none.
std::optional<basic_types::ErrorRef> MIR2BytecodeError::cause() const {
    if (const auto* memory = memory_error()) return basic_types::ErrorRef(*memory);
    if (const auto* literal = literal_value_error()) return basic_types::ErrorRef(*literal);
    return std::nullopt;
}

}  // namespace jit_compiler::mir2bytecode
