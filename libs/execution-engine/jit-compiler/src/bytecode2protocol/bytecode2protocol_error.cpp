/*
 * Turns a Bytecode2ProtocolError into text and into a cause chain. `to_string` gives the message,
 * `debug_string` gives the kind's name with its payload, and `cause` names the error underneath,
 * if any. All three switch on `kind_` and dereference the payload accessor that belongs to that
 * kind, so each kind must carry its matching payload. The ValueHeldWhole kind builds both of its
 * texts in a CappedText instead of by string concatenation.
 */
#include "jit_compiler/bytecode2protocol_error.hpp"

#include "basic_types/capped_text.hpp"
#include "basic_types/debug_text.hpp"

namespace jit_compiler::bytecode2protocol::errors {

// Fixed wording for kinds without a payload. BytecodeMemoryOverflow, ProtocolMemoryOverflow and
// TypeError return the wrapped error's message unchanged, while SizeOf puts a prefix before it.
std::string Bytecode2ProtocolError::to_string() const {
    switch (kind_) {
        case Kind::DuplicateTransformation:
            return "operation had transformed previously";
        case Kind::UnsupportedCompoundType:
            return "unsupported compound type";
        case Kind::ResultantProtocolNotFound:
            return "bytecode operation has not been transformed";
        case Kind::AdapterNotFound:
            return "protocol result cannot be adapted for any adapter";
        case Kind::OperationNotSupported:
            return "operation " + *text() + " is not supported";
        case Kind::BytecodeMemoryOverflow:
            return bytecode_memory_error()->to_string();
        case Kind::ProtocolMemoryOverflow:
            return protocol_memory_error()->to_string();
        case Kind::SizeOf:
            return "reading sizeof failed: " + address_count_error()->to_string();
        case Kind::NoCompoundType:
            return "no compound type";
        case Kind::TypeError:
            return type_error()->to_string();
        case Kind::Logic:
            return "logic error: " + *text();
        case Kind::OperationNotFound:
            return "bytecode operation not found " + operation_address()->to_string();
        case Kind::ProtocolMemoryLimitExceeded:
            // The limit is taken from MAX_PROTOCOL_MEMORY_CELLS, so the message follows that
            // constant rather than a number written here.
            return "protocol memory exceeds the limit of " +
                   std::to_string(models::memory::MAX_PROTOCOL_MEMORY_CELLS) + " cells";
        case Kind::ValueHeldWhole: {
            const HeldWhole& held = *held_whole();
            // The text is capped at FAILURE_TEXT_CAP, since the holder name and the wanted type's
            // text come from the program and can be of any length.
            basic_types::CappedText text(basic_types::FAILURE_TEXT_CAP);
            text += "the value of ";
            text += held.holder;
            text += " at ";
            text += held.address.to_string();
            text += " is held whole in one cell: it cannot be rebuilt as ";
            held.wanted.write_text(text);
            return std::move(text).finish();
        }
    }
    // Reached only when `kind_` holds a value that no case lists; the message is then empty.
    return {};
}

// Mirrors `to_string` kind by kind. Free texts go through `quote_debug`, and wrapped errors are
// nested by their own debug form, as in "SizeOf(<inner debug text>)".
std::string Bytecode2ProtocolError::debug_string() const {
    switch (kind_) {
        case Kind::DuplicateTransformation:
            return "DuplicateTransformation";
        case Kind::UnsupportedCompoundType:
            return "UnsupportedCompoundType";
        case Kind::ResultantProtocolNotFound:
            return "ResultantProtocolNotFound";
        case Kind::AdapterNotFound:
            return "AdapterNotFound";
        case Kind::OperationNotSupported:
            return "OperationNotSupported(" + basic_types::quote_debug(*text()) + ")";
        case Kind::BytecodeMemoryOverflow:
            return "BytecodeMemoryOverflow(" + bytecode_memory_error()->debug_string() + ")";
        case Kind::ProtocolMemoryOverflow:
            return "ProtocolMemoryOverflow(" + protocol_memory_error()->debug_string() + ")";
        case Kind::SizeOf:
            return "SizeOf(" + address_count_error()->debug_string() + ")";
        case Kind::NoCompoundType:
            return "NoCompoundType";
        case Kind::TypeError:
            return "TypeError(" + type_error()->debug_string() + ")";
        case Kind::Logic:
            return "Logic(" + basic_types::quote_debug(*text()) + ")";
        case Kind::OperationNotFound:
            return "OperationNotFound(" + operation_address()->debug_string() + ")";
        case Kind::ProtocolMemoryLimitExceeded:
            return "ProtocolMemoryLimitExceeded";
        // Fields are separated by ", " in the order holder, address, wanted type.
        case Kind::ValueHeldWhole: {
            const HeldWhole& held = *held_whole();
            basic_types::CappedText text(basic_types::FAILURE_TEXT_CAP);
            text += "ValueHeldWhole(";
            text += basic_types::quote_debug(held.holder);
            text += ", ";
            text += held.address.debug_string();
            text += ", ";
            held.wanted.write_debug_text(text);
            text += ")";
            return std::move(text).finish();
        }
    }
    // As in `to_string`, an unlisted kind yields empty text.
    return {};
}

// Only SizeOf and the kinds that wrap another error have a cause; every other kind returns none.
std::optional<basic_types::ErrorRef> Bytecode2ProtocolError::cause() const {
    switch (kind_) {
        case Kind::SizeOf:
            return basic_types::ErrorRef(*address_count_error());
        case Kind::BytecodeMemoryOverflow:
            // The wrapped error's message already is this error's message, so the chain continues
            // with that error's own cause. SizeOf instead returns its wrapped error itself.
            return basic_types::ErrorRef(*bytecode_memory_error()).cause();
        case Kind::ProtocolMemoryOverflow:
            return basic_types::ErrorRef(*protocol_memory_error()).cause();
        case Kind::TypeError:
            return basic_types::ErrorRef(*type_error()).cause();
        default:
            return std::nullopt;
    }
}

}  // namespace jit_compiler::bytecode2protocol::errors
