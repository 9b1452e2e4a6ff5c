"""extract_program_metadata and the ProgramMetadata / ProgramRequirements classes."""

import pytest

import zarnel_client_core as zcc
from program_format import pb  # noqa: F401 (fixture)


def binary_program(pb, variant, left, right, result):
    program = pb.program()
    a = program.input("a", pb.ty(left))
    b = program.input("b", pb.ty(right))
    program.output("out", program.binary(variant, a, b, pb.ty(result)), pb.ty(result))
    return program.bytes()


def measure(program_bytes):
    metadata = zcc.extract_program_metadata(program_bytes)
    return (metadata.memory_size, metadata.total_instructions, metadata.instructions,
            metadata.preprocessing_requirements.runtime_elements)


def test_secret_addition(pb):
    metadata = zcc.extract_program_metadata(
        binary_program(pb, "ADDITION", "SecretInteger", "SecretInteger", "SecretInteger"))
    assert type(metadata) is zcc.ProgramMetadata
    # The inputs take cells 0 and 1, the addition addr(2).
    assert metadata.memory_size == 3
    assert metadata.total_instructions == 1
    assert metadata.instructions == {"Addition": 1}
    requirements = metadata.preprocessing_requirements
    assert type(requirements) is zcc.ProgramRequirements
    assert requirements.runtime_elements == {}
    assert repr(requirements) == str(requirements) == "ProgramRequirements(runtime_elements='{}')"
    assert repr(metadata) == str(metadata) == (
        "ProgramMetadata(memory_size='3', total_instructions='1', instructions='{\"Addition\": 1}', "
        "preprocessing_requirements=ProgramRequirements(runtime_elements='{}'))")


@pytest.mark.parametrize("variant, left, right, result, instructions, elements", [
    ("LESS_THAN", "SecretInteger", "SecretInteger", "SecretBoolean",
     {"LessThanShares": 1}, {"Compare": 1}),
    ("LESS_THAN", "Integer", "Integer", "Boolean", {"LessThanPublic": 1}, {}),
    ("EQUALS", "SecretInteger", "SecretInteger", "SecretBoolean",
     {"EqualsSecret": 1}, {"EqualsIntegerSecret": 1}),
    ("MULTIPLICATION", "SecretInteger", "SecretInteger", "SecretInteger",
     {"MultiplicationShares": 1}, {}),
    ("DIVISION", "SecretInteger", "Integer", "SecretInteger",
     {"DivisionIntegerSecretDividendPublicDivisor": 1}, {"Modulo": 1}),
    ("DIVISION", "SecretUnsignedInteger", "SecretUnsignedInteger", "SecretUnsignedInteger",
     {"DivisionIntegerSecretDivisor": 1}, {"DivisionIntegerSecret": 1}),
    ("DIVISION", "Integer", "Integer", "Integer", {"DivisionIntegerPublic": 1}, {}),
    ("MODULO", "SecretInteger", "Integer", "SecretInteger",
     {"ModuloIntegerSecretDividendPublicDivisor": 1}, {"Modulo": 1}),
    ("MODULO", "Integer", "SecretInteger", "SecretInteger",
     {"ModuloIntegerSecretDivisor": 1}, {"DivisionIntegerSecret": 1}),
    ("ECDSA_SIGN", "EcdsaPrivateKey", "EcdsaDigestMessage", "EcdsaSignature",
     {"EcdsaSign": 1}, {"EcdsaAuxInfo": 1}),
])
def test_binary_operations(pb, variant, left, right, result, instructions, elements):
    memory, total, counted, needed = measure(binary_program(pb, variant, left, right, result))
    assert (memory, total, counted, needed) == (3, 1, instructions, elements)


def test_shift_by_a_literal(pb):
    program = pb.program()
    a = program.input("a", pb.ty("SecretUnsignedInteger"))
    two = program.literal("two", "2", pb.ty("UnsignedInteger"))
    shifted = program.binary("RIGHT_SHIFT", a, two, pb.ty("SecretUnsignedInteger"))
    program.output("out", shifted, pb.ty("SecretUnsignedInteger"))
    # The literal lives in literal memory: cell 0 is the input, addr(1) the shift.
    assert measure(program.bytes()) == (2, 1, {"RightShiftShares": 1}, {"Trunc": 1})


def test_array_passed_through_is_rebuilt(pb):
    program = pb.program()
    array = pb.ty("Array", size=3, left="SecretInteger")
    program.output("out", program.input("a", array), array)
    # Four input cells, then the array rebuilt at addr(4) with its header and three members.
    assert measure(program.bytes()) == (8, 1, {"NewArray": 1}, {})


def test_inner_product_of_two_input_arrays(pb):
    array = pb.ty("Array", size=3, left="SecretInteger")
    program = pb.program()
    a = program.input("a", array)
    b = program.input("b", array)
    product = program.binary("INNER_PRODUCT", a, b, pb.ty("SecretInteger"))
    program.output("out", product, pb.ty("SecretInteger"))
    memory, total, instructions, needed = measure(program.bytes())
    assert instructions.get("InnerProductShares") == 1
    assert total == sum(instructions.values())
    assert needed == {}
    assert memory >= 9


def test_random_values_without_inputs(pb):
    program = pb.program()
    program.output("n", program.random(pb.ty("SecretInteger")), pb.ty("SecretInteger"))
    program.output("b", program.random(pb.ty("SecretBoolean")), pb.ty("SecretBoolean"))
    assert measure(program.bytes()) == (
        2, 2, {"RandomInteger": 1, "RandomBoolean": 1}, {"RandomInteger": 1, "RandomBoolean": 1})


def test_two_outputs(pb):
    program = pb.program()
    a = program.input("a", pb.ty("SecretInteger"))
    b = program.input("b", pb.ty("SecretInteger"))
    program.output("sum", program.binary("ADDITION", a, b, pb.ty("SecretInteger")), pb.ty("SecretInteger"))
    program.output("less", program.binary("LESS_THAN", a, b, pb.ty("SecretBoolean")), pb.ty("SecretBoolean"))
    assert measure(program.bytes()) == (4, 2, {"Addition": 1, "LessThanShares": 1}, {"Compare": 1})


def test_attributes_are_fresh_copies(pb):
    metadata = zcc.extract_program_metadata(
        binary_program(pb, "LESS_THAN", "SecretInteger", "SecretInteger", "SecretBoolean"))
    first = metadata.preprocessing_requirements
    second = metadata.preprocessing_requirements
    assert first is not second
    assert first.runtime_elements == second.runtime_elements == {"Compare": 1}
    first.runtime_elements["Compare"] = 7
    metadata.instructions.clear()
    assert metadata.instructions == {"LessThanShares": 1}
    assert first.runtime_elements == {"Compare": 1}
    # One entry: the repr's order is fixed.
    assert repr(first) == "ProgramRequirements(runtime_elements='{\"Compare\": 1}')"
    for name in ("memory_size", "total_instructions", "instructions", "preprocessing_requirements"):
        with pytest.raises(AttributeError):
            setattr(metadata, name, 1)
    with pytest.raises(AttributeError):
        first.runtime_elements = {}


def test_failures(pb):
    secret = pb.ty("SecretInteger")
    addition = binary_program(pb, "ADDITION", "SecretInteger", "SecretInteger", "SecretInteger")

    passed_through = pb.program()
    passed_through.output("out", passed_through.input("a", secret), secret)

    public_random = pb.program()
    public_random.output("r", public_random.random(pb.ty("Integer")), pb.ty("Integer"))

    def unused_input(name):
        program = pb.program()
        # Declared, but no operation refers to it.
        program.message.inputs.add(name=name, party="p").type.CopyFrom(secret)
        program.output("r", program.random(secret), secret)
        return program.bytes()

    cases = [
        (addition[:-3], "unexpected: error while deserializing MIR protobuf parsing error: "
                        "protobuf decoding failed"),
        (b"\xff", "unexpected: error while deserializing MIR protobuf parsing error: "
                  "protobuf decoding failed"),
        (passed_through.bytes(), "unexpected: This program is insecure because it has 0 "
                                 "operations and therefore leaks the input"),
        (public_random.bytes(), "program compilation error"),
        (unused_input("a"), 'program MIR is not valid: ["input a is not used"]'),
        # A combining mark and an unassigned code point are escaped, the blank is not.
        (unused_input("e\u0301 \u0378"),
         'program MIR is not valid: ["input e\\u{301} \\u{378} is not used"]'),
    ]
    for program_bytes, message in cases:
        with pytest.raises(TypeError) as error:
            zcc.extract_program_metadata(program_bytes)
        assert str(error.value) == message
        # The compiler's detail never reaches the message, nor a cause.
        assert error.value.__cause__ is None
    # The module stays usable after every failure.
    assert zcc.extract_program_metadata(addition).total_instructions == 1


def test_empty_bytes_fail_validation():
    with pytest.raises(TypeError) as error:
        zcc.extract_program_metadata(b"")
    assert str(error.value) == ("unexpected: error during MIR validation: MIR operations validation:\n"
                                "Parties:\nInputs:\nLiterals:\nOutputs:\nFunctions:\nOperations:\n")


@pytest.mark.parametrize("argument, type_name", [
    (bytearray(b""), "bytearray"), (memoryview(b""), "memoryview"), ("", "str"), (None, "NoneType"),
])
def test_only_bytes_are_taken(argument, type_name):
    with pytest.raises(TypeError) as error:
        zcc.extract_program_metadata(argument)
    assert str(error.value) == f"argument 'program': '{type_name}' object cannot be converted to 'PyBytes'"


def test_call_shape(pb):
    function = zcc.extract_program_metadata
    assert function.__doc__ is None
    assert function.__text_signature__ == "(program)"
    assert function.__name__ == "extract_program_metadata"
    addition = binary_program(pb, "ADDITION", "SecretInteger", "SecretInteger", "SecretInteger")
    assert function(program=addition).memory_size == 3
    for args, kwargs in [((), {}), ((addition, addition), {}), ((), {"bytes": addition}),
                         ((addition,), {"program": addition})]:
        with pytest.raises(TypeError) as error:
            function(*args, **kwargs)
        assert "extract_program_metadata()" in str(error.value)


@pytest.mark.parametrize("cls", [zcc.ProgramRequirements, zcc.ProgramMetadata])
def test_classes_have_no_constructor(cls):
    assert cls.__module__ == "builtins"
    assert cls.__doc__ is None
    with pytest.raises(TypeError) as error:
        cls()
    assert str(error.value) == f"No constructor defined for {cls.__name__}"
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})


def test_property_docs():
    assert zcc.ProgramRequirements.runtime_elements.__doc__ == "The map of runtime elements"
    assert zcc.ProgramMetadata.memory_size.__doc__ == "The program memory size"
    assert zcc.ProgramMetadata.total_instructions.__doc__ == "The total number of instructions"
    assert zcc.ProgramMetadata.instructions.__doc__ == "The program instructions"
    assert zcc.ProgramMetadata.preprocessing_requirements.__doc__ is None
