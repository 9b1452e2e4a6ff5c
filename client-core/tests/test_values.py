import weakref

import pytest

import zarnel_client_core as zcc

GROUP_ORDER = 0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEBAAEDCE6AF48A03BBFD25E8CD0364141

INTEGER_CLASSES = [zcc.Integer, zcc.SecretInteger]
UNSIGNED_CLASSES = [zcc.UnsignedInteger, zcc.SecretUnsignedInteger]
BOOLEAN_CLASSES = [zcc.Boolean, zcc.SecretBoolean]
NUMBER_CLASSES = INTEGER_CLASSES + UNSIGNED_CLASSES + BOOLEAN_CLASSES
FIXED_BYTES = [
    (zcc.EcdsaDigestMessage, 32, "Message digest must be exactly 32 bytes long"),
    (zcc.EcdsaPublicKey, 33, "Ecdsa public key must be exactly 33 bytes long"),
    (zcc.StoreId, 16, "Store id must be exactly 16 bytes long"),
]
BYTE_CLASSES = [zcc.SecretBlob] + [cls for cls, _, _ in FIXED_BYTES]


def be32(number):
    return bytearray(number.to_bytes(32, "big"))


def sample(cls):
    """One valid object of every clear value class."""
    if cls in INTEGER_CLASSES or cls in UNSIGNED_CLASSES:
        return cls(5)
    if cls in BOOLEAN_CLASSES:
        return cls(True)
    if cls is zcc.SecretBlob:
        return cls(bytearray(b"gm"))
    for fixed, size, _ in FIXED_BYTES:
        if cls is fixed:
            return cls(bytearray(range(size)))
    if cls is zcc.EcdsaPrivateKey:
        return cls(be32(7))
    if cls is zcc.EcdsaSignature:
        return cls((be32(1), be32(2)))
    return zcc.Array([zcc.SecretInteger(1)])


ALL_CLASSES = NUMBER_CLASSES + BYTE_CLASSES + [zcc.EcdsaPrivateKey, zcc.EcdsaSignature, zcc.Array]


class TestCommonShape:
    @pytest.mark.parametrize("cls", ALL_CLASSES, ids=lambda c: c.__name__)
    def test_class(self, cls):
        assert cls.__module__ == "builtins"
        assert cls.__text_signature__ == "(value)"
        assert cls.__doc__.startswith(f"This is a :py:class:`{cls.__name__}` class used to")
        with pytest.raises(TypeError):
            type("Sub", (cls,), {})

    @pytest.mark.parametrize("cls", ALL_CLASSES, ids=lambda c: c.__name__)
    def test_objects(self, cls):
        obj = sample(cls)
        assert type(obj) is cls
        assert obj == sample(cls) and not obj != sample(cls)
        with pytest.raises(TypeError):
            hash(obj)
        with pytest.raises(TypeError):
            obj < sample(cls)  # noqa: B015
        with pytest.raises(AttributeError):
            obj.other = 1
        with pytest.raises(TypeError):
            weakref.ref(obj)
        assert not hasattr(obj, "__dict__")

    @pytest.mark.parametrize("cls", ALL_CLASSES, ids=lambda c: c.__name__)
    @pytest.mark.parametrize(
        "args,kwargs,message",
        [
            ((), {}, "missing 1 required positional argument: 'value'"),
            ((1, 2), {}, "takes 1 positional arguments but 2 were given"),
            ((), {"other": 1}, "got an unexpected keyword argument 'other'"),
            ((1,), {"value": 1}, "got multiple values for argument 'value'"),
        ],
    )
    def test_binding_errors(self, cls, args, kwargs, message):
        with pytest.raises(TypeError) as error:
            cls(*args, **kwargs)
        assert str(error.value) == f"{cls.__name__}.__new__() {message}"

    def test_equality_within_one_class_only(self):
        assert zcc.Integer(5) == zcc.Integer(5)
        assert zcc.Integer(5) != zcc.SecretInteger(5)
        assert (zcc.Integer(5) == 5) is False and (zcc.Integer(5) != 5) is True
        assert zcc.Boolean(True) != zcc.Integer(1)
        digest = bytearray(range(32))
        assert zcc.EcdsaDigestMessage(digest) != zcc.SecretBlob(digest)
        assert zcc.Array([zcc.Integer(1)]) != [zcc.Integer(1)]


class TestNumbers:
    @pytest.mark.parametrize(
        "cls,value,text",
        [
            (zcc.Integer, -5, "Integer(-5)"),
            (zcc.SecretInteger, -12, "SecretInteger(-12)"),
            (zcc.SecretInteger, 0, "SecretInteger(0)"),
            (zcc.UnsignedInteger, 7, "UnsignedInteger(7)"),
            (zcc.SecretUnsignedInteger, 42, "SecretUnsignedInteger(42)"),
            (zcc.Boolean, False, "Boolean(false)"),
            (zcc.SecretBoolean, True, "SecretBoolean(true)"),
        ],
    )
    def test_text(self, cls, value, text):
        obj = cls(value)
        assert repr(obj) == text == str(obj)
        assert obj.value == value and type(obj.value) is type(value)

    @pytest.mark.parametrize("cls", INTEGER_CLASSES + UNSIGNED_CLASSES, ids=lambda c: c.__name__)
    @pytest.mark.parametrize("digits", [1, 19, 20, 40, 300, 1000])
    def test_big_values_round_trip(self, cls, digits):
        number = int("9" * digits) - 12345 % (10**digits)
        obj = cls(number)
        assert obj.value == number
        assert repr(obj) == f"{cls.__name__}({number})"
        if cls in INTEGER_CLASSES:
            assert cls(-number).value == -number

    @pytest.mark.parametrize("value", [2**63 - 1, 2**63, -(2**63), -(2**63) - 1, 2**64, -(2**64)])
    def test_machine_word_edges(self, value):
        assert zcc.Integer(value).value == value

    def test_index_protocol(self):
        class Index:
            def __index__(self):
                return 2**70

        assert zcc.Integer(True).value == 1 and repr(zcc.Integer(True)) == "Integer(1)"
        assert zcc.UnsignedInteger(False).value == 0
        assert zcc.SecretUnsignedInteger(Index()).value == 2**70

    @pytest.mark.parametrize("cls", INTEGER_CLASSES + UNSIGNED_CLASSES, ids=lambda c: c.__name__)
    @pytest.mark.parametrize("value", [2.5, "5", None])
    def test_not_an_integer(self, cls, value):
        with pytest.raises(TypeError) as error:
            cls(value)
        assert str(error.value).startswith("argument 'value': ")

    @pytest.mark.parametrize("cls", UNSIGNED_CLASSES, ids=lambda c: c.__name__)
    @pytest.mark.parametrize("value", [-1, -(2**100)])
    def test_negative_unsigned(self, cls, value):
        with pytest.raises(OverflowError) as error:
            cls(value)
        assert str(error.value) == "can't convert negative int to unsigned"
        assert cls(0).value == 0

    @pytest.mark.parametrize("cls", BOOLEAN_CLASSES, ids=lambda c: c.__name__)
    @pytest.mark.parametrize("value", [1, 0, "True", None])
    def test_booleans_need_bool(self, cls, value):
        with pytest.raises(TypeError) as error:
            cls(value)
        assert str(error.value) == (
            f"argument 'value': '{type(value).__qualname__}' object cannot be converted to 'PyBool'"
        )

    @pytest.mark.parametrize("cls", BOOLEAN_CLASSES, ids=lambda c: c.__name__)
    def test_numpy_bool(self, cls):
        numpy = pytest.importorskip("numpy")
        assert cls(numpy.bool_(True)).value is True
        assert cls(numpy.bool_(False)).value is False
        with pytest.raises(TypeError):
            cls(numpy.int64(1))


class TestSetter:
    def test_setter_replaces(self):
        obj = zcc.Integer(5)
        obj.value = 7
        assert repr(obj) == "Integer(7)"

    @pytest.mark.parametrize(
        "obj,bad,error",
        [
            (zcc.Integer(5), "7", TypeError),
            (zcc.UnsignedInteger(5), -1, OverflowError),
            (zcc.SecretBoolean(True), 1, TypeError),
            (zcc.SecretBlob(bytearray(b"a")), b"b", TypeError),
            (zcc.EcdsaDigestMessage(bytearray(32)), bytearray(10), ValueError),
            (zcc.StoreId(bytearray(16)), bytearray(17), ValueError),
            (zcc.EcdsaPrivateKey(be32(5)), be32(0), ValueError),
        ],
    )
    def test_failed_assignment_keeps_the_old_value(self, obj, bad, error):
        before = obj.value
        with pytest.raises(error) as caught:
            obj.value = bad
        if error is TypeError:
            assert str(caught.value).startswith("argument 'value': ")
        assert obj.value == before

    @pytest.mark.parametrize("cls", ALL_CLASSES[:-2], ids=lambda c: c.__name__)
    def test_delete_is_refused(self, cls):
        obj = sample(cls)
        with pytest.raises(AttributeError, match="^can't delete attribute$"):
            del obj.value

    @pytest.mark.parametrize("cls", [zcc.EcdsaSignature, zcc.Array])
    def test_read_only_value(self, cls):
        obj = sample(cls)
        with pytest.raises(AttributeError):
            obj.value = obj.value


class TestByteArrays:
    @pytest.mark.parametrize("cls", BYTE_CLASSES, ids=lambda c: c.__name__)
    @pytest.mark.parametrize("given", [b"x" * 16, memoryview(b"x" * 16), "x" * 16, [1] * 16])
    def test_needs_bytearray(self, cls, given):
        with pytest.raises(TypeError) as error:
            cls(given)
        assert str(error.value) == (
            f"argument 'value': '{type(given).__qualname__}' object cannot be converted to "
            "'PyByteArray'"
        )

    @pytest.mark.parametrize("cls,size,message", FIXED_BYTES, ids=lambda c: getattr(c, "__name__", ""))
    def test_lengths(self, cls, size, message):
        assert cls(bytearray(size)).value == bytearray(size)
        for wrong in (size - 1, size + 1, 0):
            with pytest.raises(ValueError) as error:
                cls(bytearray(wrong))
            assert str(error.value) == message

    @pytest.mark.parametrize("cls", BYTE_CLASSES, ids=lambda c: c.__name__)
    def test_copies(self, cls):
        given = bytearray(range(16)) if cls is not zcc.EcdsaDigestMessage else bytearray(32)
        if cls is zcc.EcdsaPublicKey:
            given = bytearray(33)
        obj = cls(given)
        given[0] = 99
        read = obj.value
        assert read[0] != 99
        read[0] = 77
        assert obj.value[0] != 77
        assert type(obj.value) is bytearray

    def test_blob(self):
        assert repr(zcc.SecretBlob(bytearray(b"gm"))) == "Blob(103, 109)"
        assert str(zcc.SecretBlob(bytearray())) == "Blob()"
        assert zcc.SecretBlob(bytearray()).value == bytearray()
        assert repr(zcc.SecretBlob(bytearray([1, 2, 255]))) == "Blob(1, 2, 255)"
        big = bytearray(range(256)) * 100
        assert zcc.SecretBlob(big).value == big

    def test_bytearray_subclass(self):
        class Mine(bytearray):
            pass

        assert zcc.SecretBlob(Mine(b"ab")).value == bytearray(b"ab")

    @pytest.mark.parametrize("cls,size,_", FIXED_BYTES, ids=lambda c: getattr(c, "__name__", ""))
    def test_default_representation(self, cls, size, _):
        obj = cls(bytearray([7] * size))
        assert repr(obj).startswith(f"<builtins.{cls.__name__} object at 0x")
        assert str(obj) == repr(obj)

    def test_public_key_is_not_decoded(self):
        assert zcc.EcdsaPublicKey(bytearray(33)).value == bytearray(33)

    def test_equal_contents(self):
        assert zcc.SecretBlob(bytearray(b"ab")) == zcc.SecretBlob(bytearray(b"ab"))
        assert zcc.SecretBlob(bytearray(b"ab")) != zcc.SecretBlob(bytearray(b"ac"))


class TestPrivateKey:
    KEY_ERROR = ("Private key format error. Check your ecdsa secret key is exactly 32 bytes and "
                 "different from 0.")

    @pytest.mark.parametrize(
        "given",
        [bytearray(32), bytearray(31), bytearray(33), be32(GROUP_ORDER), be32(GROUP_ORDER + 1),
         bytearray(b"\xff" * 32), bytearray()],
    )
    def test_refused(self, given):
        with pytest.raises(ValueError) as error:
            zcc.EcdsaPrivateKey(given)
        assert str(error.value) == self.KEY_ERROR

    def test_limits_and_leading_zero(self):
        assert zcc.EcdsaPrivateKey(be32(GROUP_ORDER - 1)).value == be32(GROUP_ORDER - 1)
        key = zcc.EcdsaPrivateKey(be32(1))
        assert key.value == be32(1) and len(key.value) == 32

    def test_text_hides_the_key(self):
        first, second = zcc.EcdsaPrivateKey(be32(1)), zcc.EcdsaPrivateKey(be32(2))
        assert repr(first) == repr(second) == str(first) == "EcdsaPrivateKey(NonZero(SecretScalar))"
        assert first != second

    def test_needs_bytearray(self):
        with pytest.raises(TypeError) as error:
            zcc.EcdsaPrivateKey(bytes(32))
        assert str(error.value) == "argument 'value': 'bytes' object cannot be converted to 'PyByteArray'"


class TestSignature:
    TEXT = ('EcdsaSignature(EcdsaSignature { r: NonZero(Scalar { curve: "secp256k1", value: "..." }), '
            's: NonZero(Scalar { curve: "secp256k1", value: "..." }) })')

    @staticmethod
    def format_error(name):
        return (f"Ecdsa signature parameter {name} format error as the encoded integer is larger "
                "than group order. Note that byte representation should be in big-endian format.")

    def test_short_scalars_are_padded(self):
        signature = zcc.EcdsaSignature((bytearray([1]), bytearray([2])))
        assert signature.value == (be32(1), be32(2))
        assert type(signature.value) is tuple

    def test_high_s_is_kept(self):
        high = GROUP_ORDER - 1
        assert zcc.EcdsaSignature((be32(5), be32(high))).value[1] == be32(high)

    def test_text(self):
        assert repr(zcc.EcdsaSignature((be32(1), be32(2)))) == self.TEXT
        assert str(zcc.EcdsaSignature((be32(3), be32(4)))) == self.TEXT

    @pytest.mark.parametrize("count", [0, 1, 3])
    def test_needs_two_elements(self, count):
        with pytest.raises(ValueError, match=r"^Expected a tuple with exactly two elements\.$"):
            zcc.EcdsaSignature(tuple(be32(1) for _ in range(count)))

    def test_needs_tuple(self):
        with pytest.raises(TypeError) as error:
            zcc.EcdsaSignature([be32(1), be32(2)])
        assert str(error.value) == "argument 'value': 'list' object cannot be converted to 'PyTuple'"

    def test_element_types_before_numbers(self):
        with pytest.raises(TypeError) as error:
            zcc.EcdsaSignature((bytes(32), be32(1)))
        assert str(error.value) == "'bytes' object cannot be converted to 'PyByteArray'"
        with pytest.raises(TypeError) as error:
            zcc.EcdsaSignature((be32(GROUP_ORDER), b"x"))
        assert str(error.value) == "'bytes' object cannot be converted to 'PyByteArray'"

    @pytest.mark.parametrize(
        "r,s,message",
        [
            (be32(GROUP_ORDER), be32(GROUP_ORDER), format_error.__func__("r")),
            (be32(1), be32(GROUP_ORDER), format_error.__func__("s")),
            (bytearray(33), be32(1), format_error.__func__("r")),
            (be32(1), bytearray([0]) + be32(1), format_error.__func__("s")),
            (bytearray(), be32(1), "Ecdsa signature parameter r cannot be 0."),
            (be32(1), bytearray(32), "Ecdsa signature parameter s cannot be 0."),
        ],
    )
    def test_bad_scalars(self, r, s, message):
        with pytest.raises(ValueError) as error:
            zcc.EcdsaSignature((r, s))
        assert str(error.value) == message


class TestArray:
    def test_shape(self):
        array = zcc.Array([zcc.SecretInteger(1), zcc.SecretInteger(2)])
        assert len(array) == 2
        assert str(array) == "[SecretInteger(1), SecretInteger(2)]"
        assert repr(array) == "Array(SecretInteger(1), SecretInteger(2))"
        assert array.value == [zcc.SecretInteger(1), zcc.SecretInteger(2)]
        assert all(type(e) is zcc.SecretInteger for e in array.value)

    def test_element_texts_are_the_value_forms(self):
        array = zcc.Array([zcc.EcdsaDigestMessage(bytearray(32))])
        assert str(array) == "[EcdsaDigestMessage(" + ", ".join(["0"] * 32) + ")]"
        nested = zcc.Array([zcc.Array([zcc.Integer(1)]), zcc.Array([zcc.Integer(2)])])
        assert str(nested) == "[Array(Integer(1)), Array(Integer(2))]"
        assert repr(nested) == "Array(Array(Integer(1)), Array(Integer(2)))"

    @pytest.mark.parametrize(
        "elements",
        [
            [zcc.Integer(1), zcc.Integer(2)],
            (zcc.SecretBoolean(True),),
            [zcc.SecretBlob(bytearray(b"a")), zcc.SecretBlob(bytearray(b"abc"))],
            [zcc.EcdsaPrivateKey(be32(3)), zcc.EcdsaPrivateKey(be32(4))],
        ],
    )
    def test_accepted(self, elements):
        assert len(zcc.Array(elements)) == len(elements)

    @pytest.mark.parametrize(
        "elements",
        [
            [zcc.Integer(1), zcc.SecretInteger(1)],
            [zcc.Integer(1), zcc.UnsignedInteger(1)],
            [zcc.Array([zcc.Integer(1)]), zcc.Array([zcc.Integer(1), zcc.Integer(2)])],
            [zcc.Array([zcc.Integer(1)]), zcc.Array([zcc.SecretInteger(1)])],
        ],
    )
    def test_inhomogeneous(self, elements):
        with pytest.raises(ValueError) as error:
            zcc.Array(elements)
        assert str(error.value) == "only a vector with homogeneous types (same type variant) is allowed"

    def test_empty(self):
        for empty in ([], ()):
            with pytest.raises(ValueError, match="^Array must have at least one element$"):
                zcc.Array(empty)

    @pytest.mark.parametrize("item", [1, b"x", None, "x"])
    def test_items_must_be_value_objects(self, item):
        with pytest.raises(ValueError, match="^Unsupported TavexValue variant for conversion to PyObject$"):
            zcc.Array([zcc.Integer(1), item])

    def test_encrypted_objects_are_refused(self):
        share = zcc.EncryptedTavexValue.PublicInteger(b"\x01")
        with pytest.raises(ValueError, match="^Unsupported TavexValue variant"):
            zcc.Array([share])

    def test_not_a_sequence(self):
        with pytest.raises(TypeError) as error:
            zcc.Array(5)
        assert str(error.value) == "argument 'value': 'int' object cannot be converted to 'Sequence'"
        with pytest.raises(TypeError) as error:
            zcc.Array("abc")
        assert str(error.value).startswith("argument 'value': ")

    def test_elements_are_copies(self):
        element = zcc.SecretInteger(1)
        array = zcc.Array([element])
        element.value = 9
        assert array.value == [zcc.SecretInteger(1)]
        read = array.value
        read[0].value = 8
        read.append(zcc.SecretInteger(3))
        assert array.value == [zcc.SecretInteger(1)] and len(array) == 1
        assert array.value[0] is not array.value[0]

    def test_depth(self):
        node = zcc.Integer(1)
        for _ in range(99):
            node = zcc.Array([node])
        assert repr(node).count("Array(") == 99
        with pytest.raises(ValueError, match="^maximum recursion depth of 100 exceeded$"):
            zcc.Array([node])

    def test_equality(self):
        assert zcc.Array([zcc.Integer(1)]) == zcc.Array([zcc.Integer(1)])
        assert zcc.Array([zcc.Integer(1)]) != zcc.Array([zcc.Integer(2)])


class TestDocstrings:
    @pytest.mark.parametrize(
        "cls,first",
        [
            (zcc.Integer, "This is a :py:class:`Integer` class used to\nencode a public variable value as an integer."),
            (zcc.SecretInteger, "This is a :py:class:`SecretInteger` class used to encode a secret as an integer."),
            (zcc.UnsignedInteger, "This is a :py:class:`UnsignedInteger` class used to\nencode a public variable value as an unsigned integer."),
            (zcc.SecretUnsignedInteger, "This is a :py:class:`SecretUnsignedInteger` class used to\nencode a secret as an unsigned integer."),
            (zcc.Boolean, "This is a :py:class:`Boolean` class used to encode a public variable value as an boolean."),
            (zcc.SecretBoolean, "This is a :py:class:`SecretBoolean` class used to\nencode a secret as a boolean."),
            (zcc.SecretBlob, "This is a :py:class:`SecretBlob` class used to\nencode a secret as a blob."),
            (zcc.EcdsaDigestMessage, "This is a :py:class:`EcdsaDigestMessage` class used to\nencode a secret as a message digest."),
            (zcc.EcdsaPublicKey, "This is a :py:class:`EcdsaPublicKey` class used to\nencode an ecdsa public key."),
            (zcc.StoreId, "This is a :py:class:`StoreId` class used to\nencode a store id."),
            (zcc.EcdsaPrivateKey, "This is a :py:class:`EcdsaPrivateKey` class used to\nencode a secret bytearray as an ecdsa private key."),
            (zcc.Array, "This is a :py:class:`Array` class used to\nencode a secret array of elements."),
        ],
    )
    def test_first_sentence(self, cls, first):
        assert cls.__doc__.startswith(first + "\n")

    @pytest.mark.parametrize("cls", NUMBER_CLASSES, ids=lambda c: c.__name__)
    def test_number_sections(self, cls):
        doc = cls.__doc__
        word = "secret" if cls.__name__.startswith("Secret") else "public"
        assert f"Value of the {word} encoded element." in doc
        assert f"Instance of the :py:class:`{cls.__name__}` class." in doc
        assert ("OverflowError: can't convert negative int to unsigned" in doc) == (cls in UNSIGNED_CLASSES)
        for section in ("Arguments", "Returns", "Example"):
            assert f"\n{section}\n{'-' * len(section)}\n" in doc
        assert doc.count(".. code-block::") == 2

    @pytest.mark.parametrize("cls", BYTE_CLASSES + [zcc.EcdsaPrivateKey], ids=lambda c: c.__name__)
    def test_value_property_doc(self, cls):
        assert cls.value.__doc__.startswith(
            f"Getter and setter for the `value` inside a\n:py:class:`{cls.__name__}` instance."
        )

    def test_array_docs(self):
        assert "Note: `__len__` method is implemented to allow\ngetting the length of the array." in zcc.Array.__doc__
        assert "value : list\n    List of secret encoded elements." in zcc.Array.__doc__
        assert zcc.Array.value.__doc__.startswith(
            "Getter method for the `value` inside a\n:py:class:`Array` instance."
        )

    def test_number_value_properties_have_no_doc(self):
        for cls in NUMBER_CLASSES:
            assert cls.value.__doc__ is None
