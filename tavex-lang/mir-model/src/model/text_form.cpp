/*
 * Writes the program's readable text form into a capped text, in sections for parties, inputs,
 * literals, outputs, functions with their operation lines, and top-level operations. Each
 * operation line is its id, result type, kind name and kind-specific operands, padded to a fixed
 * column and followed by '# ' and the source information from a SourceLookup. One lookup serves a
 * whole dump, so every source file is indexed once, however many lines cite it.
 */
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "basic_types/capped_text.hpp"
#include "mir_model/program.hpp"
#include "source_lookup.hpp"

namespace mir_model::model {
namespace {

// Kind lines pad to this many bytes before the source information.
constexpr std::size_t KIND_LINE_WIDTH = 100;

// Appends each piece in order, joining fixed labels with model strings without building an
// intermediate std::string.
void append_all(basic_types::CappedText& out, std::initializer_list<std::string_view> pieces) {
    for (const std::string_view piece : pieces) out += piece;
}

// "{name}: ty({type})", the type written as far as `out` has room.
void append_typed_name(basic_types::CappedText& out, std::string_view name,
                       const tavex_type::TavexType& type) {
    append_all(out, {name, ": ty("});
    type.write_text(out);
    out += ')';
}

void append_number(basic_types::CappedText& out, OperationId id) {
    basic_types::append_decimal(out, id.value());
}

void append_oid(basic_types::CappedText& out, OperationId id) {
    out += "oid(";
    append_number(out, id);
    out += ')';
}

void append_oid_list(basic_types::CappedText& out, const std::vector<OperationId>& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i != 0) out += ", ";
        append_oid(out, ids[i]);
    }
}

// Writes "oid(N) rty(T) = kind" followed by operands chosen at compile time by the record type.
// The final static_assert makes any record type without a branch fail to compile, so a new kind
// needs its own case here.
template <class R>
void append_kind_line(basic_types::CappedText& out, const R& record) {
    append_oid(out, record.id);
    out += " rty(";
    ty(record).write_text(out);
    out += ") = ";
    out += kind_name(R::kind);
    if constexpr (BinaryOperation<R>) {
        out += ' ';
        append_oid(out, record.left);
        out += ' ';
        append_oid(out, record.right);
    } else if constexpr (UnaryOperation<R>) {
        out += ' ';
        append_oid(out, record.this_);
    } else if constexpr (std::is_same_v<R, IfElse>) {
        out += ' ';
        append_oid(out, record.this_);
        out += ' ';
        append_oid(out, record.arg_0);
        out += ' ';
        append_oid(out, record.arg_1);
    } else if constexpr (std::is_same_v<R, Cast>) {
        out += ' ';
        append_oid(out, record.target);
    } else if constexpr (std::is_same_v<R, Map> || std::is_same_v<R, Reduce>) {
        out += " fn(";
        record.function_id.write_text(out);
        out += ") target(";
        record.inner.write_text(out);
        out += ')';
        if constexpr (std::is_same_v<R, Reduce>) {
            out += " initial(";
            record.initial.write_text(out);
            out += ')';
        }
    } else if constexpr (std::is_same_v<R, InputReference> ||
                         std::is_same_v<R, LiteralReference> ||
                         std::is_same_v<R, TavexFunctionArgRef>) {
        out += " to(";
        out += record.refers_to;
        out += ')';
    } else if constexpr (std::is_same_v<R, TavexFunctionCall>) {
        out += " fn(";
        record.function_id.write_text(out);
        out += ") args (";
        append_oid_list(out, record.args);
        out += ')';
    } else if constexpr (std::is_same_v<R, ArrayAccessor>) {
        out += ' ';
        append_oid(out, record.source);
        out += " idx(";
        basic_types::append_decimal(out, record.index);
        out += ')';
    } else if constexpr (std::is_same_v<R, TupleAccessor>) {
        out += ' ';
        append_oid(out, record.source);
        out += " idx(";
        out += to_string(record.index);
        out += ')';
    } else if constexpr (std::is_same_v<R, New>) {
        out += " from(";
        append_oid_list(out, record.elements);
        out += ')';
    } else {
        static_assert(std::is_same_v<R, Random>);
    }
}

// Ends a line that is not an operation line: the gap, '# ', the source information and the line
// feed.
void append_line_end(basic_types::CappedText& out, const char* gap, SourceRefIndex index,
                     detail::SourceLookup& lookup) {
    out += gap;
    out += "# ";
    lookup.append_source_info(out, index);
    out += '\n';
}

}  // namespace

void detail::append_operation_line(basic_types::CappedText& out, const Operation& operation,
                                   SourceLookup& lookup) {
    // Padding counts the bytes the kind line wrote. A kind line of 37 bytes gets 63 spaces, so '#
    // ' starts at byte 100; one of 100 bytes or more gets none, and '# ' follows it directly.
    const std::size_t line_start = out.length();
    operation.visit([&out](const auto& record) { append_kind_line(out, record); });
    const std::size_t width = out.length() - line_start;
    if (width < KIND_LINE_WIDTH) out.append(KIND_LINE_WIDTH - width, ' ');
    out += "# ";
    // No line feed here: callers add it, and Operation::text_repr returns the single line without
    // one.
    lookup.append_source_info(out, operation.source_ref_index());
}

// A lookup made for this one line indexes the operation's file just for it.
std::string Operation::text_repr(const ProgramMIR& program) const {
    basic_types::CappedText out;
    detail::SourceLookup lookup(program);
    detail::append_operation_line(out, *this, lookup);
    return std::move(out).finish();
}

std::string ProgramMIR::text_repr() const {
    basic_types::CappedText out;
    write_text_repr(out);
    return std::move(out).finish();
}

void ProgramMIR::write_text_repr(basic_types::CappedText& out) const {
    // Shared by every line below, so each file's name lookup and character index are paid once for
    // the whole dump.
    detail::SourceLookup lookup(*this);
    out += "Parties:\n";
    for (const Party& party : parties) {
        append_all(out, {"  ", party.name});
        append_line_end(out, "   ", party.source_ref_index, lookup);
    }
    out += "Inputs:\n";
    for (const Input& input : inputs) {
        out += "  ";
        append_typed_name(out, input.name, input.ty);
        append_all(out, {" party(", input.party, ") doc(", input.doc, ")"});
        append_line_end(out, "   ", input.source_ref_index, lookup);
    }
    out += "Literals:\n";
    for (const Literal& literal : literals) {
        out += "  ";
        append_typed_name(out, literal.name, literal.ty);
        // Literal lines get no source information and end with their own line feed.
        append_all(out, {" val(", literal.value, ")\n"});
    }
    out += "Outputs:\n";
    for (const Output& output : outputs) {
        out += "  ";
        append_typed_name(out, output.name, output.ty);
        out += " oid(";
        append_number(out, output.operation_id);
        append_all(out, {") party(", output.party, ")"});
        append_line_end(out, "   ", output.source_ref_index, lookup);
    }
    out += "Functions:\n";
    for (const TavexFunction& function : functions) {
        append_all(out, {"  ", function.name, ": args("});
        for (std::size_t i = 0; i < function.args.size(); ++i) {
            // Function arguments are joined by a bare comma, unlike the ", " of oid lists.
            if (i != 0) out += ',';
            append_typed_name(out, function.args[i].name, function.args[i].ty);
        }
        out += ") rty(";
        function.return_type.write_text(out);
        out += ") roid(";
        append_number(out, function.return_operation_id);
        out += ")";
        append_line_end(out, "    ", function.source_ref_index, lookup);
        // The function's operations follow its header, indented four spaces, in the map's order.
        for (const auto& [key, operation] : function.operations) {
            out += "    ";
            detail::append_operation_line(out, operation, lookup);
            out += '\n';
        }
    }
    out += "Operations:\n";
    // Top-level operations are written unindented, after all functions.
    for (const auto& [key, operation] : operations) {
        detail::append_operation_line(out, operation, lookup);
        out += '\n';
    }
}

}  // namespace mir_model::model
