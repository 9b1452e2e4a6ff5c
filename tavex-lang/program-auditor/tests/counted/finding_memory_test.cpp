// Memory, every kind of finding: each row floods a program with the smallest operations (or
// inputs, or outputs) that raise one kind of validation finding, one row per finding that a
// rule of the validators records. The program is encoded into bytes and measured from them,
// and the measurement and the writing of its failure text are counted (every allocation of
// this executable is). For every row:
//
//   - the peak is within the rule, 40 times the program's bytes plus 64 MiB;
//   - the findings the call hands back hold no more for 2N operations than for N, N being past
//     the findings' budget: a finding costs memory only while it can still be shown.
//
// A kind of finding added later is one row of `rows()`.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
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

// Past the budget for every row: the shortest finding takes about 24 bytes of it, so about
// 44,000 fill it, and every row raises at least one finding per part.
constexpr std::size_t kFlood = 48'000;

// What the findings of 2N operations may hold beyond those of N: the digits of a count.
constexpr std::uint64_t kGrowthAllowance = 1024;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

TavexType integer() { return TavexType::new_integer(); }
TavexType unsigned_integer() { return TavexType::new_unsigned_integer(); }
TavexType boolean() { return TavexType::new_boolean(); }
TavexType secret_integer() { return TavexType::new_secret_integer(); }
TavexType secret_boolean() { return TavexType::new_secret_boolean(); }
TavexType array(TavexType inner, std::uint64_t size) {
    return TavexType::make_array(std::move(inner), size);
}
TavexType pair(TavexType left, TavexType right) {
    return TavexType::make_tuple(std::move(left), std::move(right));
}

// A program of one party "p" and its operations.
class Builder : public program_auditor::testing::ProgramBuilder {
  public:
    OperationId random(const TavexType& ty) { return add(model::Random{.ty = ty}); }
    // An input that nothing reads.
    void declare(std::string name, const TavexType& ty) {
        program_.inputs.push_back({.ty = ty, .party = "p", .name = std::move(name)});
    }
    void output(OperationId operation, const TavexType& ty) {
        program_.outputs.push_back(
            {.name = "o", .operation_id = operation, .party = "p", .ty = ty});
    }
};

// Adds `count` of the row's smallest parts that raise its finding.
using Flood = std::function<void(Builder&, std::size_t count)>;

struct Row {
    std::string name;
    std::string raises;  // a piece of the finding's text
    Flood flood;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

template <class Record>
Flood two_operands(TavexType left, TavexType right, TavexType result) {
    return [=](Builder& program, std::size_t count) {
        const OperationId left_id = program.random(left);
        const OperationId right_id = program.random(right);
        for (std::size_t i = 0; i < count; ++i) {
            program.add(Record{.left = left_id, .right = right_id, .ty = result});
        }
    };
}

template <class Record>
Flood one_operand(TavexType operand, TavexType result) {
    return [=](Builder& program, std::size_t count) {
        const OperationId operand_id = program.random(operand);
        for (std::size_t i = 0; i < count; ++i) {
            program.add(Record{.this_ = operand_id, .ty = result});
        }
    };
}

Flood if_else(TavexType condition, TavexType branch, TavexType result) {
    return [=](Builder& program, std::size_t count) {
        const OperationId condition_id = program.random(condition);
        const OperationId branch_id = program.random(branch);
        for (std::size_t i = 0; i < count; ++i) {
            program.add(model::IfElse{
                .this_ = condition_id, .arg_0 = branch_id, .arg_1 = branch_id, .ty = result});
        }
    };
}

Flood array_accessor(TavexType source, std::uint64_t index, TavexType result) {
    return [=](Builder& program, std::size_t count) {
        const OperationId source_id = program.random(source);
        for (std::size_t i = 0; i < count; ++i) {
            program.add(model::ArrayAccessor{.index = index, .source = source_id, .ty = result});
        }
    };
}

Flood tuple_accessor(TavexType source, TavexType result) {
    return [=](Builder& program, std::size_t count) {
        const OperationId source_id = program.random(source);
        for (std::size_t i = 0; i < count; ++i) {
            program.add(model::TupleAccessor{
                .index = model::TupleIndex::Left, .source = source_id, .ty = result});
        }
    };
}

// New operations of `result` over one operation of each of `elements`.
Flood news(std::vector<TavexType> elements, TavexType result) {
    return [=](Builder& program, std::size_t count) {
        std::vector<OperationId> ids;
        for (const TavexType& element : elements) ids.push_back(program.random(element));
        for (std::size_t i = 0; i < count; ++i) {
            program.add(model::New{.ty = result, .elements = ids});
        }
    };
}

// Every finding the validators record, with the smallest program part that raises it. The
// shared rules (of Addition, Subtraction and Multiplication; Division and Modulo; LessThan,
// GreaterThan and PublicOutputEquality) have a row per kind that uses them. A tuple New of
// another result type than a tuple is not reachable: the result type chooses the tuple rule.
std::vector<Row> rows() {
    const TavexType i = integer();
    const TavexType u = unsigned_integer();
    const TavexType b = boolean();
    const TavexType si = secret_integer();
    const TavexType sb = secret_boolean();
    return {
        // A program without operations fails hard; the input rows have one.
        {"input repeated", "input i0 is repeated 2 times",
         [=](Builder& program, std::size_t count) {
             program.random(si);
             for (std::size_t k = 0; k < count; ++k) {
                 program.declare("i" + std::to_string(k), si);
                 program.declare("i" + std::to_string(k), si);
             }
         }},
        {"input used but not defined", "input u is used, but it is not defined",
         [=](Builder& program, std::size_t count) {
             for (std::size_t k = 0; k < count; ++k) {
                 program.add(model::InputReference{.refers_to = "u", .ty = si});
             }
         }},
        {"input not used", "input i0 is not used",
         [=](Builder& program, std::size_t count) {
             program.random(si);
             for (std::size_t k = 0; k < count; ++k) program.declare("i" + std::to_string(k), si);
         }},
        {"output of another underlying type", "expected `Integer`, found `Boolean`",
         [=](Builder& program, std::size_t count) {
             const OperationId value = program.random(b);
             for (std::size_t k = 0; k < count; ++k) program.output(value, i);
         }},
        {"Addition operand", "expected `Integer`, found `Boolean`",
         two_operands<model::Addition>(b, b, i)},
        {"Subtraction operand", "expected `Integer`, found `Boolean`",
         two_operands<model::Subtraction>(b, b, i)},
        {"Multiplication operand", "expected `Integer`, found `Boolean`",
         two_operands<model::Multiplication>(b, b, i)},
        {"Division operand not numeric", "invalid type `Boolean` for operation Division",
         two_operands<model::Division>(b, b, b)},
        {"Modulo operand not numeric", "invalid type `Boolean` for operation Modulo",
         two_operands<model::Modulo>(b, b, b)},
        {"Power operand forbidden", "Power's left operand is forbidden",
         two_operands<model::Power>(sb, sb, sb)},
        {"LeftShift operand", "expected `Integer`, found `Boolean`",
         two_operands<model::LeftShift>(b, u, i)},
        {"RightShift amount forbidden", "right-shift's right operand is forbidden",
         two_operands<model::RightShift>(i, i, i)},
        {"LessThan operands", "expected `Integer`, found `Boolean`",
         two_operands<model::LessThan>(i, b, b)},
        {"GreaterThan result", "expected `SecretBoolean`, found `Boolean`",
         two_operands<model::GreaterThan>(si, i, b)},
        {"PublicOutputEquality result", "expected `Boolean`, found `SecretBoolean`",
         two_operands<model::PublicOutputEquality>(i, i, sb)},
        {"Equals of other families", "equals operation is not supported for the given types",
         two_operands<model::Equals>(i, u, b)},
        {"Equals public of secrets", "private output equality output type is not secret",
         two_operands<model::Equals>(si, si, b)},
        {"Equals secret of publics", "private output equality output type is not public",
         two_operands<model::Equals>(i, i, sb)},
        {"NotEquals of other families", "not-equals operation is not supported for the given",
         two_operands<model::NotEquals>(i, u, b)},
        {"NotEquals public of secrets", "not-equals output type is not secret",
         two_operands<model::NotEquals>(si, si, b)},
        {"NotEquals secret of publics", "not-equals output type is not public",
         two_operands<model::NotEquals>(i, i, sb)},
        {"Not of another type", "not operation is not supported for the given type",
         one_operand<model::Not>(i, b)},
        {"Reveal of a public", "reveal input type is public: Integer",
         one_operand<model::Reveal>(i, i)},
        {"Reveal to a secret", "reveal output type is not public: SecretInteger",
         one_operand<model::Reveal>(si, si)},
        {"TruncPr to a public", "probabilistic truncation output type is not secret",
         two_operands<model::TruncPr>(si, u, i)},
        {"EcdsaSign to a public", "private ecdsa signature output type is not secret",
         two_operands<model::EcdsaSign>(TavexType::new_ecdsa_private_key(),
                                        TavexType::new_ecdsa_digest_message(), i)},
        {"EcdsaSign of other types", "ecdsa sign operation is not supported for the given types",
         two_operands<model::EcdsaSign>(i, i, si)},
        {"IfElse public of secrets", "if-else: output type is not secret", if_else(sb, si, i)},
        {"IfElse condition", "if-else: condition type has to be a boolean", if_else(i, i, i)},
        {"IfElse branches", "expected `Integer`, found `Boolean`", if_else(b, b, i)},
        {"ArrayAccessor of a non-array", "array accessor does not refer to an array type",
         array_accessor(i, 0, i)},
        {"ArrayAccessor out of bounds", "array accessor out of bounds",
         array_accessor(array(i, 1), 1, i)},
        {"ArrayAccessor result", "invalid array accessor type", array_accessor(array(i, 1), 0, b)},
        {"TupleAccessor of a non-tuple", "tuple accessor does not refer to an tuple type",
         tuple_accessor(i, i)},
        {"TupleAccessor result", "invalid tuple accessor type", tuple_accessor(pair(i, b), b)},
        {"InnerProduct of non-arrays", "inner product is not applied to array types",
         two_operands<model::InnerProduct>(i, i, i)},
        {"InnerProduct sizes", "inner product of mismatched array sizes",
         two_operands<model::InnerProduct>(array(i, 1), array(i, 2), i)},
        {"InnerProduct inner types", "inner product of invalid array inner types",
         two_operands<model::InnerProduct>(array(array(i, 1), 1), array(array(i, 1), 1), i)},
        {"InnerProduct inner underlying types", "inner product of mismatched array inner types",
         two_operands<model::InnerProduct>(array(i, 1), array(b, 1), i)},
        {"New of a primitive", "malformed new operation: not a compound type", news({i}, i)},
        {"New of no elements", "expected at least one element", news({}, array(i, 1))},
        {"New element of another type", "but element 1 has type Boolean",
         news({i, b}, array(i, 2))},
        {"tuple New of one element", "malformed tuple new operation: expected two elements, got 1",
         news({i}, pair(i, i))},
        {"tuple New of other kinds", "expected tuple input types (Integer, Integer), got "
                                     "(Boolean, Boolean)",
         news({b, b}, pair(i, i))},
    };
}

struct Measured {
    std::size_t program_bytes = 0;
    std::uint64_t peak_bytes = 0;      // of the call and of writing its failure text
    std::uint64_t findings_bytes = 0;  // that the findings handed back hold
    std::uint64_t left_out = 0;
    std::string shown;                 // the failure text, or why there was none
};

Measured measure(const Row& row, std::size_t count) {
    Builder builder;
    row.flood(builder, count);
    auto message = mir_model::proto::into_proto(builder.take());
    EXPECT_TRUE(message);
    if (!message) return {};
    const std::string bytes = mir_model::proto::testing::program_bytes(*message);
    Measured measured;
    measured.program_bytes = bytes.size();
    tavex_type::TypeTable types;
    const tavex_type::TypeTable::Scope scope(types);
    std::optional<basic_types::Result<ProgramAuditorRequest, ProgramAuditorError>> result;
    {
        const fuzz_support::AllocationCounter counter;
        result.emplace(ProgramAuditorRequest::from_raw_mir(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        if (!*result) {
            basic_types::CappedText text(basic_types::FAILURE_TEXT_CAP);
            result->error().write_text(text);
            measured.shown = std::move(text).finish();
        }
        measured.peak_bytes = counter.count().peak_live_bytes;
    }
    if (*result) {
        measured.shown = "measured, no finding";
        return measured;
    }
    const ProgramAuditorError::Findings* findings = result->error().findings();
    if (findings == nullptr) return measured;
    measured.left_out = findings->left_out();
    // What the findings hold is what a copy of them takes.
    const fuzz_support::AllocationCounter counter;
    const ProgramAuditorError::Findings copy = *findings;
    measured.findings_bytes = counter.count().peak_live_bytes;
    return measured;
}

class FindingMemory : public ::testing::TestWithParam<Row> {};

TEST_P(FindingMemory, StaysWithinTheRuleAndStopsGrowingAtTheBudget) {
    const Row& row = GetParam();
    const Measured flood = measure(row, kFlood);
    const Measured twice = measure(row, 2 * kFlood);
    for (const Measured* measured : {&flood, &twice}) {
        ASSERT_NE(measured->shown.find(row.raises), std::string::npos)
            << measured->shown.substr(0, 300);
        EXPECT_LE(measured->peak_bytes, 40 * measured->program_bytes + 64 * kMiB)
            << measured->program_bytes << " program bytes";
        EXPECT_LE(measured->shown.size(), basic_types::FAILURE_TEXT_CAP);
    }
    EXPECT_GT(flood.left_out, 0u) << "the flood does not pass the findings' budget";
    EXPECT_GT(twice.left_out, flood.left_out);
    EXPECT_LE(twice.findings_bytes, flood.findings_bytes + kGrowthAllowance)
        << "findings of " << kFlood << " operations hold " << flood.findings_bytes
        << " bytes, of twice as many " << twice.findings_bytes;
}

#if defined(NDEBUG)
std::vector<Row> measured_rows() { return rows(); }
#else
// Unoptimised builds, the sanitizers' among them, run tens of times slower, and a flood must
// pass the budget in every build: the rows of a finding of one issue and of one of three,
// which every report operation records through the same budget. (The tests of the validators
// run the array New's run of elements past the budget.)
std::vector<Row> measured_rows() {
    const std::string_view chosen[] = {"input not used", "Power operand forbidden"};
    std::vector<Row> measured;
    for (Row& row : rows()) {
        if (std::find(std::begin(chosen), std::end(chosen), row.name) != std::end(chosen)) {
            measured.push_back(std::move(row));
        }
    }
    return measured;
}
#endif

std::string identifier(const ::testing::TestParamInfo<Row>& info) {
    std::string identifier;
    for (const char c : info.param.name) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        identifier += plain ? c : '_';
    }
    return identifier;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FindingMemory, ::testing::ValuesIn(measured_rows()),
                         identifier);

}  // namespace
