import pytest

import zarnel_client_core as zcc

T = zcc.EncryptedTavexType

FIELDLESS = [
    ("Integer", "Integer"),
    ("UnsignedInteger", "UnsignedInteger"),
    ("Boolean", "Boolean"),
    ("ShamirShareInteger", "ShamirShareInteger {..}"),
    ("ShamirShareUnsignedInteger", "ShamirShareUnsignedInteger {..}"),
    ("ShamirShareBoolean", "ShamirShareBoolean {..}"),
    ("ShamirShareSecretBlob", "ShamirSharesSecretBlob {..}"),
    ("EcdsaMessageDigest", "EcdsaMessageDigest {..}"),
    ("EcdsaSignature", "EcdsaSignature"),
    ("EcdsaPrivateKey", "EcdsaPrivateKey {..}"),
    ("EcdsaPublicKey", "EcdsaPublicKey {..}"),
    ("StoreId", "StoreId {..}"),
]
ALL_VARIANTS = [name for name, _ in FIELDLESS[:7]] + ["Array", "Tuple"] + [
    name for name, _ in FIELDLESS[7:]
]


class TestClasses:
    def test_base_has_no_constructor(self):
        for args in [(), (1,), (1, 2)]:
            with pytest.raises(TypeError, match="^No constructor defined for EncryptedTavexType$"):
                T(*args)

    @pytest.mark.parametrize("variant", ALL_VARIANTS)
    def test_variant_classes(self, variant):
        cls = getattr(T, variant)
        assert cls.__name__ == cls.__qualname__ == f"EncryptedTavexType_{variant}"
        assert cls.__module__ == "builtins"
        assert issubclass(cls, T)
        assert getattr(T, variant) is cls
        assert getattr(zcc, variant, None) is not cls
        assert not hasattr(zcc, cls.__name__)
        with pytest.raises(TypeError):
            type("Sub", (cls,), {})

    def test_class_attributes_in_order(self):
        names = [name for name in vars(T) if isinstance(vars(T)[name], type)]
        assert names == ALL_VARIANTS

    def test_text_signatures(self):
        assert T.Array.__text_signature__ == "(inner_type, size)"
        assert T.Tuple.__text_signature__ == "(left, right)"
        assert T.Integer.__text_signature__ == "()"
        assert T.__text_signature__ is None

    def test_python_subclass_of_base_has_no_constructor(self):
        class Mine(T):
            pass

        with pytest.raises(TypeError, match="^No constructor defined for Mine$"):
            Mine()


class TestFieldless:
    @pytest.mark.parametrize("variant,text", FIELDLESS)
    def test_shape(self, variant, text):
        obj = getattr(T, variant)()
        assert type(obj) is getattr(T, variant)
        assert isinstance(obj, T)
        assert str(obj) == text
        assert len(obj) == 0
        assert not obj
        assert type(obj).__match_args__ == ()

    def test_surplus_argument(self):
        with pytest.raises(TypeError) as error:
            T.Integer(1)
        assert str(error.value) == (
            "EncryptedTavexType_Integer.__new__() takes 0 positional arguments but 1 was given"
        )

    @pytest.mark.parametrize("index", [0, 1, 2**64 - 1])
    def test_item_access_out_of_range(self, index):
        with pytest.raises(IndexError, match="^tuple index out of range$"):
            T.Boolean()[index]

    @pytest.mark.parametrize("index", [-1, 2**64])
    def test_item_access_overflow(self, index):
        with pytest.raises(OverflowError):
            T.Boolean()[index]

    def test_item_access_with_text(self):
        with pytest.raises(TypeError, match="^argument 'idx': "):
            T.Boolean()["0"]

    def test_identity_semantics(self):
        a, b = T.Integer(), T.Integer()
        assert a != b and a == a
        assert len({a, b}) == 2
        with pytest.raises(TypeError):
            a < b  # noqa: B015

    def test_match_without_subpatterns(self):
        match T.Integer():
            case T.Integer():
                matched = True
            case _:
                matched = False
        assert matched
        with pytest.raises(TypeError):
            match T.Integer():
                case T.Integer(x):  # noqa: F841
                    pass


class TestCompound:
    def test_array(self):
        element = T.Integer()
        array = T.Array(element, 3)
        assert array.inner_type is element
        assert array.size == 3
        assert str(array) == "Array {..}"
        assert array
        with pytest.raises(TypeError):
            len(array)
        with pytest.raises(AttributeError):
            array.size = 4
        assert array.size == 3
        match array:
            case T.Array(inner, size):
                assert inner is element and size == 3

    @pytest.mark.parametrize("size", [0, 2**64 - 1])
    def test_array_size_bounds(self, size):
        assert T.Array(inner_type=T.Integer(), size=size).size == size

    @pytest.mark.parametrize("size,error", [(-1, OverflowError), (2**64, OverflowError), (2.5, TypeError)])
    def test_array_bad_size(self, size, error):
        with pytest.raises(error) as caught:
            T.Array(T.Integer(), size)
        if error is TypeError:
            assert str(caught.value).startswith("argument 'size': ")

    def test_array_accepts_any_inner_object(self):
        assert T.Array("text", 1).inner_type == "text"

    def test_array_missing_size(self):
        with pytest.raises(TypeError) as error:
            T.Array(T.Integer())
        assert str(error.value) == (
            "EncryptedTavexType_Array.__new__() missing 1 required positional argument: 'size'"
        )

    def test_tuple(self):
        member = T.Boolean()
        pair = T.Tuple(member, member)
        assert pair.left is member and pair.right is member
        assert str(pair) == "Tuple {..}"
        assert T.Tuple.__match_args__ == ("left", "right")
        match T.Tuple(1, 2):
            case T.Tuple(left, right):
                assert (left, right) == (1, 2)

    @pytest.mark.parametrize(
        "call,message",
        [
            (lambda: T.Tuple(), "missing 2 required positional arguments: 'left' and 'right'"),
            (lambda: T.Tuple(1, 2, 3), "takes 2 positional arguments but 3 were given"),
            (lambda: T.Tuple(1, right=2, other=3), "got an unexpected keyword argument 'other'"),
            (lambda: T.Tuple(1, 2, left=3), "got multiple values for argument 'left'"),
        ],
    )
    def test_binding_errors(self, call, message):
        with pytest.raises(TypeError) as error:
            call()
        assert str(error.value) == "EncryptedTavexType_Tuple.__new__() " + message


class TestNestingAndCycles:
    def test_depth_limit(self):
        node = T.Integer()
        for _ in range(99):
            node = T.Array(node, 1)
        with pytest.raises(ValueError, match="^maximum recursion depth of 100 exceeded$"):
            T.Array(node, 1)
        with pytest.raises(ValueError, match="^maximum recursion depth of 100 exceeded$"):
            T.Tuple(T.Integer(), node)

    def test_cycle_through_a_list_is_collected(self):
        import gc
        import weakref

        class Marker:
            pass

        marker = Marker()
        alive = weakref.ref(marker)
        holder = [marker]
        array = T.Array(holder, 1)
        holder.append(array)
        del holder, array, marker
        gc.collect()
        assert alive() is None
