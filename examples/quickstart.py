"""Building the values that a program takes as inputs.

Run after `pip install .`:  python examples/quickstart.py
"""

import os

import zarnel_client_core as zcc

# Public and secret numbers and truth values; integers may have any size.
price = zcc.Integer(-5)
salary = zcc.SecretInteger(123_456_789_012_345_678_901_234_567_890)
count = zcc.UnsignedInteger(7)
approved = zcc.SecretBoolean(True)

# Byte strings enter as bytearrays.
note = zcc.SecretBlob(bytearray("gm", "utf-8"))
digest = zcc.EcdsaDigestMessage(bytearray(os.urandom(32)))

# Key material is checked on entry and never shown in text.
key = zcc.EcdsaPrivateKey(bytearray((2**200 + 1).to_bytes(32, "big")))

# Arrays hold elements of one type.
ages = zcc.Array([zcc.SecretUnsignedInteger(age) for age in (31, 47, 25)])

values = {
    "price": price,
    "salary": salary,
    "count": count,
    "approved": approved,
    "note": note,
    "digest": digest,
    "key": key,
    "ages": ages,
}
for name, value in values.items():
    print(f"{name:>8}: {value!r}")

print("ages as a list:", ages.value, "of length", len(ages))

salary.value = 1_000
print("salary is now", salary, "and", salary == zcc.SecretInteger(1_000))
