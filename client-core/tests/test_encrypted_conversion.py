"""Encrypted value objects turned into share trees (through PartyJar.add_element) and back."""

import pytest

import zarnel_client_core as zcc

EncryptedValue = zcc.EncryptedTavexValue
EncryptedType = zcc.EncryptedTavexType

GROUP_ORDER = 0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEBAAEDCE6AF48A03BBFD25E8CD0364141
FIELD_PRIME = 2**256 - 2**32 - 977  # of secp256k1's coordinates


def party(byte):
    return zcc.PartyId.from_bytes(bytes([byte]))


PARTIES = [party(1), party(2), party(3)]


@pytest.fixture
def masker():
    return zcc.SecretMasker.new_64_bit_safe_prime(1, PARTIES)


@pytest.fixture
def key_shares(masker):
    """The three parties' shares of one private key, as dicts of their fields."""
    key = zcc.EcdsaPrivateKey(bytearray((1234567).to_bytes(32, "big")))
    shares = masker.mask({"k": key})
    return [
        {
            "i": share.i,
            "x": share.x,
            "shared_public_key": share.shared_public_key,
            "public_shares": share.public_shares,
        }
        for share in (shares[party_id]["k"] for party_id in PARTIES)
    ]


def add(masker, value):
    masker.build_jar().add_element(party(1), {"v": value})


def refused(masker, value, exception=ValueError):
    with pytest.raises(exception) as error:
        add(masker, value)
    return str(error.value)


def uncompressed(point):
    """The 65-byte SEC 1 form of a compressed secp256k1 point."""
    x = int.from_bytes(bytes(point[1:]), "big")
    y = pow((x**3 + 7) % FIELD_PRIME, (FIELD_PRIME + 1) // 4, FIELD_PRIME)
    if y % 2 != point[0] % 2:
        y = FIELD_PRIME - y
    return b"\x04" + x.to_bytes(32, "big") + y.to_bytes(32, "big")


def key_share(fields, **changes):
    return EncryptedValue.EcdsaPrivateKey(**{**fields, **changes})


class TestFixedLengths:
    @pytest.mark.parametrize(
        "cls,good,message",
        [
            (EncryptedValue.EcdsaMessageDigest, 32, "invalid digest message length"),
            (EncryptedValue.EcdsaPublicKey, 33, "invalid public key length"),
            (EncryptedValue.StoreId, 16, "invalid store id length"),
        ],
    )
    def test_lengths(self, masker, cls, good, message):
        add(masker, cls(bytes(good)))
        for length in (0, good - 1, good + 1):
            assert refused(masker, cls(bytes(length))) == message

    def test_public_key_bytes_are_not_read_as_a_point(self, masker):
        add(masker, EncryptedValue.EcdsaPublicKey(bytes(33)))

    def test_numbers_of_any_length_are_accepted_until_unmasking(self, masker):
        jar = masker.build_jar()
        for party_id in PARTIES:
            jar.add_element(party_id, {"v": EncryptedValue.ShamirShareInteger(bytes(3))})
        with pytest.raises(ValueError) as error:
            masker.unmask(jar)
        assert str(error.value) == "unmasking failed: invalid value length"
        add(masker, EncryptedValue.ShamirSharesBlob([b"", bytes(40)], 3))

    @pytest.mark.parametrize("length", [0, 7, 9, 32, 33, 100])
    @pytest.mark.parametrize(
        "cls",
        [
            EncryptedValue.ShamirShareInteger,
            EncryptedValue.ShamirShareUnsignedInteger,
            EncryptedValue.ShamirShareBoolean,
            EncryptedValue.PublicInteger,
            EncryptedValue.PublicUnsignedInteger,
            EncryptedValue.PublicBoolean,
        ],
    )
    def test_wrong_lengths_fail_at_unmasking(self, masker, cls, length):
        jar = masker.build_jar()
        for party_id in PARTIES:
            jar.add_element(party_id, {"v": cls(bytes(length))})
        with pytest.raises(ValueError) as error:
            masker.unmask(jar)
        assert str(error.value) == "unmasking failed: invalid value length"


class TestSignatureShares:
    def test_short_and_zero_scalars_are_accepted(self, masker):
        add(masker, EncryptedValue.EcdsaSignature(b"\x01", b""))
        add(masker, EncryptedValue.EcdsaSignature(bytes(32), bytes(32)))

    @pytest.mark.parametrize(
        "r,sigma,message",
        [
            (bytes(33), bytes(32), "invalid signature r: invalid scalar"),
            (GROUP_ORDER.to_bytes(32, "little"), b"", "invalid signature r: invalid scalar"),
            (bytes(32), bytes(33), "invalid signature sigma: invalid scalar"),
            (b"\x01", GROUP_ORDER.to_bytes(32, "little"), "invalid signature sigma: invalid scalar"),
            (bytes(33), bytes(33), "invalid signature r: invalid scalar"),
        ],
    )
    def test_bad_scalars(self, masker, r, sigma, message):
        assert refused(masker, EncryptedValue.EcdsaSignature(r, sigma)) == message

    def test_largest_scalar_accepted(self, masker):
        add(masker, EncryptedValue.EcdsaSignature((GROUP_ORDER - 1).to_bytes(32, "little"), b"\x05"))


class TestKeyShares:
    def test_masked_shares_convert_back(self, masker, key_shares):
        for fields in key_shares:
            add(masker, key_share(fields))

    def test_points(self, masker, key_shares):
        fields = key_shares[0]
        not_a_point = bytes([2]) + (FIELD_PRIME + 1).to_bytes(32, "big")
        cases = [
            ({"shared_public_key": bytes(33)}, "point is zero"),
            ({"shared_public_key": b""}, "point is zero"),
            ({"shared_public_key": b"\x00"}, "point is zero"),
            ({"shared_public_key": not_a_point}, "invalid bytes"),
            ({"shared_public_key": fields["shared_public_key"][:32]}, "invalid bytes"),
            ({"public_shares": [fields["public_shares"][0], bytes(33)]}, "point is zero"),
            ({"public_shares": [not_a_point]}, "invalid bytes"),
            # The shared key is read first.
            ({"shared_public_key": bytes(33), "public_shares": [not_a_point]}, "point is zero"),
        ]
        for changes, message in cases:
            assert refused(masker, key_share(fields, **changes)) == message, changes

    def test_secret_share(self, masker, key_shares):
        fields = key_shares[0]
        cases = [
            ({"x": bytes(32)}, "scalar is zero"),
            ({"x": b""}, "scalar is zero"),
            ({"x": bytes(33)}, "invalid bytes"),
            ({"x": GROUP_ORDER.to_bytes(32, "little")}, "invalid bytes"),
            # The points are read before the secret share.
            ({"x": bytes(32), "shared_public_key": bytes(33)}, "point is zero"),
        ]
        for changes, message in cases:
            assert refused(masker, key_share(fields, **changes)) == message, changes

    def test_uncompressed_points_are_read(self, masker, key_shares):
        # 65-byte SEC 1 points decode too; masking itself always writes 33 bytes.
        fields = key_shares[1]
        add(
            masker,
            key_share(
                fields,
                shared_public_key=uncompressed(fields["shared_public_key"]),
                public_shares=[uncompressed(point) for point in fields["public_shares"]],
            ),
        )

    def test_validation(self, masker, key_shares):
        first, second, _ = key_shares
        cases = [
            {"x": second["x"]},  # x does not match public_shares[i]
            {"i": 3},  # index not below the number of public shares
            {"i": 65535},
            {"public_shares": [first["public_shares"][0]]},  # fewer than two shares
            {"public_shares": first["public_shares"][:2]},  # sum is not the shared key
            {"shared_public_key": first["public_shares"][0]},
            {"i": 1},
        ]
        for changes in cases:
            assert refused(masker, key_share(first, **changes)) == "validation error", changes
        add(masker, key_share(second))


class TestCompounds:
    def test_empty_array_converts(self, masker):
        add(masker, EncryptedValue.Array(EncryptedType.ShamirShareInteger(), []))

    def test_inhomogeneous_array(self, masker):
        value = EncryptedValue.Array(
            EncryptedType.ShamirShareInteger(),
            [EncryptedValue.ShamirShareInteger(bytes(8)), EncryptedValue.PublicInteger(bytes(8))],
        )
        assert refused(masker, value) == (
            "failed to create array: "
            "only a vector with homogeneous types (same type variant) is allowed"
        )

    def test_array_type_size_must_match(self, masker):
        inner = EncryptedType.Array(EncryptedType.Boolean(), 2)
        element = EncryptedValue.Array(EncryptedType.Boolean(), [EncryptedValue.PublicBoolean(b"\x01")])
        assert refused(masker, EncryptedValue.Array(inner, [element])).startswith(
            "failed to create array: "
        )
        good = EncryptedType.Array(EncryptedType.Boolean(), 1)
        add(masker, EncryptedValue.Array(good, [element]))

    def test_inner_type_of_another_class(self, masker):
        bad_types = [
            EncryptedType.Array("text", 1),
            EncryptedType.Tuple(EncryptedType.Integer(), 5),
            EncryptedType.Array(EncryptedType.Tuple(EncryptedValue.PublicInteger(b""), EncryptedType.Integer()), 1),
        ]
        expected = [
            "'str' object cannot be converted to 'EncryptedTavexType'",
            "'int' object cannot be converted to 'EncryptedTavexType'",
            "'EncryptedTavexValue_PublicInteger' object cannot be converted to 'EncryptedTavexType'",
        ]
        for inner, message in zip(bad_types, expected):
            assert refused(masker, EncryptedValue.Array(inner, []), TypeError) == message

    def test_tuple_members_are_converted_in_order(self, masker):
        bad = EncryptedValue.StoreId(b"")
        value = EncryptedValue.Tuple(EncryptedValue.EcdsaMessageDigest(b""), bad)
        assert refused(masker, value) == "invalid digest message length"
        add(masker, EncryptedValue.Tuple(EncryptedValue.PublicInteger(b"1"), EncryptedValue.StoreId(bytes(16))))

    def test_every_type_variant_converts(self, masker):
        field_less = [
            "Integer",
            "UnsignedInteger",
            "Boolean",
            "ShamirShareInteger",
            "ShamirShareUnsignedInteger",
            "ShamirShareBoolean",
            "ShamirShareSecretBlob",
            "EcdsaMessageDigest",
            "EcdsaSignature",
            "EcdsaPrivateKey",
            "EcdsaPublicKey",
            "StoreId",
        ]
        for name in field_less:
            add(masker, EncryptedValue.Array(getattr(EncryptedType, name)(), []))
        pair = EncryptedType.Tuple(EncryptedType.Integer(), EncryptedType.ShamirShareSecretBlob())
        add(masker, EncryptedValue.Array(EncryptedType.Array(pair, 2**64 - 1), []))

    def test_masked_compound_types_come_back(self, masker):
        values = {
            "a": zcc.Array([zcc.Array([zcc.SecretBlob(bytearray(3))]), zcc.Array([zcc.SecretBlob(bytearray())])]),
            "b": zcc.Array([zcc.EcdsaDigestMessage(bytearray(32))]),
        }
        shares = masker.mask(values)
        inner = shares[party(1)]["a"].inner_type
        assert type(inner) is EncryptedType.Array and inner.size == 1
        assert type(inner.inner_type) is EncryptedType.ShamirShareSecretBlob
        assert type(shares[party(1)]["b"].inner_type) is EncryptedType.EcdsaMessageDigest
        jar = masker.build_jar()
        for party_id, party_values in shares.items():
            jar.add_element(party_id, party_values)
        assert masker.unmask(jar) == values


class TestDepth:
    DEPTH_ERROR = "maximum recursion depth of 100 exceeded"

    @staticmethod
    def tuples(depth):
        value = EncryptedValue.PublicInteger(bytes(8))
        for _ in range(depth - 1):
            value = EncryptedValue.Tuple(value, EncryptedValue.PublicInteger(bytes(8)))
        return value

    @staticmethod
    def arrays(depth):
        value = EncryptedValue.PublicInteger(bytes(8))
        kind = EncryptedType.Integer()
        for _ in range(depth - 1):
            value = EncryptedValue.Array(kind, [value])
            kind = EncryptedType.Array(kind, 1)
        return value

    @pytest.mark.parametrize("build", ["tuples", "arrays"])
    def test_depth_limit(self, masker, build):
        make = getattr(self, build)
        add(masker, make(100))
        with pytest.raises(ValueError) as error:
            add(masker, make(101))
        assert str(error.value) == self.DEPTH_ERROR

    @pytest.mark.parametrize("extra", [1, 100_000])
    def test_deep_type_objects(self, masker, extra):
        kind = EncryptedType.Integer()
        for _ in range(99):
            kind = EncryptedType.Tuple(kind, EncryptedType.Boolean())
        add(masker, EncryptedValue.Array(kind, []))
        with pytest.raises(ValueError) as error:
            for _ in range(extra):
                kind = EncryptedType.Array(kind, 1)
            add(masker, EncryptedValue.Array(kind, []))
        assert str(error.value) == self.DEPTH_ERROR


class TestSharedObjects:
    """Tuple members and nested types are shared objects: a few of them can stand for a huge
    tree. The conversion expands them only within a bound."""

    EXPANSION_ERROR = "shared objects expand to too many elements"

    def test_shared_members_convert(self, masker):
        leaf = EncryptedValue.PublicInteger(bytes(8))
        value = EncryptedValue.Tuple(leaf, leaf)
        kind = EncryptedType.Integer()
        for _ in range(10):
            value = EncryptedValue.Tuple(value, value)
            kind = EncryptedType.Tuple(kind, kind)
        add(masker, value)
        add(masker, EncryptedValue.Array(kind, []))

    def test_value_graph_of_exponential_size(self, masker):
        value = EncryptedValue.PublicInteger(bytes(8))
        for _ in range(60):
            value = EncryptedValue.Tuple(value, value)
        with pytest.raises(ValueError) as error:
            add(masker, value)
        assert str(error.value) == self.EXPANSION_ERROR

    def test_type_graph_of_exponential_size(self, masker):
        kind = EncryptedType.Integer()
        for _ in range(60):
            kind = EncryptedType.Tuple(kind, kind)
        with pytest.raises(ValueError) as error:
            add(masker, EncryptedValue.Array(kind, []))
        assert str(error.value) == self.EXPANSION_ERROR

    def test_large_arrays_of_shared_types_convert(self, masker):
        # Every element refers to the same nested type object: linear, so accepted.
        inner = EncryptedType.Array(EncryptedType.Integer(), 1)
        element = EncryptedValue.Array(inner, [EncryptedValue.Array(EncryptedType.Integer(), [EncryptedValue.PublicInteger(bytes(8))])])
        add(masker, EncryptedValue.Array(EncryptedType.Array(inner, 1), [element] * 50_000))
