import gc
import weakref

import pytest

import zarnel_client_core as zcc

V = zcc.EncryptedTavexValue
T = zcc.EncryptedTavexType

SINGLE_VALUE = [
    ("ShamirShareInteger", "ShamirShareInteger {..}"),
    ("ShamirShareUnsignedInteger", "ShamirShareUnsignedInteger {..}"),
    ("ShamirShareBoolean", "ShamirShareBoolean {..}"),
    ("PublicInteger", "Integer"),
    ("PublicUnsignedInteger", "UnsignedInteger"),
    ("PublicBoolean", "Boolean"),
    ("EcdsaMessageDigest", "EcdsaMessageDigest {..}"),
    ("EcdsaPublicKey", "EcdsaPublicKey {..}"),
    ("StoreId", "StoreId {..}"),
]
VARIANTS = [
    ("ShamirShareInteger", ("value",)),
    ("ShamirShareUnsignedInteger", ("value",)),
    ("ShamirShareBoolean", ("value",)),
    ("ShamirSharesBlob", ("values", "original_size")),
    ("PublicInteger", ("value",)),
    ("PublicUnsignedInteger", ("value",)),
    ("PublicBoolean", ("value",)),
    ("Array", ("inner_type", "values")),
    ("Tuple", ("left", "right")),
    ("EcdsaMessageDigest", ("value",)),
    ("EcdsaSignature", ("r", "sigma")),
    ("EcdsaPrivateKey", ("i", "x", "shared_public_key", "public_shares")),
    ("EcdsaPublicKey", ("value",)),
    ("StoreId", ("value",)),
]


HAVE_GC = 1 << 14  # the class flag of objects known to the collector


def share(values=(1, 2)):
    return V.ShamirShareInteger(bytes(values))


class TestClasses:
    def test_base(self):
        assert V.__doc__ == "A tavex value that has been encrypted/secret shared."
        with pytest.raises(TypeError, match="^No constructor defined for EncryptedTavexValue$"):
            V()

    def test_python_subclass_of_base_makes_no_objects(self):
        # The base class is unknown to the collector, a Python subclass is known to it: no
        # object of such a class can come to exist by any constructor.
        class Mine(V):
            pass

        member = V.PublicBoolean(b"")
        attempts = [
            (lambda: Mine(), "^No constructor defined for Mine$"),
            (lambda: V.__new__(Mine), "^No constructor defined for Mine$"),
            (lambda: object.__new__(Mine), r"^object\.__new__\(Mine\) is not safe"),
            (lambda: V.ShamirShareInteger.__new__(Mine, b"\x01"), "Mine is not a subtype"),
            (lambda: V.Tuple.__new__(Mine, member, member), "Mine is not a subtype"),
            (lambda: V.Array.__new__(Mine, T.Integer(), []), "Mine is not a subtype"),
        ]
        for attempt, message in attempts:
            with pytest.raises(TypeError, match=message):
                attempt()

    def test_class_attributes_in_order(self):
        names = [name for name in vars(V) if isinstance(vars(V)[name], type)]
        assert names == [name for name, _ in VARIANTS]

    @pytest.mark.parametrize("variant,fields", VARIANTS)
    def test_variant_class(self, variant, fields):
        cls = getattr(V, variant)
        assert cls.__name__ == f"EncryptedTavexValue_{variant}"
        assert cls.__module__ == "builtins"
        assert issubclass(cls, V)
        assert cls.__match_args__ == fields
        assert cls.__text_signature__ == "(" + ", ".join(fields) + ")"
        assert not hasattr(zcc, cls.__name__)
        with pytest.raises(TypeError):
            type("Sub", (cls,), {})


class TestByteFields:
    @pytest.mark.parametrize("variant,text", SINGLE_VALUE)
    def test_text_hides_the_bytes(self, variant, text):
        assert str(getattr(V, variant)(b"\x05" * 40)) == text

    @pytest.mark.parametrize("given", [b"\x01\x02", bytearray(b"\x01\x02"), [1, 2], (1, 2)])
    def test_accepted_sequences(self, given):
        assert V.ShamirShareInteger(given).value == [1, 2]

    def test_empty_and_fresh_lists(self):
        assert V.PublicBoolean(b"").value == []
        obj = share()
        first, second = obj.value, obj.value
        assert first == second and first is not second
        first.append(9)
        assert obj.value == [1, 2]

    def test_read_only(self):
        obj = share()
        with pytest.raises(AttributeError):
            obj.value = [3]
        with pytest.raises(AttributeError):
            del obj.value
        with pytest.raises(AttributeError):
            obj.other = 1
        assert obj.value == [1, 2]

    @pytest.mark.parametrize(
        "given,error,message",
        [
            ("12", TypeError, "argument 'value': "),
            (5, TypeError, "argument 'value': 'int' object cannot be converted to 'Sequence'"),
            ([1.5], TypeError, "argument 'value': "),
            ([256], OverflowError, "out of range integral type conversion attempted"),
            ([-1], OverflowError, "out of range integral type conversion attempted"),
            ([2**70], OverflowError, ""),
        ],
    )
    def test_refused(self, given, error, message):
        with pytest.raises(error) as caught:
            V.ShamirShareInteger(given)
        assert str(caught.value).startswith(message)
        if error is OverflowError:
            assert "argument" not in str(caught.value)

    def test_items_with_index(self):
        class Index:
            def __index__(self):
                return 7

        assert V.StoreId([Index()]).value == [7]


FIELD_ELEMENT_LEAVES = [
    "ShamirShareInteger",
    "ShamirShareUnsignedInteger",
    "ShamirShareBoolean",
    "PublicInteger",
    "PublicUnsignedInteger",
    "PublicBoolean",
]
# Around the widest field element (32 bytes), which is the most a leaf holds inline.
BYTE_LENGTHS = [0, 1, 8, 31, 32, 33, 34, 64, 1000]


def pattern(length):
    return bytes((7 * i + length) % 256 for i in range(length))


class TestElementBytes:
    @pytest.mark.parametrize("variant", FIELD_ELEMENT_LEAVES)
    @pytest.mark.parametrize("length", BYTE_LENGTHS)
    def test_leaf_keeps_bytes_of_any_length(self, variant, length):
        leaf = getattr(V, variant)(pattern(length))
        assert leaf.value == list(pattern(length))
        assert leaf.value == list(pattern(length))

    @pytest.mark.parametrize("length", BYTE_LENGTHS)
    def test_copies_keep_the_bytes(self, length):
        # Array elements are copied in and copied out again at every read.
        leaves = [getattr(V, variant)(pattern(length)) for variant in FIELD_ELEMENT_LEAVES]
        array = V.Array(T.Integer(), leaves)
        nested = V.Array(T.Array(T.Integer(), len(leaves)), [array, array])
        del leaves, array
        for copy in nested.values:
            assert [element.value for element in copy.values] == [list(pattern(length))] * 6
        assert [type(element) for element in nested.values[1].values] == [
            getattr(V, variant) for variant in FIELD_ELEMENT_LEAVES
        ]

    def test_blob_chunks_of_mixed_lengths(self):
        chunks = [pattern(length) for length in BYTE_LENGTHS]
        blob = V.ShamirSharesBlob(chunks, 12345)
        copied = V.Array(T.ShamirShareSecretBlob(), [blob, blob]).values
        for value in [blob, *copied]:
            assert value.values == [list(chunk) for chunk in chunks]
            assert value.original_size == 12345


class TestCompoundFields:
    def test_blob(self):
        blob = V.ShamirSharesBlob([b"\x01", [2, 3]], 10)
        assert str(blob) == "ShamirSharesBlob(10)"
        assert blob.values == [[1], [2, 3]]
        assert blob.original_size == 10
        match blob:
            case V.ShamirSharesBlob(chunks, size):
                assert chunks == [[1], [2, 3]] and size == 10

    @pytest.mark.parametrize("size", [-1, 2**64])
    def test_blob_size_overflow(self, size):
        with pytest.raises(OverflowError):
            V.ShamirSharesBlob([], size)

    def test_private_key_share(self):
        key = V.EcdsaPrivateKey(65535, b"\x01" * 32, [2] * 33, [b"\x03" * 33])
        assert key.i == 65535
        assert key.x == [1] * 32
        assert key.public_shares == [[3] * 33]
        assert str(key) == "EcdsaPrivateKey {..}"
        with pytest.raises(OverflowError, match="^out of range integral type conversion attempted$"):
            V.EcdsaPrivateKey(65536, b"", b"", [])

    def test_signature_share(self):
        signature = V.EcdsaSignature(r=b"\x01", sigma=b"\x02")
        assert (signature.r, signature.sigma) == ([1], [2])
        assert str(signature) == "EcdsaSignature"

    def test_array(self):
        inner = T.Array(T.Integer(), 2)
        array = V.Array(inner, [share(), share((3,))])
        first, second = array.values, array.values
        assert [type(v) for v in first] == [V.ShamirShareInteger] * 2
        assert all(a is not b for a, b in zip(first, second))
        assert [v.value for v in first] == [[1, 2], [3]]
        assert array.inner_type is not array.inner_type
        assert type(array.inner_type) is T.Array
        assert array.inner_type.inner_type is inner.inner_type
        assert str(array) == "Array {..}"
        assert V.Array(T.Integer(), []).values == []

    def test_wide_variants_survive_copies(self):
        # Keys, signatures and arrays are held apart from the object; every copy is deep.
        key = V.EcdsaPrivateKey(7, pattern(32), pattern(33), [pattern(33), bytes(33)])
        signature = V.EcdsaSignature(pattern(32), pattern(31))
        inner = V.Array(T.Integer(), [key, signature, share()])
        outer = V.Array(T.Array(T.Integer(), 3), [inner, key, inner])
        del key, signature, inner
        reads = [outer.values for _ in range(3)]
        for values in reads:
            first, key, second = values
            for copy in (first, second):
                assert [type(v) for v in copy.values] == [
                    V.EcdsaPrivateKey, V.EcdsaSignature, V.ShamirShareInteger
                ]
            for read in (key, first.values[0], second.values[0]):
                assert (read.i, read.x, read.shared_public_key, read.public_shares) == (
                    7, list(pattern(32)), list(pattern(33)), [list(pattern(33)), [0] * 33]
                )
            signature = first.values[1]
            assert (signature.r, signature.sigma) == (list(pattern(32)), list(pattern(31)))
            assert len(second.values) == 3 and second.values[2].value == [1, 2]

    def test_array_refuses_other_objects(self):
        with pytest.raises(TypeError) as error:
            V.Array(5, [])
        assert str(error.value) == (
            "argument 'inner_type': 'int' object cannot be converted to 'EncryptedTavexType'"
        )
        with pytest.raises(TypeError, match="^argument 'values': 'int' object cannot be converted"
                                            " to 'EncryptedTavexValue'$"):
            V.Array(T.Integer(), [1])

    def test_tuple(self):
        left, right = share(), share((3,))
        pair = V.Tuple(left, right)
        assert pair.left is left and pair.right is right
        assert V.Tuple(left, left).right is left
        assert str(pair) == "Tuple {..}"
        with pytest.raises(TypeError) as error:
            V.Tuple(left)
        assert str(error.value) == (
            "EncryptedTavexValue_Tuple.__new__() missing 1 required positional argument: 'right'"
        )
        with pytest.raises(TypeError, match="^argument 'right': "):
            V.Tuple(left, T.Integer())

    def test_identity_semantics(self):
        a, b = share(), share()
        assert a != b
        assert len({a, b}) == 2


class TestNesting:
    @pytest.mark.parametrize("wrap", [lambda v: V.Tuple(v, v), lambda v: V.Array(T.Integer(), [v])])
    def test_depth_limit(self, wrap):
        node = share()
        for _ in range(99):
            node = wrap(node)
        with pytest.raises(ValueError, match="^maximum recursion depth of 100 exceeded$"):
            wrap(node)

    def test_deep_chains_are_freed(self):
        class Marker:
            pass

        marker = Marker()
        alive = weakref.ref(marker)
        node = V.Array(T.Array([marker], 1), [])
        for _ in range(99):
            node = V.Tuple(node, node)
        del node, marker
        assert alive() is None

    def test_cycle_through_inner_type_is_collected(self):
        class Marker:
            pass

        holder = [Marker()]
        alive = weakref.ref(holder[0])
        value = V.Array(T.Array(holder, 0), [])
        holder.append(value)
        del holder, value
        gc.collect()
        assert alive() is None


class TestReferences:
    def test_members_are_released(self):
        import sys

        member = share()
        inner = T.Boolean()
        before, inner_before = sys.getrefcount(member), sys.getrefcount(inner)
        objects = [V.Tuple(member, member) for _ in range(10)]
        objects += [V.Array(T.Array(inner, 1), []) for _ in range(10)]
        reads = [o.left for o in objects[:10]] + [o.inner_type.inner_type for o in objects[10:]]
        assert sys.getrefcount(member) == before + 30
        del objects, reads
        assert sys.getrefcount(member) == before
        assert sys.getrefcount(inner) == inner_before

    def test_failed_constructions_keep_nothing(self):
        import sys

        member = share()
        before = sys.getrefcount(member)
        for _ in range(10):
            with pytest.raises(TypeError):
                V.Tuple(member, 5)
            with pytest.raises(TypeError):
                V.Array(T.Integer(), [member, 5])
            with pytest.raises(TypeError):
                T.Array(member, "x")
        assert sys.getrefcount(member) == before

    @pytest.mark.parametrize(
        "leaf",
        [
            lambda: share(),
            lambda: V.ShamirShareUnsignedInteger(bytes(40)),
            lambda: V.ShamirShareBoolean(b"\x01"),
            lambda: V.ShamirSharesBlob([b"\x01", bytes(40)], 2),
            lambda: V.PublicInteger(b"\x01"),
            lambda: V.PublicUnsignedInteger(b"\x01"),
            lambda: V.PublicBoolean(b"\x01"),
            lambda: V.EcdsaMessageDigest(bytes(32)),
            lambda: V.EcdsaSignature(b"\x01", b"\x02"),
            lambda: V.EcdsaPrivateKey(1, bytes(32), bytes(33), [bytes(33)]),
            lambda: V.EcdsaPublicKey(bytes(33)),
            lambda: V.StoreId(bytes(16)),
            lambda: T.Integer(),
            lambda: T.ShamirShareSecretBlob(),
            lambda: T.StoreId(),
        ],
    )
    def test_leaves_are_unknown_to_the_collector(self, leaf):
        obj = leaf()
        assert not gc.is_tracked(obj)
        assert not type(obj).__flags__ & HAVE_GC  # no collector header before the object
        # Holding it in a tracked object and collecting leaves it intact.
        holder = [obj]
        gc.collect()
        assert holder[0] is obj and str(obj)

    def test_cycle_through_tuple_member_is_collected(self):
        class Marker:
            pass

        holder = [Marker()]
        alive = weakref.ref(holder[0])
        member = V.Array(T.Array(holder, 0), [])
        pair = V.Tuple(member, share())
        outer = V.Tuple(pair, pair)
        holder.append(outer)
        del holder, member, pair, outer
        gc.collect()
        assert alive() is None

    def test_cycle_through_type_tuple_is_collected(self):
        class Marker:
            pass

        holder = [Marker()]
        alive = weakref.ref(holder[0])
        value = V.Array(T.Tuple(T.Integer(), holder), [])
        holder.append(value)
        del holder, value
        gc.collect()
        assert alive() is None

    @pytest.mark.parametrize("cls", [V.Array, V.Tuple, T.Array, T.Tuple])
    def test_classes_with_references_are_known_to_the_collector(self, cls):
        assert cls.__flags__ & HAVE_GC

    def test_collector_sees_tuple_members(self):
        left, right = share(), V.Array(T.Array(T.Integer(), 1), [])
        assert set(map(id, gc.get_referents(V.Tuple(left, right)))) >= {id(left), id(right)}

    def test_only_objects_with_references_are_tracked(self):
        assert not gc.is_tracked(share())
        assert not gc.is_tracked(T.Integer())
        assert not gc.is_tracked(V.Array(T.Integer(), [share()]))
        assert gc.is_tracked(V.Tuple(share(), share()))
        assert gc.is_tracked(T.Array(T.Integer(), 1))
        assert gc.is_tracked(V.Array(T.Array(T.Integer(), 1), []))
        assert gc.is_tracked(V.Array(T.Integer(), [V.Tuple(share(), share())]))
