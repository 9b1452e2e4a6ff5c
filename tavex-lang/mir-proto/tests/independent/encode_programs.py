#!/usr/bin/env python3
"""Programs encoded by an independent encoder decode to the same fields.

The protobuf package compiles the .proto files of the program format (with the protoc that
grpcio-tools bundles), builds programs, hand-written and random, encodes them, and hands the
bytes to our decoder (the decode_dump program). The diagnostic text of every decoded message
must equal the text that this script derives from the protobuf package's own message. Two
encoded programs back to back are also one program to both decoders (merged), which checks
the last-wins, merge and oneof rules against the package's.

Exit status 77 (skipped) when protobuf or grpcio-tools is missing.
"""

import argparse
import importlib
import os
import random
import subprocess
import sys
import tempfile

try:
    import grpc_tools
    from grpc_tools import protoc
    import google.protobuf  # noqa: F401
except ImportError as missing:
    print(f"skipped: {missing}")
    sys.exit(77)

U64_EDGES = [0, 1, 127, 128, 300, 2**32 - 1, 2**32, 2**63 - 1, 2**63, 2**64 - 1]
U32_EDGES = [0, 1, 127, 128, 2**31, 2**32 - 1]
ENUM_EDGES = [22, 3, -1, 2**31 - 1, -(2**31)]
ALPHABET = ["a", "b", "z", "0", " ", '"', "\\", "\n", "\t", "\x01", "\x7f", "é", "ß", "日",
            "\u00a0", "\U0001f642"]


def quote(text):
    """The quoting of basic_types::quote_debug, for the characters that ALPHABET draws on."""
    out = ['"']
    escapes = {"\t": "\\t", "\r": "\\r", "\n": "\\n", "\0": "\\0", "\\": "\\\\", '"': '\\"'}
    for char in text:
        code = ord(char)
        if char in escapes:
            out.append(escapes[char])
        elif code < 0x20 or 0x7F <= code <= 0xA0:
            out.append(f"\\u{{{code:x}}}")
        else:
            out.append(char)
    out.append('"')
    return "".join(out)


def dump(message):
    """The diagnostic text that mir_proto::debug_string gives for the same message."""
    descriptor = message.DESCRIPTOR
    parts = []
    seen_oneofs = set()
    for field in descriptor.fields:
        oneof = field.containing_oneof
        if oneof is not None:
            if oneof.name in seen_oneofs:
                continue
            seen_oneofs.add(oneof.name)
            member = message.WhichOneof(oneof.name)
            value = "None" if member is None else f"{member}({dump(getattr(message, member))})"
            parts.append(f"{oneof.name}: {value}")
            continue
        value = getattr(message, field.name)
        if field.message_type is not None and field.message_type.GetOptions().map_entry:
            text = "{" + ", ".join(f"{quote(k)}: {quote(value[k])}" for k in sorted(value)) + "}"
        elif field.is_repeated:
            if field.message_type is not None:
                text = "[" + ", ".join(dump(element) for element in value) + "]"
            else:
                text = "[" + ", ".join(str(element) for element in value) + "]"
        elif field.message_type is not None:
            text = dump(value) if message.HasField(field.name) else "None"
        elif field.type == field.TYPE_STRING:
            text = quote(value)
        else:
            text = str(value)
        parts.append(f"{field.name}: {text}")
    if not parts:
        return f"{descriptor.name} {{}}"
    return f"{descriptor.name} {{ " + ", ".join(parts) + " }"


class Programs:
    """Random programs that use every message, member and field of the format."""

    PRIMITIVES = ["Integer", "UnsignedInteger", "Boolean", "SecretInteger",
                  "SecretUnsignedInteger", "SecretBoolean", "EcdsaPrivateKey",
                  "EcdsaDigestMessage", "EcdsaSignature"]
    OPERATIONS = ["Binary", "Unary", "Ifelse", "Random", "InputRef", "LiteralRef", "ArgRef", "Map",
                  "Reduce", "New", "ArrayAccessor", "TupleAccessor", "NtupleAccessor",
                  "ObjectAccessor", "Cast"]

    def __init__(self, modules, seed, complete=False):
        self.types, self.ops, self.mir = modules
        self.rng = random.Random(seed)
        # Complete programs also convert into the model: every type present and set, every
        # operation with a convertible member, enumerations in range.
        self.complete = complete

    def u64(self):
        return self.rng.choice(U64_EDGES) if self.rng.random() < 0.5 else self.rng.randrange(2**64)

    def u32(self):
        return self.rng.choice(U32_EDGES) if self.rng.random() < 0.5 else self.rng.randrange(2**32)

    def enum(self, count):
        if self.complete or self.rng.random() >= 0.2:
            return self.rng.randrange(count)
        return self.rng.choice(ENUM_EDGES)

    def chance(self, probability):
        return self.complete or self.rng.random() < probability

    def text(self):
        return "".join(self.rng.choice(ALPHABET) for _ in range(self.rng.randrange(6)))

    def fill_type(self, message, depth=0):
        choice = self.rng.randrange(13 if self.complete else 16)
        if depth > 3 or choice < 9:
            getattr(message, self.PRIMITIVES[choice % 9]).SetInParent()
        elif choice == 9:
            if self.chance(0.9):
                self.fill_type(message.Array.contained_type, depth + 1)
            message.Array.size = self.u32()
        elif choice == 10:
            if self.chance(0.9):
                self.fill_type(message.Tuple.left, depth + 1)
            if self.chance(0.9):
                self.fill_type(message.Tuple.right, depth + 1)
            message.Tuple.SetInParent()
        elif choice == 11:
            message.Ntuple.SetInParent()
            for _ in range(self.rng.randrange(3)):
                self.fill_type(message.Ntuple.fields.add(), depth + 1)
        elif choice == 12:
            message.Object.SetInParent()
            for _ in range(self.rng.randrange(3)):
                entry = message.Object.fields.add()
                entry.name = self.text()
                if self.chance(0.9):
                    self.fill_type(entry.type, depth + 1)
        # 13 to 15: a type message without member

    def maybe_type(self, field):
        if self.chance(0.9):
            self.fill_type(field)

    def fill_operation(self, operation):
        operation.id = self.u64()
        self.maybe_type(operation.type)
        operation.source_ref_index = self.u64()
        if not self.complete and self.rng.random() < 0.05:
            return
        members = [name for name in self.OPERATIONS
                   if not self.complete or name not in ("NtupleAccessor", "ObjectAccessor")]
        member = self.rng.choice(members)
        payload = getattr(operation, member)
        payload.SetInParent()
        if member == "Binary":
            payload.variant, payload.left, payload.right = self.enum(22), self.u64(), self.u64()
        elif member == "Unary":
            payload.variant = self.enum(3)
            setattr(payload, "this", self.u64())
        elif member == "Ifelse":
            payload.cond, payload.first, payload.second = self.u64(), self.u64(), self.u64()
        elif member in ("InputRef", "LiteralRef"):
            payload.refers_to = self.text()
        elif member == "ArgRef":
            payload.function_id, payload.refers_to = self.u64(), self.text()
        elif member == "Map":
            payload.fn, payload.child = self.u64(), self.u64()
        elif member == "Reduce":
            payload.fn, payload.child, payload.initial = self.u64(), self.u64(), self.u64()
        elif member == "New":
            payload.elements.extend(self.u64() for _ in range(self.rng.randrange(5)))
        elif member in ("ArrayAccessor", "NtupleAccessor"):
            payload.index, payload.source = self.u32(), self.u64()
        elif member == "TupleAccessor":
            payload.index, payload.source = self.enum(2), self.u64()
        elif member == "ObjectAccessor":
            payload.key, payload.source = self.text(), self.u64()
        elif member == "Cast":
            payload.target = self.u64()
            if self.rng.random() < 0.7:
                self.fill_type(payload.cast_to)

    def fill_entries(self, entries):
        for _ in range(self.rng.randrange(4)):
            entry = entries.add()
            entry.id = self.u64()
            if self.chance(0.95):
                self.fill_operation(entry.operation)

    def program(self):
        program = self.mir.ProgramMir()
        rng = self.rng
        for _ in range(rng.randrange(3)):
            function = program.functions.add()
            function.id, function.name = self.u64(), self.text()
            for _ in range(rng.randrange(3)):
                arg = function.args.add()
                arg.name, arg.source_ref_index = self.text(), self.u64()
                self.maybe_type(arg.type)
            self.fill_entries(function.operations)
            function.return_operation_id = self.u64()
            self.maybe_type(function.return_type)
            function.source_ref_index = self.u64()
        for _ in range(rng.randrange(3)):
            program.parties.add(name=self.text(), source_ref_index=self.u64())
        for _ in range(rng.randrange(3)):
            item = program.inputs.add(party=self.text(), name=self.text(), doc=self.text(),
                                      source_ref_index=self.u64())
            self.maybe_type(item.type)
        for _ in range(rng.randrange(3)):
            item = program.literals.add(name=self.text(), value=self.text())
            self.maybe_type(item.type)
        for _ in range(rng.randrange(3)):
            item = program.outputs.add(name=self.text(), operation_id=self.u64(),
                                       party=self.text(), source_ref_index=self.u64())
            self.maybe_type(item.type)
        self.fill_entries(program.operations)
        for _ in range(rng.randrange(3)):
            program.source_files[self.text()] = self.text()
        for _ in range(rng.randrange(3)):
            program.source_refs.add(file=self.text(), lineno=self.u32(), offset=self.u32(),
                                    length=self.u32())
        return program


def compile_schema(proto_dir, out_dir):
    include = os.path.join(os.path.dirname(grpc_tools.__file__), "_proto")
    files = ["types.proto", "operations.proto", "mir.proto"]
    status = protoc.main(["protoc", f"-I{proto_dir}", f"-I{include}", f"--python_out={out_dir}"]
                         + [os.path.join(proto_dir, name) for name in files])
    if status != 0:
        raise SystemExit(f"protoc failed on {proto_dir} (status {status})")
    sys.path.insert(0, out_dir)
    return tuple(importlib.import_module(name) for name in ("types_pb2", "operations_pb2", "mir_pb2"))


def hand_written(modules):
    types, ops, mir = modules
    program = mir.ProgramMir()
    entry = program.operations.add(id=2**64 - 1)
    entry.operation.id = 7
    entry.operation.type.Array.contained_type.Tuple.left.Integer.SetInParent()
    entry.operation.type.Array.contained_type.Tuple.right.EcdsaSignature.SetInParent()
    entry.operation.type.Array.size = 2**32 - 1
    entry.operation.New.elements.extend([3, 4, 2**64 - 1])
    program.source_files["main.py"] = "a = 1\nb = \"é\"\n"
    program.source_refs.add(file="main.py", lineno=2, offset=6, length=7)
    program.literals.add(name="zero", value="0").type.UnsignedInteger.SetInParent()
    empty = mir.ProgramMir()
    return [program, empty]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--proto-dir", required=True)
    parser.add_argument("--decode-dump", required=True)
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--seed", type=int, default=20261215)
    parser.add_argument("--write-seeds", metavar="DIR",
                        help="also write the hand-written and the first random programs to DIR "
                             "(the seed corpus of the decoding fuzz target)")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="mir_proto_encoder_") as work:
        modules = compile_schema(args.proto_dir, work)
        generator = Programs(modules, args.seed)
        complete = Programs(modules, args.seed + 1, complete=True)
        programs = (hand_written(modules) + [generator.program() for _ in range(args.count)]
                    + [complete.program() for _ in range(args.count // 10)])
        encoded = [program.SerializeToString() for program in programs]
        if args.write_seeds:
            complete = Programs(modules, args.seed, complete=True)
            seeds = encoded[:10] + [complete.program().SerializeToString() for _ in range(6)]
            for index, data in enumerate(seeds):
                with open(os.path.join(args.write_seeds, f"program_{index}.bin"), "wb") as file:
                    file.write(data)
        expected = [dump(program) for program in programs]
        # Back to back: merged by the package's parser and by ours alike.
        for first, second in zip(encoded[::2], encoded[1::2]):
            merged = modules[2].ProgramMir()
            merged.ParseFromString(first + second)
            encoded.append(first + second)
            expected.append(dump(merged))

        paths = []
        for index, data in enumerate(encoded):
            path = os.path.join(work, f"program_{index}.bin")
            with open(path, "wb") as file:
                file.write(data)
            paths.append(path)
        result = subprocess.run([args.decode_dump, *paths], capture_output=True, check=False)
        if result.returncode != 0:
            sys.stderr.write(result.stderr.decode(errors="replace"))
            raise SystemExit(f"decode_dump failed with status {result.returncode}")
        lines = result.stdout.decode("utf-8").split("\n")[:-1]
        if len(lines) != len(expected):
            raise SystemExit(f"{len(lines)} decoded programs for {len(expected)} encoded")
        mismatches = [i for i, (got, want) in enumerate(zip(lines, expected)) if got != want]
        for index in mismatches[:3]:
            print(f"program {index} ({len(encoded[index])} bytes) differs:\n"
                  f"  ours:     {lines[index]}\n  protobuf: {expected[index]}")
        if mismatches:
            raise SystemExit(f"{len(mismatches)} of {len(expected)} programs differ")
        print(f"{len(expected)} programs agree")


if __name__ == "__main__":
    main()
