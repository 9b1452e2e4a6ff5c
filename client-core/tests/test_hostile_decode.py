"""Programs built to make reading them expensive: crafted names, huge types named over and over,
wide literals, floods of tiny messages. Each one is measured in a child process under an
address-space limit and a timeout, so that a regression fails here instead of hanging or killing
the run; where time is the question it is compared with a program of the same size that is
harmless."""

import decimal
import random

import pytest

from limited_child import measure_limited
from program_format import pb  # noqa: F401 (fixture)

# ---- names that collide under the unkeyed standard string hash -----------------------------

_MASK = (1 << 64) - 1
_MUL = (0xC6A4A793 << 32) + 0x5BD1E995
_MUL_INVERSE = pow(_MUL, -1, 1 << 64)
_TOP_BIT = 1 << 63


def _mix(word):
    word = (word * _MUL) & _MASK
    return ((word ^ (word >> 47)) * _MUL) & _MASK


def _unmix(mixed):
    word = (mixed * _MUL_INVERSE) & _MASK
    return ((word ^ (word >> 47)) * _MUL_INVERSE) & _MASK


def _twin_blocks(rng):
    """Two 8-byte ASCII blocks whose mixed words differ in the top bit alone: the string hash
    multiplies its state by an odd number after each block, which keeps a top-bit difference
    as it is, so a second such pair cancels it whatever came before."""
    while True:
        block = bytes(rng.randrange(1, 0x80) for _ in range(8))
        twin = _unmix(_mix(int.from_bytes(block, "little")) ^ _TOP_BIT).to_bytes(8, "little")
        if all(0 < byte < 0x80 for byte in twin):
            return block, twin


def colliding_names(bits, seed=1):
    """2**bits distinct valid UTF-8 names of 16 * bits bytes with one standard hash."""
    rng = random.Random(seed)
    chunks = []
    for _ in range(bits):
        (a, a_twin), (b, b_twin) = _twin_blocks(rng), _twin_blocks(rng)
        chunks.append((a + b, a_twin + b_twin))
    return ["".join(chunks[i][(n >> i) & 1].decode() for i in range(bits))
            for n in range(1 << bits)]


def random_names(count, length, seed=2):
    rng = random.Random(seed)
    return ["".join(chr(rng.randrange(1, 0x80)) for _ in range(length)) for _ in range(count)]


def program_reading(pb, names):
    """Every name an input of party "p", read once; the output adds the first two."""
    program = pb.program()
    reads = [program.input(name, pb.ty("SecretInteger")) for name in names]
    total = program.binary("ADDITION", reads[0], reads[1], pb.ty("SecretInteger"))
    return program.output("out", total, pb.ty("SecretInteger")).bytes()


def test_input_names_chosen_to_collide_cost_what_random_names_cost(pb):
    crafted = colliding_names(14)
    plain = random_names(len(crafted), len(crafted[0]))
    crafted_program, plain_program = program_reading(pb, crafted), program_reading(pb, plain)
    assert len(crafted_program) == len(plain_program)
    plain_outcome = measure_limited(plain_program, timeout=120)
    crafted_outcome = measure_limited(crafted_program, timeout=120)
    assert crafted_outcome["ok"] and plain_outcome["ok"], (crafted_outcome, plain_outcome)
    assert crafted_outcome["memory_size"] == plain_outcome["memory_size"]
    assert crafted_outcome["seconds"] < 3 * plain_outcome["seconds"] + 0.5, (
        crafted_outcome["seconds"], plain_outcome["seconds"])


# ---- array New over large types --------------------------------------------------------------

def n_tuple(pb, fields):
    message = pb.types.TavexType()
    for _ in range(fields):
        message.Ntuple.fields.add().Integer.SetInParent()
    return message


def new_array(program, elements, ty):
    op_id, op = program._op(ty)
    op.New.elements.extend(elements)
    return op_id


def program_with_new(pb, large_fields, element_pattern, news=1):
    """Two operations of one large n-tuple type and two integers; `news` array News whose
    elements follow `element_pattern` over those four; and an unused input, so that the road
    ends with validation's findings."""
    program = pb.program()
    program.message.inputs.add(name="unused", party="p").type.CopyFrom(pb.ty("SecretInteger"))
    large = n_tuple(pb, large_fields)
    ids = {"A": program.random(large), "B": program.random(large),
           "x": program.random(pb.ty("Integer")), "y": program.random(pb.ty("Integer"))}
    for _ in range(news):
        new_array(program, [ids[name] for name in element_pattern],
                  pb.ty("Array", size=1, left="Integer"))
    return program.bytes()


@pytest.mark.parametrize("pattern,news", [("AB" * 10000, 1), ("AB", 10000)],
                         ids=["one New", "many News"])
def test_array_new_compares_each_large_type_once(pb, pattern, news):
    # Elements alternating between two operations of one large type, against the same program
    # whose elements alternate between two integers.
    alternating = program_with_new(pb, 10000, pattern, news)
    harmless = program_with_new(pb, 10000, pattern.replace("A", "x").replace("B", "y"), news)
    assert len(alternating) == len(harmless)
    harmless_outcome = measure_limited(harmless, timeout=120)
    alternating_outcome = measure_limited(alternating, timeout=120)
    for outcome in (alternating_outcome, harmless_outcome):
        assert not outcome["ok"] and "input unused is not used" in outcome["message_head"], outcome
    assert alternating_outcome["seconds"] < 3 * harmless_outcome["seconds"] + 0.5, (
        alternating_outcome["seconds"], harmless_outcome["seconds"])


def test_array_new_findings_grow_at_most_with_the_program(pb):
    # 10,000 one-byte elements naming an operation whose type displays as about 90 KB.
    program = program_with_new(pb, 10000, "x" + "A" * 10000)
    outcome = measure_limited(program, timeout=120)
    assert not outcome["ok"], outcome
    head = ("malformed array new operation: expected all elements to have type Integer, "
            "but element 1 has type NTuple { types: [Integer, Integer")
    assert head in outcome["message_head"]
    assert "more elements from element" in outcome["message_tail"]
    assert outcome["message_length"] < 4 << 20
    assert outcome["peak_bytes"] < 400 << 20


# ---- literal width ---------------------------------------------------------------------------

def program_adding_literal(pb, digits):
    program = pb.program()
    a = program.input("a", pb.ty("Integer"))
    literal = program.literal("l", digits, pb.ty("Integer"))
    total = program.binary("ADDITION", a, literal, pb.ty("Integer"))
    return program.output("out", total, pb.ty("Integer")).bytes()


def power_of_two(exponent, minus=0):
    """2**exponent - minus in decimal, by the decimal module (str() of a Python int that wide
    takes seconds)."""
    context = decimal.Context(prec=exponent // 3 + 10, Emax=decimal.MAX_EMAX)
    return str(context.subtract(context.power(decimal.Decimal(2), exponent), minus))


@pytest.mark.parametrize("digits,taken", [
    (lambda: power_of_two(1 << 20, 1), True),
    (lambda: "-" + power_of_two(1 << 20, 1), True),
    (lambda: "0" * 1_000_000 + "7", True),
    (lambda: power_of_two(1 << 20), False),
    (lambda: "9" * 30_000_000, False),
], ids=["widest", "widest negative", "leading zeros", "one bit wider", "30 million digits"])
def test_literals_are_bounded_at_the_value_classes_width(pb, digits, taken):
    digits = digits()
    outcome = measure_limited(program_adding_literal(pb, digits), timeout=120)
    if taken:
        assert outcome["ok"], outcome
        return
    # The compiler's error says no more than this about the literal.
    assert (outcome["ok"], outcome["message_head"]) == (False, "program compilation error"), outcome


# ---- decoding memory -------------------------------------------------------------------------
# Floods of the smallest element of every repeated field of the format, each about 8 MB, as the
# decoder's own test has them (tavex-lang/mir-model/tests/memory/decode_memory_test.cpp).

FLOOD_BYTES = 8 << 20


def varint(number):
    out = bytearray()
    while number >= 0x80:
        out.append(number & 0x7F | 0x80)
        number >>= 7
    out.append(number)
    return bytes(out)


def field(number, payload=b""):
    return varint(number << 3 | 2) + varint(len(payload)) + payload


def uint(number, value):
    return varint(number << 3) + varint(value)


def flood(element):
    """`element` repeated, or `element(i)` for i = 0, 1, ..., until about FLOOD_BYTES."""
    if isinstance(element, bytes):
        return element * (FLOOD_BYTES // len(element))
    out, i = bytearray(), 0
    while len(out) < FLOOD_BYTES:
        out += element(i)
        i += 1
    return bytes(out)


def name(i):
    """Distinct short UTF-8 names."""
    return (chr(0x800 + i % 0xF000 + (0x800 if 0x800 + i % 0xF000 >= 0xD800 else 0))
            + str(i // 0xF000)).encode()


INTEGER = field(1)


def entry(i, operation):
    return uint(1, i) + field(2, operation)


def operation(member, ty=INTEGER, content=b""):
    return field(2, ty) + field(member, content)


def function(fields):
    return field(1, field(6, INTEGER) + fields)


def ntuple(fields):
    return field(12, fields)


def array(inner, size=0):
    return field(10, field(1, inner) + (uint(2, size) if size else b""))


def tuple_(left, right):
    return field(11, field(1, left) + field(2, right))


def nested(wrap, depth, ty=INTEGER):
    for _ in range(depth):
        ty = wrap(ty)
    return ty


def input_typed(ty):
    return field(3, field(1, ty))


DEEPEST = 48  # arrays (or tuples, n-tuples) around Integer in an input's type

DECODING_FLOODS = {
    "empty functions": lambda: flood(field(1)),
    "functions": lambda: flood(function(b"")),
    "parties": lambda: flood(field(2)),
    "empty inputs": lambda: flood(field(3)),
    "inputs": lambda: flood(field(3, field(1, INTEGER))),
    "empty literals": lambda: flood(field(4)),
    "literals": lambda: flood(field(4, field(4, INTEGER))),
    "empty outputs": lambda: flood(field(5)),
    "outputs": lambda: flood(field(5, field(4, INTEGER))),
    "empty operation entries": lambda: flood(field(6)),
    "operations without member": lambda: flood(field(6, field(2))),
    "source files of one name": lambda: flood(field(7)),
    "source files": lambda: flood(lambda i: field(7, field(1, name(i)))),
    "source refs": lambda: flood(field(8)),
    **{f"operations of member {member}": (lambda member=member: flood(
        lambda i: field(6, entry(i, operation(member))))) for member in range(4, 19)},
    "empty body entries": lambda: field(1, flood(field(4))),
    "body operations": lambda: function(flood(lambda i: field(4, entry(i, operation(7))))),
    "empty arguments": lambda: function(flood(field(2))),
    "arguments": lambda: function(flood(field(2, field(2, INTEGER)))),
    "body news": lambda: function(flood(
        lambda i: field(4, entry(i, operation(13, INTEGER, field(1, b"\0")))))),
    "packed new elements": lambda: field(6, entry(0, operation(13, INTEGER,
                                                               field(1, bytes(FLOOD_BYTES))))),
    "new elements one by one": lambda: field(6, entry(0, operation(13, INTEGER,
                                                                   flood(uint(1, 0))))),
    "new elements in one-element runs": lambda: field(6, entry(0, operation(
        13, INTEGER, flood(field(1, b"\0"))))),
    "new member occurrences": lambda: field(6, entry(0, field(2, INTEGER)
                                                     + flood(field(13, uint(1, 0))))),
    "empty n-tuple fields": lambda: input_typed(ntuple(flood(field(1)))),
    "n-tuple fields": lambda: input_typed(ntuple(flood(field(1, INTEGER)))),
    "n-tuple member occurrences": lambda: input_typed(flood(ntuple(field(1, INTEGER)))),
    "empty object entries": lambda: input_typed(field(13, flood(field(1)))),
    "object entries of one name": lambda: input_typed(field(13, flood(field(1, field(2, INTEGER))))),
    "object entries": lambda: input_typed(field(13, flood(
        lambda i: field(1, field(1, name(i)) + field(2, INTEGER))))),
    "n-tuples in an n-tuple": lambda: input_typed(ntuple(flood(field(1, ntuple(b""))))),
    "objects in an n-tuple": lambda: input_typed(ntuple(flood(field(1, field(13))))),
    "arrays in an n-tuple": lambda: input_typed(ntuple(flood(field(1, array(INTEGER))))),
    "tuples in an n-tuple": lambda: input_typed(ntuple(flood(field(1, tuple_(INTEGER, INTEGER))))),
    "deepest arrays in an n-tuple": lambda: input_typed(ntuple(flood(field(
        1, nested(array, DEEPEST - 1))))),
    "inputs of the deepest arrays": lambda: flood(input_typed(nested(array, DEEPEST))),
    "inputs of the deepest tuples": lambda: flood(input_typed(nested(
        lambda ty: tuple_(ty, INTEGER), DEEPEST))),
    "inputs of the deepest n-tuples": lambda: flood(input_typed(nested(
        lambda ty: ntuple(field(1, ty)), DEEPEST))),
    # Types no two nodes of which are alike: arrays of every size, and the deepest arrays
    # around them.
    "arrays of every size in an n-tuple": lambda: input_typed(ntuple(flood(
        lambda i: field(1, array(INTEGER, i))))),
    "inputs of arrays of every size": lambda: flood(lambda i: input_typed(array(INTEGER, i))),
    "inputs of the deepest arrays around every size": lambda: flood(
        lambda i: input_typed(nested(array, DEEPEST - 1, array(INTEGER, i)))),
    "body operations of the deepest arrays": lambda: function(flood(
        lambda i: field(4, entry(i, operation(7, nested(array, DEEPEST - 1)))))),
    "cast target types": lambda: field(6, entry(0, operation(
        18, INTEGER, field(2, ntuple(flood(field(1, INTEGER))))))),
}


SMALL_TYPES = {
    "empty n-tuple": ntuple(b""),
    "empty object": field(13),
    "n-tuple of one": ntuple(field(1, INTEGER)),
    "object of one": field(13, field(1, field(2, INTEGER))),
    "array": array(INTEGER),
    "tuple": tuple_(INTEGER, INTEGER),
}
# Field of the program, of the type in the record and of a text in it.
TYPED_RECORDS = {"functions": (1, 6, 3), "inputs": (3, 1, 2), "literals": (4, 4, 2),
                 "outputs": (5, 4, 1)}
for records, (number, type_number, text_number) in TYPED_RECORDS.items():
    for type_name, ty in SMALL_TYPES.items():
        DECODING_FLOODS[f"{records} of {type_name}"] = (
            lambda number=number, type_number=type_number, ty=ty:
            flood(field(number, field(type_number, ty))))
    for flood_name, text in (("without type", b""), ("with room but no type", b"ab")):
        DECODING_FLOODS[f"{records} {flood_name} after a typed one"] = (
            lambda number=number, type_number=type_number, text_number=text_number, text=text:
            field(number, field(type_number, INTEGER))
            + flood(field(number, field(text_number, text))))
for type_name, ty in SMALL_TYPES.items():
    DECODING_FLOODS[f"operations of {type_name}"] = (
        lambda ty=ty: flood(lambda i: field(6, entry(i, operation(7, ty)))))
    DECODING_FLOODS[f"arguments of {type_name}"] = (
        lambda ty=ty: function(flood(field(2, field(2, ty)))))
DECODING_FLOODS["arguments without type after a typed one"] = lambda: function(
    field(2, field(2, INTEGER)) + flood(field(2, field(1, b"ab"))))


@pytest.mark.bounds
@pytest.mark.parametrize("flood_name", list(DECODING_FLOODS))
def test_reading_a_flood_takes_linear_memory(flood_name):
    program = DECODING_FLOODS[flood_name]()
    outcome = measure_limited(program, address_space=2 << 30, timeout=120)
    assert outcome["peak_bytes"] < 40 * len(program) + (64 << 20), (
        outcome["peak_bytes"] / len(program), outcome)


def one_operation_typed(type_content):
    """One operation entry whose operation's type message holds `type_content`."""
    return field(6, field(2, field(2, type_content)))


@pytest.mark.parametrize("program", [
    lambda: field(3, b"") * 10_000_000,               # Inputs without a type
    lambda: field(6, b"") * 10_000_000,               # operation entries without an operation
    # one Input with a type, then empty ones
    lambda: field(3, field(1, field(1, b""))) + field(3, b"") * 10_000_000,
    # an n-tuple of ten million types without a member
    lambda: one_operation_typed(field(12, field(1, b"") * 10_000_000)),
], ids=["empty inputs", "empty operations", "typed input first", "empty n-tuple fields"])
def test_decoding_takes_at_most_twenty_times_the_input(program):
    program = program()
    outcome = measure_limited(program, address_space=2 << 30, timeout=120)
    assert not outcome["ok"]
    ratio = outcome["peak_bytes"] / len(program)
    assert ratio < 20, ratio
