/*
 * Renders any message as one line of diagnostic text: the schema's message name, then `{ field:
 * value, ... }` in the order of that message's schema field table, or ` {}` when the table is
 * empty. write_message walks the descriptors with std::apply; write_field either prints a oneof's
 * chosen alternative or hands the member to the write_value overload picked by its C++ type;
 * nested messages recurse back into write_message. debug_string is explicitly instantiated at the
 * end for each message type, so it links only for those types.
 */
#include "mir_proto/debug_text.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "basic_types/debug_text.hpp"
#include "message_schema.hpp"
#include "mir_proto/boxed.hpp"

namespace mir_proto {
namespace {

// Declared ahead because the write_value overloads for optional, Boxed and vector call it before
// its definition below.
template <class Message>
void write_message(std::string& out, const Message& message);

// Integers appear bare in decimal; strings below go through basic_types::quote_debug instead of
// being appended raw.
void write_value(std::string& out, std::uint64_t value) {
    out += std::to_string(value);
}
void write_value(std::string& out, std::uint32_t value) {
    out += std::to_string(value);
}
void write_value(std::string& out, std::int32_t value) {
    out += std::to_string(value);
}
void write_value(std::string& out, const std::string& value) {
    out += basic_types::quote_debug(value);
}

// An unset optional message, such as an Input with no type, prints as None; a set one prints as
// its full message text.
template <class Message>
void write_value(std::string& out, const std::optional<Message>& value) {
    if (value) {
        write_message(out, *value);
    } else {
        out += "None";
    }
}

// Boxed is tested through its bool conversion, like optional, so an empty Array::contained_type
// prints None.
template <class Message>
void write_value(std::string& out, const Boxed<Message>& value) {
    if (value) {
        write_message(out, *value);
    } else {
        out += "None";
    }
}

// Elements are joined by ", " inside brackets, and an empty vector prints []; every element type
// other than std::uint64_t must have a Schema specialization.
template <class Element>
void write_value(std::string& out, const std::vector<Element>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ", ";
        // A std::uint64_t has no schema, so it must go to the numeric overload rather than to
        // write_message.
        if constexpr (std::is_same_v<Element, std::uint64_t>) {
            write_value(out, values[i]);
        } else {
            write_message(out, values[i]);
        }
    }
    out += ']';
}

// std::map iterates in key order, so source_files prints sorted by file name whatever order the
// entries were inserted in.
void write_value(std::string& out, const std::map<std::string, std::string>& entries) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : entries) {
        if (!first) out += ", ";
        first = false;
        out += basic_types::quote_debug(key);
        out += ": ";
        out += basic_types::quote_debug(value);
    }
    out += '}';
}

// The descriptor type picks the branch: only Oneof declares member_count, so the
// requires-expression separates oneofs from plain fields at compile time.
template <class Message, class Descriptor>
void write_field(std::string& out, const Message& message, const Descriptor& field) {
    const auto& member = message.*Descriptor::member;
    if constexpr (requires { Descriptor::member_count; }) {
        // Variant index 0 is std::monostate, the unset oneof, which prints None with no member
        // name.
        if (member.index() == 0) {
            out += "None";
            return;
        }
        // Alternative k is named member_names[k - 1]: a tavex_type holding Array (index 10) takes
        // names[9] and prints Array(Array { contained_type: None, size: 3 }), while Integer prints
        // Integer(Empty {}).
        out += field.member_names[member.index() - 1];
        out += '(';
        std::visit(
            [&out](const auto& alternative) {
                // Index 0 has already returned above, but std::visit still instantiates the lambda
                // for monostate, which has no Schema, so that branch must compile to nothing.
                if constexpr (!std::is_same_v<std::decay_t<decltype(alternative)>,
                                              std::monostate>) {
                    write_message(out, alternative);
                }
            },
            member);
        out += ')';
    } else {
        write_value(out, member);
    }
}

template <class Message>
void write_message(std::string& out, const Message& message) {
    out += schema::Schema<Message>::name;
    // A schema with an empty field tuple, such as the one for Empty, prints as "Empty {}".
    if constexpr (std::tuple_size_v<std::decay_t<decltype(schema::Schema<Message>::fields)>> == 0) {
        out += " {}";
    } else {
        out += " { ";
        bool first = true;
        // The comma fold writes the fields in tuple order; first puts ", " before every field but
        // the first, e.g. Array { contained_type: None, size: 3 }.
        std::apply(
            [&](const auto&... field) {
                ((out += first ? "" : ", ", first = false, out += field.name, out += ": ",
                  write_field(out, message, field)),
                 ...);
            },
            schema::Schema<Message>::fields);
        out += " }";
    }
}

}  // namespace

// Each call starts from an empty string, so the result holds exactly one message's text.
template <class Message>
std::string debug_string(const Message& message) {
    std::string out;
    write_message(out, message);
    return out;
}

namespace types = zarnel::tavex::types::v1;
namespace ops = zarnel::tavex::operations::v1;
namespace mir = zarnel::tavex::mir::v1;

// Only the types listed here can link against debug_string; a new message needs a line here as
// well as a Schema specialization.
template std::string debug_string(const google::protobuf::Empty&);
template std::string debug_string(const types::TavexType&);
template std::string debug_string(const types::Array&);
template std::string debug_string(const types::Tuple&);
template std::string debug_string(const types::Ntuple&);
template std::string debug_string(const types::ObjectEntry&);
template std::string debug_string(const types::Object&);
template std::string debug_string(const ops::Operation&);
template std::string debug_string(const ops::BinaryOperation&);
template std::string debug_string(const ops::UnaryOperation&);
template std::string debug_string(const ops::IfElseOperation&);
template std::string debug_string(const ops::InputReference&);
template std::string debug_string(const ops::LiteralReference&);
template std::string debug_string(const ops::TavexFunctionArgRef&);
template std::string debug_string(const ops::MapOperation&);
template std::string debug_string(const ops::ReduceOperation&);
template std::string debug_string(const ops::NewOperation&);
template std::string debug_string(const ops::ArrayAccessor&);
template std::string debug_string(const ops::TupleAccessor&);
template std::string debug_string(const ops::NtupleAccessor&);
template std::string debug_string(const ops::ObjectAccessor&);
template std::string debug_string(const ops::CastOperation&);
template std::string debug_string(const mir::ProgramMir&);
template std::string debug_string(const mir::TavexFunction&);
template std::string debug_string(const mir::TavexFunctionArg&);
template std::string debug_string(const mir::OperationMapEntry&);
template std::string debug_string(const mir::Party&);
template std::string debug_string(const mir::Input&);
template std::string debug_string(const mir::Literal&);
template std::string debug_string(const mir::Output&);
template std::string debug_string(const mir::SourceRef&);

}  // namespace mir_proto
