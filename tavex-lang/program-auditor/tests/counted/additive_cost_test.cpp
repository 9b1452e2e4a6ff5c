// Work on types adds up with the program's parts, whatever the operation kind and whatever the
// outcome.
//
// Every row builds a program in which one type of K nodes (or K cells) is referenced N times: N
// operations of one kind read an operation of that type in one operand slot, N elements name it,
// N outputs or references declare against it, or one declaration of it stands over N cells. The
// program is encoded into bytes and measured from them (and from the model as well), and the
// measurement is counted: type nodes visited (the table's `visits()`) and bytes allocated (every
// allocation of this executable is counted), the writing of the failure text included. The
// rule, for every row and every shape of large type:
//
//     cost(N, K) <= 3 x (cost(N, small) + cost(2, K)) + a small constant
//
// The sizes are at kSizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../../../mir-model/tests/message_bytes.hpp"
#include "basic_types/capped_text.hpp"
#include "fuzz_support/allocation_counter.hpp"
#include "program_builder.hpp"
#include "mir_model/into_proto.hpp"
#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"
#include "program_auditor/request.hpp"
#include "tavex_type/type_table.hpp"

namespace {

namespace model = mir_model::model;
using mir_model::OperationId;
using program_auditor::ProgramAuditorError;
using program_auditor::ProgramAuditorRequest;
using tavex_type::TavexType;

// The sizes of one run of the table: N references to a type of K nodes (or cells).
struct Sizes {
    std::size_t references;
    std::size_t type_size;
};
#if defined(NDEBUG)
// Every row at both sizes: from bytes and from the model at the first, from bytes at the second.
constexpr Sizes kSizes[] = {{std::size_t{1} << 10, std::size_t{1} << 12},
                            {std::size_t{1} << 11, std::size_t{1} << 13}};
#else
// Unoptimised builds, the sanitizers' among them, run several times slower: one size with
// fewer references, at which N x K is still 2^8 times N + K and, as at the sizes above, N
// declarations over K cells pass the program's cell limit (N x K cells are memory the program
// really declares, which costs per cell up to that limit).
constexpr Sizes kSizes[] = {{std::size_t{1} << 9, std::size_t{1} << 12}};
#endif

// ---- what a measurement costs ----------------------------------------------------------------

struct Cost {
    std::uint64_t visits = 0;
    std::uint64_t bytes = 0;
    std::uint64_t peak_bytes = 0;
    std::size_t program_bytes = 0;
    std::string outcome;  // "ok" with the memory size, or the head of the failure text
};

std::string head(const std::string& text) {
    constexpr std::size_t kHead = 150;
    return text.size() <= kHead ? text : text.substr(0, kHead) + "...";
}

enum class Road { Bytes, Model };

// The room of the failure text written in each measurement. Callers are shown up to
// `basic_types::FAILURE_TEXT_CAP`; the same code writes any room, and what it costs grows with
// the room, a constant for every program (writing a full 1 MiB text visits tens of thousands of
// nodes, more than the smallest programs here cost). With a small room, what writing costs
// past the room, per finding, stands out.
constexpr std::size_t kShownRoom = std::size_t{1} << 12;

// Measures `program` from its bytes, or from the model (`from_mir`); a program without a
// message form (a function call) is measured from the model on either road. Counted is what a
// caller pays: the measurement and, on failure, the writing of its failure text. From the
// model, the program's types are made outside the table, so their visits show only where the
// table interns them; bytes count all.
Cost measure(const model::ProgramMIR& program, Road road) {
    Cost cost;
    std::optional<std::string> bytes;
    if (road == Road::Bytes) {
        if (auto message = mir_model::proto::into_proto(model::ProgramMIR(program))) {
            bytes = mir_model::proto::testing::program_bytes(*message);
            cost.program_bytes = bytes->size();
        }
    }
    tavex_type::TypeTable types;
    {
        const tavex_type::TypeTable::Scope scope(types);
        std::optional<basic_types::Result<ProgramAuditorRequest, ProgramAuditorError>> measured;
        std::string shown;
        {
            const fuzz_support::AllocationCounter counter;
            measured.emplace(
                bytes ? ProgramAuditorRequest::from_raw_mir(std::span<const std::uint8_t>(
                            reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()))
                      : ProgramAuditorRequest::from_mir(program));
            if (!*measured) {
                basic_types::CappedText text(kShownRoom);
                measured->error().write_text(text);
                shown = std::move(text).finish();
            }
            const fuzz_support::AllocationCount allocated = counter.count();
            cost.bytes = allocated.bytes;
            cost.peak_bytes = allocated.peak_live_bytes;
        }
        cost.visits = types.visits();
        // What the outcome was, for the report: not counted.
        if (*measured) {
            cost.outcome = "ok, memory size " + std::to_string((*measured)->memory_size);
        } else {
            cost.outcome = head(shown);
            if (const auto cause = measured->error().cause()) {
                cost.outcome += ": " + head(cause->to_string());
            }
        }
    }
    return cost;
}

// ---- types -----------------------------------------------------------------------------------

TavexType secret_integer() {
    return TavexType::new_secret_integer();
}
TavexType secret_boolean() {
    return TavexType::new_secret_boolean();
}
TavexType integer() {
    return TavexType::new_integer();
}
TavexType boolean() {
    return TavexType::new_boolean();
}
TavexType array(TavexType inner, std::uint64_t size) {
    return TavexType::make_array(std::move(inner), size);
}
TavexType pair(TavexType left, TavexType right) {
    return TavexType::make_tuple(std::move(left), std::move(right));
}

std::vector<TavexType> fields(std::size_t size, const TavexType& leaf, const TavexType& last) {
    std::vector<TavexType> types(std::max<std::size_t>(size, 1), leaf);
    types.back() = last;
    return types;
}

// A family of types by size (nodes, or cells for `cells`); `last` is the last leaf, so that
// two members of one size that differ only there compare equal up to their very end.
struct Shape {
    std::string_view name;
    TavexType (*make)(std::size_t size, const TavexType& leaf, const TavexType& last);
};

TavexType n_tuple(std::size_t size, const TavexType& leaf, const TavexType& last) {
    return TavexType::make_n_tuple(fields(size, leaf, last));
}
TavexType object(std::size_t size, const TavexType& leaf, const TavexType& last) {
    TavexType::MemberMap members;
    const std::vector<TavexType> types = fields(size, leaf, last);
    for (std::size_t i = 0; i < types.size(); ++i) {
        members.insert_or_assign("m" + std::to_string(i), types[i]);
    }
    return TavexType::make_object(std::move(members));
}
// An n-tuple in zero cells: no value holds any of it.
TavexType zero_cells(std::size_t size, const TavexType& leaf, const TavexType& last) {
    return array(n_tuple(size, leaf, last), 0);
}
// Distinct nodes five levels down, in zero cells: an object of arrays of pairs of n-tuples.
TavexType nested(std::size_t size, const TavexType& leaf, const TavexType& last) {
    TavexType::MemberMap members;
    const std::size_t count = std::max<std::size_t>(size / 5, 1);
    for (std::size_t i = 0; i < count; ++i) {
        const TavexType& end = i + 1 == count ? last : leaf;
        members.insert_or_assign("m" + std::to_string(i),
                                 array(pair(n_tuple(2, leaf, end), boolean()), i));
    }
    return array(TavexType::make_object(std::move(members)), 0);
}
// Pairs of pairs down to `size` leaves, in cells: a tree of 2 x size nodes that a table holds
// as one node per level, the shape that tells a walk per distinct node from a walk per tree node.
TavexType balanced(std::size_t size, const TavexType& leaf, const TavexType& last) {
    std::vector<TavexType> level = fields(std::max<std::size_t>(size / 2, 2), leaf, last);
    while (level.size() > 1) {
        std::vector<TavexType> up;
        for (std::size_t i = 0; i + 1 < level.size(); i += 2)
            up.push_back(pair(level[i], level[i + 1]));
        if (level.size() % 2 == 1) up.push_back(level.back());
        level = std::move(up);
    }
    return level.front();
}
// The same tree in zero cells.
TavexType zero_cell_pairs(std::size_t size, const TavexType& leaf, const TavexType& last) {
    return array(balanced(size, leaf, last), 0);
}
// Few nodes, many cells.
TavexType cells(std::size_t size, const TavexType& leaf, const TavexType&) {
    return array(leaf, std::max<std::size_t>(size, 1));
}

constexpr Shape kShapes[] = {
    {"n_tuple", n_tuple},
    {"object", object},
    {"zero_cells", zero_cells},
    {"nested", nested},
    {"cells", cells},
    {"pairs", balanced},
    {"zero_cell_pairs", zero_cell_pairs},
};

// The referenced type of one measurement, and a type of the same size and shape that differs
// from it at its last leaf.
struct Referenced {
    TavexType type;
    TavexType other;
};

// `type` with every leaf public; a type without a public form stays as it is.
TavexType public_form(const TavexType& type) {
    auto revealed = type.as_public();
    return revealed ? *revealed : type;
}

// ---- programs --------------------------------------------------------------------------------

// A program of one party "p" and its operations.
class Builder : public program_auditor::testing::ProgramBuilder {
  public:
    // An input of `ty` and its reference, declared `ty` unless said otherwise.
    OperationId input(const TavexType& ty) { return input(ty, ty); }
    OperationId input(const TavexType& ty, const TavexType& declared) {
        const std::string name = "in" + std::to_string(program_.inputs.size());
        program_.inputs.push_back({.ty = ty, .party = "p", .name = name});
        return add(model::InputReference{.refers_to = name, .ty = declared});
    }
    OperationId literal(const TavexType& ty) {
        const std::string name = "lit" + std::to_string(program_.literals.size());
        program_.literals.push_back({.name = name, .value = "1", .ty = ty});
        return add(model::LiteralReference{.refers_to = name, .ty = ty});
    }
    void output(OperationId operation, const TavexType& ty) {
        program_.outputs.push_back({.name = "out" + std::to_string(program_.outputs.size()),
                                    .operation_id = operation,
                                    .party = "p",
                                    .ty = ty});
    }
    // `count` operations made by `make`, each an output of `ty`.
    template <class Make>
    void outputs(std::size_t count, const TavexType& ty, Make&& make) {
        for (std::size_t i = 0; i < count; ++i) output(make(), ty);
    }
    model::TavexFunction& function(model::TavexFunction function) {
        return program_.functions.emplace_back(std::move(function));
    }
    OperationId reserve_id() { return OperationId(next_++); }
    const TavexType& type_of(OperationId operation) const {
        return program_.operations.at(operation).ty();
    }
    // `operand * s`, with one secret input `s` for all: a protocol that reads the operand.
    OperationId times_secret(OperationId operand) {
        if (!secret_.is_valid()) secret_ = input(tavex_type::TavexType::new_secret_integer());
        return add(model::Multiplication{
            .left = operand, .right = secret_, .ty = tavex_type::TavexType::new_secret_integer()});
    }

  private:
    OperationId secret_ = OperationId::invalid();
};

using Build = std::function<model::ProgramMIR(std::size_t references, const Referenced& types)>;

struct Row {
    std::string name;
    Build build;
};

// ---- the rows --------------------------------------------------------------------------------

enum class Slot { Left, Right, Both };
constexpr std::string_view slot_name(Slot slot) {
    return slot == Slot::Left ? "left" : slot == Slot::Right ? "right" : "both";
}

// The small operands of a kind's well-typed use, and its result type.
struct TwoOperandTypes {
    TavexType left;
    TavexType right;
    TavexType result;
};

template <class Record>
void add_two_operand_rows(std::vector<Row>& rows, const TwoOperandTypes& types) {
    for (const Slot slot : {Slot::Left, Slot::Right, Slot::Both}) {
        rows.push_back(
            {std::string(model::kind_name(Record::kind)) + "/" + std::string(slot_name(slot)),
             [types, slot](std::size_t references, const Referenced& referenced) {
                 Builder program;
                 const OperationId large = program.input(referenced.type);
                 const OperationId left = slot == Slot::Right ? program.input(types.left) : large;
                 const OperationId right = slot == Slot::Left ? program.input(types.right) : large;
                 program.outputs(references, types.result, [&] {
                     Record record;
                     record.left = left;
                     record.right = right;
                     record.ty = types.result;
                     return program.add(std::move(record));
                 });
                 return program.take();
             }});
    }
}

template <class Record>
void add_one_operand_row(std::vector<Row>& rows, const TavexType& result) {
    rows.push_back({std::string(model::kind_name(Record::kind)) + "/operand",
                    [result](std::size_t references, const Referenced& referenced) {
                        Builder program;
                        const OperationId large = program.input(referenced.type);
                        program.outputs(references, result, [&] {
                            return program.add(Record{.this_ = large, .ty = result});
                        });
                        return program.take();
                    }});
}

enum class Branch { Condition, First, Second, Both };

Row if_else_row(std::string_view slot, Branch branch) {
    return {
        "IfElse/" + std::string(slot),
        [branch](std::size_t references, const Referenced& referenced) {
            Builder program;
            const OperationId large = program.input(referenced.type);
            const OperationId condition =
                branch == Branch::Condition ? large : program.input(secret_boolean());
            const OperationId first = branch == Branch::First || branch == Branch::Both
                                          ? large
                                          : program.input(secret_integer());
            const OperationId second = branch == Branch::Second || branch == Branch::Both
                                           ? large
                                           : program.input(secret_integer());
            program.outputs(references, secret_integer(), [&] {
                return program.add(model::IfElse{
                    .this_ = condition, .arg_0 = first, .arg_1 = second, .ty = secret_integer()});
            });
            return program.take();
        }};
}

// N right accessors, each multiplied by a secret, into a pair whose left side is the large
// type, the pair made by a source of kind `source_kind`.
Row right_accessors_of(std::string_view source_kind,
                       std::function<OperationId(Builder&, const TavexType&)> source) {
    return {std::string(source_kind) + "/source of right accessors",
            [source](std::size_t references, const Referenced& referenced) {
                Builder program;
                const OperationId large = source(program, pair(referenced.type, secret_integer()));
                const TavexType right = program.type_of(large).tuple().right_type;
                program.outputs(references, secret_integer(), [&] {
                    return program.times_secret(program.add(model::TupleAccessor{
                        .index = model::TupleIndex::Right, .source = large, .ty = right}));
                });
                return program.take();
            }};
}

// A function "f" of one argument of `argument`, returning it.
OperationId identity_function(Builder& program, const TavexType& argument) {
    const OperationId function_id = program.reserve_id();
    const OperationId body(1'000'000'000);
    model::TavexFunction function{.id = function_id,
                                  .args = {{.name = "a", .ty = argument}},
                                  .name = "f",
                                  .return_operation_id = body,
                                  .return_type = argument};
    function.operations.emplace(
        body, model::TavexFunctionArgRef{
                  .id = body, .function_id = function_id, .refers_to = "a", .ty = argument});
    program.function(std::move(function));
    return function_id;
}

std::vector<Row> make_rows() {
    std::vector<Row> rows;
    const TavexType si = secret_integer();
    const TavexType sb = secret_boolean();
    const TwoOperandTypes arithmetic{si, si, si};
    const TwoOperandTypes comparison{si, si, sb};
    const TwoOperandTypes logic{sb, sb, sb};
    add_two_operand_rows<model::Zip>(rows, {si, si, array(pair(si, si), 1)});
    add_two_operand_rows<model::Addition>(rows, arithmetic);
    add_two_operand_rows<model::Subtraction>(rows, arithmetic);
    add_two_operand_rows<model::Multiplication>(rows, arithmetic);
    add_two_operand_rows<model::LessThan>(rows, comparison);
    add_two_operand_rows<model::LessOrEqualThan>(rows, comparison);
    add_two_operand_rows<model::GreaterThan>(rows, comparison);
    add_two_operand_rows<model::GreaterOrEqualThan>(rows, comparison);
    add_two_operand_rows<model::PublicOutputEquality>(rows, {si, si, boolean()});
    add_two_operand_rows<model::Equals>(rows, comparison);
    add_two_operand_rows<model::Modulo>(rows, arithmetic);
    add_two_operand_rows<model::Power>(rows, {integer(), integer(), integer()});
    add_two_operand_rows<model::Division>(rows, arithmetic);
    add_two_operand_rows<model::LeftShift>(rows, {si, TavexType::new_unsigned_integer(), si});
    add_two_operand_rows<model::RightShift>(rows, {si, TavexType::new_unsigned_integer(), si});
    add_two_operand_rows<model::TruncPr>(rows, {si, TavexType::new_unsigned_integer(), si});
    add_two_operand_rows<model::InnerProduct>(rows, {array(si, 2), array(si, 2), si});
    add_two_operand_rows<model::NotEquals>(rows, comparison);
    add_two_operand_rows<model::BooleanAnd>(rows, logic);
    add_two_operand_rows<model::BooleanOr>(rows, logic);
    add_two_operand_rows<model::BooleanXor>(rows, logic);
    add_two_operand_rows<model::EcdsaSign>(
        rows, {TavexType::new_ecdsa_private_key(), TavexType::new_ecdsa_digest_message(),
               TavexType::new_ecdsa_signature()});
    add_one_operand_row<model::Unzip>(rows, si);
    add_one_operand_row<model::Reveal>(rows, integer());
    add_one_operand_row<model::Not>(rows, sb);

    rows.push_back(if_else_row("condition", Branch::Condition));
    rows.push_back(if_else_row("first", Branch::First));
    rows.push_back(if_else_row("second", Branch::Second));
    rows.push_back(if_else_row("branches", Branch::Both));

    // Accessors: the well-typed ones read a small element beside the large type.
    for (const model::TupleIndex index : {model::TupleIndex::Left, model::TupleIndex::Right}) {
        const bool left = index == model::TupleIndex::Left;
        rows.push_back(
            {std::string("TupleAccessor/source, ") + (left ? "left" : "right") + " beside it",
             [index, left](std::size_t references, const Referenced& referenced) {
                 Builder program;
                 const OperationId large =
                     program.input(left ? pair(secret_integer(), referenced.type)
                                        : pair(referenced.type, secret_integer()));
                 program.outputs(references, secret_integer(), [&] {
                     return program.times_secret(program.add(model::TupleAccessor{
                         .index = index, .source = large, .ty = secret_integer()}));
                 });
                 return program.take();
             }});
    }
    rows.push_back(
        {"TupleAccessor/source, declared small",
         [](std::size_t references, const Referenced& referenced) {
             Builder program;
             const OperationId large = program.input(pair(referenced.type, secret_integer()));
             program.outputs(references, secret_integer(), [&] {
                 return program.add(model::TupleAccessor{
                     .index = model::TupleIndex::Left, .source = large, .ty = secret_integer()});
             });
             return program.take();
         }});
    rows.push_back({"ArrayAccessor/source, declared small",
                    [](std::size_t references, const Referenced& referenced) {
                        Builder program;
                        const OperationId large = program.input(array(referenced.type, 2));
                        program.outputs(references, secret_integer(), [&] {
                            return program.add(model::ArrayAccessor{
                                .index = 1, .source = large, .ty = secret_integer()});
                        });
                        return program.take();
                    }});
    rows.push_back(
        {"ArrayAccessor/source, element beside it",
         [](std::size_t references, const Referenced& referenced) {
             Builder program;
             const OperationId large =
                 program.input(array(pair(referenced.type, secret_integer()), 2));
             const OperationId element = program.add(model::ArrayAccessor{
                 .index = 1, .source = large, .ty = pair(referenced.type, secret_integer())});
             program.outputs(references, secret_integer(), [&] {
                 return program.times_secret(
                     program.add(model::TupleAccessor{.index = model::TupleIndex::Right,
                                                      .source = element,
                                                      .ty = secret_integer()}));
             });
             return program.take();
         }});

    // Sources of every kind that can make a value of a large type.
    rows.push_back(right_accessors_of(
        "InputReference", [](Builder& program, const TavexType& ty) { return program.input(ty); }));
    rows.push_back(right_accessors_of(
        "LiteralReference",
        [](Builder& program, const TavexType& ty) { return program.literal(ty); }));
    rows.push_back(right_accessors_of("Random", [](Builder& program, const TavexType& ty) {
        return program.add(model::Random{.ty = ty});
    }));
    rows.push_back(right_accessors_of("New", [](Builder& program, const TavexType& ty) {
        const OperationId left = program.input(ty.tuple().left_type);
        const OperationId right = program.input(ty.tuple().right_type);
        return program.add(model::New{.ty = ty, .elements = {left, right}});
    }));
    rows.push_back(right_accessors_of("IfElse", [](Builder& program, const TavexType& ty) {
        const OperationId condition = program.input(secret_boolean());
        const OperationId first = program.input(ty);
        const OperationId second = program.input(ty);
        return program.add(
            model::IfElse{.this_ = condition, .arg_0 = first, .arg_1 = second, .ty = ty});
    }));
    rows.push_back(right_accessors_of("Reveal", [](Builder& program, const TavexType& ty) {
        return program.add(model::Reveal{.this_ = program.input(ty), .ty = public_form(ty)});
    }));
    rows.push_back(right_accessors_of("TupleAccessor", [](Builder& program, const TavexType& ty) {
        const OperationId outer = program.input(pair(ty, secret_integer()));
        return program.add(
            model::TupleAccessor{.index = model::TupleIndex::Left, .source = outer, .ty = ty});
    }));

    // New: N elements of the large type, declared as it is, as another large type, or small.
    struct NewDeclaration {
        std::string_view name;
        int declared;  // 0 the elements' type, 1 the other large type, 2 small
    };
    for (const NewDeclaration declaration :
         {NewDeclaration{"as they are", 0}, NewDeclaration{"as another large type", 1},
          NewDeclaration{"small", 2}}) {
        rows.push_back(
            {"New/elements, declared " + std::string(declaration.name),
             [declared = declaration.declared](std::size_t references,
                                               const Referenced& referenced) {
                 Builder program;
                 const OperationId large = program.input(referenced.type);
                 const TavexType element = declared == 0   ? referenced.type
                                           : declared == 1 ? referenced.other
                                                           : secret_integer();
                 const TavexType ty = array(element, references);
                 program.output(
                     program.add(model::New{.ty = ty, .elements = std::vector(references, large)}),
                     ty);
                 return program.take();
             }});
    }
    rows.push_back({"New/tuple elements, declared small",
                    [](std::size_t references, const Referenced& referenced) {
                        Builder program;
                        const OperationId large = program.input(referenced.type);
                        const OperationId small = program.input(secret_integer());
                        const TavexType ty = pair(secret_integer(), secret_integer());
                        program.outputs(references, ty, [&] {
                            return program.add(model::New{.ty = ty, .elements = {large, small}});
                        });
                        return program.take();
                    }});

    // Adapters: public values of the large type where its secret form is declared.
    rows.push_back(
        {"New/public elements, declared secret",
         [](std::size_t references, const Referenced& referenced) {
             Builder program;
             const OperationId public_value = program.input(public_form(referenced.type));
             const TavexType ty = array(referenced.type, references);
             program.output(program.add(model::New{
                                .ty = ty, .elements = std::vector(references, public_value)}),
                            ty);
             return program.take();
         }});
    // The shape: X + X of one Random X of the large type, N times.
    rows.push_back(
        {"Random/source of additions", [](std::size_t references, const Referenced& referenced) {
             Builder program;
             const OperationId random = program.add(model::Random{.ty = referenced.type});
             program.outputs(references, secret_integer(), [&] {
                 return program.add(
                     model::Addition{.left = random, .right = random, .ty = secret_integer()});
             });
             return program.take();
         }});

    // References and outputs declared against the large type.
    // An input is read once: one reference declared small, read by N operations.
    rows.push_back(
        {"InputReference/declared small", [](std::size_t references, const Referenced& referenced) {
             Builder program;
             const OperationId small = program.input(referenced.type, secret_integer());
             program.outputs(references, secret_integer(),
                             [&] { return program.times_secret(small); });
             return program.take();
         }});
    rows.push_back({"LiteralReference/declared small",
                    [](std::size_t references, const Referenced& referenced) {
                        Builder program;
                        program.literal(referenced.type);
                        const OperationId secret = program.input(secret_integer());
                        program.outputs(references, secret_integer(), [&] {
                            const OperationId literal = program.add(
                                model::LiteralReference{.refers_to = "lit0", .ty = integer()});
                            return program.add(model::Addition{
                                .left = secret, .right = literal, .ty = secret_integer()});
                        });
                        return program.take();
                    }});
    rows.push_back(
        {"Output/declared small", [](std::size_t references, const Referenced& referenced) {
             Builder program;
             const OperationId large = program.input(referenced.type);
             const OperationId a = program.input(secret_integer());
             program.output(
                 program.add(model::Addition{.left = a, .right = a, .ty = secret_integer()}),
                 secret_integer());
             for (std::size_t i = 0; i < references; ++i) program.output(large, secret_integer());
             return program.take();
         }});

    // One declaration over N cells: the declared type holds the large type, the value N cells
    // of a small one (the if-else), the large type itself, or its public form (which
    // adapters turn into shares).
    enum class Value { SmallCells, LargeCells, PublicCells };
    struct CellsDeclaration {
        std::string_view name;
        Value value;
        bool declared_other;  // the other large type, not the large type
    };
    for (const CellsDeclaration declaration :
         {CellsDeclaration{"large over small cells", Value::SmallCells, false},
          CellsDeclaration{"as it is", Value::LargeCells, false},
          CellsDeclaration{"another large type", Value::LargeCells, true},
          CellsDeclaration{"secret over public cells", Value::PublicCells, false}}) {
        const auto value_type = [value = declaration.value](std::size_t references,
                                                            const Referenced& referenced) {
            const TavexType element = value == Value::SmallCells   ? secret_integer()
                                      : value == Value::LargeCells ? referenced.type
                                                                   : public_form(referenced.type);
            return array(element, references);
        };
        const auto declared_type = [other = declaration.declared_other](
                                       std::size_t references, const Referenced& referenced) {
            return array(other ? referenced.other : referenced.type, references);
        };
        const std::string suffix = ", declared " + std::string(declaration.name);
        rows.push_back(
            {"IfElse/declared" + suffix, [=](std::size_t references, const Referenced& referenced) {
                 Builder program;
                 const TavexType value = value_type(references, referenced);
                 const TavexType declared = declared_type(references, referenced);
                 const OperationId condition = program.input(secret_boolean());
                 const OperationId first = program.input(value);
                 const OperationId second = program.input(value);
                 program.output(
                     program.add(model::IfElse{
                         .this_ = condition, .arg_0 = first, .arg_1 = second, .ty = declared}),
                     declared);
                 return program.take();
             }});
        rows.push_back(
            {"Reveal/declared" + suffix, [=](std::size_t references, const Referenced& referenced) {
                 Builder program;
                 const TavexType value = value_type(references, referenced);
                 const TavexType ty = public_form(declared_type(references, referenced));
                 program.output(program.add(model::Reveal{.this_ = program.input(value), .ty = ty}),
                                ty);
                 return program.take();
             }});
        rows.push_back({"InputReference/declared" + suffix,
                        [=](std::size_t references, const Referenced& referenced) {
                            Builder program;
                            const TavexType value = value_type(references, referenced);
                            const TavexType declared = declared_type(references, referenced);
                            const OperationId reference = program.input(value, declared);
                            program.output(
                                program.add(model::Addition{
                                    .left = reference, .right = reference, .ty = declared}),
                                declared);
                            return program.take();
                        }});
        rows.push_back(
            {"Output/declared" + suffix, [=](std::size_t references, const Referenced& referenced) {
                 Builder program;
                 const TavexType value = value_type(references, referenced);
                 const TavexType declared = declared_type(references, referenced);
                 const OperationId a = program.input(value);
                 program.output(program.add(model::Addition{.left = a, .right = a, .ty = value}),
                                declared);
                 return program.take();
             }});
        rows.push_back({"ArrayAccessor/declared" + suffix,
                        [=](std::size_t references, const Referenced& referenced) {
                            Builder program;
                            const TavexType value = value_type(references, referenced);
                            const TavexType declared =
                                declared_type(references, referenced).array().inner_type;
                            const OperationId a = program.input(value);
                            program.output(
                                program.add(model::ArrayAccessor{
                                    .index = references - 1, .source = a, .ty = declared}),
                                declared);
                            return program.take();
                        }});
    }

    // The kinds of functions: arguments, calls, maps and reductions over the large type.
    rows.push_back({"TavexFunctionArgRef/declared small",
                    [](std::size_t references, const Referenced& referenced) {
                        Builder program;
                        const OperationId function = identity_function(program, referenced.type);
                        const OperationId a = program.input(secret_integer());
                        program.output(program.add(model::Addition{
                                           .left = a, .right = a, .ty = secret_integer()}),
                                       secret_integer());
                        program.outputs(references, secret_integer(), [&] {
                            return program.add(model::TavexFunctionArgRef{
                                .function_id = function, .refers_to = "a", .ty = secret_integer()});
                        });
                        return program.take();
                    }});
    rows.push_back(
        {"TavexFunctionCall/arguments", [](std::size_t references, const Referenced& referenced) {
             Builder program;
             const OperationId function = identity_function(program, referenced.type);
             const OperationId large = program.input(referenced.type);
             program.outputs(references, secret_integer(), [&] {
                 return program.add(model::TavexFunctionCall{
                     .function_id = function, .return_type = secret_integer(), .args = {large}});
             });
             return program.take();
         }});
    rows.push_back({"Map/inner", [](std::size_t references, const Referenced& referenced) {
                        Builder program;
                        const OperationId function = identity_function(program, referenced.type);
                        const OperationId large = program.input(array(referenced.type, 2));
                        program.outputs(references, secret_integer(), [&] {
                            return program.add(model::Map{
                                .function_id = function, .inner = large, .ty = secret_integer()});
                        });
                        return program.take();
                    }});
    for (const bool initial : {false, true}) {
        rows.push_back({std::string("Reduce/") + (initial ? "initial" : "inner"),
                        [initial](std::size_t references, const Referenced& referenced) {
                            Builder program;
                            const OperationId function =
                                identity_function(program, referenced.type);
                            const OperationId large = program.input(referenced.type);
                            const OperationId small = program.input(array(secret_integer(), 2));
                            program.outputs(references, secret_integer(), [&] {
                                return program.add(model::Reduce{.function_id = function,
                                                                 .inner = initial ? small : large,
                                                                 .initial = initial ? large : small,
                                                                 .ty = secret_integer()});
                            });
                            return program.take();
                        }});
    }
    rows.push_back({"Cast/target", [](std::size_t references, const Referenced& referenced) {
                        Builder program;
                        const OperationId large = program.input(referenced.type);
                        program.outputs(references, secret_integer(), [&] {
                            return program.add(model::Cast{
                                .to = secret_integer(), .target = large, .ty = secret_integer()});
                        });
                        return program.take();
                    }});
    return rows;
}

// ---- the check -------------------------------------------------------------------------------

struct Figures {
    Cost large;   // N references, K
    Cost small;   // N references, small
    Cost couple;  // 2 references, K
};

bool adds_up(std::uint64_t large, std::uint64_t small, std::uint64_t couple,
             std::uint64_t allowance) {
    return large <= 3 * (small + couple) + allowance;
}

constexpr std::uint64_t kVisitsAllowance = 1024;
constexpr std::uint64_t kBytesAllowance = std::uint64_t{1} << 16;

std::string describe(const Figures& figures) {
    std::ostringstream out;
    const auto line = [&out](std::string_view what, const Cost& cost) {
        out << "  " << what << ": " << cost.visits << " visits, " << cost.bytes << " bytes, peak "
            << cost.peak_bytes << " (" << cost.program_bytes << " program bytes): " << cost.outcome
            << "\n";
    };
    line("N, K    ", figures.large);
    line("N, small", figures.small);
    line("2, K    ", figures.couple);
    return out.str();
}

const std::vector<Row>& all_rows() {
    static const std::vector<Row> rows = make_rows();
    return rows;
}

// One row, with every shape, at one size, on one road.
struct Case {
    std::size_t row;
    std::size_t sizes;
    Road road;
};

void PrintTo(const Case& at, std::ostream* out) {
    *out << all_rows()[at.row].name;
}

class AdditiveCost : public ::testing::TestWithParam<Case> {};

TEST_P(AdditiveCost, AddsUp) {
    const Row& row = all_rows()[GetParam().row];
    const Sizes& sizes = kSizes[GetParam().sizes];
    const Road road = GetParam().road;
    for (const Shape& shape : kShapes) {
        const auto types = [&shape](std::size_t size) {
            return Referenced{shape.make(size, secret_integer(), secret_integer()),
                              shape.make(size, secret_integer(), secret_boolean())};
        };
        const Figures figures{measure(row.build(sizes.references, types(sizes.type_size)), road),
                              measure(row.build(sizes.references, types(1)), road),
                              measure(row.build(2, types(sizes.type_size)), road)};
        const bool visits_add_up = adds_up(figures.large.visits, figures.small.visits,
                                           figures.couple.visits, kVisitsAllowance);
        const bool bytes_add_up = adds_up(figures.large.bytes, figures.small.bytes,
                                          figures.couple.bytes, kBytesAllowance);
        EXPECT_TRUE(visits_add_up && bytes_add_up)
            << row.name << " | " << shape.name << " multiplies ("
            << (visits_add_up ? "" : "type visits ") << (bytes_add_up ? "" : "bytes ") << ")\n"
            << describe(figures);
    }
}

std::vector<Case> all_cases(std::size_t sizes, Road road) {
    std::vector<Case> cases;
    for (std::size_t row = 0; row < all_rows().size(); ++row) cases.push_back({row, sizes, road});
    return cases;
}

std::string identifier(const ::testing::TestParamInfo<Case>& info) {
    std::string identifier;
    for (const char c : all_rows()[info.param.row].name) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain) {
            identifier += c;
        } else if (!identifier.empty() && identifier.back() != '_') {
            identifier += '_';
        }
    }
    return identifier;
}

INSTANTIATE_TEST_SUITE_P(KindsSlotsShapes, AdditiveCost,
                         ::testing::ValuesIn(all_cases(0, Road::Bytes)), identifier);
INSTANTIATE_TEST_SUITE_P(FromModel, AdditiveCost, ::testing::ValuesIn(all_cases(0, Road::Model)),
                         identifier);
#if defined(NDEBUG)
INSTANTIATE_TEST_SUITE_P(Largest, AdditiveCost, ::testing::ValuesIn(all_cases(1, Road::Bytes)),
                         identifier);
#endif

}  // namespace
