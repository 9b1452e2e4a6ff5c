/*
 * Gives `Operation` its shared accessors by visiting the record it holds and calling that record
 * kind's own function. It also lists the operations that feed each record and writes a debug text
 * of the form "K(K { id: ..., ..., source_ref_index: ... })". `DebugStruct` builds the braces and
 * comma-separated fields, and `write_record_debug` chooses which fields each kind shows and in
 * what order.
 */
#include <string>
#include <type_traits>

#include "basic_types/debug_text.hpp"
#include "mir_model/operations.hpp"

namespace mir_model::model {

// Any index other than `Left` reads as right.
std::string_view to_string(TupleIndex index) noexcept {
    return index == TupleIndex::Left ? "left" : "right";
}

std::string_view debug_string(TupleIndex index) noexcept {
    return index == TupleIndex::Left ? "Left" : "Right";
}

OperationId Operation::id() const noexcept {
    return visit([](const auto& record) { return model::id(record); });
}

void Operation::set_id(OperationId new_id) noexcept {
    visit([new_id](auto& record) { model::set_id(record, new_id); });
}

const tavex_type::TavexType& Operation::ty() const noexcept {
    return visit(
        [](const auto& record) -> const tavex_type::TavexType& { return model::ty(record); });
}

SourceRefIndex Operation::source_ref_index() const noexcept {
    return visit([](const auto& record) { return model::source_ref_index(record); });
}

// Kinds with `operands` use it; the others name their sources by their own fields, e.g. a `Map` or
// `Reduce` lists only `inner`, and `New` lists all its elements in order. Any kind not matched by
// these branches yields an empty list.
std::vector<OperationId> Operation::incoming_operations() const {
    return visit([](const auto& record) -> std::vector<OperationId> {
        using R = std::remove_cvref_t<decltype(record)>;
        if constexpr (HasOperands<R>) {
            return operands(record);
        } else if constexpr (std::is_same_v<R, Cast>) {
            return {record.target};
        } else if constexpr (std::is_same_v<R, ArrayAccessor> ||
                             std::is_same_v<R, TupleAccessor>) {
            return {record.source};
        } else if constexpr (std::is_same_v<R, Map> || std::is_same_v<R, Reduce>) {
            return {record.inner};
        } else if constexpr (std::is_same_v<R, New>) {
            return record.elements;
        } else {
            return {};
        }
    });
}

namespace {

// Writes "Name { field: value, ... }".
class DebugStruct {
  public:
    // The name and opening brace are written at once, so `finish` must be called exactly once to
    // close the text.
    DebugStruct(std::string& out, std::string_view name) : out_(out) {
        out_ += name;
        out_ += " { ";
    }

    // `first_` puts ", " before every field except the first.
    DebugStruct& field(std::string_view name, std::string_view debug_text) {
        if (!first_) out_ += ", ";
        first_ = false;
        out_ += name;
        out_ += ": ";
        out_ += debug_text;
        return *this;
    }
    DebugStruct& field(std::string_view name, OperationId id) {
        return field(name, id.debug_string());
    }
    DebugStruct& field(std::string_view name, SourceRefIndex index) {
        return field(name, index.debug_string());
    }
    DebugStruct& field(std::string_view name, const tavex_type::TavexType& type) {
        return field(name, type.debug_string());
    }
    // For example, ids 1 and 2 become "[OperationId(1), OperationId(2)]", and an empty vector
    // becomes "[]".
    DebugStruct& field(std::string_view name, const std::vector<OperationId>& ids) {
        std::string list = "[";
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i != 0) list += ", ";
            list += ids[i].debug_string();
        }
        list += "]";
        return field(name, list);
    }

    void finish() { out_ += " }"; }

  private:
    std::string& out_;
    bool first_ = true;
};

template <class R>
void write_record_debug(std::string& out, const R& record) {
    // The struct's name is the kind name, which `Operation::debug_string` also writes outside the
    // parentheses.
    DebugStruct debug(out, kind_name(R::kind));
    debug.field("id", record.id);
    if constexpr (BinaryOperation<R>) {
        debug.field("left", record.left).field("right", record.right).field("ty", record.ty);
    } else if constexpr (UnaryOperation<R>) {
        debug.field("this", record.this_).field("ty", record.ty);
    } else if constexpr (std::is_same_v<R, Reduce>) {
        debug.field("function_id", record.function_id)
            .field("inner", record.inner)
            .field("initial", record.initial)
            .field("ty", record.ty);
    } else if constexpr (std::is_same_v<R, Map>) {
        debug.field("function_id", record.function_id)
            .field("inner", record.inner)
            .field("ty", record.ty);
    } else if constexpr (std::is_same_v<R, Cast>) {
        debug.field("to", record.to).field("target", record.target).field("ty", record.ty);
    } else if constexpr (std::is_same_v<R, InputReference> ||
                         std::is_same_v<R, LiteralReference>) {
        debug.field("refers_to", basic_types::quote_debug(record.refers_to))
            .field("ty", record.ty);
    } else if constexpr (std::is_same_v<R, TavexFunctionArgRef>) {
        debug.field("function_id", record.function_id)
            .field("refers_to", basic_types::quote_debug(record.refers_to))
            .field("ty", record.ty);
    } else if constexpr (std::is_same_v<R, TavexFunctionCall>) {
        // A call shows its source reference before `args`, so it closes the text here and returns
        // early, leaving out the shared `source_ref_index` field written at the end.
        debug.field("function_id", record.function_id)
            .field("return_type", record.return_type)
            .field("source_ref_index", record.source_ref_index)
            .field("args", record.args);
        debug.finish();
        return;  // `args` comes after the source reference
    } else if constexpr (std::is_same_v<R, ArrayAccessor>) {
        // The array index is written as a plain decimal number.
        debug.field("index", std::to_string(record.index))
            .field("source", record.source)
            .field("ty", record.ty);
    } else if constexpr (std::is_same_v<R, TupleAccessor>) {
        debug.field("index", debug_string(record.index))
            .field("source", record.source)
            .field("ty", record.ty);
    } else if constexpr (std::is_same_v<R, New>) {
        debug.field("ty", record.ty).field("elements", record.elements);
    } else if constexpr (std::is_same_v<R, Random>) {
        debug.field("ty", record.ty);
    } else {
        // Any record kind that none of the branches above handles stops compilation here instead
        // of producing incomplete text.
        static_assert(std::is_same_v<R, IfElse>);
        debug.field("this", record.this_)
            .field("arg_0", record.arg_0)
            .field("arg_1", record.arg_1)
            .field("ty", record.ty);
    }
    // Every kind except a function call ends with its source reference.
    debug.field("source_ref_index", record.source_ref_index);
    debug.finish();
}

}  // namespace

// The kind name appears twice, outside and as the struct name, e.g. "K(K { id: OperationId(3), ty:
// ..., source_ref_index: SourceRefIndex(0) })" for a kind K that shows only its type.
std::string Operation::debug_string() const {
    std::string out(kind_name(kind()));
    out += "(";
    visit([&out](const auto& record) { write_record_debug(out, record); });
    out += ")";
    return out;
}

}  // namespace mir_model::model
