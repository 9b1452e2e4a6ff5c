#include "mir_model/operations.hpp"

#include <gtest/gtest.h>

#include "mir_model/program.hpp"

namespace mir_model {
namespace {

using tavex_type::TavexType;

TEST(Operation, DebugTextOfTwoOperandAndCall) {
    const Operation and_op = BooleanAnd{.id = OperationId(7),
                                        .left = OperationId(3),
                                        .right = OperationId(4),
                                        .ty = TavexType::new_secret_boolean(),
                                        .source_ref_index = SourceRefIndex(0)};
    EXPECT_EQ(and_op.debug_string(),
              "BooleanAnd(BooleanAnd { id: OperationId(7), left: OperationId(3), right: "
              "OperationId(4), ty: SecretBoolean, source_ref_index: SourceRefIndex(0) })");
    const Operation call = TavexFunctionCall{.id = OperationId(9),
                                             .function_id = OperationId(1),
                                             .return_type = TavexType::new_integer(),
                                             .source_ref_index = SourceRefIndex(2),
                                             .args = {OperationId(3), OperationId(4)}};
    EXPECT_EQ(call.debug_string(),
              "TavexFunctionCall(TavexFunctionCall { id: OperationId(9), function_id: "
              "OperationId(1), return_type: Integer, source_ref_index: SourceRefIndex(2), "
              "args: [OperationId(3), OperationId(4)] })");
}

}  // namespace
}  // namespace mir_model

namespace mir_model {
namespace {

// Which types offer which element interface.
static_assert(IdentifiableElement<Addition> && IdentifiableElement<TavexFunctionCall>);
static_assert(NamedElement<Random> && NamedElement<Output> && NamedElement<Party> &&
              NamedElement<Input> && !NamedElement<Literal>);
static_assert(TypedElement<Cast> && TypedElement<TavexFunctionCall> && TypedElement<Output> &&
              TypedElement<TavexFunctionArg> && TypedElement<TavexFunction> &&
              TypedElement<Input> && !TypedElement<Party>);
static_assert(SourceInfo<New> && SourceInfo<Output> && SourceInfo<TavexFunctionArg> &&
              SourceInfo<TavexFunction> && SourceInfo<Party> && SourceInfo<Input> &&
              !SourceInfo<Literal>);
static_assert(HasOperands<Zip> && HasOperands<EcdsaSign> && HasOperands<Not> &&
              HasOperands<IfElse> && !HasOperands<Cast> && !HasOperands<New> &&
              !HasOperands<Map>);
static_assert(BinaryOperation<PublicOutputEquality> && !BinaryOperation<IfElse> &&
              !BinaryOperation<Reveal>);
static_assert(UnaryOperation<Unzip> && UnaryOperation<Reveal> && !UnaryOperation<Cast>);
static_assert(OutputElement<Output> && !OutputElement<Input>);

}  // namespace
}  // namespace mir_model
