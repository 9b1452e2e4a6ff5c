"""Random value trees through mask and unmask; random encrypted trees into jars.

The example budget is fixed so that the suite takes a few seconds.
"""

from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import zarnel_client_core as zcc

V = zcc.EncryptedTavexValue
T = zcc.EncryptedTavexType

PRIMES = {
    64: 0xFFFFFFFFC0200003,
    128: 2**128 - 0x9EBFFFFD,
    256: 2**256 - 0x673FFFFD,
}
CONSTRUCTORS = {
    64: zcc.SecretMasker.new_64_bit_safe_prime,
    128: zcc.SecretMasker.new_128_bit_safe_prime,
    256: zcc.SecretMasker.new_256_bit_safe_prime,
}
GROUP_ORDER = 0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEBAAEDCE6AF48A03BBFD25E8CD0364141
BUDGET = settings(
    max_examples=150, deadline=None, suppress_health_check=[HealthCheck.too_slow], database=None
)


def leaf_values(bits):
    """Every clear leaf class whose values fit the prime; ECDSA kinds are added apart."""
    half = PRIMES[bits] // 2
    signed = st.integers(-half, half)
    unsigned = st.integers(0, PRIMES[bits] - 1)
    return st.one_of(
        signed.map(zcc.Integer),
        signed.map(zcc.SecretInteger),
        unsigned.map(zcc.UnsignedInteger),
        unsigned.map(zcc.SecretUnsignedInteger),
        st.booleans().map(zcc.Boolean),
        st.booleans().map(zcc.SecretBoolean),
        st.binary(max_size=80).map(lambda b: zcc.SecretBlob(bytearray(b))),
        st.binary(min_size=16, max_size=16).map(lambda b: zcc.StoreId(bytearray(b))),
        st.binary(min_size=32, max_size=32).map(lambda b: zcc.EcdsaDigestMessage(bytearray(b))),
    )


def arrays_of(bits):
    """Arrays of 1 to 4 values of one class."""
    half = PRIMES[bits] // 2
    return st.one_of(
        st.lists(st.integers(-half, half).map(zcc.SecretInteger), min_size=1, max_size=4),
        st.lists(st.booleans().map(zcc.Boolean), min_size=1, max_size=4),
        st.lists(st.binary(max_size=40).map(lambda b: zcc.SecretBlob(bytearray(b))), min_size=1,
                 max_size=4),
    ).map(zcc.Array)


@st.composite
def masking_cases(draw):
    bits = draw(st.sampled_from(sorted(PRIMES)))
    ids = draw(st.lists(st.binary(min_size=1, max_size=6), min_size=1, max_size=7, unique=True))
    parties = [zcc.PartyId.from_bytes(b) for b in ids]
    degree = draw(st.integers(0, len(parties) - 1))
    names = st.text(min_size=0, max_size=8)
    values = draw(st.dictionaries(names, st.one_of(leaf_values(bits), arrays_of(bits)),
                                  max_size=6))
    # Signatures and keys are split among every party and need at least two.
    every_party = len(parties) >= 2 and draw(st.booleans())
    if every_party:
        # s in the lower half, the form in which signatures come back.
        scalar = st.integers(1, GROUP_ORDER // 2).map(lambda n: bytearray(n.to_bytes(32, "big")))
        values["__signature"] = zcc.EcdsaSignature((draw(scalar), draw(scalar)))
        values["__key"] = zcc.EcdsaPrivateKey(draw(scalar))
        returning = parties
    else:
        count = draw(st.integers(degree + 1, len(parties)))
        returning = draw(st.permutations(parties))[:count]
    return bits, parties, degree, values, returning


@BUDGET
@given(masking_cases())
def test_random_values_round_trip(case):
    bits, parties, degree, values, returning = case
    masker = CONSTRUCTORS[bits](degree, parties)
    shares = masker.mask(values)
    jar = masker.build_jar()
    for party_id in returning:
        jar.add_element(party_id, shares[party_id])
    assert masker.unmask(jar) == values


BYTE_LISTS = st.lists(st.integers(0, 255), max_size=34)
ENCRYPTED_TYPES = st.recursive(
    st.sampled_from(
        [T.Integer, T.UnsignedInteger, T.Boolean, T.ShamirShareInteger,
         T.ShamirShareUnsignedInteger, T.ShamirShareBoolean, T.ShamirShareSecretBlob,
         T.EcdsaMessageDigest, T.EcdsaSignature, T.EcdsaPublicKey, T.StoreId]
    ).map(lambda cls: cls()),
    lambda inner: st.one_of(
        st.tuples(inner, st.integers(0, 3)).map(lambda t: T.Array(*t)),
        st.tuples(inner, inner).map(lambda t: T.Tuple(*t)),
    ),
    max_leaves=4,
)
ENCRYPTED_LEAVES = st.one_of(
    BYTE_LISTS.map(V.ShamirShareInteger),
    BYTE_LISTS.map(V.ShamirShareUnsignedInteger),
    BYTE_LISTS.map(V.ShamirShareBoolean),
    BYTE_LISTS.map(V.PublicInteger),
    BYTE_LISTS.map(V.PublicUnsignedInteger),
    BYTE_LISTS.map(V.PublicBoolean),
    BYTE_LISTS.map(V.EcdsaMessageDigest),
    BYTE_LISTS.map(V.EcdsaPublicKey),
    BYTE_LISTS.map(V.StoreId),
    st.tuples(BYTE_LISTS, BYTE_LISTS).map(lambda t: V.EcdsaSignature(*t)),
    st.tuples(st.lists(BYTE_LISTS, max_size=4), st.integers(0, 2**64 - 1)).map(
        lambda t: V.ShamirSharesBlob(*t)
    ),
)
ENCRYPTED_TREES = st.recursive(
    ENCRYPTED_LEAVES,
    lambda inner: st.one_of(
        st.tuples(inner, inner).map(lambda t: V.Tuple(*t)),
        st.tuples(ENCRYPTED_TYPES, st.lists(inner, max_size=4)).map(lambda t: V.Array(*t)),
    ),
    max_leaves=12,
)


@BUDGET
@given(
    st.sampled_from(sorted(PRIMES)),
    st.integers(1, 5),
    st.lists(
        st.tuples(
            st.integers(0, 7),
            st.dictionaries(st.sampled_from(["a", "b", "c"]), ENCRYPTED_TREES, max_size=3),
        ),
        max_size=6,
    ),
)
def test_random_encrypted_trees_give_only_value_or_type_errors(bits, count, entries):
    parties = [zcc.PartyId.from_bytes(bytes([i])) for i in range(1, count + 1)]
    masker = CONSTRUCTORS[bits](count - 1, parties)
    jar = masker.build_jar()
    for byte, values in entries:
        try:
            jar.add_element(zcc.PartyId.from_bytes(bytes([byte])), values)
        except (ValueError, TypeError):
            pass
    try:
        masker.unmask(jar)
    except (ValueError, TypeError):
        pass
