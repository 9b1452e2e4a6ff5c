// What N findings or comparisons naming one type of K nodes cost, counted rather than timed:
// the type nodes that validation and the failure texts of its findings touch (the type table's
// visits), and the bytes they allocate (every allocation of this test binary is counted). Both
// must add up, about N + K, not N x K.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../program_builder.hpp"
#include "basic_types/capped_text.hpp"
#include "fuzz_support/allocation_counter.hpp"
#include "tavex_compiler_backend/validation.hpp"
#include "tavex_type/type_table.hpp"

namespace tavex_compiler_backend::validators {
namespace {

using namespace testing_programs;
namespace model = mir_model::model;

// Operands every case may name. X holds the measured type; Y an equal type made apart from it
// (the same node when both are made in one table).
constexpr std::int64_t kX = 1;
constexpr std::int64_t kY = 2;
constexpr std::int64_t kInteger = 3;
constexpr std::int64_t kSecret = 4;
constexpr std::int64_t kCondition = 5;
constexpr std::int64_t kArrayOfX = 6;
constexpr std::int64_t kTupleOfX = 7;
constexpr std::int64_t kFirstReference = 10;

SourceRefIndex cited(std::int64_t id) { return SourceRefIndex(id % kSourceRefs); }

// One measured type and an equal copy made of its own nodes.
struct Named {
    TavexType type;
    TavexType copy;
};

// A program of `references` references to the measured type.
using Shape = std::function<void(ProgramBuilder&, std::int64_t references, const Named&)>;

// `references` operations made by `make(id)`, one id each.
void repeat(ProgramBuilder& program, std::int64_t references,
            const std::function<Operation(std::int64_t)>& make) {
    for (std::int64_t id = kFirstReference; id < kFirstReference + references; ++id) {
        program.op(make(id));
    }
}

template <class Record>
Shape binary_of(std::int64_t left, std::int64_t right, std::function<TavexType(const Named&)> ty) {
    return [=](ProgramBuilder& program, std::int64_t references, const Named& named) {
        repeat(program, references, [&](std::int64_t id) {
            return Record{.id = OperationId(id), .left = OperationId(left),
                          .right = OperationId(right), .ty = ty(named),
                          .source_ref_index = cited(id)};
        });
    };
}

template <class Record>
Shape unary_of(std::int64_t operand, std::function<TavexType(const Named&)> ty) {
    return [=](ProgramBuilder& program, std::int64_t references, const Named& named) {
        repeat(program, references, [&](std::int64_t id) {
            return Record{.id = OperationId(id), .this_ = OperationId(operand), .ty = ty(named),
                          .source_ref_index = cited(id)};
        });
    };
}

TavexType integer_type(const Named&) { return integer(); }
TavexType copy_type(const Named& named) { return named.copy; }

struct Case {
    std::string name;
    Shape shape;
};

void PrintTo(const Case& test_case, std::ostream* out) { *out << test_case.name; }

// Every rule that names an operand's type in a finding or compares operand types.
std::vector<Case> cases() {
    return {
        {"ArithmeticOperands", binary_of<model::Addition>(kX, kX, integer_type)},
        {"NumericOperands", binary_of<model::Division>(kX, kX, integer_type)},
        {"PowerOperands", binary_of<model::Power>(kX, kInteger, integer_type)},
        {"ShiftedOperand", binary_of<model::LeftShift>(kX, kInteger, integer_type)},
        {"ComparedOperands", binary_of<model::LessThan>(kX, kInteger, integer_type)},
        {"ComparisonResult", binary_of<model::GreaterThan>(kInteger, kInteger, copy_type)},
        {"NegatedOperand", unary_of<model::Not>(kX, copy_type)},
        {"RevealedOperand", unary_of<model::Reveal>(kX, integer_type)},
        {"RevealResult", unary_of<model::Reveal>(kSecret, [](const Named& named) {
             return tuple(named.copy, secret_integer());
         })},
        {"IfElseBranches",
         [](ProgramBuilder& program, std::int64_t references, const Named&) {
             repeat(program, references, [&](std::int64_t id) {
                 return model::IfElse{
                     .id = OperationId(id), .this_ = OperationId(kCondition),
                     .arg_0 = OperationId(kX), .arg_1 = OperationId(kY), .ty = integer(),
                     .source_ref_index = cited(id)};
             });
         }},
        {"ArrayAccessorResult",
         [](ProgramBuilder& program, std::int64_t references, const Named& named) {
             repeat(program, references, [&](std::int64_t id) {
                 return model::ArrayAccessor{
                     .id = OperationId(id), .index = 0, .source = OperationId(kArrayOfX),
                     .ty = named.copy, .source_ref_index = cited(id)};
             });
         }},
        {"TupleAccessorResult",
         [](ProgramBuilder& program, std::int64_t references, const Named& named) {
             repeat(program, references, [&](std::int64_t id) {
                 return model::TupleAccessor{
                     .id = OperationId(id), .index = model::TupleIndex::Left,
                     .source = OperationId(kTupleOfX), .ty = named.copy,
                     .source_ref_index = cited(id)};
             });
         }},
        {"NewElementsThatDiffer",
         [](ProgramBuilder& program, std::int64_t references, const Named&) {
             model::New make{.id = OperationId(kFirstReference), .ty = array(integer(), 1),
                             .elements = {}, .source_ref_index = cited(kFirstReference)};
             make.elements.push_back(OperationId(kInteger));
             make.elements.insert(make.elements.end(), references, OperationId(kX));
             program.op(make);
         }},
        {"NewElementsThatAgree",
         [](ProgramBuilder& program, std::int64_t references, const Named&) {
             model::New make{.id = OperationId(kFirstReference), .ty = array(integer(), 1),
                             .elements = {}, .source_ref_index = cited(kFirstReference)};
             for (std::int64_t i = 0; i <= references; ++i) {
                 make.elements.push_back(OperationId(i % 2 == 0 ? kX : kY));
             }
             program.op(make);
         }},
        {"Outputs",
         [](ProgramBuilder& program, std::int64_t references, const Named&) {
             for (std::int64_t i = 0; i < references; ++i) program.output("o", kX, integer());
         }},
    };
}

// A public Object of `members` members whose names quoting escapes again, under an Array: its
// texts differ in their two forms, and the failure text has to count what quoting adds.
TavexType measured_type(std::size_t members) {
    TavexType::MemberMap map;
    for (std::size_t i = 0; i < members; ++i) {
        map.insert_or_assign("m\"" + std::to_string(i), TavexType::make_array(integer(), 2));
    }
    return TavexType::make_array(TavexType::make_object(std::move(map)), 3);
}

ProgramMIR program_of(const Case& test_case, std::int64_t references, std::size_t members) {
    const Named named{measured_type(members), measured_type(members)};
    ProgramBuilder program;
    program.random(kX, named.type)
        .random(kY, named.copy)
        .random(kInteger, integer())
        .random(kSecret, secret_integer())
        .random(kCondition, boolean())
        .random(kArrayOfX, array(named.type, 2))
        .random(kTupleOfX, tuple(named.type, integer()));
    test_case.shape(program, references, named);
    return program.build();
}

struct Cost {
    std::uint64_t visits = 0;
    std::uint64_t bytes = 0;
};

// The cost of validating and of writing the findings' capped texts, in both forms. With
// `interned`, the program is made in the measuring table; otherwise outside any table, so that
// validation takes its types in as it compares them.
Cost cost_of(const Case& test_case, std::int64_t references, std::size_t members, bool interned) {
    tavex_type::TypeTable table;
    std::optional<ProgramMIR> program;
    if (!interned) program = program_of(test_case, references, members);
    const tavex_type::TypeTable::Scope scope(table);
    if (interned) program = program_of(test_case, references, members);
    const std::uint64_t visits = table.visits();
    const fuzz_support::AllocationCounter counter;
    {
        auto context = validate(*program);
        EXPECT_TRUE(context) << context.error().root_cause();
        if (context) {
            basic_types::CappedText quoted(basic_types::FAILURE_TEXT_CAP);
            context->write_quoted_lines(quoted, ", ");
            basic_types::CappedText lines(basic_types::FAILURE_TEXT_CAP);
            for (const report::ValidationReport& report : context->reports) {
                report.write_line(lines);
            }
            const std::string shown = std::move(quoted).finish() + std::move(lines).finish();
            EXPECT_EQ(shown.empty(), context->is_successful());
        }
    }
    return {table.visits() - visits, counter.count().bytes};
}

class FindingCost : public testing::TestWithParam<Case> {};

TEST_P(FindingCost, AddsUpInReferencesAndTypeSize) {
    constexpr std::int64_t kMany = 2000;
    constexpr std::size_t kLarge = 20000;
    for (const bool interned : {true, false}) {
        const Cost many_large = cost_of(GetParam(), kMany, kLarge, interned);
        const Cost many_small = cost_of(GetParam(), kMany, 1, interned);
        const Cost few_large = cost_of(GetParam(), 2, kLarge, interned);
        EXPECT_LE(many_large.visits, 3 * (many_small.visits + few_large.visits))
            << (interned ? "interned" : "made outside the table");
        EXPECT_LE(many_large.bytes, 3 * (many_small.bytes + few_large.bytes))
            << (interned ? "interned" : "made outside the table");
    }
}

std::string case_name(const testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Rules, FindingCost, testing::ValuesIn(cases()), case_name);

}  // namespace
}  // namespace tavex_compiler_backend::validators
