import subprocess
import sys

import pytest

import zarnel_client_core as zcc

VALUE_CLASSES = [
    "SecretUnsignedInteger", "SecretInteger", "SecretBoolean", "Array", "SecretBlob",
    "UnsignedInteger", "Integer", "Boolean", "EcdsaPrivateKey", "EcdsaDigestMessage",
    "EcdsaPublicKey", "EcdsaSignature", "StoreId",
]


class TestModule:
    def test_docstring_is_empty(self):
        assert zcc.__doc__ == ""

    def test_registration_order(self):
        assert zcc.__all__[:19] == VALUE_CLASSES + [
            "EncryptedTavexValue", "EncryptedTavexType", "ProgramRequirements", "ProgramMetadata",
            "extract_program_metadata", "PartyId"]

    def test_public_names_are_exactly_all(self):
        public = {name for name in vars(zcc) if not name.startswith("__")}
        assert public == set(zcc.__all__)
        assert len(zcc.__all__) == len(set(zcc.__all__))

    @pytest.mark.parametrize("name", ["PublicInteger", "ShamirShareInteger", "ShamirSharesBlob",
                                      "EncryptedTavexValue_PublicInteger", "InternalFailure"])
    def test_no_variant_class_on_the_module(self, name):
        assert not hasattr(zcc, name)

    @pytest.mark.parametrize("name", VALUE_CLASSES + ["EncryptedTavexValue", "EncryptedTavexType",
                                                      "PartyId"])
    def test_classes(self, name):
        cls = getattr(zcc, name)
        assert cls.__module__ == "builtins"
        assert cls.__name__ == cls.__qualname__ == name
        assert getattr(zcc, name) is cls

    def test_objects_share_one_type(self):
        assert type(zcc.Integer(1)) is zcc.Integer
        assert type(zcc.Array([zcc.Integer(1)]).value[0]) is zcc.Integer

    def test_star_import(self):
        namespace = {}
        exec("from zarnel_client_core import *", namespace)
        assert set(namespace) - {"__builtins__"} == set(zcc.__all__)

    def test_second_initialisation_is_refused(self):
        script = (
            "import importlib, sys\n"
            "import zarnel_client_core\n"
            "del sys.modules['zarnel_client_core']\n"
            "try:\n"
            "    importlib.import_module('zarnel_client_core')\n"
            "except ImportError as error:\n"
            "    print('ImportError', error)\n"
        )
        result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                                check=True)
        assert result.stdout.startswith("ImportError ")
        assert "only be initialized once per interpreter process" in result.stdout

    def test_stable_abi_file(self):
        assert zcc.__file__.endswith("zarnel_client_core.abi3.so")
