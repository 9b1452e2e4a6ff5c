"""Writes salaries.bin beside this script: the compiled program that quickstart.py measures.

Two parties each hold a secret salary; the program gives alice their sum and whether her
salary is the lower one. It is built with the protobuf package from the .proto files of the
program format, compiled here with the protoc of grpcio-tools:

    pip install protobuf grpcio-tools
    python examples/make_salaries_program.py
"""

import importlib
import os
import sys
import tempfile

import grpc_tools
from grpc_tools import protoc

HERE = os.path.dirname(os.path.abspath(__file__))
PROTO_DIR = os.path.join(HERE, "..", "tavex-lang", "mir-proto", "proto")
SOURCE = "total = salary_alice + salary_bob\nalice_earns_less = salary_alice < salary_bob\n"


def load_format(out_dir):
    include = os.path.join(os.path.dirname(grpc_tools.__file__), "_proto")
    files = [os.path.join(PROTO_DIR, name) for name in ("types.proto", "operations.proto", "mir.proto")]
    if protoc.main(["protoc", f"-I{PROTO_DIR}", f"-I{include}", f"--python_out={out_dir}"] + files):
        raise SystemExit("protoc failed")
    sys.path.insert(0, out_dir)
    return tuple(importlib.import_module(name) for name in ("types_pb2", "operations_pb2", "mir_pb2"))


def build(types, ops, mir):
    def kind(name):
        ty = types.TavexType()
        getattr(ty, name).SetInParent()
        return ty

    program = mir.ProgramMir()
    program.source_files["salaries.py"] = SOURCE
    program.source_refs.add(file="salaries.py", lineno=1, offset=8, length=25)
    program.source_refs.add(file="salaries.py", lineno=2, offset=19, length=25)
    for party in ("alice", "bob"):
        program.parties.add(name=party)

    def operation(op_id, ty, source_ref):
        entry = program.operations.add(id=op_id)
        entry.operation.id = op_id
        entry.operation.source_ref_index = source_ref
        entry.operation.type.CopyFrom(ty)
        return entry.operation

    for op_id, party in ((1, "alice"), (2, "bob")):
        name = f"salary_{party}"
        program.inputs.add(name=name, party=party).type.CopyFrom(kind("SecretInteger"))
        operation(op_id, kind("SecretInteger"), 0).InputRef.refers_to = name
    for op_id, variant, result, source_ref, output in (
            (3, ops.ADDITION, "SecretInteger", 0, "total"),
            (4, ops.LESS_THAN, "SecretBoolean", 1, "alice_earns_less")):
        binary = operation(op_id, kind(result), source_ref).Binary
        binary.variant, binary.left, binary.right = variant, 1, 2
        program.outputs.add(name=output, operation_id=op_id, party="alice",
                            source_ref_index=source_ref).type.CopyFrom(kind(result))
    return program


def main():
    with tempfile.TemporaryDirectory() as work:
        program = build(*load_format(work))
    with open(os.path.join(HERE, "salaries.bin"), "wb") as f:
        f.write(program.SerializeToString())


if __name__ == "__main__":
    main()
