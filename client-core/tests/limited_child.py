"""Measures a program in a child process under an address-space limit and a timeout, so that a
program that blows up time or memory fails its test instead of taking the test run down."""

import json
import os
import subprocess
import sys
import tempfile

_CHILD = r"""
import json, resource, sys, time
limit = int(sys.argv[1])
resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
import zarnel_client_core as zcc
with open(sys.argv[2], "rb") as f:
    data = f.read()

def peak_kib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0

# Reset the peak resident size so that the figure is the call's own.
try:
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
except OSError:
    pass
start = time.perf_counter()
start_cpu = time.process_time()
try:
    metadata = zcc.extract_program_metadata(data)
    outcome = {"ok": True, "memory_size": metadata.memory_size,
               "total_instructions": metadata.total_instructions,
               "instructions": metadata.instructions,
               "runtime_elements": metadata.preprocessing_requirements.runtime_elements}
except Exception as error:
    text = str(error)
    outcome = {"ok": False, "type": type(error).__name__, "message_length": len(text),
               "message_head": text[:2000], "message_tail": text[-200:]}
outcome["seconds"] = time.perf_counter() - start
outcome["cpu_seconds"] = time.process_time() - start_cpu
outcome["peak_bytes"] = peak_kib() * 1024
print(json.dumps(outcome))
"""


class ChildFailed(AssertionError):
    """The child died (signal, limit, timeout) instead of answering."""


def measure_limited(program_bytes, *, address_space=1 << 30, timeout=60):
    """The outcome of extract_program_metadata in a fresh interpreter: a dict with "ok" and
    either the metadata or the failure ("type", "message_length", "message_head",
    "message_tail"), plus "seconds" (wall time), "cpu_seconds" (the process's processor time,
    which other work on the machine does not stretch) and "peak_bytes" of the call alone."""
    with tempfile.NamedTemporaryFile(suffix=".bin", delete=False) as f:
        f.write(program_bytes)
        path = f.name
    try:
        try:
            done = subprocess.run([sys.executable, "-c", _CHILD, str(address_space), path],
                                  capture_output=True, text=True, timeout=timeout)
        except subprocess.TimeoutExpired as expired:
            raise ChildFailed(f"no answer within {timeout} s") from expired
        if done.returncode != 0:
            raise ChildFailed(f"child exited with {done.returncode}: {done.stderr[-2000:]}")
        return json.loads(done.stdout.strip().splitlines()[-1])
    finally:
        os.unlink(path)
