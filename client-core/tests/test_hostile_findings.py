"""Floods of validation findings: many small operations that each raise findings. The findings of
one validation share one budget, what the failure text can show, and those past it are only
counted, so each flood, measured in a child process under an address-space limit, peaks at most
at 40 times its size plus 64 MiB and its failure text ends with the finding that counts the
rest. The counted version, every kind of finding, is the finding memory table of the program
auditor's tests."""

import pytest

from limited_child import ChildFailed, measure_limited
from program_format import pb  # noqa: F401 (fixture)
from test_hostile_plan import array, new

MIB = 1 << 20
FAILURE_TEXT_CAP = 1 << 20


def news_of_other_elements(pb, news, elements):
    """`news` array News of `elements` one-byte elements each: an Integer, then Booleans."""
    program = pb.program()
    first = program.random(pb.ty("Integer"))
    other = program.random(pb.ty("Boolean"))
    declared = array(pb, pb.ty("Integer"), elements)
    for _ in range(news):
        new(program, [first] + [other] * (elements - 1), declared)
    return program.bytes()


def operations_over_a_secret_boolean(pb, variant, count):
    """`count` operations of `variant` of a secret boolean with itself, declared Integer: two
    mismatched operands each, and each operand forbidden (Power) or not numeric (Division)."""
    program = pb.program()
    x = program.random(pb.ty("SecretBoolean"))
    ty = pb.ty("Integer")
    for _ in range(count):
        program.binary(variant, x, x, ty)
    return program.bytes()


CASES = [
    pytest.param(lambda pb: news_of_other_elements(pb, 1024, 1024), "more findings from finding",
                 id="1024 News of 1024 elements"),
    pytest.param(lambda pb: news_of_other_elements(pb, 4096, 1024), "more findings from finding",
                 id="4096 News of 1024 elements"),
    pytest.param(lambda pb: news_of_other_elements(pb, 1, 1 << 20),
                 "more elements from element", id="one New of 2^20 elements"),
    pytest.param(lambda pb: operations_over_a_secret_boolean(pb, "POWER", 1 << 18),
                 "more findings from finding", id="2^18 powers"),
    pytest.param(lambda pb: operations_over_a_secret_boolean(pb, "DIVISION", 1 << 18),
                 "more findings from finding", id="2^18 divisions"),
]


@pytest.mark.bounds
@pytest.mark.parametrize("build, closing", CASES)
def test_findings_past_what_the_failure_text_shows_are_counted(pb, build, closing):
    program = build(pb)
    try:
        outcome = measure_limited(program, address_space=1 << 30, timeout=120)
    except ChildFailed as died:
        pytest.fail(f"no answer: {died}")
    assert not outcome["ok"] and outcome["message_head"].startswith("program MIR is not valid"), (
        outcome)
    assert outcome["message_length"] <= FAILURE_TEXT_CAP
    assert closing in outcome["message_tail"], outcome["message_tail"]
    assert outcome["peak_bytes"] <= 40 * len(program) + 64 * MIB, (len(program), outcome)
