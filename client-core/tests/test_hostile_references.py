"""One large type referenced many times: N operations, elements, outputs or cells that read or
declare one type of K nodes. The cost of a program is additive in its parts, so each such
program, measured in a child process under an address-space limit, peaks at most at 40 times
its size plus 64 MiB, and answers (a result or an error) instead of dying. The counted version
of these shapes, every kind and slot at smaller sizes, is the additive cost table of the
program auditor's tests."""

import pytest

from limited_child import ChildFailed, measure_limited
from program_format import pb  # noqa: F401 (fixture)
from test_hostile_plan import array, n_tuple, new, pair, right_member, unary

N = 1 << 12
K = 1 << 14
MIB = 1 << 20


def secret(pb):
    return pb.ty("SecretInteger")


def object_type(pb, fields):
    message = pb.types.TavexType()
    for index in range(fields):
        member = message.Object.fields.add(name=f"m{index}")
        member.type.CopyFrom(secret(pb))
    return message


def zero_cells(pb, fields):
    """An n-tuple of `fields` secret integers in an array of no cells."""
    return array(pb, n_tuple(pb, fields, "SecretInteger"), 0)


def nested(pb, fields):
    """An object of arrays of pairs of n-tuples, all in no cells: `fields` nodes, five levels."""
    message = pb.types.TavexType()
    for index in range(fields // 5):
        inner = pair(pb, n_tuple(pb, 2, "SecretInteger"), pb.ty("Boolean"))
        message.Object.fields.add(name=f"m{index}").type.CopyFrom(array(pb, inner, index))
    return array(pb, message, 0)


def operands_of(pb, variant, large, n=N, result="SecretInteger"):
    """n operations of `variant` reading one input of the large type in both operands."""
    program = pb.program()
    x = program.input("x", large)
    ty = pb.ty(result)
    for index in range(n):
        program.output(f"o{index}", program.binary(variant, x, x, ty), ty)
    return program.bytes()


def right_accessors(pb, large, n=N):
    """n right accessors into Tuple(large, SecretInteger), each multiplied by a secret."""
    program = pb.program()
    source = program.input("x", pair(pb, large, secret(pb)))
    s = program.input("s", secret(pb))
    for index in range(n):
        read = right_member(program, source, secret(pb))
        program.output(f"o{index}", program.binary("MULTIPLICATION", read, s, secret(pb)), secret(pb))
    return program.bytes()


def if_else_declared_over_cells(pb, large, n=N):
    """One if-else declared Array[large, n] over two Array[SecretInteger, n]."""
    program = pb.program()
    condition = program.input("c", pb.ty("SecretBoolean"))
    value = array(pb, secret(pb), n)
    first = program.input("a", value)
    second = program.input("b", value)
    declared = array(pb, large, n)
    op_id, op = program._op(declared)
    op.Ifelse.cond, op.Ifelse.first, op.Ifelse.second = condition, first, second
    return program.output("out", op_id, declared).bytes()


def new_of_one_element(pb, large, n=N):
    """One New of n elements, all one input of the large type, declared as it is."""
    program = pb.program()
    x = program.input("x", large)
    declared = array(pb, large, n)
    return program.output("out", new(program, [x] * n, declared), declared).bytes()


def outputs_declared_small(pb, large, n=N):
    """n outputs of one input of the large type, each declared SecretInteger."""
    program = pb.program()
    x = program.input("x", large)
    a = program.input("a", secret(pb))
    program.output("sum", program.binary("ADDITION", a, a, secret(pb)), secret(pb))
    for index in range(n):
        program.output(f"o{index}", x, secret(pb))
    return program.bytes()


def reveals_declared_small(pb, large, n=N):
    """n reveals of one input of the large type, each declared Integer."""
    program = pb.program()
    x = program.input("x", large)
    for index in range(n):
        program.output(f"o{index}", unary(program, "REVEAL", x, pb.ty("Integer")), pb.ty("Integer"))
    return program.bytes()


CASES = [
    pytest.param(lambda pb: operands_of(pb, "ADDITION", n_tuple(pb, K, "SecretInteger")),
                 id="addition of an n-tuple"),
    pytest.param(lambda pb: operands_of(pb, "DIVISION", nested(pb, K)),
                 id="division of a nested type"),
    pytest.param(lambda pb: operands_of(pb, "LESS_THAN", object_type(pb, K), result="SecretBoolean"),
                 id="comparison of objects"),
    pytest.param(lambda pb: right_accessors(pb, zero_cells(pb, K)),
                 id="right accessors beside zero cells"),
    pytest.param(lambda pb: if_else_declared_over_cells(pb, zero_cells(pb, K)),
                 id="if-else declared over cells"),
    pytest.param(lambda pb: new_of_one_element(pb, zero_cells(pb, K)),
                 id="new of one element"),
    pytest.param(lambda pb: outputs_declared_small(pb, object_type(pb, K)),
                 id="outputs declared small"),
    pytest.param(lambda pb: reveals_declared_small(pb, nested(pb, K)),
                 id="reveals declared small"),
]


@pytest.mark.parametrize("build", CASES)
def test_one_large_type_referenced_many_times_costs_linear_memory(pb, build):
    program = build(pb)
    try:
        outcome = measure_limited(program, address_space=1 << 30, timeout=120)
    except ChildFailed as died:
        pytest.fail(f"no answer: {died}")
    assert outcome["peak_bytes"] <= 40 * len(program) + 64 * MIB, (len(program), outcome)
