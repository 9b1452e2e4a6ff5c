import pytest

import zarnel_client_core as zcc

V = zcc.EncryptedTavexValue


def party(byte):
    return zcc.PartyId.from_bytes(bytes([byte]))


@pytest.fixture
def masker():
    return zcc.SecretMasker.new_64_bit_safe_prime(1, [party(1), party(2), party(3)])


@pytest.fixture
def jar(masker):
    return masker.build_jar()


class TestClass:
    def test_shape(self, jar):
        assert type(jar) is zcc.PartyJar
        assert zcc.PartyJar.__module__ == "builtins"
        assert zcc.PartyJar.__doc__ == "A jar where every party puts an element."
        assert zcc.PartyJar.add_element.__text_signature__ == "($self, party, values)"
        assert zcc.PartyJar.add_element.__doc__ is None
        with pytest.raises(TypeError, match="^No constructor defined for PartyJar$"):
            zcc.PartyJar()
        with pytest.raises(TypeError):
            type("Sub", (zcc.PartyJar,), {})


class TestAddElement:
    @pytest.mark.parametrize(
        "party_arg,values,message",
        [
            (1, {}, "argument 'party': 'int' object cannot be converted to 'PartyId'"),
            (None, {}, "argument 'party': 'NoneType' object cannot be converted to 'PartyId'"),
            ("p", [], "argument 'party': 'str' object cannot be converted to 'PartyId'"),
            ("ok", [], "argument 'values': 'list' object cannot be converted to 'PyDict'"),
            ("ok", {1: V.PublicInteger(b"")}, "argument 'values': 'int' object cannot be converted to 'PyString'"),
            ("ok", {"a": zcc.Integer(1)}, "argument 'values': 'Integer' object cannot be converted to 'EncryptedTavexValue'"),
        ],
    )
    def test_argument_types(self, jar, party_arg, values, message):
        with pytest.raises(TypeError) as error:
            jar.add_element(party(1) if party_arg == "ok" else party_arg, values)
        assert str(error.value) == message
        jar.add_element(party(1), {})  # the jar was left unchanged

    def test_binding(self, jar):
        assert jar.add_element(values={}, party=party(1)) is None
        with pytest.raises(TypeError) as error:
            jar.add_element(party(2))
        assert str(error.value) == (
            "PartyJar.add_element() missing 1 required positional argument: 'values'"
        )

    def test_duplicate_party(self, jar):
        jar.add_element(party(0xAB), {})
        with pytest.raises(ValueError) as error:
            jar.add_element(party(0xAB), {"x": V.PublicInteger(bytes(8))})
        assert str(error.value) == "adding element into party jar failed: party ab already provided element"

    def test_malformed_value_leaves_the_jar_without_the_party(self, jar):
        with pytest.raises(ValueError, match="^invalid digest message length$"):
            jar.add_element(party(1), {"good": V.PublicInteger(bytes(8)), "bad": V.EcdsaMessageDigest(bytes(31))})
        jar.add_element(party(1), {"good": V.PublicInteger(bytes(8))})

    def test_more_parties_than_made_for(self, jar):
        for byte in range(1, 10):
            jar.add_element(party(byte), {})

    def test_first_map_is_kept(self, masker):
        shares = masker.mask({"n": zcc.Integer(41)})
        jar = masker.build_jar()
        for party_id, values in shares.items():
            jar.add_element(party_id, values)
        first = next(iter(shares))
        with pytest.raises(ValueError):
            jar.add_element(first, {"n": V.PublicInteger(bytes(8))})
        assert masker.unmask(jar) == {"n": zcc.Integer(41)}
        # Unmasking reads the jar only: it can be unmasked again.
        assert masker.unmask(jar) == {"n": zcc.Integer(41)}
