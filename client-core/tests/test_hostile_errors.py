"""Failure texts of hostile programs: bounded in length and in the memory needed to make them,
and the metadata call letting other Python threads run while it measures."""

import re
import threading
import time

import pytest

import zarnel_client_core as zcc
from limited_child import measure_limited
from program_format import pb  # noqa: F401 (fixture)

# The longest failure text a caller is handed, the marker included.
FAILURE_TEXT_CAP = 1 << 20
MARKER = re.compile(r" \[\.\.\. (\d+) bytes left out\]$")
LONG_NAME = "f" * (1 << 20)


def cite_long_file(program):
    """Source reference 0 names a 1 MiB file that the program does not carry."""
    program.message.source_refs[0].file = LONG_NAME
    del program.message.source_files["main.py"]
    return program


def empty_parties(pb, count):
    """Many parties and no operation: validation fails with the program's text form, where
    every party line cites the long file name."""
    program = cite_long_file(pb.program())
    for _ in range(count):
        program.message.parties.add(name="")
    return program.bytes()


def unused_inputs(pb, count):
    """An addition of two inputs and many inputs that nothing reads, each a finding that
    cites the long file name."""
    program = cite_long_file(pb.program())
    ty = pb.ty("SecretInteger")
    a = program.input("a", ty)
    b = program.input("b", ty)
    program.output("out", program.binary("ADDITION", a, b, ty), ty)
    for index in range(count):
        program.message.inputs.add(name=f"unused{index}", party="p").type.CopyFrom(ty)
    return program.bytes()


def long_input_names(pb, count):
    """An addition, and many inputs that nothing reads whose names are 64 KiB long: the
    findings' own texts together pass the cap."""
    program = pb.program()
    ty = pb.ty("SecretInteger")
    a = program.input("a", ty)
    b = program.input("b", ty)
    program.output("out", program.binary("ADDITION", a, b, ty), ty)
    for index in range(count):
        program.message.inputs.add(name=f"{index}:" + "n" * (1 << 16), party="p").type.CopyFrom(ty)
    return program.bytes()


def left_out(outcome):
    marker = MARKER.search(outcome["message_tail"])
    assert marker, outcome["message_tail"]
    return int(marker.group(1))


@pytest.fixture(scope="module")
def baseline_peak(pb):
    """The child's peak measuring a small program: the interpreter and the module."""
    program = pb.program()
    program.message.parties.add(name="q")
    return measure_limited(program.bytes())["peak_bytes"]


def test_long_failure_text_is_cut_at_the_cap(pb, baseline_peak):
    program = empty_parties(pb, 1000)
    outcome = measure_limited(program, address_space=1 << 30, timeout=60)
    assert outcome["ok"] is False and outcome["type"] == "TypeError"
    assert outcome["message_head"].startswith(
        "unexpected: error during MIR validation: MIR operations validation:\n"
        "Parties:\n  p   #   -> fff")
    # Characters, and every one of these is a single byte.
    assert FAILURE_TEXT_CAP - 4096 < outcome["message_length"] <= FAILURE_TEXT_CAP
    assert left_out(outcome) > 0
    # Only the cap is ever built: a few copies of it and of the program.
    assert outcome["peak_bytes"] < baseline_peak + 8 * len(program) + 8 * FAILURE_TEXT_CAP


def test_long_findings_stop_at_their_budget_and_count_the_rest(pb, baseline_peak):
    program = long_input_names(pb, 64)
    outcome = measure_limited(program, address_space=1 << 30, timeout=60)
    assert outcome["ok"] is False and outcome["type"] == "TypeError"
    assert outcome["message_head"].startswith('program MIR is not valid: ["input 0:nnn')
    # The findings that fit what the failure text shows, less one finding's worth at most,
    # then the one that counts the rest.
    assert FAILURE_TEXT_CAP - 4096 - (1 << 16) < outcome["message_length"] <= FAILURE_TEXT_CAP
    closing = re.search(r'"validation findings fill the failure text, but (\d+) more findings '
                        r'from finding (\d+) on are left out"\]$', outcome["message_tail"])
    assert closing, outcome["message_tail"]
    assert int(closing.group(1)) + int(closing.group(2)) == 64
    assert outcome["peak_bytes"] < baseline_peak + 8 * len(program) + 8 * FAILURE_TEXT_CAP


def test_findings_cost_their_texts_not_their_file_names(pb, baseline_peak):
    # A thousand findings citing a 1 MiB file name.
    program = unused_inputs(pb, 1000)
    outcome = measure_limited(program, address_space=1 << 30, timeout=60)
    assert outcome["type"] == "TypeError"
    assert outcome["message_head"].startswith(
        'program MIR is not valid: ["input unused0 is not used", "input unused1 is not used", ')
    assert outcome["message_tail"].endswith('"input unused999 is not used"]')
    assert outcome["peak_bytes"] < baseline_peak + 8 * len(program)


def test_text_form_names_how_much_was_left_out(pb):
    # 11 party lines of 1 MiB each: all but the first MiB of the text form is left out.
    outcome = measure_limited(empty_parties(pb, 10), address_space=1 << 30, timeout=60)
    marker = MARKER.search(outcome["message_tail"]).group(0)
    whole = outcome["message_length"] - len(marker) + left_out(outcome)
    lines = ["  p   #   -> " + LONG_NAME + ":1\n"] + 10 * ["     #   -> " + LONG_NAME + ":1\n"]
    text = ("unexpected: error during MIR validation: MIR operations validation:\nParties:\n" +
            "".join(lines) + "Inputs:\nLiterals:\nOutputs:\nFunctions:\nOperations:\n")
    assert whole == len(text)


def test_short_failure_texts_are_whole(pb):
    program = pb.program()
    program.message.parties.add(name="q")
    with pytest.raises(TypeError) as raised:
        zcc.extract_program_metadata(program.bytes())
    assert str(raised.value) == (
        "unexpected: error during MIR validation: MIR operations validation:\n"
        "Parties:\n  p   # x = a + b  -> main.py:1\n  q   # x = a + b  -> main.py:1\n"
        "Inputs:\nLiterals:\nOutputs:\nFunctions:\nOperations:\n")


def additions_of_a_wide_operand(pb, count, fields):
    """`count` additions X + X of Integer result over one Random X typed as an n-tuple of
    `fields` Integer fields: every addition gives two findings, each naming X's type."""
    program = pb.program()
    wide = pb.types.TavexType()
    for _ in range(fields):
        wide.Ntuple.fields.add().Integer.SetInParent()
    x = program.random(wide)
    for _ in range(count):
        program.binary("ADDITION", x, x, pb.ty("Integer"))
    return program.bytes()


@pytest.mark.parametrize("count", [100, 400])
def test_findings_naming_a_large_type_cost_linear_memory(pb, baseline_peak, count):
    # Every finding names a type whose text passes the cap alone: the first is kept, and the
    # others are counted in the closing finding.
    fields = 150_000
    program = additions_of_a_wide_operand(pb, count, fields)
    outcome = measure_limited(program, address_space=1 << 30, timeout=120)
    assert outcome["ok"] is False and outcome["type"] == "TypeError"
    assert outcome["peak_bytes"] - baseline_peak <= 40 * len(program) + (64 << 20)
    # The text is the head of the whole text, and the marker counts the rest exactly.
    finding = '"expected `Integer`, found `NTuple { types: [' + ", ".join(["Integer"] * fields) + '] }`"'
    closing = (f'"validation findings fill the failure text, but {2 * count - 1} more findings '
               'from finding 1 on are left out"')
    whole = "program MIR is not valid: [" + finding + ", " + closing + "]"
    marker = MARKER.search(outcome["message_tail"])
    kept = outcome["message_length"] - len(marker.group(0))
    assert int(marker.group(1)) == len(whole) - kept
    assert outcome["message_head"] == whole[:len(outcome["message_head"])]
    tail = outcome["message_tail"][:marker.start()]
    assert whole[:kept].endswith(tail)


def additions(pb, count):
    """A chain of `count` secret additions over two inputs."""
    program = pb.program()
    ty = pb.ty("SecretInteger")
    last = program.input("a", ty)
    b = program.input("b", ty)
    for _ in range(count):
        last = program.binary("ADDITION", last, b, ty)
    program.output("out", last, ty)
    return program.bytes()


def test_other_threads_run_during_a_long_call(pb):
    program = additions(pb, 50000)
    counted = [0]
    stop = threading.Event()

    def count():
        while not stop.is_set():
            counted[0] += 1

    counter = threading.Thread(target=count)
    counter.start()
    try:
        start, before = time.perf_counter(), counted[0]
        zcc.extract_program_metadata(program)
        seconds, during_call = time.perf_counter() - start, counted[0] - before
        before = counted[0]
        time.sleep(seconds)
        during_sleep = counted[0] - before
    finally:
        stop.set()
        counter.join()
    assert seconds > 0.05, "the program measures too fast to show anything"
    # Holding the interpreter lock, the counter would move only at a rare switch.
    assert during_call > 0.2 * during_sleep, (during_call, during_sleep, seconds)


def test_calls_on_several_threads_agree_with_one_thread(pb):
    # With the lock released the measurements really run at once; they share nothing.
    programs = [additions(pb, count) for count in (3000, 5000, 7000, 9000)]
    failing = empty_parties(pb, 3)
    alone = [zcc.extract_program_metadata(program) for program in programs]
    with pytest.raises(TypeError) as raised:
        zcc.extract_program_metadata(failing)
    results = {}

    def measure(key, program):
        try:
            results[key] = zcc.extract_program_metadata(program)
        except TypeError as error:
            results[key] = str(error)

    threads = [threading.Thread(target=measure, args=((index, round_), program))
               for round_ in range(3)
               for index, program in enumerate(programs + [failing])]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for round_ in range(3):
        for index, expected in enumerate(alone):
            got = results[(index, round_)]
            assert (got.memory_size, got.total_instructions, got.instructions) == (
                expected.memory_size, expected.total_instructions, expected.instructions)
        assert results[(len(programs), round_)] == str(raised.value)
