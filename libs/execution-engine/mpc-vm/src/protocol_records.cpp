/*
 * Holds helpers shared by the protocol records. The dependencies overloads list the operand
 * addresses of each field layout in field order. protocol_line renders a record as a single text
 * line whose shape is picked by the kind's line form.
 */
#include "mpc_vm/protocol_records.hpp"

#include "basic_types/debug_text.hpp"

namespace mpc_vm::protocols {

namespace {

// Joins the addresses with ", " and leaves no trailing separator: the separator is empty before
// the first address and is set only after each one is written.
void append_joined(std::string& line, std::span<const ProtocolAddress> operands, bool quoted) {
    const char* separator = "";
    for (const ProtocolAddress& operand : operands) {
        line += separator;
        line += quoted ? basic_types::quote_debug(operand.to_string()) : operand.to_string();
        separator = ", ";
    }
}

}  // namespace

// Operands come out in field order: left before right, and for a choice the condition comes first.
std::vector<ProtocolAddress> dependencies(const TwoOperandFields& record) {
    return {record.left, record.right};
}
std::vector<ProtocolAddress> dependencies(const OneOperandFields& record) {
    return {record.operand};
}
std::vector<ProtocolAddress> dependencies(const ChoiceFields& record) {
    return {record.cond, record.left, record.right};
}
std::vector<ProtocolAddress> dependencies(const NoOperandFields&) { return {}; }
std::vector<ProtocolAddress> dependencies(const ElementListFields& record) {
    return record.elements;
}

std::string protocol_line(const ProtocolKind& kind, const TavexType& type,
                          ProtocolAddress address, std::span<const ProtocolAddress> operands) {
    // Every form starts with "address - rty(type) = ". In Bare form only the mnemonic follows.
    // Quoted form puts the mnemonic in double quotes and adds each operand after a space.
    // ArrayList and TuplePair add the joined operands in brackets or parentheses.
    std::string line = address.to_string() + " - rty(" + type.to_string() + ") = ";
    switch (kind.line_form) {
        case LineForm::Quoted:
            line += '"';
            line += kind.mnemonic;
            line += '"';
            for (const ProtocolAddress& operand : operands) line += " " + operand.to_string();
            break;
        case LineForm::Bare:
            line += kind.mnemonic;
            break;
        case LineForm::ArrayList:
            // The element addresses as a list of texts in debug form, each one quoted.
            line += kind.mnemonic;
            line += " [";
            append_joined(line, operands, /*quoted=*/true);
            line += ']';
            break;
        case LineForm::TuplePair:
            line += kind.mnemonic;
            line += " (";
            append_joined(line, operands, /*quoted=*/false);
            line += ')';
            break;
    }
    return line;
}

}  // namespace mpc_vm::protocols
