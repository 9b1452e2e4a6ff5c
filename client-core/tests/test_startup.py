"""The names the module registers, in order, and the shape of the masking classes."""

import pytest

import zarnel_client_core as zcc

REGISTRATION_ORDER = [
    "SecretUnsignedInteger",
    "SecretInteger",
    "SecretBoolean",
    "Array",
    "SecretBlob",
    "UnsignedInteger",
    "Integer",
    "Boolean",
    "EcdsaPrivateKey",
    "EcdsaDigestMessage",
    "EcdsaPublicKey",
    "EcdsaSignature",
    "StoreId",
    "EncryptedTavexValue",
    "EncryptedTavexType",
    "ProgramRequirements",
    "ProgramMetadata",
    "extract_program_metadata",
    "PartyId",
    "PartyJar",
    "TavexValuesClassification",
    "SecretMasker",
]


def test_all_lists_every_name_in_registration_order():
    assert zcc.__all__ == REGISTRATION_ORDER


@pytest.mark.parametrize("name", ["TavexValuesClassification", "SecretMasker"])
def test_masking_classes(name):
    cls = getattr(zcc, name)
    assert cls.__module__ == "builtins"
    assert cls.__name__ == cls.__qualname__ == name
    with pytest.raises(TypeError) as error:
        cls()
    assert str(error.value) == f"No constructor defined for {name}"
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})


def test_masker_objects_take_no_attributes():
    masker = zcc.SecretMasker.new_64_bit_safe_prime(0, [zcc.PartyId.from_bytes(b"a")])
    with pytest.raises(AttributeError):
        masker.anything = 1
    classification = masker.classify_values({})
    with pytest.raises(AttributeError):
        classification.anything = 1
