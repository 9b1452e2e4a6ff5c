"""Numbers as wide as the module admits (2^20 bits), from a program's literals and from Python
ints, with the address space running short. GMP cannot recover from an allocation that fails,
so the module takes their memory before GMP runs: wherever the limit falls, a call ends in its
result, MemoryError or the compiler's refusal, and the interpreter is never killed.

Each run is a child process. The limits swept are placed below the least limit under which the
work succeeds, found by bisection, so that they fall where the memory runs short on any
interpreter; memory used to run short inside GMP over the whole stretch swept."""

import concurrent.futures
import subprocess
import sys

import pytest

from limited_child import ChildFailed
from program_format import pb  # noqa: F401 (fixture)
from test_hostile_decode import power_of_two

MIB = 1 << 20
WIDEST_BITS = 1 << 20

# The module is loaded and the program read before the limit is set: the limit bounds the call.
_PROGRAM_CHILD = r"""
import resource, sys
import zarnel_client_core as zcc
with open(sys.argv[2], "rb") as f:
    data = f.read()
resource.setrlimit(resource.RLIMIT_AS, (int(sys.argv[1]), int(sys.argv[1])))
try:
    zcc.extract_program_metadata(data)
    print("ok")
except MemoryError:
    print("MemoryError")
except ValueError as error:
    print(str(error)[:25])
"""

_VALUES_CHILD = r"""
import resource, sys
import zarnel_client_core as zcc
widest = (1 << (1 << 20)) - 1
resource.setrlimit(resource.RLIMIT_AS, (int(sys.argv[1]), int(sys.argv[1])))
try:
    masker = zcc.SecretMasker.new_256_bit_safe_prime(
        1, [zcc.PartyId.from_bytes(bytes([n])) for n in (1, 2, 3)])
    held = []
    for round in range(40):
        secret = zcc.SecretInteger(widest)
        held += [secret, zcc.Integer(-widest), zcc.UnsignedInteger(widest),
                 zcc.SecretUnsignedInteger(widest), zcc.Array([secret] * 4)]
        held.append(secret.value)
        if round % 8 == 0:
            held.append(repr(zcc.Integer(-widest)))
            try:
                masker.mask({"wide": secret})
            except ValueError:
                pass  # outside the field: "masking failed: overflow"
            small = {f"x{i}": zcc.SecretInteger(i - 500) for i in range(1000)}
            shares = masker.mask(small)
            jar = masker.build_jar()
            for party, values in shares.items():
                jar.add_element(party, values)
            assert masker.unmask(jar) == small
    print("ok")
except MemoryError:
    print("MemoryError")
"""


def outcome_under(limit, source, *args, timeout=180):
    """The last line the child prints under an address space of `limit` bytes. A MemoryError
    outside the call (while printing, say) is an answer too; a death by a signal is a failure."""
    done = subprocess.run([sys.executable, "-c", source, str(limit), *args],
                          capture_output=True, text=True, timeout=timeout)
    if done.returncode < 0:
        raise ChildFailed(f"killed by signal {-done.returncode} under {limit / MIB:.2f} MiB: "
                          f"{done.stderr[-500:]}")
    if done.returncode != 0:
        if done.stderr.rstrip().endswith("MemoryError"):
            return "MemoryError"
        raise ChildFailed(f"exit {done.returncode} under {limit / MIB:.2f} MiB: "
                          f"{done.stderr[-500:]}")
    return done.stdout.strip().splitlines()[-1]


def sweep(run, limits):
    """Every outcome, the runs four at a time; any child's death fails the sweep."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        return dict(zip(limits, pool.map(run, limits)))


def least_limit_that_succeeds(run, low, high):
    """Narrows [low, high] to a mebibyte, four limits tried at once: `run(low)` runs short,
    `run(high)` succeeds."""
    assert sweep(run, [low, high]) == {low: "MemoryError", high: "ok"}
    while high - low > MIB:
        step = (high - low) / 5
        probes = [int(low + step * k) for k in range(1, 5)]
        outcomes = sweep(run, probes)
        succeeded = [limit for limit in probes if outcomes[limit] == "ok"]
        low = max([low] + [limit for limit in probes if outcomes[limit] != "ok"
                           and limit < min(succeeded + [high])])
        high = min(succeeded + [high])
    return high


def literal_program(pb, literals, source_refs):
    """`literals` literals of 2^20 bits added to an input, the program's source references
    repeated `source_refs` times over."""
    digits = power_of_two(WIDEST_BITS, 1)
    program = pb.program()
    total = program.input("a", pb.ty("Integer"))
    for index in range(literals):
        literal = program.literal(f"l{index}", digits, pb.ty("Integer"))
        total = program.binary("ADDITION", total, literal, pb.ty("Integer"))
    program.output("out", total, pb.ty("Integer"))
    one_ref = pb.mir.ProgramMir()
    one_ref.source_refs.add(file="main.py", lineno=1, offset=0, length=9)
    # Repeated fields of concatenated messages add up.
    return program.bytes() + one_ref.SerializeToString() * source_refs


@pytest.mark.parametrize("source_refs,low,high,below,points", [
    # 150 literals alone: 47 MB of program.
    (0, 64 * MIB, 512 * MIB, 24 * MIB, 32),
    # The same, brought near a 512 MiB limit by 6.6 million source references.
    (6_600_000, 256 * MIB, 1024 * MIB, 24 * MIB, 8),
])
def test_wide_literals_never_kill_the_interpreter(pb, tmp_path, source_refs, low, high, below,
                                                   points):
    path = tmp_path / "program.bin"
    path.write_bytes(literal_program(pb, 150, source_refs))

    def run(limit):
        return outcome_under(limit, _PROGRAM_CHILD, str(path))

    succeeds = least_limit_that_succeeds(run, low, high)
    # A stride that is no multiple of a page or a block, so that the limits fall everywhere.
    stride = below // points + 4096 * 37 + 1
    outcomes = sweep(run, [succeeds - k * stride for k in range(1, points + 1)])
    assert set(outcomes.values()) <= {"ok", "MemoryError", "program compilation error"}, outcomes
    assert "MemoryError" in outcomes.values()


def test_wide_python_ints_never_kill_the_interpreter():
    def run(limit):
        return outcome_under(limit, _VALUES_CHILD)

    succeeds = least_limit_that_succeeds(run, 32 * MIB, 512 * MIB)
    stride = 64 * MIB // 32 + 4096 * 37 + 1
    outcomes = sweep(run, [succeeds - k * stride for k in range(1, 33)])
    assert set(outcomes.values()) <= {"ok", "MemoryError"}, outcomes
    assert "MemoryError" in outcomes.values()
