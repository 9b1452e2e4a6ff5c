"""Time and peak memory of ``extract_program_metadata`` from 10^3 to 10^6 operations.

Four shapes of generated program, each at 10^3, 10^4, 10^5 and 10^6 operations:

- chain:    one long chain of secret additions, each reading the one before;
- wide:     as many independent additions, gathered by one ``New`` array into one output;
- arrays:   input arrays of up to 10^5 secret elements, each passed through to an output
            (every element is loaded and the array rebuilt);
- accessor: a chain that alternates a ``New`` tuple and a tuple accessor into it, ending in
            one addition.

Each program is built with the protobuf package from the .proto files of the program format
(protoc of grpcio-tools), then measured in a fresh interpreter per size: the best of a few
calls for the time, and the first call's own peak resident size: the kernel's high-water mark is
reset to the current resident size just before the call (/proc/self/clear_refs) and read back
after it (VmHWM), less the resident size at the reset. The process's ru_maxrss cannot serve: a
child starts with its parent's peak, which holds the generated program (tracemalloc does not see
native allocations either). Needs Linux, the module, protobuf and grpcio-tools:

    python3 bench/program_metadata.py [--max-exponent 6]
"""

import argparse
import importlib
import json
import os
import subprocess
import sys
import tempfile

PROTO_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tavex-lang", "mir-proto",
                         "proto")
ARRAY_LIMIT = 10**5

MEASURE = r"""
import json, sys, time
import zarnel_client_core as zcc
with open(sys.argv[1], "rb") as f:
    program = f.read()

def status_kib(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise SystemExit(f"no {field} in /proc/self/status")

# Writing 5 resets the high-water mark to the current resident size, so that the peak read
# after the call is the call's own.
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
base = status_kib("VmRSS")
start = time.perf_counter()
try:
    metadata = zcc.extract_program_metadata(program)
except TypeError as error:
    print(json.dumps({"error": str(error)[:200]}))
    sys.exit(0)
first = time.perf_counter() - start
peak = status_kib("VmHWM")
best = first
for _ in range(int(sys.argv[2])):
    start = time.perf_counter()
    zcc.extract_program_metadata(program)
    best = min(best, time.perf_counter() - start)
print(json.dumps({"seconds": best, "peak_kib": peak - base, "bytes": len(program),
                  "total_instructions": metadata.total_instructions,
                  "memory_size": metadata.memory_size}))
"""


def load_format(out_dir):
    import grpc_tools
    from grpc_tools import protoc

    include = os.path.join(os.path.dirname(grpc_tools.__file__), "_proto")
    files = [os.path.join(PROTO_DIR, name) for name in ("types.proto", "operations.proto", "mir.proto")]
    if protoc.main(["protoc", f"-I{PROTO_DIR}", f"-I{include}", f"--python_out={out_dir}"] + files):
        raise SystemExit("protoc failed")
    sys.path.insert(0, out_dir)
    return tuple(importlib.import_module(name) for name in ("types_pb2", "operations_pb2", "mir_pb2"))


class Generator:
    def __init__(self, modules):
        self.types, self.ops, self.mir = modules
        self.secret = self.types.TavexType()
        self.secret.SecretInteger.SetInParent()

    def start(self):
        program = self.mir.ProgramMir()
        program.parties.add(name="p")
        program.source_files["main.py"] = "generated\n"
        program.source_refs.add(file="main.py", lineno=1, offset=0, length=9)
        return program

    def op(self, program, op_id, ty):
        entry = program.operations.add(id=op_id)
        entry.operation.id = op_id
        entry.operation.type.CopyFrom(ty)
        return entry.operation

    def input(self, program, name, ty, op_id):
        program.inputs.add(name=name, party="p").type.CopyFrom(ty)
        self.op(program, op_id, ty).InputRef.refers_to = name

    def add(self, program, op_id, left, right):
        binary = self.op(program, op_id, self.secret).Binary
        binary.variant = self.ops.ADDITION
        binary.left, binary.right = left, right

    def chain(self, n):
        program = self.start()
        self.input(program, "a", self.secret, 1)
        self.input(program, "b", self.secret, 2)
        for op_id in range(3, n + 1):
            self.add(program, op_id, op_id - 1, 2)
        program.outputs.add(name="out", operation_id=n, party="p").type.CopyFrom(self.secret)
        return program

    def wide(self, n):
        program = self.start()
        self.input(program, "a", self.secret, 1)
        self.input(program, "b", self.secret, 2)
        elements = list(range(3, n))
        for op_id in elements:
            self.add(program, op_id, 1, 2)
        array = self.types.TavexType()
        array.Array.contained_type.CopyFrom(self.secret)
        array.Array.size = len(elements)
        self.op(program, n, array).New.elements.extend(elements)
        program.outputs.add(name="out", operation_id=n, party="p").type.CopyFrom(array)
        return program

    def arrays(self, n):
        program = self.start()
        size = min(n, ARRAY_LIMIT)
        array = self.types.TavexType()
        array.Array.contained_type.CopyFrom(self.secret)
        array.Array.size = size
        for index in range(n // size):
            self.input(program, f"a{index}", array, index + 1)
            program.outputs.add(name=f"out{index}", operation_id=index + 1, party="p").type.CopyFrom(array)
        return program

    def accessor(self, n):
        program = self.start()
        self.input(program, "a", self.secret, 1)
        self.input(program, "b", self.secret, 2)
        pair = self.types.TavexType()
        pair.Tuple.left.CopyFrom(self.secret)
        pair.Tuple.right.CopyFrom(self.secret)
        value = 1
        op_id = 3
        while op_id + 2 <= n:
            self.op(program, op_id, pair).New.elements.extend([value, 2])
            accessor = self.op(program, op_id + 1, self.secret).TupleAccessor
            accessor.index = self.ops.LEFT
            accessor.source = op_id
            value = op_id + 1
            op_id += 2
        self.add(program, op_id, value, 2)
        program.outputs.add(name="out", operation_id=op_id, party="p").type.CopyFrom(self.secret)
        return program


def measure(path, repeats):
    result = subprocess.run([sys.executable, "-c", MEASURE, path, str(repeats)], check=True,
                            capture_output=True, text=True)
    return json.loads(result.stdout)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--max-exponent", type=int, default=6)
    parser.add_argument("--shapes", default="chain,wide,arrays,accessor")
    args = parser.parse_args()
    # Timings on a shared machine mean little without its load beside them.
    print("load average at start: %.2f %.2f %.2f" % os.getloadavg())
    with tempfile.TemporaryDirectory() as work:
        generator = Generator(load_format(work))
        print("| shape | operations | bytes | time (s) | µs per operation | peak resident size of the call (MiB) "
              "| bytes per operation |")
        print("|---|---|---|---|---|---|---|")
        for shape in args.shapes.split(","):
            for exponent in range(3, args.max_exponent + 1):
                n = 10**exponent
                path = os.path.join(work, f"{shape}-{n}.bin")
                with open(path, "wb") as f:
                    f.write(getattr(generator, shape)(n).SerializeToString())
                figures = measure(path, 3 if exponent < 6 else 1)
                if "error" in figures:
                    print(f"| {shape} | {n} | refused: {figures['error']} |||||", flush=True)
                    os.remove(path)
                    continue
                print(f"| {shape} | {n} | {figures['bytes']} | {figures['seconds']:.4f} "
                      f"| {figures['seconds'] / n * 1e6:.3f} | {figures['peak_kib'] / 1024:.1f} "
                      f"| {figures['peak_kib'] * 1024 / n:.0f} |", flush=True)
                os.remove(path)
    print("load average at end: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
