"""Unmasking gives back the masked values or raises: tampered and partial share dicts."""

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


def jar_of(masker, shares):
    jar = masker.build_jar()
    for party_id, values in shares.items():
        jar.add_element(party_id, values)
    return jar


def unmask_error(masker, shares):
    with pytest.raises(ValueError) as error:
        masker.unmask(jar_of(masker, shares))
    return str(error.value)


def flipped(byte_list):
    return [byte_list[0] ^ 1] + byte_list[1:]


def relabelled(share):
    return V.ShamirShareBoolean(share.value)


def with_value(shares, victim, name, change):
    """A copy of the parties' dicts with `change` applied to one party's value."""
    tampered = {party_id: dict(values) for party_id, values in shares.items()}
    tampered[victim][name] = change(tampered[victim][name])
    return tampered


def drop_party(shares, victim):
    return {party_id: values for party_id, values in shares.items() if party_id != victim}


def swap_parties(shares, a, b):
    swapped = dict(shares)
    swapped[a], swapped[b] = shares[b], shares[a]
    return swapped


def flip_share(share):
    return type(share)(flipped(share.value))


def flip_second_chunk(blob):
    chunks = [list(chunk) for chunk in blob.values]
    chunks[1] = flipped(chunks[1])
    return V.ShamirSharesBlob(chunks, blob.original_size)


def flip_array_element(array):
    values = list(array.values)
    values[1] = flip_share(values[1])
    return V.Array(array.inner_type, values)


# (attack, party count, degree, values, tampering of the parties' dicts, message)
ATTACKS = [
    (
        "signature from two of three parties",
        3,
        1,
        {"s": zcc.EcdsaSignature((bytearray([0] * 31 + [7]), bytearray([0] * 31 + [9])))},
        lambda shares: drop_party(shares, party(3)),
        "EcdsaSignature could not be recovered from shares",
    ),
    (
        "the first party's share relabelled",
        3,
        1,
        {"x": zcc.SecretInteger(-7)},
        lambda shares: with_value(shares, party(1), "x", relabelled),
        "invalid type: ShamirShareInteger",
    ),
    (
        "the last party's share relabelled",
        3,
        1,
        {"x": zcc.SecretInteger(-7)},
        lambda shares: with_value(shares, party(3), "x", relabelled),
        "invalid type: ShamirShareBoolean",
    ),
    (
        "one bit of one share among five at degree 1",
        5,
        1,
        {"x": zcc.SecretInteger(-7)},
        lambda shares: with_value(shares, party(4), "x", flip_share),
        "SecretInteger could not be recovered from shares",
    ),
    (
        "one bit of a blob chunk share",
        5,
        2,
        {"b": zcc.SecretBlob(bytearray(range(70)))},
        lambda shares: with_value(shares, party(2), "b", flip_second_chunk),
        "blob could not be recovered from shares",
    ),
    (
        "one bit of an array element's share",
        4,
        1,
        {"a": zcc.Array([zcc.SecretUnsignedInteger(n) for n in (1, 2, 3)])},
        lambda shares: with_value(shares, party(1), "a", flip_array_element),
        "SecretUnsignedInteger could not be recovered from shares",
    ),
    (
        "two parties' dicts swapped",
        5,
        2,
        {"x": zcc.SecretBoolean(True)},
        lambda shares: swap_parties(shares, party(1), party(5)),
        "SecretBoolean could not be recovered from shares",
    ),
]


@BITS
@pytest.mark.parametrize(
    "attack, count, degree, values, tamper, message", ATTACKS, ids=[a[0] for a in ATTACKS]
)
def test_attack_is_refused(bits, attack, count, degree, values, tamper, message):
    masker = CONSTRUCTORS[bits](degree, [party(i + 1) for i in range(count)])
    shares = masker.mask(values)
    assert masker.unmask(jar_of(masker, shares)) == values
    assert unmask_error(masker, tamper(shares)) == "unmasking failed: " + message


@BITS
def test_shares_of_another_masking_are_refused_where_redundant(bits):
    """Another masking on the same prime: its shares are consistent in themselves only."""
    party_list = [party(i + 1) for i in range(4)]
    masker = CONSTRUCTORS[bits](1, party_list)
    values = {"x": zcc.SecretInteger(11)}
    shares = masker.mask(values)
    other = masker.mask({"x": zcc.SecretInteger(12)})
    mixed = dict(shares)
    mixed[party(2)] = other[party(2)]
    assert unmask_error(masker, mixed) == (
        "unmasking failed: SecretInteger could not be recovered from shares"
    )


def test_exactly_degree_plus_one_shares_cannot_be_checked():
    """The limit of what can be detected: no redundancy, no check."""
    masker = CONSTRUCTORS[64](1, [party(1), party(2), party(3)])
    shares = drop_party(masker.mask({"x": zcc.SecretInteger(5)}), party(3))
    tampered = with_value(shares, party(2), "x", flip_share)
    assert masker.unmask(jar_of(masker, tampered)) != {"x": zcc.SecretInteger(5)}


def only(shares, party_ids, name):
    return {party_id: {name: shares[party_id][name]} for party_id in party_ids}


def injected(shares):
    """Every party's dict, the first party's with one more name that no other party gave."""
    first = party(1)
    tampered = {party_id: dict(values) for party_id, values in shares.items()}
    tampered[first]["injected"] = shares[first]["blob"]
    return tampered


def in_tuple(shares):
    return {
        party_id: {"tuple": V.Tuple(values["blob"], values["blob"])}
        for party_id, values in shares.items()
    }


# An empty blob has no chunk to recover, but it is a secret like any other.
# (case, tampering of the five parties' dicts at degree 2)
EMPTY_BLOB_CASES = [
    ("one party", lambda shares: only(shares, [party(2)], "blob")),
    ("the degree's count of parties", lambda shares: only(shares, [party(1), party(5)], "blob")),
    ("a party outside the masker", lambda shares: {party(9): {"blob": V.ShamirSharesBlob([], 0)}}),
    (
        "three parties and one outside the masker",
        lambda shares: {
            **only(shares, [party(1), party(2), party(3)], "blob"),
            party(9): {"blob": V.ShamirSharesBlob([], 0)},
        },
    ),
    ("a name that one party added", injected),
    ("in an array", lambda shares: only(shares, [party(2), party(4)], "array")),
    ("in a tuple", lambda shares: in_tuple(only(shares, [party(2), party(4)], "blob"))),
]


@BITS
@pytest.mark.parametrize("case, tamper", EMPTY_BLOB_CASES, ids=[c[0] for c in EMPTY_BLOB_CASES])
def test_an_empty_blob_needs_the_threshold(bits, case, tamper):
    masker = CONSTRUCTORS[bits](2, [party(i + 1) for i in range(5)])
    empty = zcc.SecretBlob(bytearray())
    values = {"blob": empty, "array": zcc.Array([empty, empty])}
    shares = masker.mask(values)
    assert masker.unmask(jar_of(masker, drop_party(drop_party(shares, party(2)), party(4)))) == (
        values
    )
    assert unmask_error(masker, tamper(shares)) == (
        "unmasking failed: blob could not be recovered from shares"
    )


@BITS
@pytest.mark.parametrize(
    "name, value",
    [
        ("key", zcc.EcdsaPrivateKey(bytearray([0] * 31 + [42]))),
        ("signature", zcc.EcdsaSignature((bytearray([0] * 31 + [7]), bytearray([0] * 31 + [9])))),
    ],
)
def test_a_key_dealt_among_other_parties_is_refused(bits, name, value):
    """Dealt among two parties, it is not every party's share for a masker of three."""
    dealer = CONSTRUCTORS[bits](1, [party(1), party(2)])
    three = CONSTRUCTORS[bits](1, [party(1), party(2), party(3)])
    shares = dealer.mask({name: value})
    assert dealer.unmask(jar_of(dealer, shares)) == {name: value}
    first, second = shares[party(1)], shares[party(2)]
    text = "EcdsaPrivateKey" if name == "key" else "EcdsaSignature"
    for holders in ([party(1), party(2)], [party(7), party(8)]):
        returned = dict(zip(holders, [first, second]))
        assert unmask_error(three, returned) == (
            f"unmasking failed: {text} could not be recovered from shares"
        )
