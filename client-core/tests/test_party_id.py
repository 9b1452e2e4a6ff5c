import os
import subprocess
import sys

import pytest

import zarnel_client_core as zcc

PartyId = zcc.PartyId

SAMPLES = [b"", b"\x00", b"\x01\xab", b"party-1", bytes(range(7)), bytes(range(8)),
           bytes(range(9)), bytes(range(256)) * 3]


class TestPartyId:
    def test_class(self):
        assert PartyId.__module__ == "builtins"
        assert PartyId.__doc__ == "Represents a party identifier."
        assert PartyId.from_bytes.__text_signature__ == "(bytes)"
        assert PartyId.from_bytes.__doc__ is None
        with pytest.raises(TypeError, match="^No constructor defined for PartyId$"):
            PartyId()
        with pytest.raises(TypeError):
            type("Sub", (PartyId,), {})

    @pytest.mark.parametrize("given,text", [(b"", "PartyId('')"), (b"\x01\xab", "PartyId('01ab')")])
    def test_repr(self, given, text):
        party = PartyId.from_bytes(given)
        assert repr(party) == text == str(party)

    @pytest.mark.parametrize("given", [bytearray(b"\x01"), "01", [1], None])
    def test_from_bytes_needs_bytes(self, given):
        with pytest.raises(TypeError) as error:
            PartyId.from_bytes(given)
        assert str(error.value) == (
            f"argument 'bytes': '{type(given).__qualname__}' object cannot be converted to 'PyBytes'"
        )

    def test_from_bytes_binding(self):
        assert PartyId.from_bytes(bytes=b"\x02") == PartyId.from_bytes(b"\x02")
        with pytest.raises(TypeError, match=r"^PartyId.from_bytes\(\) missing 1 required"):
            PartyId.from_bytes()

    def test_equality(self):
        a, b = PartyId.from_bytes(b"\x01\x02"), PartyId.from_bytes(b"\x01\x02")
        assert a == b and not a != b and hash(a) == hash(b)
        prefix = PartyId.from_bytes(b"\x01")
        assert a != prefix and hash(a) != hash(prefix)
        assert (a == b"\x01\x02") is False and (a != "x") is True
        with pytest.raises(TypeError):
            a < b  # noqa: B015
        assert {a: 1}[b] == 1

    def test_bytes_subclass(self):
        class MyBytes(bytes):
            pass

        assert PartyId.from_bytes(MyBytes(b"\x05")) == PartyId.from_bytes(b"\x05")

    def test_hash_is_siphash13_of_the_length_prefixed_bytes(self):
        # With hash randomisation off, the interpreter's own bytes hash is SipHash-1-3 with
        # zero keys; the same message must give the same number.
        script = (
            "import sys\n"
            "for line in sys.stdin.read().split():\n"
            "    b = bytes.fromhex(line[1:])\n"
            "    print(hash(len(b).to_bytes(8, 'little') + b))\n"
        )
        environment = dict(os.environ, PYTHONHASHSEED="0")
        result = subprocess.run(
            [sys.executable, "-c", script],
            input=" ".join("x" + sample.hex() for sample in SAMPLES),
            capture_output=True, text=True, env=environment, check=True,
        )
        expected = [int(line) for line in result.stdout.split()]
        assert [hash(PartyId.from_bytes(sample)) for sample in SAMPLES] == expected
