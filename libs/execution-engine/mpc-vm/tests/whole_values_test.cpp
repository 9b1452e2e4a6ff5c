// Compound values read in another form than they are kept in: an adapter rebuilds such a value
// from the cells of its members, which only a value headed by a `New` has. A value that an
// operation keeps whole in its one cell (the result of a `Reveal`, an `IfElse`, an
// `InnerProduct` of vectors of arrays...) is refused there; it is never rebuilt from the
// operations placed after it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue_test_support.hpp"
#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"
#include "mpc_vm/compiler.hpp"

namespace {

using namespace catalogue_test;
using ErrorKind = jit_compiler::bytecode2protocol::Bytecode2ProtocolError::Kind;

// The inputs every program starts with, so that a consumer's operands lie before the value it
// reads: a public and a secret condition, a public and a secret number.
struct Common {
    bc::BytecodeAddress public_cond;
    bc::BytecodeAddress secret_cond;
    bc::BytecodeAddress number;
    bc::BytecodeAddress secret;
};

// A value of three members (an empty array in one case) and the type its readers take it for.
struct Value {
    bc::BytecodeAddress address;
    TavexType ty;
};
using Producer = std::function<Value(ProgramBuilder&, const Common&)>;
using Consumer = std::function<void(ProgramBuilder&, const Common&, const Value&)>;

Producer reveal(TavexType declared) {
    return [=](ProgramBuilder& program, const Common&) {
        const bc::BytecodeAddress x = program.input(array_of(SI, 3));
        return Value{program.operation(bc::Reveal{.ty = declared, .operand = x}), declared};
    };
}

Producer choice(bool public_cond, TavexType branches, TavexType declared) {
    return [=](ProgramBuilder& program, const Common& common) {
        const bc::BytecodeAddress x = program.input(branches);
        const bc::BytecodeAddress y = program.input(branches);
        const bc::BytecodeAddress cond = public_cond ? common.public_cond : common.secret_cond;
        return Value{
            program.operation(bc::IfElse{.ty = declared, .cond = cond, .left = x, .right = y}),
            declared};
    };
}

// The inner product of two vectors of two arrays: an array itself.
Producer inner_product(TavexType leaf) {
    return [=](ProgramBuilder& program, const Common&) {
        const TavexType vector = array_of(array_of(leaf, 3), 2);
        const bc::BytecodeAddress x = program.input(vector);
        const bc::BytecodeAddress y = program.input(vector);
        return Value{
            program.operation(bc::InnerProduct{.ty = array_of(leaf, 3), .left = x, .right = y}),
            array_of(leaf, 3)};
    };
}

Value random(ProgramBuilder& program, const Common&) {
    return {program.operation(bc::Random{.ty = array_of(SI, 3)}), array_of(SI, 3)};
}

Value sum(ProgramBuilder& program, const Common&) {
    const bc::BytecodeAddress x = program.input(array_of(SI, 3));
    const bc::BytecodeAddress y = program.input(array_of(SI, 3));
    return {program.operation(bc::Addition{.ty = array_of(SI, 3), .left = x, .right = y}),
            array_of(SI, 3)};
}

// A primitive value that its readers take for an array.
Value load_as_array(ProgramBuilder& program, const Common&) {
    return {program.input(SI), array_of(SI, 3)};
}
Value literal_as_array(ProgramBuilder& program, const Common&) {
    return {program.literal_ref(I), array_of(I, 3)};
}

// Values with cells of their members: an input, and an array built of three secrets.
Value input(ProgramBuilder& program, const Common&) {
    return {program.input(array_of(SI, 3)), array_of(SI, 3)};
}
Value built(ProgramBuilder& program, const Common& common) {
    const bc::BytecodeAddress header = program.operation(bc::New{.ty = array_of(SI, 3)});
    for (int i = 0; i < 3; ++i) program.operation(bc::Get{.ty = SI, .source = common.secret});
    return {header, array_of(SI, 3)};
}

void to_output(ProgramBuilder& program, const Common&, const Value& value) {
    program.output(value.address, value.ty);
}

Consumer as_branches(bool public_cond) {
    return [=](ProgramBuilder& program, const Common& common, const Value& value) {
        const bc::BytecodeAddress cond = public_cond ? common.public_cond : common.secret_cond;
        program.output(
            program.operation(bc::IfElse{
                .ty = value.ty, .cond = cond, .left = value.address, .right = value.address}),
            value.ty);
    };
}

void as_vectors(ProgramBuilder& program, const Common&, const Value& value) {
    const TavexType element = value.ty.to_type_kind() == tavex_type::TavexTypeKind::Array
                                  ? value.ty.array().inner_type
                                  : SI;
    program.output(program.operation(bc::InnerProduct{
                       .ty = element, .left = value.address, .right = value.address}),
                   element);
}

void revealed(ProgramBuilder& program, const Common&, const Value& value) {
    const TavexType open = value.ty.as_public().value();
    program.output(program.operation(bc::Reveal{.ty = open, .operand = value.address}), open);
}

void as_elements(ProgramBuilder& program, const Common&, const Value& value) {
    const TavexType both = array_of(value.ty, 2);
    const bc::BytecodeAddress header = program.operation(bc::New{.ty = both});
    program.operation(bc::Get{.ty = value.ty, .source = value.address});
    program.operation(bc::Get{.ty = value.ty, .source = value.address});
    program.output(header, both);
}

void added(ProgramBuilder& program, const Common&, const Value& value) {
    program.output(program.operation(
                       bc::Addition{.ty = value.ty, .left = value.address, .right = value.address}),
                   value.ty);
}

// The value, then (when asked) three products that nothing reads, of public numbers, which are
// also found as shares, then the consumer: an adapter that took the operations after the value
// for its members would read them.
Planned plan(const Producer& producer, const Consumer& consumer, bool bystanders) {
    ProgramBuilder program;
    const Common common{program.input(B), program.input(SB), program.input(I), program.input(SI)};
    const Value value = producer(program, common);
    for (int i = 0; bystanders && i < 3; ++i) {
        program.operation(
            bc::Multiplication{.ty = I, .left = common.number, .right = common.number});
    }
    consumer(program, common, value);
    return program.plan();
}

std::map<std::string_view, int> instructions(const Model& model) {
    std::map<std::string_view, int> counts;
    for (const auto& [address, protocol] : model.protocols) ++counts[protocol.name()];
    return counts;
}

// What a reader of a value gets.
enum class Outcome : std::uint8_t {
    Planned,
    // Refused as a value kept whole: ValueHeldWhole.
    HeldWhole,
    // Refused by the protocol of the producer or the consumer: OperationNotSupported.
    NotSupported,
};

TEST(WholeValues, EveryReaderGetsTheValueItselfOrARefusal) {
    const struct {
        std::string consumer_name;
        Consumer consumer;
    } consumers[] = {
        {"output", to_output},
        {"branches on a public condition", as_branches(true)},
        {"branches on a secret condition", as_branches(false)},
        {"vectors", as_vectors},
        {"reveal", revealed},
        {"elements", as_elements},
        {"addition", added},
    };
    constexpr Outcome P = Outcome::Planned;
    constexpr Outcome W = Outcome::HeldWhole;
    constexpr Outcome N = Outcome::NotSupported;
    const TavexType public_pairs = tuple_of(I, I);
    const struct {
        std::string producer_name;
        Producer producer;
        // By consumer, in the order above.
        std::vector<Outcome> outcomes;
    } producers[] = {
        // Kept as Array [Integer:3], also found as shares.
        {"reveal", reveal(array_of(I, 3)), {P, P, W, P, P, P, N}},
        {"reveal declared secret", reveal(array_of(SI, 3)), {P, P, P, P, P, P, N}},
        {"choice of public values",
         choice(true, array_of(I, 3), array_of(I, 3)),
         {P, P, W, P, P, P, N}},
        // Kept in the declared secret type, which the share form asked for is not.
        {"choice of public values declared secret",
         choice(true, array_of(I, 3), array_of(SI, 3)),
         {W, W, W, W, W, W, N}},
        {"choice of secrets on a public condition",
         choice(true, array_of(SI, 3), array_of(SI, 3)),
         {P, P, P, P, P, P, N}},
        // Kept as shares, asked for in the public type declared.
        {"choice of public values on a secret condition",
         choice(false, array_of(I, 3), array_of(I, 3)),
         {W, W, W, W, P, W, N}},
        {"choice of secrets",
         choice(false, array_of(SI, 3), array_of(SI, 3)),
         {P, P, P, P, P, P, N}},
        // No element to read: an empty array is made whatever holds the value.
        {"choice of empty public arrays declared secret",
         choice(true, array_of(I, 0), array_of(SI, 0)),
         {P, P, P, P, P, P, N}},
        {"choice of public tuples declared secret",
         choice(true, public_pairs, tuple_of(SI, SI)),
         {W, W, W, W, W, W, N}},
        {"inner product of secrets", inner_product(SI), {P, P, P, P, P, P, N}},
        {"public inner product", inner_product(I), {P, P, W, P, P, P, N}},
        {"random", random, {N, N, N, N, N, N, N}},
        {"sum", sum, {N, N, N, N, N, N, N}},
        {"secret input read as an array", load_as_array, {W, W, W, P, P, W, W}},
        {"literal read as an array", literal_as_array, {W, W, W, P, P, W, W}},
        {"input", input, {P, P, P, P, P, P, N}},
        {"array built of secrets", built, {P, P, P, P, P, P, N}},
    };
    for (const auto& [producer_name, producer, outcomes] : producers) {
        ASSERT_EQ(outcomes.size(), std::size(consumers)) << producer_name;
        for (std::size_t c = 0; c < outcomes.size(); ++c) {
            const auto& [consumer_name, consumer] = consumers[c];
            SCOPED_TRACE(producer_name + " read by " + consumer_name);
            const Planned alone = plan(producer, consumer, false);
            const Planned followed = plan(producer, consumer, true);
            switch (outcomes[c]) {
                case Outcome::Planned: {
                    if (!alone || !followed) {
                        ADD_FAILURE() << (alone ? followed : alone).error().to_string();
                        continue;
                    }
                    // The operations after the value change nothing but their own protocols,
                    // which nothing reads.
                    std::map<std::string_view, int> expected = instructions(*alone);
                    expected["MultiplicationPublic"] += 3;
                    EXPECT_EQ(instructions(*followed), expected);
                    EXPECT_EQ(followed->memory_size(), alone->memory_size() + 3);
                    std::set<ProtocolAddress> bystanders;
                    for (const auto& [address, protocol] : followed->protocols) {
                        if (protocol.name() == "MultiplicationPublic") bystanders.insert(address);
                    }
                    for (const auto& [address, protocol] : followed->protocols) {
                        for (const ProtocolAddress operand : protocol.dependencies()) {
                            EXPECT_FALSE(bystanders.contains(operand)) << protocol.to_string();
                        }
                    }
                    break;
                }
                case Outcome::HeldWhole:
                case Outcome::NotSupported: {
                    const ErrorKind kind = outcomes[c] == Outcome::HeldWhole
                                               ? ErrorKind::ValueHeldWhole
                                               : ErrorKind::OperationNotSupported;
                    for (const Planned* planned : {&alone, &followed}) {
                        if (*planned) {
                            ADD_FAILURE() << "planned";
                            continue;
                        }
                        EXPECT_EQ(planned->error().kind(), kind) << planned->error().to_string();
                    }
                    break;
                }
            }
        }
    }
}

// Through both passes: c ? x : y over two public arrays of three integers on a public
// condition, declared (with its output) as secret, and three secret products after it, which
// the output's adapter took for the choice's elements (measured as a success).
mir_model::model::ProgramMIR public_choice_declared(const TavexType& declared) {
    namespace mir = mir_model;
    mir::model::ProgramMIR program;
    program.parties.push_back({.name = "p"});
    std::int64_t next_id = 1;
    const auto add = [&](auto record) {
        const mir::OperationId id(next_id++);
        record.id = id;
        program.operations.insert_or_assign(id, std::move(record));
        return id;
    };
    const auto input = [&](const std::string& name, const TavexType& ty) {
        program.inputs.push_back({.ty = ty, .party = "p", .name = name});
        return add(mir::model::InputReference{.refers_to = name, .ty = ty});
    };
    const mir::OperationId c = input("c", B);
    const mir::OperationId x = input("x", array_of(I, 3));
    const mir::OperationId y = input("y", array_of(I, 3));
    const mir::OperationId s = input("s", SI);
    const mir::OperationId chosen =
        add(mir::model::IfElse{.this_ = c, .arg_0 = x, .arg_1 = y, .ty = declared});
    mir::OperationId chain = s;
    for (int i = 0; i < 3; ++i) {
        chain = add(mir::model::Multiplication{.left = chain, .right = s, .ty = SI});
    }
    program.outputs.push_back(
        {.name = "chosen", .operation_id = chosen, .party = "p", .ty = declared});
    program.outputs.push_back({.name = "chain", .operation_id = chain, .party = "p", .ty = SI});
    return program;
}

TEST(WholeValues, ChoiceOfPublicArraysDeclaredSecretIsRefused) {
    const auto refused = mpc_vm::MPCCompiler::compile(public_choice_declared(array_of(SI, 3)));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(),
              "protocol compilation failed: the value of IfElse at addr(10) is held whole in one "
              "cell: it cannot be rebuilt as Array [ShamirShareInteger:3]");

    // Declared public, the choice is delivered as it is kept: the two branches rebuilt from
    // their inputs' cells, the choice and the three products.
    const auto planned = mpc_vm::MPCCompiler::compile(public_choice_declared(array_of(I, 3)));
    ASSERT_TRUE(planned) << planned.error().to_string();
    EXPECT_EQ(instructions(planned->model),
              (std::map<std::string_view, int>{
                  {"IfElsePublicCond", 1}, {"MultiplicationShares", 3}, {"NewArray", 2}}));
    EXPECT_EQ(planned->model.memory_size(), 25u);
}

}  // namespace
