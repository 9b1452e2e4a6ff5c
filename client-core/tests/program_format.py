"""Programs in the program format, built with the protobuf package from the format's .proto
files (compiled at test time with the protoc that grpcio-tools bundles), for the tests that
measure programs."""

import importlib
import os
import sys

import pytest

protoc = pytest.importorskip("grpc_tools.protoc")
pytest.importorskip("google.protobuf")

PROTO_DIR = os.path.join(os.path.dirname(__file__), "..", "..", "tavex-lang", "mir-proto", "proto")


@pytest.fixture(scope="module")
def pb(tmp_path_factory):
    import grpc_tools

    out = str(tmp_path_factory.mktemp("program_format"))
    include = os.path.join(os.path.dirname(grpc_tools.__file__), "_proto")
    files = [os.path.join(PROTO_DIR, name) for name in ("types.proto", "operations.proto", "mir.proto")]
    assert protoc.main(["protoc", f"-I{PROTO_DIR}", f"-I{include}", f"--python_out={out}"] + files) == 0
    sys.path.insert(0, out)
    try:
        return Format(*(importlib.import_module(name) for name in ("types_pb2", "operations_pb2", "mir_pb2")))
    finally:
        sys.path.remove(out)


class Format:
    def __init__(self, types, ops, mir):
        self.types, self.ops, self.mir = types, ops, mir

    def ty(self, name, size=None, left=None, right=None):
        """A type by kind name; arrays take an inner type name and a size, tuples two names."""
        message = self.types.TavexType()
        if name == "Array":
            message.Array.contained_type.CopyFrom(self.ty(left))
            message.Array.size = size
        elif name == "Tuple":
            message.Tuple.left.CopyFrom(self.ty(left))
            message.Tuple.right.CopyFrom(self.ty(right))
        else:
            getattr(message, name).SetInParent()
        return message

    def program(self):
        return Program(self)


class Program:
    """One party "p"; every record cites source reference 0."""

    def __init__(self, pb):
        self.pb = pb
        self.message = pb.mir.ProgramMir()
        self.message.parties.add(name="p")
        self.message.source_files["main.py"] = "x = a + b\n"
        self.message.source_refs.add(file="main.py", lineno=1, offset=0, length=9)
        self.next_id = 1

    def _op(self, ty):
        entry = self.message.operations.add(id=self.next_id)
        entry.operation.id = self.next_id
        entry.operation.type.CopyFrom(ty)
        self.next_id += 1
        return entry.id, entry.operation

    def input(self, name, ty):
        self.message.inputs.add(name=name, party="p").type.CopyFrom(ty)
        op_id, op = self._op(ty)
        op.InputRef.refers_to = name
        return op_id

    def literal(self, name, value, ty):
        self.message.literals.add(name=name, value=value).type.CopyFrom(ty)
        op_id, op = self._op(ty)
        op.LiteralRef.refers_to = name
        return op_id

    def binary(self, variant, left, right, ty):
        op_id, op = self._op(ty)
        op.Binary.variant = getattr(self.pb.ops, variant)
        op.Binary.left, op.Binary.right = left, right
        return op_id

    def random(self, ty):
        op_id, op = self._op(ty)
        op.Random.SetInParent()
        return op_id

    def output(self, name, op_id, ty):
        self.message.outputs.add(name=name, operation_id=op_id, party="p").type.CopyFrom(ty)
        return self

    def bytes(self):
        return self.message.SerializeToString()
