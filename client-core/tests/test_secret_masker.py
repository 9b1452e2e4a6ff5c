"""SecretMasker end to end: constructors, mask, jars, unmask, classification."""

import gc
import itertools

import pytest

import zarnel_client_core as zcc

EncryptedValue = zcc.EncryptedTavexValue
EncryptedType = zcc.EncryptedTavexType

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
WIDTH = {64: 8, 128: 16, 256: 32}
CHUNK = {64: 7, 128: 15, 256: 31}
GROUP_ORDER = 0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEBAAEDCE6AF48A03BBFD25E8CD0364141

BITS = pytest.mark.parametrize("bits", [64, 128, 256])


def party(byte):
    return zcc.PartyId.from_bytes(bytes([byte]))


def parties(count):
    return [party(index + 1) for index in range(count)]


def be32(number):
    return bytearray(number.to_bytes(32, "big"))


def fill_jar(masker, shares, chosen=None):
    jar = masker.build_jar()
    for party_id, values in shares.items():
        if chosen is None or party_id in chosen:
            jar.add_element(party_id, values)
    return jar


def every_kind(bits):
    """A dict holding every clear value kind, at the edges of the prime's signed range."""
    half = PRIMES[bits] // 2
    return {
        "integer": zcc.Integer(-half),
        "unsigned": zcc.UnsignedInteger(PRIMES[bits] - 1),
        "boolean": zcc.Boolean(True),
        "secret_integer": zcc.SecretInteger(half),
        "secret_negative": zcc.SecretInteger(-1),
        "secret_unsigned": zcc.SecretUnsignedInteger(PRIMES[bits] - 1),
        "secret_boolean": zcc.SecretBoolean(False),
        "blob": zcc.SecretBlob(bytearray(range(100))),
        "empty_blob": zcc.SecretBlob(bytearray()),
        "private_key": zcc.EcdsaPrivateKey(be32(GROUP_ORDER - 1)),
        "digest": zcc.EcdsaDigestMessage(bytearray(range(32))),
        "public_key": zcc.EcdsaPublicKey(bytearray([2] + [7] * 32)),
        "signature": zcc.EcdsaSignature((be32(12345), be32(GROUP_ORDER // 2))),
        "store_id": zcc.StoreId(bytearray(range(16))),
        "array": zcc.Array([zcc.SecretInteger(1), zcc.SecretInteger(-2)]),
        "nested": zcc.Array([zcc.Array([zcc.Integer(3)]), zcc.Array([zcc.Integer(4)])]),
    }


class TestConstruction:
    def test_docstrings_and_signatures(self):
        masker = zcc.SecretMasker
        assert masker.__doc__ == "A secret masker.\n\nThis allows masking and unmasking secrets."
        for bits in (64, 128, 256):
            constructor = getattr(masker, f"new_{bits}_bit_safe_prime")
            assert constructor.__text_signature__ == "(polynomial_degree, parties)"
            assert constructor.__doc__ == (
                f"Construct a new masker that uses a {bits} bit safe prime under the hood."
            )
        assert masker.mask.__text_signature__ == "($self, values)"
        assert masker.mask.__doc__ == "Mask a set of values."
        assert masker.unmask.__text_signature__ == "($self, jar)"
        assert masker.unmask.__doc__ == "Unmask a set of values."
        assert masker.classify_values.__text_signature__ == "($self, values)"
        assert masker.classify_values.__doc__ == (
            "Classify the given cleartext values.\n\nThis allows getting the totals per value "
            "type which is a required parameter when storing values."
        )
        assert masker.build_jar.__text_signature__ == "($self)"
        assert masker.build_jar.__doc__ == "Build a party jar for this masker."

    @BITS
    def test_degree_bounds(self, bits):
        CONSTRUCTORS[bits](2, parties(3))
        for degree, party_list in [(3, parties(3)), (0, []), (5, [])]:
            with pytest.raises(ValueError) as error:
                CONSTRUCTORS[bits](degree, party_list)
            assert str(error.value) == (
                "creating new secret masker failed: "
                "polynomial degree too high for provided parties"
            )

    @BITS
    def test_party_limit(self, bits):
        CONSTRUCTORS[bits](1, parties(254))
        with pytest.raises(ValueError) as error:
            CONSTRUCTORS[bits](1, parties(255))
        assert str(error.value) == "creating new secret masker failed: too many parties"

    @BITS
    def test_repeated_party_refused(self, bits):
        with pytest.raises(ValueError) as error:
            CONSTRUCTORS[bits](1, [party(1), party(2), party(1)])
        assert str(error.value) == (
            "creating new secret masker failed: party 01 appears more than once"
        )

    def test_argument_errors(self):
        new = zcc.SecretMasker.new_64_bit_safe_prime
        with pytest.raises(OverflowError):
            new(-1, parties(3))
        with pytest.raises(OverflowError):
            new(2**64, parties(3))
        with pytest.raises(TypeError) as error:
            new(1.5, parties(3))
        assert str(error.value).startswith("argument 'polynomial_degree': ")
        with pytest.raises(TypeError) as error:
            new(1, "abc")
        assert str(error.value) == (
            "argument 'parties': 'str' object cannot be taken as a sequence of items"
        )
        with pytest.raises(TypeError) as error:
            new(1, 5)
        assert str(error.value) == "argument 'parties': 'int' object cannot be converted to 'Sequence'"
        with pytest.raises(TypeError) as error:
            new(1, [party(1), b"\x02"])
        assert str(error.value) == (
            "argument 'parties': 'bytes' object cannot be converted to 'PartyId'"
        )
        with pytest.raises(TypeError):
            new(1)
        # Keywords and any sequence of ids.
        masker = new(polynomial_degree=1, parties=tuple(parties(2)))
        assert masker.mask({}) == {party(1): {}, party(2): {}}

    def test_no_constructor(self):
        with pytest.raises(TypeError) as error:
            zcc.SecretMasker()
        assert str(error.value) == "No constructor defined for SecretMasker"


class TestMaskUnmask:
    @BITS
    def test_round_trip_every_kind(self, bits):
        party_list = parties(3)
        masker = CONSTRUCTORS[bits](1, list(reversed(party_list)))
        values = every_kind(bits)
        shares = masker.mask(values)

        assert set(shares) == set(party_list)
        width = WIDTH[bits]
        for index, party_id in enumerate(party_list):
            mine = shares[party_id]
            assert set(mine) == set(values)
            for name in ("secret_integer", "secret_negative"):
                assert type(mine[name]) is EncryptedValue.ShamirShareInteger
                assert len(mine[name].value) == width
            assert type(mine["secret_unsigned"]) is EncryptedValue.ShamirShareUnsignedInteger
            assert type(mine["secret_boolean"]) is EncryptedValue.ShamirShareBoolean
            assert type(mine["integer"]) is EncryptedValue.PublicInteger
            assert type(mine["unsigned"]) is EncryptedValue.PublicUnsignedInteger
            assert type(mine["boolean"]) is EncryptedValue.PublicBoolean
            assert mine["boolean"].value == [1] + [0] * (width - 1)

            blob = mine["blob"]
            assert type(blob) is EncryptedValue.ShamirSharesBlob
            assert blob.original_size == 100
            assert len(blob.values) == -(-100 // CHUNK[bits])
            assert all(len(chunk) == width for chunk in blob.values)
            assert mine["empty_blob"].values == [] and mine["empty_blob"].original_size == 0

            key = mine["private_key"]
            assert type(key) is EncryptedValue.EcdsaPrivateKey
            assert key.i == index  # share k to the k-th party in ascending order
            assert len(key.x) == 32 and len(key.shared_public_key) == 33
            assert [len(point) for point in key.public_shares] == [33, 33, 33]

            signature = mine["signature"]
            assert type(signature) is EncryptedValue.EcdsaSignature
            assert len(signature.r) == 32 and len(signature.sigma) == 32

            assert type(mine["digest"]) is EncryptedValue.EcdsaMessageDigest
            assert type(mine["public_key"]) is EncryptedValue.EcdsaPublicKey
            assert type(mine["store_id"]) is EncryptedValue.StoreId

            array = mine["array"]
            assert type(array) is EncryptedValue.Array
            assert type(array.inner_type) is EncryptedType.ShamirShareInteger
            assert [type(element) for element in array.values] == [
                EncryptedValue.ShamirShareInteger
            ] * 2
            nested = mine["nested"].inner_type
            assert type(nested) is EncryptedType.Array and nested.size == 1
            assert type(nested.inner_type) is EncryptedType.Integer

        first, *others = (shares[party_id] for party_id in party_list)
        for other in others:
            for name in ("integer", "unsigned", "boolean", "digest", "public_key", "store_id"):
                assert other[name].value == first[name].value
            assert other["private_key"].shared_public_key == first["private_key"].shared_public_key
            assert other["private_key"].public_shares == first["private_key"].public_shares
            assert other["signature"].r == first["signature"].r
            assert other["secret_integer"].value != first["secret_integer"].value

        assert masker.unmask(fill_jar(masker, shares)) == values

    def test_public_values_are_little_endian_field_elements(self):
        masker = CONSTRUCTORS[128](1, parties(2))
        shares = masker.mask({"x": zcc.Integer(-1), "y": zcc.UnsignedInteger(258)})
        for values in shares.values():
            assert values["x"].value == list((PRIMES[128] - 1).to_bytes(16, "little"))
            assert values["y"].value == [2, 1] + [0] * 14

    def test_signature_comes_back_low_s(self):
        masker = CONSTRUCTORS[64](1, parties(2))
        high = zcc.EcdsaSignature((be32(7), be32(GROUP_ORDER - 5)))
        result = masker.unmask(fill_jar(masker, masker.mask({"s": high})))
        assert result["s"] == zcc.EcdsaSignature((be32(7), be32(5)))

    @BITS
    def test_masking_twice_differs_and_unmasks_equal(self, bits):
        masker = CONSTRUCTORS[bits](2, parties(4))
        values = {"a": zcc.SecretInteger(42), "b": zcc.SecretBlob(bytearray(b"hello world"))}
        one, two = masker.mask(values), masker.mask(values)
        assert one[party(1)]["a"].value != two[party(1)]["a"].value
        assert one[party(1)]["b"].values != two[party(1)]["b"].values
        assert masker.unmask(fill_jar(masker, one)) == values
        assert masker.unmask(fill_jar(masker, two)) == values

    def test_empty_dict(self):
        masker = CONSTRUCTORS[64](1, parties(3))
        assert masker.mask({}) == {party_id: {} for party_id in parties(3)}
        assert masker.unmask(masker.build_jar()) == {}

    def test_jar_is_unmasked_on_a_copy(self):
        masker = CONSTRUCTORS[64](1, parties(3))
        values = {"x": zcc.SecretUnsignedInteger(9)}
        jar = fill_jar(masker, masker.mask(values))
        assert masker.unmask(jar) == values
        assert masker.unmask(jar) == values
        assert masker.build_jar() is not masker.build_jar()

    def test_mask_argument_errors(self):
        masker = CONSTRUCTORS[64](1, parties(3))
        with pytest.raises(TypeError) as error:
            masker.mask([zcc.SecretInteger(1)])
        assert str(error.value) == "argument 'values': 'list' object cannot be converted to 'PyDict'"
        with pytest.raises(ValueError) as error:
            masker.mask({"x": 5})
        assert str(error.value) == "Unsupported TavexValue variant for conversion to PyObject"
        with pytest.raises(TypeError) as error:
            masker.mask({1: zcc.Integer(1)})
        assert str(error.value) == "'int' object cannot be converted to 'PyString'"
        with pytest.raises(TypeError) as error:
            masker.unmask({})
        assert str(error.value) == "argument 'jar': 'dict' object cannot be converted to 'PartyJar'"

    @BITS
    def test_integer_outside_the_field(self, bits):
        masker = CONSTRUCTORS[bits](1, parties(3))
        half = PRIMES[bits] // 2
        masker.mask({"x": zcc.SecretInteger(-half), "y": zcc.SecretUnsignedInteger(PRIMES[bits] - 1)})
        for value in (
            zcc.SecretInteger(half + 1),
            zcc.SecretInteger(-half - 1),
            zcc.Integer(half + 1),
            zcc.SecretUnsignedInteger(PRIMES[bits]),
        ):
            # A leaf of its own and a leaf inside a tree fail alike.
            for values in ({"x": value}, {"x": zcc.Array([value])}):
                with pytest.raises(ValueError) as error:
                    masker.mask(values)
                assert str(error.value) == "masking failed: overflow"

    @BITS
    def test_party_dicts_keep_the_input_order(self, bits):
        masker = CONSTRUCTORS[bits](2, parties(4))
        values = every_kind(bits)
        values = {name: values[name] for name in reversed(list(values))}
        shares = masker.mask(values)
        for party_values in shares.values():
            assert list(party_values) == list(values)
            assert all(isinstance(value, EncryptedValue) for value in party_values.values())
        assert masker.unmask(fill_jar(masker, shares)) == values

    def test_dict_subclass_accepted(self):
        class Values(dict):
            pass

        masker = CONSTRUCTORS[64](1, parties(2))
        shares = masker.mask(Values(x=zcc.SecretInteger(3)))
        assert masker.unmask(fill_jar(masker, shares)) == {"x": zcc.SecretInteger(3)}

    def test_str_subclass_names_become_plain_str(self):
        class Name(str):
            def __hash__(self):
                return 0

        masker = CONSTRUCTORS[64](1, parties(2))
        values = {Name("a"): zcc.SecretInteger(3), "b": zcc.Integer(4)}
        shares = masker.mask(values)
        for party_values in shares.values():
            assert [type(name) for name in party_values] == [str, str]
            assert list(party_values) == ["a", "b"]
        assert masker.unmask(fill_jar(masker, shares)) == {
            "a": zcc.SecretInteger(3),
            "b": zcc.Integer(4),
        }

    def test_input_changed_by_a_collection_during_masking(self):
        # Collections run while masking allocates; a callback that changes the caller's dict
        # then must not change what is masked, nor leave a clear value in a party's dict.
        masker = CONSTRUCTORS[64](1, parties(3))
        values = {f"v{index}": zcc.SecretInteger(index) for index in range(200)}
        expected = dict(values)

        def meddle(phase, info):
            values.pop("v0", None)
            values["planted"] = zcc.SecretInteger(7)

        threshold = gc.get_threshold()
        gc.callbacks.append(meddle)
        gc.set_threshold(1)
        try:
            shares = masker.mask(values)
        finally:
            gc.set_threshold(*threshold)
            gc.callbacks.remove(meddle)
        for party_values in shares.values():
            assert list(party_values) == list(expected)
            assert all(isinstance(value, EncryptedValue) for value in party_values.values())
        assert masker.unmask(fill_jar(masker, shares)) == expected


class TestThreshold:
    @BITS
    def test_any_degree_plus_one_parties_recover(self, bits):
        party_list = parties(5)
        masker = CONSTRUCTORS[bits](2, party_list)
        values = {
            "x": zcc.SecretInteger(-77),
            "b": zcc.SecretBlob(bytearray(b"threshold" * 5)),
            "p": zcc.Integer(5),
            "a": zcc.Array([zcc.SecretBoolean(True), zcc.SecretBoolean(False)]),
        }
        shares = masker.mask(values)
        for chosen in itertools.combinations(party_list, 3):
            assert masker.unmask(fill_jar(masker, shares, chosen)) == values
        for chosen in itertools.combinations(party_list, 4):
            assert masker.unmask(fill_jar(masker, shares, chosen)) == values

    @BITS
    def test_too_few_parties_fail(self, bits):
        party_list = parties(5)
        masker = CONSTRUCTORS[bits](2, party_list)
        shares = masker.mask({"x": zcc.SecretInteger(1)})
        for chosen in itertools.combinations(party_list, 2):
            with pytest.raises(ValueError) as error:
                masker.unmask(fill_jar(masker, shares, chosen))
            assert str(error.value) == (
                "unmasking failed: SecretInteger could not be recovered from shares"
            )

    def test_ecdsa_needs_every_party(self):
        party_list = parties(3)
        masker = CONSTRUCTORS[64](1, party_list)
        shares = masker.mask({"k": zcc.EcdsaPrivateKey(be32(5))})
        with pytest.raises(ValueError) as error:
            masker.unmask(fill_jar(masker, shares, party_list[:2]))
        assert str(error.value).startswith("unmasking failed: ")


class TestUnmaskFailures:
    def test_tampered_public_copy(self):
        masker = CONSTRUCTORS[64](1, parties(3))
        shares = masker.mask({"x": zcc.Integer(5)})
        shares[party(2)]["x"] = EncryptedValue.PublicInteger(bytes([6] + [0] * 7))
        with pytest.raises(ValueError) as error:
            masker.unmask(fill_jar(masker, shares))
        assert str(error.value) == "unmasking failed: provided encrypted Integer do not match"

    def test_wrong_prime_jar(self):
        party_list = parties(3)
        small = CONSTRUCTORS[64](1, party_list)
        large = CONSTRUCTORS[256](1, party_list)
        shares = small.mask({"x": zcc.SecretInteger(3)})
        with pytest.raises(ValueError) as error:
            large.unmask(fill_jar(small, shares))
        assert str(error.value) == "unmasking failed: modulo mismatch"
        # The same bytes tagged by the large masker's jar have the wrong width.
        with pytest.raises(ValueError) as error:
            large.unmask(fill_jar(large, shares))
        assert str(error.value) == "unmasking failed: invalid value length"

    def test_duplicate_party_in_jar(self):
        masker = CONSTRUCTORS[64](1, parties(3))
        shares = masker.mask({"x": zcc.SecretInteger(3)})
        jar = fill_jar(masker, shares)
        with pytest.raises(ValueError) as error:
            jar.add_element(party(1), shares[party(2)])
        assert str(error.value) == (
            "adding element into party jar failed: party 01 already provided element"
        )
        assert masker.unmask(jar) == {"x": zcc.SecretInteger(3)}

    def test_exact_texts_of_refused_share_sets(self):
        masker = CONSTRUCTORS[64](1, parties(3))
        shares = masker.mask({"b": zcc.SecretBlob(bytearray(20)), "x": zcc.SecretInteger(3)})
        blob = shares[party(2)]["b"]
        shorter = EncryptedValue.ShamirSharesBlob(blob.values[:-1], blob.original_size)
        relabelled = EncryptedValue.ShamirShareBoolean(shares[party(2)]["x"].value)
        empty = EncryptedValue.Array(EncryptedType.ShamirShareInteger(), [])
        cases = [
            ({"b": shorter}, "wrong blob size"),
            ({"x": relabelled}, "invalid type: ShamirShareBoolean"),
        ]
        for replacement, text in cases:
            tampered = {owner: dict(values) for owner, values in shares.items()}
            tampered[party(2)].update(replacement)
            with pytest.raises(ValueError) as error:
                masker.unmask(fill_jar(masker, tampered))
            assert str(error.value) == "unmasking failed: " + text
        jar = masker.build_jar()
        for owner in parties(3):
            jar.add_element(owner, {"a": empty})
        with pytest.raises(ValueError) as error:
            masker.unmask(jar)
        assert str(error.value) == "unmasking failed: only a non-empty vector is allowed"

    def test_blob_below_the_threshold(self):
        party_list = parties(5)
        masker = CONSTRUCTORS[64](2, party_list)
        shares = masker.mask({"b": zcc.SecretBlob(bytearray(b"threshold"))})
        with pytest.raises(ValueError) as error:
            masker.unmask(fill_jar(masker, shares, party_list[:2]))
        assert str(error.value) == "unmasking failed: blob could not be recovered from shares"

    def test_unmasked_tuple_has_no_class(self):
        masker = CONSTRUCTORS[64](1, parties(2))
        shares = masker.mask({"a": zcc.SecretInteger(1), "b": zcc.SecretInteger(2)})
        jar = masker.build_jar()
        for party_id, values in shares.items():
            jar.add_element(party_id, {"t": EncryptedValue.Tuple(values["a"], values["b"])})
        with pytest.raises(ValueError) as error:
            masker.unmask(jar)
        assert str(error.value) == "Unsupported TavexValue variant for conversion to PyObject"


class TestClassification:
    def test_empty(self):
        result = CONSTRUCTORS[64](1, parties(2)).classify_values({})
        assert (result.shares, result.public, result.ecdsa_private_key_shares) == (0, 0, 0)
        assert repr(result) == (
            "TavexValuesClassification(shares='0', public='0', ecdsa_private_key_shares='0')"
        )
        assert str(result) == repr(result)

    @pytest.mark.parametrize("bits,blob_shares", [(64, 3), (128, 2), (256, 1)])
    def test_blob_chunks_follow_the_prime(self, bits, blob_shares):
        masker = CONSTRUCTORS[bits](1, parties(2))
        result = masker.classify_values({"blob": zcc.SecretBlob(bytearray(20))})
        assert result.shares == blob_shares

    def test_counts(self):
        masker = CONSTRUCTORS[64](1, parties(2))
        values = every_kind(64)
        result = masker.classify_values(values)
        # 4 secret numbers, 2 array elements and 15 + 0 blob chunks; 3 public numbers,
        # digest, public key, store id and the 2 nested integers; 1 key.
        assert (result.shares, result.public, result.ecdsa_private_key_shares) == (21, 8, 1)
        assert repr(result) == (
            "TavexValuesClassification(shares='21', public='8', ecdsa_private_key_shares='1')"
        )
        blob_array = zcc.Array([zcc.SecretBlob(bytearray(50))])
        assert masker.classify_values({"a": blob_array}).shares == 0

    def test_shape(self):
        cls = zcc.TavexValuesClassification
        assert cls.__doc__ == "A classification of Tavex values."
        assert cls.shares.__doc__ == "The number of shares"
        assert cls.public.__doc__ == "The number of public values"
        assert cls.ecdsa_private_key_shares.__doc__ == "The number of ecdsa key shares"
        with pytest.raises(TypeError) as error:
            cls()
        assert str(error.value) == "No constructor defined for TavexValuesClassification"
        masker = CONSTRUCTORS[64](1, parties(2))
        one = masker.classify_values({"x": zcc.SecretInteger(1)})
        two = masker.classify_values({"x": zcc.SecretInteger(1)})
        assert one.shares == two.shares == 1 and one != two
        with pytest.raises(AttributeError):
            one.shares = 5
        assert one.shares == 1
        assert not hasattr(one, "ecdsa_signature_shares")

    def test_classify_argument_errors(self):
        masker = CONSTRUCTORS[64](1, parties(2))
        with pytest.raises(TypeError) as error:
            masker.classify_values(3)
        assert str(error.value) == "argument 'values': 'int' object cannot be converted to 'PyDict'"
