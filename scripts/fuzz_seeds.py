#!/usr/bin/env python3
"""Writes the large seeds of the program fuzz targets: programs with long names and literals,
many inputs and outputs, large and deep types, failures whose texts would grow with the
product of two sizes, and floods of findings. They are encoded by the protobuf package from the
format's .proto files, an encoder independent of ours.

Run from the repository with the Python environment of the tests (protobuf, grpcio-tools):

    build/venv/bin/python scripts/fuzz_seeds.py

Seeds land in <library>/fuzz/corpus/<target>/."""

import importlib
import os
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "client-core", "tests"))

from grpc_tools import protoc  # noqa: E402

TARGETS = {
    "decode_program": "tavex-lang/mir-model",
    "first_pass": "libs/execution-engine/jit-compiler",
    "audit": "tavex-lang/program-auditor",
}

LONG = 1 << 15  # bytes of a long name, file name or literal


def load_format():
    import grpc_tools

    proto_dir = os.path.join(ROOT, "tavex-lang", "mir-proto", "proto")
    include = os.path.join(os.path.dirname(grpc_tools.__file__), "_proto")
    out = tempfile.mkdtemp()
    files = [os.path.join(proto_dir, name) for name in ("types.proto", "operations.proto", "mir.proto")]
    if protoc.main(["protoc", f"-I{proto_dir}", f"-I{include}", f"--python_out={out}"] + files) != 0:
        sys.exit("protoc failed")
    sys.path.insert(0, out)
    import program_format

    return program_format.Format(*(importlib.import_module(name)
                                   for name in ("types_pb2", "operations_pb2", "mir_pb2")))


def cite_long_file(program):
    program.message.source_refs[0].file = "f" * LONG
    del program.message.source_files["main.py"]
    return program


def addition(pb, program, left="a", right="b"):
    ty = pb.ty("SecretInteger")
    a = program.input(left, ty)
    b = program.input(right, ty)
    program.output("out", program.binary("ADDITION", a, b, ty), ty)
    return program


def many_inputs_and_outputs(pb):
    """1000 inputs summed pairwise into 500 outputs: a valid program."""
    program = pb.program()
    ty = pb.ty("SecretInteger")
    for index in range(500):
        a = program.input(f"a{index}", ty)
        b = program.input(f"b{index}", ty)
        program.output(f"out{index}", program.binary("ADDITION", a, b, ty), ty)
    return program


def long_names(pb):
    """A valid addition whose party, inputs and output have 8 KiB names, its file 32 KiB."""
    name = LONG // 4
    program = addition(pb, pb.program(), "a" * name, "b" * name)
    program.message.outputs[0].name = "o" * name
    program.message.parties[0].name = "p" * name
    for record in (*program.message.inputs, *program.message.outputs):
        record.party = "p" * name
    return cite_long_file(program)


def long_literal(pb):
    """An addition of an input and a literal of 32 Ki digits."""
    program = pb.program()
    ty = pb.ty("Integer")
    a = program.input("a", pb.ty("SecretInteger"))
    literal = program.literal("l", "9" * LONG, ty)
    result = pb.ty("SecretInteger")
    program.output("out", program.binary("ADDITION", a, literal, result), result)
    return program


def large_array(pb):
    """An input array of 2^20 secret integers revealed as a whole."""
    program = pb.program()
    ty = pb.ty("Array", size=1 << 20, left="SecretInteger")
    program.output("out", program.input("a", ty), ty)
    return program


def wrapped(pb, ty, times, wrap):
    """`ty` wrapped `times` over: `wrap(outer, inner)` fills a new outer type around inner."""
    for _ in range(times):
        outer = pb.types.TavexType()
        wrap(outer, ty)
        ty = outer
    return ty


def nested_arrays(pb):
    """An input of 64 x 64 x 64 secret integers, passed through an addition of its halves."""
    program = pb.program()

    def array_of_64(outer, inner):
        outer.Array.contained_type.CopyFrom(inner)
        outer.Array.size = 64

    ty = wrapped(pb, pb.ty("SecretInteger"), 3, array_of_64)
    a = program.input("a", ty)
    b = program.input("b", ty)
    program.output("out", program.binary("ADDITION", a, b, ty), ty)
    return program


def deep_tuples(pb):
    """An input whose type is a chain of tuples as deep as decoding admits."""
    program = pb.program()

    def tuple_with_a_boolean(outer, inner):
        outer.Tuple.left.CopyFrom(inner)
        outer.Tuple.right.CopyFrom(pb.ty("SecretBoolean"))

    ty = wrapped(pb, pb.ty("SecretInteger"), 45, tuple_with_a_boolean)
    program.output("out", program.input("a", ty), ty)
    return program


def text_form_amplifier(pb):
    """No operation, a 32 KiB file name and 16000 parties citing it: the hard error's text form
    would be 512 MiB if it were not cut."""
    program = cite_long_file(pb.program())
    for _ in range(16000):
        program.message.parties.add(name="")
    return program


def name_cited_file(program, name):
    """Source reference 0 names a file that the program carries, under `name`."""
    program.message.source_refs[0].file = name
    program.message.source_files[name] = program.message.source_files.pop("main.py")
    return program


def text_form_cited_file(pb):
    """2000 each of parties, inputs, outputs, functions and operations, all citing one file with
    a 32 KiB name that the program carries; an output names no operation, so the hard error's
    text form has 12000 lines that each end in that name: found by name once, not per line."""
    program = name_cited_file(pb.program(), "f" * LONG)
    ty = pb.ty("SecretInteger")
    for index in range(2000):
        program.message.parties.add(name="")
        program.message.inputs.add(name="", party="").type.CopyFrom(ty)
        program.message.outputs.add(name="", operation_id=0, party="").type.CopyFrom(ty)
        function = program.message.functions.add(id=100000 + index, name="")
        function.return_type.CopyFrom(ty)
        body = function.operations.add(id=1)
        body.operation.id = 1
        body.operation.type.CopyFrom(ty)
        body.operation.Random.SetInParent()
        program.random(ty)
    return program


def text_form_long_snippet(pb):
    """No operation, and 64000 parties citing one 32 KiB stretch of source text, its one
    character amid blank lines: each line's snippet is found from the file's index, not by
    walking the stretch."""
    program = pb.program()
    blank = " \n" * (LONG // 4)
    program.message.source_files["main.py"] = blank + "x" + blank
    program.message.source_refs[0].length = 4 * (LONG // 4) + 1
    for _ in range(64000):
        program.message.parties.add(name="")
    return program


def text_form_own_long_names(pb):
    """No operation: 34000 parties fill the hard error's text form, then 8 inputs and 8 literals
    whose every name, party, documentation and value is 4 KiB long are counted past the cap
    by their lengths."""
    program = pb.program()
    for _ in range(34000):
        program.message.parties.add(name="")
    name = LONG // 8
    ty = pb.ty("SecretInteger")
    for index in range(8):
        text = (f"{index}" * name)[:name]
        program.message.inputs.add(name=text, party=text, doc=text).type.CopyFrom(ty)
        program.message.literals.add(name=text, value=text).type.CopyFrom(pb.ty("Integer"))
    return program


def findings_amplifier(pb):
    """6000 unused inputs, each a finding citing a 64 KiB file name: 750 MiB if every finding
    kept its own copies of the name."""
    program = cite_long_file(addition(pb, pb.program()))
    program.message.source_refs[0].file = "f" * (2 * LONG)
    ty = pb.ty("SecretInteger")
    for index in range(6000):
        program.message.inputs.add(name=f"u{index}", party="p").type.CopyFrom(ty)
    return program


def long_findings(pb):
    """32 unused inputs with 1 KiB names: a findings list longer than most messages."""
    program = addition(pb, pb.program())
    ty = pb.ty("SecretInteger")
    for index in range(32):
        program.message.inputs.add(name=f"{index}" + "n" * 1024, party="p").type.CopyFrom(ty)
    return program


def long_source(pb):
    """A 32 KiB source file of multi-byte characters that 500 additions cite in turn."""
    program = pb.program()
    program.message.source_files["main.py"] = "\u00e9\u4e2d\U0001f600\n" * (LONG // 10)
    for index in range(500):
        program.message.source_refs.add(file="main.py", lineno=index, offset=index * 7, length=20)
    ty = pb.ty("SecretInteger")
    last = program.input("a", ty)
    b = program.input("b", ty)
    for index in range(500):
        last = program.binary("ADDITION", last, b, ty)
        program.message.operations[-1].operation.source_ref_index = index
    program.output("out", last, ty)
    return program


def array_new(pb):
    """A New of 4000 elements, all one input."""
    program = pb.program()
    ty = pb.ty("SecretInteger")
    a = program.input("a", ty)
    array = pb.ty("Array", size=4000, left="SecretInteger")
    op_id, op = program._op(array)
    op.New.elements.extend([a] * 4000)
    program.output("out", op_id, array)
    return program


def if_else(program, ty, cond, first, second):
    op_id, op = program._op(ty)
    op.Ifelse.cond, op.Ifelse.first, op.Ifelse.second = cond, first, second
    return op_id


def declared_wider(pb, kind):
    """A choice between, or a New of, two arrays of three secrets declared with five elements;
    each array is followed by two one-cell secrets that wider adapters would take."""
    program = pb.program()
    secret = pb.ty("SecretInteger")
    cond = program.input("c", pb.ty("SecretBoolean"))
    x = program.input("x", pb.ty("Array", size=3, left="SecretInteger"))
    a, b = program.input("a", secret), program.input("b", secret)
    y = program.input("y", pb.ty("Array", size=3, left="SecretInteger"))
    d, e = program.input("d", secret), program.input("e", secret)
    wide = pb.ty("Array", size=5, left="SecretInteger")
    if kind == "if-else":
        program.output("chosen", if_else(program, wide, cond, x, y), wide)
    else:
        both = pb.types.TavexType()
        both.Array.contained_type.CopyFrom(wide)
        both.Array.size = 2
        op_id, op = program._op(both)
        op.New.elements.extend([x, y])
        program.output("both", op_id, both)
    total = program.binary("ADDITION", program.binary("ADDITION", a, b, secret),
                           program.binary("ADDITION", d, e, secret), secret)
    program.output("sum", total, secret)
    return program


def element_of_a_reveal(pb):
    """Element 2 of a revealed array of three, times a secret placed three operations later."""
    program = pb.program()
    secret = pb.ty("SecretInteger")
    x = program.input("x", pb.ty("Array", size=3, left="SecretInteger"))
    s = program.input("s", secret)
    opened_id, opened = program._op(pb.ty("Array", size=3, left="Integer"))
    opened.Unary.variant = pb.ops.REVEAL
    opened.Unary.this = x
    third_id, third = program._op(pb.ty("Integer"))
    third.ArrayAccessor.source, third.ArrayAccessor.index = opened_id, 2
    chain = program.binary("ADDITION", program.binary("MULTIPLICATION", s, s, secret), s, secret)
    chain = program.binary("ADDITION", chain, s, secret)
    program.output("out", program.binary("MULTIPLICATION", third_id, chain, secret), secret)
    return program


def choice_kept_whole(pb):
    """A choice between two public arrays of three on a public condition, declared secret and so
    kept in that type, delivered as shares; three secret products follow it."""
    program = pb.program()
    secret = pb.ty("SecretInteger")
    cond = program.input("c", pb.ty("Boolean"))
    x = program.input("x", pb.ty("Array", size=3, left="Integer"))
    y = program.input("y", pb.ty("Array", size=3, left="Integer"))
    declared = pb.ty("Array", size=3, left="SecretInteger")
    program.output("chosen", if_else(program, declared, cond, x, y), declared)
    s = program.input("s", secret)
    chain = s
    for _ in range(3):
        chain = program.binary("MULTIPLICATION", chain, s, secret)
    program.output("chain", chain, secret)
    return program


def hidden_type(pb, fields, leaf="Integer"):
    """An empty array of a tuple of `fields` leaves: one cell, `fields` nodes."""
    tuple_type = pb.types.TavexType()
    for _ in range(fields):
        tuple_type.Ntuple.fields.add().CopyFrom(pb.ty(leaf))
    hidden = pb.types.TavexType()
    hidden.Array.contained_type.CopyFrom(tuple_type)
    hidden.Array.size = 0
    return hidden


def members_after_a_hidden_type(pb):
    """256 right accessors of a tuple whose left member hides 2^13 type nodes in one cell."""
    program = pb.program()
    secret = pb.ty("SecretInteger")
    pair = pb.types.TavexType()
    pair.Tuple.left.CopyFrom(hidden_type(pb, 1 << 13))
    pair.Tuple.right.CopyFrom(secret)
    source = program.input("v", pair)
    total = program.input("s", secret)
    for _ in range(256):
        member_id, member = program._op(secret)
        member.TupleAccessor.index = pb.ops.RIGHT
        member.TupleAccessor.source = source
        total = program.binary("ADDITION", total, member_id, secret)
    program.output("out", total, secret)
    return program


def wide_declaration_over_a_choice(pb):
    """A choice over two arrays of 4,096 secrets declared as 4,096 empty arrays of 2^13-member
    tuples."""
    program = pb.program()
    cond = program.input("c", pb.ty("SecretBoolean"))
    x = program.input("x", pb.ty("Array", size=4096, left="SecretInteger"))
    y = program.input("y", pb.ty("Array", size=4096, left="SecretInteger"))
    declared = pb.types.TavexType()
    declared.Array.contained_type.CopyFrom(hidden_type(pb, 1 << 13, "SecretInteger"))
    declared.Array.size = 4096
    program.output("out", if_else(program, declared, cond, x, y), declared)
    return program


def new_flood(pb):
    """One New of 2^17 + 3 elements, all one input: one past what two operations may hold."""
    program = pb.program()
    count = (1 << 17) + 3
    a = program.input("a", pb.ty("SecretInteger"))
    array = pb.ty("Array", size=count, left="SecretInteger")
    op_id, op = program._op(array)
    op.New.elements.extend([a] * count)
    program.output("out", op_id, array)
    return program


def one_type_referenced_many_times():
    """Seeds of one large type read or declared many times (the shapes of
    client-core/tests/test_hostile_references.py): 128 references to a type of 512 nodes, as
    large as the slowest of them takes well under the 3 s per input of the fuzz run."""
    import test_hostile_references as shapes

    n, k = 1 << 7, 1 << 9
    return {
        "references_addition_n_tuple":
            lambda pb: shapes.operands_of(pb, "ADDITION", shapes.n_tuple(pb, k, "SecretInteger"), n),
        "references_division_nested":
            lambda pb: shapes.operands_of(pb, "DIVISION", shapes.nested(pb, k), n),
        "references_comparison_objects":
            lambda pb: shapes.operands_of(pb, "LESS_THAN", shapes.object_type(pb, k), n,
                                          result="SecretBoolean"),
        "references_right_accessors_zero_cells":
            lambda pb: shapes.right_accessors(pb, shapes.zero_cells(pb, k), n),
        "references_if_else_declared_over_cells":
            lambda pb: shapes.if_else_declared_over_cells(pb, shapes.zero_cells(pb, k), n),
        "references_new_of_one_element":
            lambda pb: shapes.new_of_one_element(pb, shapes.zero_cells(pb, k), n),
        "references_outputs_declared_small":
            lambda pb: shapes.outputs_declared_small(pb, shapes.object_type(pb, k), n),
        "references_reveals_declared_small":
            lambda pb: shapes.reveals_declared_small(pb, shapes.nested(pb, k), n),
    }


def findings_floods():
    """Seeds of many small operations that raise findings (the shapes of
    client-core/tests/test_hostile_findings.py), each past the findings' budget."""
    import test_hostile_findings as shapes

    return {
        "findings_news_of_other_elements": lambda pb: shapes.news_of_other_elements(pb, 64, 1024),
        "findings_one_new_of_other_elements":
            lambda pb: shapes.news_of_other_elements(pb, 1, 1 << 16),
        "findings_powers":
            lambda pb: shapes.operations_over_a_secret_boolean(pb, "POWER", 1 << 13),
        "findings_divisions":
            lambda pb: shapes.operations_over_a_secret_boolean(pb, "DIVISION", 1 << 13),
    }


FLOOD = 1 << 14  # entries of one repeated field: large, and quick under the sanitizers


def flooded(pb, fill):
    """A valid addition with one of its repeated fields flooded by `fill(program)`."""
    program = addition(pb, pb.program())
    fill(program)
    return program


def fill_functions(pb):
    def fill(program):
        for i in range(FLOOD):
            function = program.message.functions.add(id=1000 + i)
            function.return_type.CopyFrom(pb.ty("SecretInteger"))
    return fill


def fill_type_members(pb, kind):
    """One unused random value whose n-tuple (or object) type has FLOOD members."""
    def fill(program):
        ty = pb.types.TavexType()
        for i in range(FLOOD):
            if kind == "Ntuple":
                ty.Ntuple.fields.add().CopyFrom(pb.ty("Integer"))
            else:
                entry = ty.Object.fields.add(name=f"k{i}")
                entry.type.CopyFrom(pb.ty("Integer"))
        program.random(ty)
    return fill


def repeated_list_floods():
    """Seeds in which one list of the program is long and every later pass reads it: the
    shapes of the memory test of every repeated field (tavex-lang/program-auditor/tests/counted/
    repeated_field_memory_test.cpp), with entries that measure well where they can."""
    message = lambda program: program.message  # noqa: E731
    return {
        "flood_parties_unnamed": lambda pb: flooded(pb, lambda program: [
            message(program).parties.add() for _ in range(FLOOD)]),
        "flood_parties_named": lambda pb: flooded(pb, lambda program: [
            message(program).parties.add(name=f"p{i}") for i in range(FLOOD)]),
        "flood_source_refs": lambda pb: flooded(pb, lambda program: [
            message(program).source_refs.add(file="main.py", lineno=1) for _ in range(FLOOD)]),
        "flood_source_files": lambda pb: flooded(pb, lambda program: [
            message(program).source_files.__setitem__(f"f{i}.py", "") for i in range(FLOOD)]),
        "flood_literals": lambda pb: flooded(pb, lambda program: [
            message(program).literals.add(name=f"l{i}", value="1").type.CopyFrom(pb.ty("Integer"))
            for i in range(FLOOD)]),
        "flood_functions": lambda pb: flooded(pb, fill_functions(pb)),
        "flood_unread_operations": lambda pb: flooded(pb, lambda program: [
            program.random(pb.ty("SecretInteger")) for _ in range(FLOOD)]),
        "flood_n_tuple_fields": lambda pb: flooded(pb, fill_type_members(pb, "Ntuple")),
        "flood_object_entries": lambda pb: flooded(pb, fill_type_members(pb, "Object")),
    }


# name: (builder, targets)
SEEDS = {
    "many_inputs_and_outputs": (many_inputs_and_outputs, ("decode_program", "first_pass", "audit")),
    "long_names": (long_names, ("decode_program", "first_pass", "audit")),
    "long_literal": (long_literal, ("decode_program", "first_pass", "audit")),
    "large_array": (large_array, ("decode_program", "first_pass", "audit")),
    # 2^18 cells of additions. Not for first_pass, which spells out every operation's text:
    # under the sanitizers that alone comes close to the per-input time limit.
    "nested_arrays": (nested_arrays, ("decode_program", "audit")),
    "deep_tuples": (deep_tuples, ("decode_program", "first_pass", "audit")),
    "text_form_amplifier": (text_form_amplifier, ("decode_program", "audit")),
    "text_form_cited_file": (text_form_cited_file, ("decode_program", "audit")),
    "text_form_long_snippet": (text_form_long_snippet, ("decode_program", "audit")),
    "text_form_own_long_names": (text_form_own_long_names, ("decode_program", "audit")),
    "findings_amplifier": (findings_amplifier, ("decode_program", "audit")),
    "long_findings": (long_findings, ("audit",)),
    "long_source": (long_source, ("decode_program", "first_pass", "audit")),
    "array_new": (array_new, ("decode_program", "first_pass", "audit")),
    "choice_declared_wider": (lambda pb: declared_wider(pb, "if-else"), ("first_pass", "audit")),
    "new_declared_wider": (lambda pb: declared_wider(pb, "new"), ("first_pass", "audit")),
    "element_of_a_reveal": (element_of_a_reveal, ("first_pass", "audit")),
    "choice_kept_whole": (choice_kept_whole, ("first_pass", "audit")),
    "members_after_a_hidden_type": (members_after_a_hidden_type, ("first_pass", "audit")),
    "wide_declaration_over_a_choice": (wide_declaration_over_a_choice, ("first_pass", "audit")),
    "new_flood": (new_flood, ("first_pass", "audit")),
}


ALL_TARGETS = ("decode_program", "first_pass", "audit")


def main():
    pb = load_format()
    for name, build in one_type_referenced_many_times().items():
        SEEDS[name] = (build, ALL_TARGETS)
    for name, build in findings_floods().items():
        SEEDS[name] = (build, ("decode_program", "audit"))
    for name, build in repeated_list_floods().items():
        SEEDS[name] = (build, ALL_TARGETS)
    for name, (build, targets) in SEEDS.items():
        built = build(pb)
        data = built if isinstance(built, bytes) else built.bytes()
        for target in targets:
            path = os.path.join(ROOT, TARGETS[target], "fuzz", "corpus", target)
            os.makedirs(path, exist_ok=True)
            with open(os.path.join(path, f"{name}.bin"), "wb") as f:
                f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
