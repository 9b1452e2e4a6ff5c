"""Hostile programs on the compile road: many inputs or outputs, wide types repeated per cell,
declared types that do not fit their values, and plans past the protocol memory. Each program
is measured in a child process under an address-space limit and a timeout, so that a
regression fails its test instead of hanging or exhausting the machine."""

import pytest

from limited_child import measure_limited
from program_format import pb  # noqa: F401 (fixture)

REFUSED = "program compilation error"
GIB = 1 << 30


def n_tuple(pb, fields, leaf="Integer"):
    message = pb.types.TavexType()
    for _ in range(fields):
        message.Ntuple.fields.add().CopyFrom(pb.ty(leaf))
    return message


def array(pb, inner, size):
    message = pb.types.TavexType()
    message.Array.contained_type.CopyFrom(inner)
    message.Array.size = size
    return message


def pair(pb, left, right):
    message = pb.types.TavexType()
    message.Tuple.left.CopyFrom(left)
    message.Tuple.right.CopyFrom(right)
    return message


def new(program, elements, ty):
    op_id, op = program._op(ty)
    op.New.elements.extend(elements)
    return op_id


def unary(program, variant, operand, ty):
    op_id, op = program._op(ty)
    op.Unary.variant = getattr(program.pb.ops, variant)
    op.Unary.this = operand
    return op_id


def element(program, source, index, ty):
    op_id, op = program._op(ty)
    op.ArrayAccessor.source = source
    op.ArrayAccessor.index = index
    return op_id


def tuple_member(program, source, ty, side):
    op_id, op = program._op(ty)
    op.TupleAccessor.index = side
    op.TupleAccessor.source = source
    return op_id


def right_member(program, source, ty):
    return tuple_member(program, source, ty, program.pb.ops.RIGHT)


def secret(pb):
    return pb.ty("SecretInteger")


def many_inputs(pb, n):
    """n one-cell inputs gathered by one array into one output."""
    program = pb.program()
    ids = [program.input(f"i{k}", secret(pb)) for k in range(n)]
    gathered = array(pb, secret(pb), n)
    return program.output("out", new(program, ids, gathered), gathered).bytes()


def many_outputs(pb, n):
    """One addition delivered to n outputs."""
    program = pb.program()
    total = program.binary("ADDITION", program.input("a", secret(pb)),
                           program.input("b", secret(pb)), secret(pb))
    for k in range(n):
        program.output(f"o{k}", total, secret(pb))
    return program.bytes()


def fastest(program_bytes, runs, address_space=GIB, clock="seconds"):
    outcomes = [measure_limited(program_bytes, address_space=address_space, timeout=120)
                for _ in range(runs)]
    assert all(outcome["ok"] for outcome in outcomes), outcomes[0]
    return min(outcomes, key=lambda outcome: outcome[clock])


@pytest.mark.parametrize("build, memory_size", [
    (many_inputs, lambda n: 2 * n + 1),
    (many_outputs, lambda n: 3),
])
def test_many_inputs_or_outputs_cost_linear_time(pb, build, memory_size):
    small_n = 1 << 12
    small = fastest(build(pb, small_n), 3)
    big = fastest(build(pb, 16 * small_n), 2)
    assert (small["memory_size"], big["memory_size"]) == (memory_size(small_n), memory_size(16 * small_n))
    # Linear work measures 20 to 50 here on a loaded machine (larger maps miss the caches more);
    # placing each element by copying the whole pool made it 250 to 400.
    assert big["seconds"] / small["seconds"] < 100, (small["seconds"], big["seconds"])


def one_cell_inputs(pb, n):
    """n one-cell inputs, each read once; the first two added into one output (n + 1 cells)."""
    program = pb.program()
    ids = [program.input(f"i{k}", secret(pb)) for k in range(n)]
    total = program.binary("ADDITION", ids[0], ids[1], secret(pb))
    return program.output("out", total, secret(pb)).bytes()


@pytest.mark.bounds
@pytest.mark.parametrize("build, small_n, big_n, memory_size", [
    (one_cell_inputs, 2**16 - 2, 2**20 - 2, lambda n: n + 1),
    (many_outputs, 2**16, 2**19, lambda n: 3),
], ids=["inputs", "outputs"])
def test_inputs_or_outputs_up_to_the_cell_limit_cost_linear_time(pb, build, small_n, big_n,
                                                                  memory_size):
    # Processor time: other work on the machine stretches the larger run's wall time most.
    small = fastest(build(pb, small_n), 3, clock="cpu_seconds")
    big = fastest(build(pb, big_n), 2, address_space=4 * GIB, clock="cpu_seconds")
    assert (small["memory_size"], big["memory_size"]) == (memory_size(small_n), memory_size(big_n))
    # Linear work measures about the size factor here (16 for inputs, 8 for outputs); string-
    # keyed maps per input made it 32 to 38 for inputs.
    factor = big_n / small_n
    assert big["cpu_seconds"] / small["cpu_seconds"] < 1.9 * factor, (small, big)


@pytest.mark.bounds
def test_inputs_past_the_cell_limit_are_refused_before_the_work_per_input(pb):
    # 2^20 - 1 inputs and the output fill the 2^20 cells; one input more is past the limit.
    largest = fastest(one_cell_inputs(pb, 2**20 - 1), 2, address_space=4 * GIB,
                      clock="cpu_seconds")
    assert largest["memory_size"] == 2**20
    past = one_cell_inputs(pb, 2**20)
    refusals = [measure_limited(past, address_space=4 * GIB, timeout=120) for _ in range(2)]
    assert all(not refused["ok"] and refused["message_head"] == REFUSED for refused in refusals)
    # Refused from the types once decoded, it costs the decoding: 0.4 times the largest
    # admitted here. Found while placing the output, it took as long as the largest admitted.
    refused = min(refusals, key=lambda outcome: outcome["cpu_seconds"])
    assert refused["cpu_seconds"] < 0.7 * largest["cpu_seconds"], (refused, largest)


def wide_cells_of_an_input(pb):
    """An 8 KB program: 100,000 cells, each an empty array of a 1,000-member tuple."""
    program = pb.program()
    ty = array(pb, array(pb, n_tuple(pb, 1000), 0), 100_000)
    return program.output("out", program.input("a", ty), ty).bytes()


def elements_of_one_wide_value(pb):
    """A 42 KB program: an array New of 30,000 elements, all one random 3,000-member tuple."""
    program = pb.program()
    wide = n_tuple(pb, 3000, "SecretInteger")
    value = program.random(wide)
    ty = array(pb, wide, 30_000)
    return program.output("out", new(program, [value] * 30_000, ty), ty).bytes()


@pytest.mark.parametrize("build", [wide_cells_of_an_input, elements_of_one_wide_value])
def test_types_repeated_per_cell_are_bounded(pb, build):
    # Each cell or element used to hold a deep copy of its type: 1.4 GB and more. Shared and
    # measured once, they cost what cells cost; the adapters refuse the last empty array, which
    # no operation follows, and no protocol makes a random tuple.
    outcome = measure_limited(build(pb), address_space=GIB, timeout=60)
    assert not outcome["ok"]
    assert (outcome["type"], outcome["message_head"]) == ("TypeError", REFUSED)
    assert outcome["peak_bytes"] < 300 << 20


def output_wider_than_its_value(pb):
    program = pb.program()
    held = program.input("a", array(pb, secret(pb), 3))
    total = program.binary("ADDITION", program.input("b", secret(pb)),
                           program.input("c", secret(pb)), secret(pb))
    # The adapter of five members took b and c as members 3 and 4.
    program.output("out", held, array(pb, secret(pb), 5))
    return program.output("sum", total, secret(pb)).bytes()


def literal_read_as_an_array(pb):
    program = pb.program()
    seven = program.literal("seven", "7", pb.ty("Integer"))
    program.message.operations[-1].operation.type.CopyFrom(array(pb, pb.ty("Integer"), 3))
    first = element(program, seven, 0, pb.ty("Integer"))
    total = program.binary("ADDITION", program.input("a", secret(pb)),
                           program.input("b", secret(pb)), secret(pb))
    # The element resolved to the addition placed next: a product of shares was reported.
    product = program.binary("MULTIPLICATION", first, total, secret(pb))
    return program.output("out", product, secret(pb)).bytes()


def wide_result_in_a_tuple(pb, kind):
    """A result declared as an array of 2^32 - 1 integers, kept inside a tuple whose other
    member is added to an input: the memory size came out above 2^32."""
    program = pb.program()
    a = program.input("a", secret(pb))
    wide = array(pb, pb.ty("Integer"), 2**32 - 1)
    if kind == "reveal":
        result = unary(program, "REVEAL", a, wide)
    else:
        vector = program.input("v", array(pb, secret(pb), 3))
        result = program.binary("INNER_PRODUCT", vector, vector, wide)
    both = new(program, [result, a], pair(pb, wide, secret(pb)))
    total = program.binary("ADDITION", right_member(program, both, secret(pb)), a, secret(pb))
    return program.output("out", total, secret(pb)).bytes()


@pytest.mark.parametrize("build", [
    output_wider_than_its_value,
    literal_read_as_an_array,
    lambda pb: wide_result_in_a_tuple(pb, "reveal"),
    lambda pb: wide_result_in_a_tuple(pb, "inner product"),
], ids=["output", "literal", "reveal", "inner product"])
def test_declared_types_that_do_not_fit_their_values_are_refused(pb, build):
    outcome = measure_limited(build(pb), address_space=GIB, timeout=60)
    assert not outcome["ok"], outcome
    assert outcome["message_head"] == REFUSED


def test_declared_types_that_fit_are_measured(pb):
    program = pb.program()
    a = program.input("a", secret(pb))
    revealed = unary(program, "REVEAL", a, pb.ty("Integer"))
    both = new(program, [revealed, a], pair(pb, pb.ty("Integer"), secret(pb)))
    program.output("out", both, pair(pb, pb.ty("Integer"), secret(pb)))
    outcome = measure_limited(program.bytes(), address_space=GIB, timeout=60)
    # iaddr(0), the reveal at addr(1), the tuple at addr(2) with its two member cells.
    assert (outcome["ok"], outcome["memory_size"], outcome["instructions"]) == (
        True, 5, {"Reveal": 1, "NewTuple": 1})


def choice(program, cond, first, second, ty):
    op_id, op = program._op(ty)
    op.Ifelse.cond, op.Ifelse.first, op.Ifelse.second = cond, first, second
    return op_id


def wide_elements_declared_over_narrow_branches(pb, n, fields):
    """A choice declared Array[Array[NTuple of `fields`, 0], n] over two Array[SecretInteger, n]."""
    program = pb.program()
    cond = program.input("c", pb.ty("SecretBoolean"))
    branch = array(pb, secret(pb), n)
    declared = array(pb, array(pb, n_tuple(pb, fields, "SecretInteger"), 0), n)
    chosen = choice(program, cond, program.input("x", branch), program.input("y", branch), declared)
    return program.output("out", chosen, declared).bytes()


def elements_of_one_wide_cell(pb, n, fields):
    """A New of n elements, all one input whose type is an empty array of a wide tuple."""
    program = pb.program()
    wide = array(pb, n_tuple(pb, fields, "SecretInteger"), 0)
    value = program.input("x", wide)
    ty = array(pb, wide, n)
    return program.output("out", new(program, [value] * n, ty), ty).bytes()


@pytest.mark.parametrize("build, n, fields", [
    (wide_elements_declared_over_narrow_branches, 4096, 2**13),
    (wide_elements_declared_over_narrow_branches, 4096, 2**16),
    (elements_of_one_wide_cell, 2**11, 2**11 - 8),
], ids=["choice 66 KB", "choice 524 KB", "elements"])
def test_wide_types_read_per_element_stay_within_bounds(pb, build, n, fields):
    # Each element read its wide type once: 518 MB and 1.6 s for the 66 KB choice, 4.2 GB for
    # the 524 KB one. Measured or refused, a call stays within 40 times its program plus 64 MiB.
    program_bytes = build(pb, n, fields)
    outcome = measure_limited(program_bytes, address_space=GIB, timeout=60)
    assert outcome["ok"] or outcome["message_head"] == REFUSED, outcome
    assert outcome["peak_bytes"] <= 40 * len(program_bytes) + (64 << 20), outcome
    assert outcome["seconds"] < 5, outcome


def many_reveals(pb, count):
    """Each reveal of a 2^19-cell input reserves 2^19 cells of protocol memory; the first
    2^20 + 1 cells hold the inputs and the input's adapter."""
    program = pb.program()
    size = 2**19 - 1
    vector = program.input("v", array(pb, secret(pb), size))
    b = program.input("b", secret(pb))
    public = array(pb, pb.ty("Integer"), size)
    total = b
    for _ in range(count):
        both = new(program, [unary(program, "REVEAL", vector, public), b], pair(pb, public, secret(pb)))
        total = program.binary("ADDITION", total, right_member(program, both, secret(pb)), secret(pb))
    return program.output("out", total, secret(pb)).bytes()


def test_protocol_memory_is_bounded(pb):
    fits = measure_limited(many_reveals(pb, 29), address_space=GIB, timeout=60)
    assert fits["ok"], fits
    assert fits["memory_size"] <= 1 << 24
    assert fits["instructions"]["Reveal"] == 29
    past = measure_limited(many_reveals(pb, 31), address_space=GIB, timeout=60)
    assert not past["ok"], past
    assert past["message_head"] == REFUSED


@pytest.mark.parametrize("shape", ["passed through", "one element read"])
def test_largest_admitted_programs_stay_within_bounds(pb, shape):
    program = pb.program()
    if shape == "passed through":
        ty = array(pb, secret(pb), 2**19 - 1)
        program.output("out", program.input("a", ty), ty)
    else:
        first = element(program, program.input("a", array(pb, secret(pb), 2**20 - 3)), 0, secret(pb))
        total = program.binary("ADDITION", first, program.input("b", secret(pb)), secret(pb))
        program.output("out", total, secret(pb))
    outcome = measure_limited(program.bytes(), address_space=GIB, timeout=60)
    assert outcome["ok"], outcome
    assert outcome["memory_size"] <= 1 << 21


def if_else(program, cond, first, second, ty):
    op_id, op = program._op(ty)
    op.Ifelse.cond, op.Ifelse.first, op.Ifelse.second = cond, first, second
    return op_id


def left_member(program, source, ty):
    return tuple_member(program, source, ty, program.pb.ops.LEFT)


def choice_between_arrays(pb, declared):
    """c ? x : y over two arrays of three secrets, each followed by two one-cell secret inputs:
    a choice declared wider took them as its last elements."""
    program = pb.program()
    cond = program.input("c", pb.ty("SecretBoolean"))
    x = program.input("x", array(pb, secret(pb), 3))
    a, b = program.input("a", secret(pb)), program.input("b", secret(pb))
    y = program.input("y", array(pb, secret(pb), 3))
    d, e = program.input("d", secret(pb)), program.input("e", secret(pb))
    chosen = if_else(program, cond, x, y, array(pb, secret(pb), declared))
    both = program.binary("ADDITION", a, b, secret(pb))
    total = program.binary("ADDITION", both, program.binary("ADDITION", d, e, secret(pb)), secret(pb))
    program.output("chosen", chosen, array(pb, secret(pb), declared))
    return program.output("sum", total, secret(pb)).bytes()


def new_of_arrays(pb, declared):
    """New [x, y] of two arrays of three secrets, each followed by two one-cell secret inputs."""
    program = pb.program()
    x = program.input("x", array(pb, secret(pb), 3))
    a, b = program.input("a", secret(pb)), program.input("b", secret(pb))
    y = program.input("y", array(pb, secret(pb), 3))
    d, e = program.input("d", secret(pb)), program.input("e", secret(pb))
    ty = array(pb, array(pb, secret(pb), declared), 2)
    both = new(program, [x, y], ty)
    total = program.binary("ADDITION", program.binary("ADDITION", a, b, secret(pb)),
                           program.binary("ADDITION", d, e, secret(pb)), secret(pb))
    program.output("both", both, ty)
    return program.output("sum", total, secret(pb)).bytes()


@pytest.mark.parametrize("build, fits, memory_size, instructions", [
    (choice_between_arrays, 3, 28, {"NewArray": 2, "IfElse": 1, "Addition": 3}),
    (new_of_arrays, 3, 26, {"NewArray": 3, "Addition": 3}),
], ids=["if-else", "new"])
def test_compound_results_declared_wider_than_their_operands(pb, build, fits, memory_size, instructions):
    measured = measure_limited(build(pb, fits), address_space=GIB, timeout=60)
    assert (measured["ok"], measured["memory_size"], measured["instructions"]) == (
        True, memory_size, instructions)
    # Declared with five elements, the adapters read the two inputs after each array as
    # elements 3 and 4, and the program was measured.
    wider = measure_limited(build(pb, 5), address_space=GIB, timeout=60)
    assert not wider["ok"], wider
    assert wider["message_head"] == REFUSED


def element_of_a_whole_value(pb, producer):
    """Element 2 of a three-element value that an operation holds whole, times a secret: the
    element used to resolve to the secret operation placed third after the value."""
    program = pb.program()
    if producer == "reveal":
        x = program.input("x", array(pb, secret(pb), 3))
        whole = unary(program, "REVEAL", x, array(pb, pb.ty("Integer"), 3))
    else:
        cond = program.input("c", pb.ty("Boolean"))
        x = program.input("x", array(pb, pb.ty("Integer"), 3))
        y = program.input("y", array(pb, pb.ty("Integer"), 3))
        whole = if_else(program, cond, x, y, array(pb, pb.ty("Integer"), 3))
    s = program.input("s", secret(pb))
    third = element(program, whole, 2, pb.ty("Integer"))
    chain = program.binary("MULTIPLICATION", s, s, secret(pb))
    chain = program.binary("ADDITION", program.binary("ADDITION", chain, s, secret(pb)), s, secret(pb))
    product = program.binary("MULTIPLICATION", third, chain, secret(pb))
    return program.output("out", product, secret(pb)).bytes()


@pytest.mark.parametrize("producer", ["reveal", "if-else"])
def test_elements_of_values_held_whole_are_refused(pb, producer):
    # Measured as a product of shares (MultiplicationShares) before.
    outcome = measure_limited(element_of_a_whole_value(pb, producer), address_space=GIB, timeout=60)
    assert not outcome["ok"], outcome
    assert outcome["message_head"] == REFUSED


def public_choice_declared(pb, leaf):
    """c ? x : y over two public arrays of three integers on a public condition, declared (with
    its output) as an array of `leaf`, followed by three secret products."""
    program = pb.program()
    cond = program.input("c", pb.ty("Boolean"))
    x = program.input("x", array(pb, pb.ty("Integer"), 3))
    y = program.input("y", array(pb, pb.ty("Integer"), 3))
    declared = array(pb, pb.ty(leaf), 3)
    program.output("chosen", if_else(program, cond, x, y, declared), declared)
    s = program.input("s", secret(pb))
    chain = s
    for _ in range(3):
        chain = program.binary("MULTIPLICATION", chain, s, secret(pb))
    return program.output("chain", chain, secret(pb)).bytes()


def test_values_held_whole_are_not_rebuilt_from_the_operations_after_them(pb):
    # Kept in the declared secret type, the choice was asked for as shares by its output, and
    # the adapter took the three products for its elements: memory_size 29, three NewArray.
    refused = measure_limited(public_choice_declared(pb, "SecretInteger"), address_space=GIB,
                              timeout=60)
    assert not refused["ok"], refused
    assert refused["message_head"] == REFUSED
    measured = measure_limited(public_choice_declared(pb, "Integer"), address_space=GIB, timeout=60)
    assert (measured["ok"], measured["memory_size"], measured["instructions"]) == (
        True, 25, {"IfElsePublicCond": 1, "NewArray": 2, "MultiplicationShares": 3}), measured


def members_after_a_hidden_type(pb, count, right):
    """count accessors of the secret member of a tuple whose other member is an empty array of
    a 2^17-member tuple (one cell, 2^17 nodes): the right member behind it or the left one."""
    program = pb.program()
    hidden = array(pb, n_tuple(pb, 1 << 17), 0)
    source = program.input("v", pair(pb, hidden, secret(pb)) if right else pair(pb, secret(pb), hidden))
    total = program.input("s", secret(pb))
    for _ in range(count):
        member = (right_member if right else left_member)(program, source, secret(pb))
        total = program.binary("ADDITION", total, member, secret(pb))
    return program.output("out", total, secret(pb)).bytes()


def test_accessors_cost_the_same_whatever_the_type_they_step_over(pb):
    # 4,096 right accessors walked the hidden 2^17 nodes once each: 1.7 s against 0.05 s.
    left = fastest(members_after_a_hidden_type(pb, 4096, False), 2)
    right = fastest(members_after_a_hidden_type(pb, 4096, True), 2)
    assert (left["memory_size"], right["memory_size"]) == (4100, 4100)
    assert right["seconds"] < 5 * left["seconds"] + 0.2, (left["seconds"], right["seconds"])


def test_wide_declaration_over_a_narrow_choice_is_refused(pb):
    """A choice declared as an array of 4,096 empty arrays of 2^13-member tuples over two
    arrays of 4,096 secrets (66 KB): measured as success before."""
    program = pb.program()
    cond = program.input("c", pb.ty("SecretBoolean"))
    x = program.input("x", array(pb, secret(pb), 4096))
    y = program.input("y", array(pb, secret(pb), 4096))
    declared = array(pb, array(pb, n_tuple(pb, 1 << 13, "SecretInteger"), 0), 4096)
    program.output("out", if_else(program, cond, x, y, declared), declared)
    outcome = measure_limited(program.bytes(), address_space=GIB, timeout=60)
    assert not outcome["ok"], outcome
    assert outcome["message_head"] == REFUSED
    assert outcome["peak_bytes"] < 64 << 20


def one_new_of_repeated_elements(pb, count):
    program = pb.program()
    a = program.input("a", secret(pb))
    ty = array(pb, secret(pb), count)
    return program.output("out", new(program, [a] * count, ty), ty).bytes()


def test_new_elements_are_bounded_before_they_are_made(pb):
    # Two operations: the input reference and the New, which may hold 2^17 + 2 elements.
    most = one_new_of_repeated_elements(pb, (1 << 17) + 2)
    fits = measure_limited(most, address_space=GIB, timeout=60)
    assert (fits["ok"], fits["instructions"]) == (True, {"NewArray": 1}), fits
    assert fits["peak_bytes"] < 40 * len(most) + (64 << 20)
    past = measure_limited(one_new_of_repeated_elements(pb, (1 << 17) + 3), address_space=GIB, timeout=60)
    assert not past["ok"], past
    assert past["message_head"] == REFUSED
    # 2^22 elements of one byte each (a 4 MB program) peaked at 1.26 GB before the refusal.
    flood = one_new_of_repeated_elements(pb, 1 << 22)
    refused = measure_limited(flood, address_space=GIB, timeout=60)
    assert not refused["ok"], refused
    assert refused["message_head"] == REFUSED
    assert refused["peak_bytes"] < 40 * len(flood) + (64 << 20)
