"""Hostile callers: each test reproduces one attack, bounded in time and memory."""

import ctypes
import subprocess
import sys
import textwrap
import time

import pytest

import zarnel_client_core as zcc

EncryptedValue = zcc.EncryptedTavexValue
EncryptedType = zcc.EncryptedTavexType

PY_TP_CLEAR = 51  # the slot number of tp_clear in the stable ABI


def collector_clear(obj):
    """What the garbage collector does to an object of a reference cycle before freeing it;
    finalizers run during a collection can still reach the object afterwards."""
    get_slot = ctypes.pythonapi.PyType_GetSlot
    get_slot.restype = ctypes.c_void_p
    get_slot.argtypes = [ctypes.py_object, ctypes.c_int]
    clear = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object)(get_slot(type(obj), PY_TP_CLEAR))
    assert clear(obj) == 0


def masker_and_jar():
    masker = zcc.SecretMasker.new_64_bit_safe_prime(0, [zcc.PartyId.from_bytes(b"\x01")])
    return masker, masker.build_jar()


ONE = bytes([1] + [0] * 7)


class TestClearedMembers:
    def test_every_road_refuses_a_cleared_member(self):
        integer = EncryptedValue.PublicInteger(ONE)
        tuple_value = EncryptedValue.Tuple(integer, integer)
        collector_clear(tuple_value)
        assert (tuple_value.left, tuple_value.right) == (None, None)
        array_type = EncryptedType.Array(EncryptedType.Integer(), 1)
        collector_clear(array_type)
        assert array_type.inner_type is None
        tuple_type = EncryptedType.Tuple(EncryptedType.Integer(), EncryptedType.Integer())
        collector_clear(tuple_type)

        value_refusal = "'NoneType' object cannot be converted to 'EncryptedTavexValue'"
        type_refusal = "'NoneType' object cannot be converted to 'EncryptedTavexType'"
        cases = [
            (tuple_value, value_refusal),
            (EncryptedValue.Array(EncryptedType.Integer(), [tuple_value]), value_refusal),
            (EncryptedValue.Tuple(tuple_value, integer), value_refusal),
            (EncryptedValue.Array(array_type, [integer]), type_refusal),
            (EncryptedValue.Array(tuple_type, [integer]), type_refusal),
        ]
        for value, text in cases:
            masker, jar = masker_and_jar()
            with pytest.raises(TypeError) as error:
                jar.add_element(zcc.PartyId.from_bytes(b"\x01"), {"x": value})
            assert str(error.value) == text
            assert masker.unmask(jar) == {}
        str(tuple_value), str(array_type), str(tuple_type)


def run_isolated(code):
    """Runs `code` in a fresh interpreter; gives its exit status and output."""
    done = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)],
        capture_output=True,
        text=True,
        timeout=120,
    )
    return done.returncode, done.stdout + done.stderr


class TestIntegerWidth:
    def test_wide_integers_are_refused_before_any_big_number_work(self):
        # Under an address-space limit a few megabytes above what the process holds, the
        # integer's digits alone would not fit: it must be refused before they are made.
        status, output = run_isolated(
            """
            import resource
            import zarnel_client_core as zcc

            wide = (1 << 2**26) - 1  # 8 MiB of digits
            with open("/proc/self/statm") as statm:
                pages = int(statm.read().split()[0])
            limit = pages * resource.getpagesize() + 24 * 2**20
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
            for cls in (zcc.SecretInteger, zcc.Integer, zcc.UnsignedInteger,
                        zcc.SecretUnsignedInteger):
                for value in (wide, -wide):
                    try:
                        cls(value)
                    except OverflowError as error:
                        print(type(error).__name__, error)
                    else:
                        print("accepted")
            """
        )
        assert status == 0, output
        assert output.splitlines() == [
            "OverflowError out of range integral type conversion attempted"
        ] * 8

    @pytest.mark.parametrize("cls", [zcc.SecretInteger, zcc.Integer, zcc.UnsignedInteger])
    def test_the_limit(self, cls):
        widest = (1 << 2**20) - 1
        assert cls(widest).value == widest
        with pytest.raises(OverflowError) as error:
            cls(widest + 1)
        assert str(error.value) == "out of range integral type conversion attempted"
        value = cls(1)
        with pytest.raises(OverflowError):
            value.value = widest + 1
        assert value.value == 1


class TestSharedReferences:
    REFUSAL = "shared objects expand to too many elements"

    def test_clear_arrays(self):
        leaf = zcc.SecretInteger(1)
        level_one = zcc.Array([leaf] * 1000)
        level_two = zcc.Array([level_one] * 1000)  # a million leaves, within the allowance
        assert len(level_two) == 1000
        started = time.monotonic()
        with pytest.raises(ValueError) as error:
            zcc.Array([level_two] * 1000)
        assert str(error.value) == self.REFUSAL
        assert time.monotonic() - started < 2
        masker = zcc.SecretMasker.new_64_bit_safe_prime(1, [zcc.PartyId.from_bytes(b"\x01"),
                                                             zcc.PartyId.from_bytes(b"\x02")])
        for call in (masker.mask, masker.classify_values):
            with pytest.raises(ValueError) as error:
                call({str(i): level_two for i in range(5)})
            assert str(error.value) == self.REFUSAL

    def test_encrypted_arrays(self):
        leaf = EncryptedValue.PublicInteger(ONE)
        inner = EncryptedType.Integer()
        level_one = EncryptedValue.Array(inner, [leaf] * 1000)
        level_two = EncryptedValue.Array(EncryptedType.Array(inner, 1000), [level_one] * 1000)
        assert len(level_two.values) == 1000
        with pytest.raises(ValueError) as error:
            EncryptedValue.Array(EncryptedType.Array(EncryptedType.Array(inner, 1000), 1000),
                                 [level_two] * 1000)
        assert str(error.value) == self.REFUSAL

    def test_distinct_objects_are_not_charged(self):
        arrays = [zcc.Array([zcc.SecretInteger(i)] * 1000) for i in range(1100)]
        assert len(zcc.Array(arrays)) == 1100


class TestArraysReadTheirArgumentFirst:
    def test_items_taken_before_any_converts(self):
        reads = []

        class Sequence:
            def __len__(self):
                return 3

            def __getitem__(self, index):
                if index >= 3:
                    raise IndexError
                reads.append(index)
                return zcc.SecretInteger(index) if index != 1 else object()

        with pytest.raises(ValueError) as error:
            zcc.Array(Sequence())
        assert str(error.value) == "Unsupported TavexValue variant for conversion to PyObject"
        assert reads == [0, 1, 2]

        class Failing(Sequence):
            def __getitem__(self, index):
                if index == 2:
                    raise RuntimeError("broken sequence")
                return zcc.SecretInteger(index) if index != 1 else object()

        with pytest.raises(RuntimeError, match="^broken sequence$"):
            zcc.Array(Failing())

    def test_refusals(self):
        with pytest.raises(TypeError) as error:
            zcc.Array("ab")
        assert str(error.value) == (
            "argument 'value': 'str' object cannot be taken as a sequence of items"
        )
        with pytest.raises(TypeError) as error:
            EncryptedValue.Array(EncryptedType.Integer(), "ab")
        assert str(error.value) == (
            "argument 'values': 'str' object cannot be taken as a sequence of items"
        )


class TestImmutableClasses:
    def test_no_class_can_be_patched(self):
        classes = [getattr(zcc, name) for name in zcc.__all__ if isinstance(getattr(zcc, name), type)]
        classes += [getattr(EncryptedValue, name) for name in dir(EncryptedValue)
                    if isinstance(getattr(EncryptedValue, name), type)]
        classes += [getattr(EncryptedType, name) for name in dir(EncryptedType)
                    if isinstance(getattr(EncryptedType, name), type)]
        assert len(classes) > 40
        for cls in classes:
            with pytest.raises(TypeError):
                cls.injected = 1
            with pytest.raises(TypeError):
                del cls.__doc__
        with pytest.raises(TypeError):
            zcc.SecretMasker.unmask = lambda self, jar: {}
        with pytest.raises(TypeError):
            del zcc.PartyId.from_bytes
        assert EncryptedValue.PublicInteger.__name__ == "EncryptedTavexValue_PublicInteger"
        assert EncryptedType.Array.__match_args__ == ("inner_type", "size")

    def test_no_object_changes_class(self):
        value = EncryptedValue.PublicInteger(ONE)
        for target in (EncryptedValue.Tuple, EncryptedValue.ShamirSharesBlob, EncryptedValue):
            with pytest.raises(TypeError):
                value.__class__ = target
        assert value.value == list(ONE)
        array_type = EncryptedType.Array(EncryptedType.Integer(), 2)
        with pytest.raises(TypeError):
            array_type.__class__ = EncryptedType.Tuple
        assert array_type.size == 2
        secret = zcc.SecretInteger(5)
        with pytest.raises(TypeError):
            secret.__class__ = zcc.SecretBlob
        assert secret.value == 5


def test_signature_value_doc_shows_its_output():
    doc = zcc.EcdsaSignature.value.__doc__
    assert doc.count(".. code-block::") == 2
    assert "\n.. code-block:: text\n\n    >>> Signature is:  (bytearray(" in doc
