// What the second pass costs when a program uses one large type many times: for every protocol
// family and adapter kind, n uses of a type of k nodes must cost about n + k, never n x k. The
// work is counted, not timed: type nodes the pass touches (`TypeTable::visits`) and bytes it
// allocates (every allocation of this test binary is counted).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../catalogue_test_support.hpp"
#include "fuzz_support/allocation_counter.hpp"
#include "tavex_type/index_map.hpp"
#include "tavex_type/type_table.hpp"

namespace {

using namespace catalogue_test;

// An empty array of a k-field tuple: k + 2 nodes, one cell, so that only the type is large.
TavexType wide(std::uint64_t fields, const TavexType& leaf) {
    return array_of(TavexType::make_n_tuple(std::vector<TavexType>(fields, leaf)), 0);
}

struct Cost {
    std::uint64_t visits = 0;
    std::uint64_t bytes = 0;
};

// Builds a program in which a type of `fields` fields is used `uses` times; gives the name of
// the protocol the uses are planned with.
using Build = std::function<std::string(ProgramBuilder&, std::uint64_t fields, std::uint64_t uses)>;

// The planning of one built program, counted; the plan must hold the protocol named.
Cost plan_cost(const Build& build, std::uint64_t fields, std::uint64_t uses) {
    tavex_type::TypeTable types;
    const tavex_type::TypeTable::Scope scope(types);
    ProgramBuilder program;
    const std::string expected = build(program, fields, uses);
    const std::uint64_t visits = types.visits();
    const fuzz_support::AllocationCounter counter;
    Cost cost;
    {
        const Planned planned = program.plan();
        cost = {types.visits() - visits, counter.count().bytes};
        EXPECT_TRUE(planned) << planned.error().to_string();
        if (!planned) return cost;
        std::uint64_t named = 0;
        for (const auto& [address, protocol] : planned->protocols) {
            named += protocol.name() == expected ? 1 : 0;
        }
        EXPECT_GE(named, 1u) << expected;
    }
    return cost;
}

// One two-operand operation per use over the same two inputs, declared with the wide type
// (the record's result type where its family converts the declared one).
template <class Record>
Build declared(TavexType left, TavexType right, std::string protocol) {
    return [=](ProgramBuilder& program, std::uint64_t fields, std::uint64_t uses) {
        const bc::BytecodeAddress a = program.input(left);
        const bc::BytecodeAddress b = program.input(right);
        for (std::uint64_t i = 0; i < uses; ++i) {
            program.operation(Record{.ty = wide(fields, SI), .left = a, .right = b});
        }
        return protocol;
    };
}

// One choice per use between the same two wide inputs.
Build choice(TavexType cond, TavexType leaf, std::string protocol) {
    return [=](ProgramBuilder& program, std::uint64_t fields, std::uint64_t uses) {
        const TavexType branch = wide(fields, leaf);
        const bc::BytecodeAddress c = program.input(cond);
        const bc::BytecodeAddress x = program.input(branch);
        const bc::BytecodeAddress y = program.input(branch);
        for (std::uint64_t i = 0; i < uses; ++i) {
            program.operation(bc::IfElse{.ty = branch, .cond = c, .left = x, .right = y});
        }
        return protocol;
    };
}

// One inner product per use of the same two wide vectors.
Build inner_product(TavexType left_leaf, TavexType right_leaf, std::string protocol) {
    return [=](ProgramBuilder& program, std::uint64_t fields, std::uint64_t uses) {
        const bc::BytecodeAddress x = program.input(wide(fields, left_leaf));
        const bc::BytecodeAddress y = program.input(wide(fields, right_leaf));
        for (std::uint64_t i = 0; i < uses; ++i) {
            program.operation(bc::InnerProduct{.ty = SI, .left = x, .right = y});
        }
        return protocol;
    };
}

// One negation per use; its declared type, the wide one, is not read.
Build negation() {
    return [](ProgramBuilder& program, std::uint64_t fields, std::uint64_t uses) {
        const bc::BytecodeAddress a = program.input(SB);
        for (std::uint64_t i = 0; i < uses; ++i) {
            program.operation(bc::Not{.ty = wide(fields, SB), .operand = a});
        }
        return std::string("Not");
    };
}

// One choice between two input arrays of `uses` wide elements: rebuilt whole, element by
// element.
Build choice_of_arrays() {
    return [](ProgramBuilder& program, std::uint64_t fields, std::uint64_t uses) {
        const TavexType branch = array_of(wide(fields, SI), uses);
        const bc::BytecodeAddress c = program.input(SB);
        const bc::BytecodeAddress x = program.input(branch);
        const bc::BytecodeAddress y = program.input(branch);
        program.operation(bc::IfElse{.ty = branch, .cond = c, .left = x, .right = y});
        return std::string("IfElse");
    };
}

Build reveal() {
    return [](ProgramBuilder& program, std::uint64_t fields, std::uint64_t uses) {
        const bc::BytecodeAddress x = program.input(wide(fields, SI));
        for (std::uint64_t i = 0; i < uses; ++i) {
            program.operation(bc::Reveal{.ty = wide(fields, I), .operand = x});
        }
        return std::string("Reveal");
    };
}

Build random(TavexType ty, std::string protocol) {
    return [=](ProgramBuilder& program, std::uint64_t fields, std::uint64_t uses) {
        program.input(wide(fields, SI));
        for (std::uint64_t i = 0; i < uses; ++i) program.operation(bc::Random{.ty = ty});
        return protocol;
    };
}

// An array built by a `New` of the values at `sources`, each of type `element`, delivered
// to an output.
void gather(ProgramBuilder& program, const TavexType& element,
            const std::vector<bc::BytecodeAddress>& sources) {
    const TavexType gathered = array_of(element, sources.size());
    const bc::BytecodeAddress built = program.operation(bc::New{.ty = gathered});
    for (const bc::BytecodeAddress source : sources) {
        program.operation(bc::Get{.ty = element, .source = source});
    }
    program.output(built, gathered);
}

// An array whose elements all stand for one wide input.
Build array_elements() {
    return [](ProgramBuilder& program, std::uint64_t fields, std::uint64_t uses) {
        const TavexType element = wide(fields, SI);
        const bc::BytecodeAddress x = program.input(element);
        gather(program, element, std::vector<bc::BytecodeAddress>(uses, x));
        return std::string("NewArray");
    };
}

// An array of tuples built by `New`s, each tuple holding one wide input twice.
Build tuple_members() {
    return [](ProgramBuilder& program, std::uint64_t fields, std::uint64_t uses) {
        const TavexType member = wide(fields, SI);
        const TavexType pair = tuple_of(member, member);
        const bc::BytecodeAddress x = program.input(member);
        std::vector<bc::BytecodeAddress> pairs;
        for (std::uint64_t i = 0; i < uses; ++i) {
            pairs.push_back(program.operation(bc::New{.ty = pair}));
            program.operation(bc::Get{.ty = member, .source = x});
            program.operation(bc::Get{.ty = member, .source = x});
        }
        gather(program, pair, pairs);
        return std::string("NewTuple");
    };
}

// One wide input delivered to many outputs.
Build outputs() {
    return [](ProgramBuilder& program, std::uint64_t fields, std::uint64_t uses) {
        const TavexType ty = wide(fields, SI);
        const bc::BytecodeAddress x = program.input(ty);
        program.input(SI);
        for (std::uint64_t i = 0; i < uses; ++i) program.output(x, ty);
        return std::string("NewArray");
    };
}

TEST(SecondPassCost, UsesOfALargeTypeAddUp) {
    const struct {
        std::string what;
        Build build;
    } cases[] = {
        {"addition", declared<bc::Addition>(SI, SI, "Addition")},
        {"public addition", declared<bc::Addition>(I, I, "Addition")},
        {"subtraction", declared<bc::Subtraction>(SI, I, "Subtraction")},
        {"public multiplication", declared<bc::Multiplication>(I, I, "MultiplicationPublic")},
        {"multiplication of shares", declared<bc::Multiplication>(SI, SI, "MultiplicationShares")},
        {"multiplication of a share and a public value",
         declared<bc::Multiplication>(I, SI, "MultiplicationSharePublic")},
        {"power", declared<bc::Power>(I, I, "PowerPublicBasePublicExponent")},
        {"public division", declared<bc::Division>(I, I, "DivisionIntegerPublic")},
        {"division of a secret by a public value",
         declared<bc::Division>(SI, I, "DivisionIntegerSecretDividendPublicDivisor")},
        {"division by a secret", declared<bc::Division>(I, SI, "DivisionIntegerSecretDivisor")},
        {"public modulo", declared<bc::Modulo>(I, I, "ModuloIntegerPublic")},
        {"modulo of a secret by a public value",
         declared<bc::Modulo>(SI, I, "ModuloIntegerSecretDividendPublicDivisor")},
        {"modulo by a secret", declared<bc::Modulo>(I, SI, "ModuloIntegerSecretDivisor")},
        {"public left shift", declared<bc::LeftShift>(I, U, "LeftShiftPublic")},
        {"left shift of shares", declared<bc::LeftShift>(SI, U, "LeftShiftShares")},
        {"public right shift", declared<bc::RightShift>(I, U, "RightShiftPublic")},
        {"right shift of shares", declared<bc::RightShift>(SI, U, "RightShiftShares")},
        {"probabilistic truncation", declared<bc::TruncPr>(SI, U, "TruncPr")},
        {"public less-than", declared<bc::LessThan>(I, I, "LessThanPublic")},
        {"less-than of shares", declared<bc::LessThan>(SI, I, "LessThanShares")},
        {"public equality", declared<bc::Equals>(I, I, "EqualsPublic")},
        {"secret equality", declared<bc::Equals>(SI, SI, "EqualsSecret")},
        {"public output equality",
         declared<bc::PublicOutputEquality>(SI, I, "PublicOutputEquality")},
        {"public output equality of public values",
         declared<bc::PublicOutputEquality>(I, I, "EqualsPublic")},
        {"negation", negation()},
        {"signature", declared<bc::EcdsaSign>(Key, Digest, "EcdsaSign")},
        {"random integer", random(SI, "RandomInteger")},
        {"random boolean", random(SB, "RandomBoolean")},
        {"choice", choice(SB, SI, "IfElse")},
        {"choice on a public condition", choice(B, SI, "IfElsePublicCond")},
        {"choice on a public condition between public values", choice(B, I, "IfElsePublicCond")},
        {"choice between public values", choice(SB, I, "IfElsePublicBranches")},
        {"choice between arrays of wide elements", choice_of_arrays()},
        {"reveal", reveal()},
        {"inner product of shares", inner_product(SI, SI, "InnerProductShares")},
        {"public inner product", inner_product(I, I, "InnerProductPublic")},
        {"inner product of a share and a public vector",
         inner_product(SI, I, "InnerProductSharePublic")},
        {"array elements", array_elements()},
        {"tuple members", tuple_members()},
        {"outputs", outputs()},
    };
    constexpr std::uint64_t uses = 256;
    constexpr std::uint64_t fields = 1024;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Cost many_small = plan_cost(c.build, 1, uses);
        const Cost few_large = plan_cost(c.build, fields, 2);
        const Cost many_large = plan_cost(c.build, fields, uses);
        EXPECT_LE(many_large.visits, 3 * (many_small.visits + few_large.visits))
            << many_small.visits << " + " << few_large.visits;
        EXPECT_LE(many_large.bytes, 3 * (many_small.bytes + few_large.bytes))
            << many_small.bytes << " + " << few_large.bytes;
    }
}

}  // namespace
