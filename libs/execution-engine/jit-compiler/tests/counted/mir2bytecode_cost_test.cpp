// The first pass's work on types adds up with the program's parts: N references to a type of K
// nodes cost about N + K, never N x K, in whichever slot they name it. Counted, not timed: the
// type nodes the compilation touches (`TypeTable::visits`) and the bytes it allocates.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fuzz_support/allocation_counter.hpp"
#include "jit_compiler/mir2bytecode.hpp"
#include "tavex_type/type_table.hpp"

namespace {

namespace model = mir_model::model;
using jit_compiler::mir2bytecode::MIR2Bytecode;
using mir_model::OperationId;
using tavex_type::TavexType;

TavexType secret() { return TavexType::new_secret_integer(); }

// A type of about `k` nodes that takes one cell: an empty array of a k-member tuple. Each
// program makes it once and names it by copies, which share its nodes, as the decoder's types
// do.
TavexType wide(std::uint64_t k, TavexType leaf = secret()) {
    return TavexType::make_array(TavexType::make_n_tuple(std::vector<TavexType>(k, leaf)), 0);
}

struct Builder {
    model::ProgramMIR program;
    std::int64_t next = 1;

    Builder() { program.parties.push_back({.name = "p"}); }
    OperationId op(model::Operation operation) {
        const OperationId key = operation.id();
        program.operations.insert_or_assign(key, std::move(operation));
        return key;
    }
    OperationId fresh() { return OperationId(next++); }
    OperationId input(const std::string& name, const TavexType& ty) {
        program.inputs.push_back({.ty = ty, .party = "p", .name = name});
        return op(model::InputReference{.id = fresh(), .refers_to = name, .ty = ty});
    }
    void output(OperationId value, const TavexType& ty, std::string name = "o") {
        program.outputs.push_back(
            {.name = std::move(name), .operation_id = value, .party = "p", .ty = ty});
    }
};

// The shapes: each names a type of `k` nodes `n` times from one slot of the first pass.
using Shape = std::function<model::ProgramMIR(std::uint64_t n, std::uint64_t k)>;

model::ProgramMIR right_accessors(std::uint64_t n, std::uint64_t k) {
    Builder b;
    const OperationId v = b.input("v", TavexType::make_tuple(wide(k), secret()));
    OperationId total = b.input("s", secret());
    for (std::uint64_t i = 0; i < n; ++i) {
        const OperationId member = b.op(model::TupleAccessor{
            .id = b.fresh(), .index = model::TupleIndex::Right, .source = v, .ty = secret()});
        total = b.op(model::Addition{.id = b.fresh(), .left = total, .right = member, .ty = secret()});
    }
    b.output(total, secret());
    return b.program;
}

model::ProgramMIR array_accessors(std::uint64_t n, std::uint64_t k) {
    Builder b;
    const TavexType element = TavexType::make_tuple(wide(k), secret());
    const OperationId v = b.input("v", TavexType::make_array(element, 2));
    OperationId total = b.input("s", secret());
    for (std::uint64_t i = 0; i < n; ++i) {
        const OperationId second = b.op(
            model::ArrayAccessor{.id = b.fresh(), .index = 1, .source = v, .ty = element});
        const OperationId member = b.op(model::TupleAccessor{
            .id = b.fresh(), .index = model::TupleIndex::Right, .source = second, .ty = secret()});
        total = b.op(model::Addition{.id = b.fresh(), .left = total, .right = member, .ty = secret()});
    }
    b.output(total, secret());
    return b.program;
}

model::ProgramMIR new_elements(std::uint64_t n, std::uint64_t k) {
    Builder b;
    b.input("s", secret());
    const TavexType big = wide(k);
    const OperationId value = b.op(model::Random{.id = b.fresh(), .ty = big});
    const TavexType gathered = TavexType::make_array(big, n);
    b.output(b.op(model::New{.id = b.fresh(), .ty = gathered,
                             .elements = std::vector<OperationId>(n, value)}),
             gathered);
    return b.program;
}

// A chain of `n` operations of the wide type, each reading the one before and one value of
// the wide type, declared as `declared`.
template <class Link>
model::ProgramMIR chain(std::uint64_t n, std::uint64_t k, const TavexType& declared, Link link) {
    Builder b;
    const OperationId condition = b.input("c", TavexType::new_secret_boolean());
    const OperationId value = b.op(model::Random{.id = b.fresh(), .ty = wide(k)});
    // `wide(k)` made anew: the branches' type is not the declared one's node.
    OperationId last = value;
    for (std::uint64_t i = 0; i < n; ++i) last = b.op(link(b.fresh(), condition, last, value, declared));
    b.output(last, declared);
    return b.program;
}

model::ProgramMIR choices(std::uint64_t n, std::uint64_t k) {
    return chain(n, k, wide(k), [](OperationId id, OperationId c, OperationId a, OperationId b,
                                   const TavexType& ty) -> model::Operation {
        return model::IfElse{.id = id, .this_ = c, .arg_0 = a, .arg_1 = b, .ty = ty};
    });
}

// Declared in the public form of the branches' type: each node's form is derived once.
model::ProgramMIR choices_in_another_form(std::uint64_t n, std::uint64_t k) {
    return chain(n, k, wide(k, TavexType::new_integer()),
                 [](OperationId id, OperationId c, OperationId a, OperationId b,
                    const TavexType& ty) -> model::Operation {
                     return model::IfElse{.id = id, .this_ = c, .arg_0 = a, .arg_1 = b, .ty = ty};
                 });
}

model::ProgramMIR additions(std::uint64_t n, std::uint64_t k) {
    return chain(n, k, wide(k), [](OperationId id, OperationId, OperationId a, OperationId b,
                                   const TavexType& ty) -> model::Operation {
        return model::Addition{.id = id, .left = a, .right = b, .ty = ty};
    });
}

model::ProgramMIR outputs(std::uint64_t n, std::uint64_t k) {
    Builder b;
    b.input("s", secret());
    const TavexType big = wide(k);
    const OperationId value = b.op(model::Random{.id = b.fresh(), .ty = big});
    for (std::uint64_t i = 0; i < n; ++i) b.output(value, big, "o" + std::to_string(i));
    return b.program;
}

struct Cost {
    std::uint64_t visits;
    std::uint64_t bytes;
};

// The cost of compiling the program, which must compile; its types were made beforehand.
Cost compile_cost(const model::ProgramMIR& program) {
    tavex_type::TypeTable table;
    Cost cost{};
    {
        tavex_type::TypeTable::Scope scope(table);
        const fuzz_support::AllocationCounter counter;
        const auto bytecode = MIR2Bytecode::transform(program);
        cost.bytes = counter.count().bytes;
        EXPECT_TRUE(bytecode) << bytecode.error().to_string();
    }
    cost.visits = table.visits();
    return cost;
}

TEST(MIR2BytecodeCost, ReferencesToALargeTypeAddUp) {
    constexpr std::uint64_t kReferences = 2'000;
    constexpr std::uint64_t kNodes = 2'000;
    const struct {
        const char* name;
        Shape shape;
    } shapes[] = {
        {"right accessors", right_accessors},
        {"array accessors", array_accessors},
        {"new elements", new_elements},
        {"if-else branches", choices},
        {"if-else declared in another form", choices_in_another_form},
        {"addition operands", additions},
        {"outputs", outputs},
    };
    for (const auto& s : shapes) {
        const Cost many_small = compile_cost(s.shape(kReferences, 1));
        const Cost few_large = compile_cost(s.shape(2, kNodes));
        const Cost many_large = compile_cost(s.shape(kReferences, kNodes));
        // N x K would be 2,000 times either part; N + K stays within their sum, with room.
        EXPECT_LE(many_large.visits, 3 * (many_small.visits + few_large.visits))
            << s.name << ": " << many_small.visits << " + " << few_large.visits << " -> "
            << many_large.visits;
        EXPECT_LE(many_large.bytes, 3 * (many_small.bytes + few_large.bytes))
            << s.name << ": " << many_small.bytes << " + " << few_large.bytes << " -> "
            << many_large.bytes;
    }
}

}  // namespace
