"""Building the values that a program takes as inputs, masking them for three parties,
unmasking what the parties send back, and classifying them.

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

# Masking: one dict of encrypted shares per party. A masker is made for a prime size, a
# polynomial degree and the parties; any degree + 1 of them can put a secret back together.
parties = [zcc.PartyId.from_bytes(name.encode()) for name in ("alice", "bob", "carol")]
masker = zcc.SecretMasker.new_256_bit_safe_prime(1, parties)

shares = masker.mask(values)
for party in parties:
    print(f"{party!r} receives", ", ".join(f"{name}: {shares[party][name]}" for name in sorted(values)))

# The parties send their dicts back; collect them in a jar and unmask.
jar = masker.build_jar()
for party in parties:
    jar.add_element(party, shares[party])
unmasked = masker.unmask(jar)
print("unmasked equals the input:", unmasked == values)

# Two of the three parties suffice for Shamir-shared values; a private key is split among
# all of them, so it needs every party.
partial = masker.build_jar()
for party in (parties[0], parties[2]):
    partial.add_element(party, {name: share for name, share in shares[party].items() if name != "key"})
print("two parties recover the salary:", masker.unmask(partial)["salary"])

# What the values amount to once masked, for storing them with the parties.
print(masker.classify_values(values))

# Measuring a compiled program without running it: the memory it needs, its protocol
# instructions and the preprocessing elements the parties must prepare. salaries.bin was made
# by make_salaries_program.py beside this script.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "salaries.bin"), "rb") as f:
    metadata = zcc.extract_program_metadata(f.read())
print("memory size:", metadata.memory_size, "cells")
print("instructions:", metadata.total_instructions, dict(sorted(metadata.instructions.items())))
print("preprocessing:", metadata.preprocessing_requirements.runtime_elements)
