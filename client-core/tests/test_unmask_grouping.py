"""Unmasking groups each name's shares by position when every party returns its names in the
same order, and by name otherwise: both give the same values and report the same failure."""

import pytest

import zarnel_client_core as zcc

V = zcc.EncryptedTavexValue

CONSTRUCTORS = {
    64: zcc.SecretMasker.new_64_bit_safe_prime,
    128: zcc.SecretMasker.new_128_bit_safe_prime,
    256: zcc.SecretMasker.new_256_bit_safe_prime,
}
BITS = pytest.mark.parametrize("bits", [64, 128, 256])


def party(byte):
    return zcc.PartyId.from_bytes(bytes([byte]))


PARTIES = [party(index) for index in range(1, 6)]


def masker_of(bits):
    # Five parties, degree 2: any three recover, more are cross-checked.
    return CONSTRUCTORS[bits](2, PARTIES)


def jar_of(masker, shares):
    jar = masker.build_jar()
    for party_id, values in shares.items():
        jar.add_element(party_id, values)
    return jar


def in_order(shares, names):
    """Every party's dict with its names in the order of `names`."""
    return {party_id: {name: values[name] for name in names} for party_id, values in shares.items()}


def reordered(shares):
    """Every party but the first gives its names in reverse."""
    return {
        party_id: values if party_id == PARTIES[0] else dict(reversed(list(values.items())))
        for party_id, values in shares.items()
    }


def outcome(masker, shares):
    try:
        result = masker.unmask(jar_of(masker, shares))
    except ValueError as error:
        return str(error)
    return list(result.items())


VALUES = {
    "zeta": zcc.SecretInteger(-7),
    "alpha": zcc.SecretBoolean(True),
    "mid": zcc.Integer(12),
    "blob": zcc.SecretBlob(bytearray(b"grouped by position")),
}


@BITS
def test_both_groupings_give_the_values_in_the_first_partys_order(bits):
    masker = masker_of(bits)
    shares = in_order(masker.mask(VALUES), VALUES)
    expected = list(VALUES.items())
    assert outcome(masker, shares) == expected
    assert outcome(masker, reordered(shares)) == expected
    assert all(type(name) is str for name, _ in expected)


def fresh(name):
    """An equal str that is another object."""
    return "".join(list(name))


@BITS
def test_names_given_as_other_str_objects_group_alike(bits):
    masker = masker_of(bits)
    shares = in_order(masker.mask(VALUES), VALUES)
    # The second party gives new objects at the same places, the third new objects reversed.
    second, third = PARTIES[1], PARTIES[2]
    shares[second] = {fresh(name): value for name, value in shares[second].items()}
    shares[third] = {fresh(name): value for name, value in reversed(shares[third].items())}
    assert all(a is not b for a, b in zip(shares[second], shares[PARTIES[0]]))
    assert outcome(masker, shares) == list(VALUES.items())


@BITS
def test_a_name_missing_at_some_parties_comes_from_the_others(bits):
    masker = masker_of(bits)
    shares = in_order(masker.mask(VALUES), VALUES)
    del shares[PARTIES[0]]["zeta"]
    del shares[PARTIES[4]]["mid"]
    result = masker.unmask(jar_of(masker, shares))
    assert result == VALUES
    # The first party's names first, then "zeta", which only later parties gave.
    assert list(result) == ["alpha", "mid", "blob", "zeta"]


@BITS
def test_a_name_too_few_parties_gave_fails(bits):
    masker = masker_of(bits)
    shares = masker.mask(VALUES)
    for party_id in PARTIES[2:]:
        del shares[party_id]["zeta"]
    assert outcome(masker, shares) == (
        "unmasking failed: SecretInteger could not be recovered from shares"
    )


MISMATCH = "unmasking failed: provided encrypted Integer do not match"
RELABELLED = "unmasking failed: invalid type: ShamirShareBoolean"


def tampered(shares, names):
    """The last party's copies of `names` broken, each with a failure text of its own."""
    broken = {party_id: dict(values) for party_id, values in shares.items()}
    victim = broken[PARTIES[4]]
    for name in names:
        value = victim[name]
        if isinstance(value, V.PublicInteger):
            victim[name] = V.PublicInteger([value.value[0] ^ 1] + list(value.value[1:]))
        else:
            victim[name] = V.ShamirShareBoolean(value.value)
    return broken


@BITS
@pytest.mark.parametrize(
    "order,broken,message",
    [
        (["b_public", "c_secret", "d_good"], ["b_public"], MISMATCH),
        (["d_good", "c_secret", "b_public"], ["b_public"], MISMATCH),
        (["d_good", "b_public", "c_secret"], ["c_secret"], RELABELLED),
        (["b_public", "d_good", "c_secret"], ["b_public", "c_secret"], MISMATCH),
        (["c_secret", "d_good", "b_public"], ["b_public", "c_secret"], MISMATCH),
        (["a_secret", "b_public", "d_good"], ["a_secret", "b_public"], RELABELLED),
        (["b_public", "d_good", "a_secret"], ["a_secret", "b_public"], RELABELLED),
    ],
)
def test_the_failure_of_the_first_failing_name_in_byte_order_is_reported(
    bits, order, broken, message
):
    masker = masker_of(bits)
    values = {
        name: zcc.Integer(3) if name.endswith("public") else zcc.SecretInteger(5)
        for name in order
    }
    shares = tampered(in_order(masker.mask(values), order), broken)
    assert outcome(masker, shares) == message
    assert outcome(masker, reordered(shares)) == message


class IdentityName(str):
    """A str subclass whose equal texts stay distinct dict keys."""

    __hash__ = object.__hash__

    def __eq__(self, other):
        return self is other


@BITS
def test_a_text_given_twice_by_a_str_subclass_keeps_its_last_value(bits):
    masker = masker_of(bits)
    right = masker.mask({"x": zcc.SecretInteger(11)})
    wrong = masker.mask({"x": zcc.SecretInteger(-4)})
    shares = {
        party_id: {IdentityName("x"): wrong[party_id]["x"], IdentityName("x"): values["x"]}
        for party_id, values in right.items()
    }
    result = masker.unmask(jar_of(masker, shares))
    assert list(result.items()) == [("x", zcc.SecretInteger(11))]
    assert all(type(name) is str for name in result)
