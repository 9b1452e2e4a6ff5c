"""Per-secret cost of masking and unmasking, side by side with MPyC's Shamir sharing.

For each safe prime (64, 128 and 256 bits) and each (parties, degree) point, both sides share
and recover the same 1,000 secrets over the same prime field:

- ours: ``SecretMasker.mask`` of a dict of 1,000 ``SecretInteger`` objects, a jar filled with
  every party's dict, and ``SecretMasker.unmask`` back to value objects;
- MPyC: ``thresha.random_split`` of the 1,000 field elements into the parties' shares and
  ``thresha.recombine`` of every party's shares (the result reduced into the field).

The column "unmask" is our ``SecretMasker.unmask`` of the full jar alone: every party returns,
so at every point the shares exceed degree + 1 and are cross-checked.

Each figure is the best of several runs, divided by the number of secrets. The benchmark needs
MPyC beside the module, in its own environment, never in the module's:

    python3 -m venv build/bench-venv
    build/bench-venv/bin/pip install mpyc==0.11 gmpy2 .
    build/bench-venv/bin/python bench/masking.py
"""

import argparse
import secrets
import time

import zarnel_client_core as zcc
from mpyc import finfields, thresha

PRIMES = {
    64: 0xFFFFFFFFC0200003,
    128: 2**128 - 0x9EBFFFFD,
    256: 2**256 - 0x673FFFFD,
}
CONSTRUCTORS = {
    64: zcc.SecretMasker.new_64_bit_safe_prime,
    128: zcc.SecretMasker.new_128_bit_safe_prime,
    256: zcc.SecretMasker.new_256_bit_safe_prime,
}
POINTS = [(3, 1), (5, 2), (10, 4)]


def best_of(runs, action):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        action()
        best = min(best, time.perf_counter() - start)
    return best


def ours(bits, parties, degree, numbers, runs):
    party_ids = [zcc.PartyId.from_bytes(bytes([index + 1])) for index in range(parties)]
    masker = CONSTRUCTORS[bits](degree, party_ids)
    values = {f"v{index}": zcc.SecretInteger(number) for index, number in enumerate(numbers)}

    def fill_jar():
        shares = masker.mask(values)
        jar = masker.build_jar()
        for party, party_values in shares.items():
            jar.add_element(party, party_values)
        return jar

    def round_trip():
        return masker.unmask(fill_jar())

    recovered = round_trip()
    assert all(recovered[name] == value for name, value in values.items())
    jar = fill_jar()
    return best_of(runs, round_trip), best_of(runs, lambda: masker.unmask(jar))


def mpyc(bits, parties, degree, numbers, runs):
    field = finfields.GF(PRIMES[bits])
    modulus = PRIMES[bits]
    elements = [field(number) for number in numbers]

    def round_trip():
        shares = thresha.random_split(field, elements, degree, parties)
        points = [(index + 1, shares[index]) for index in range(parties)]
        return [value % modulus for value in thresha.recombine(field, points)]

    assert round_trip() == numbers
    return best_of(runs, round_trip)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--secrets", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=7)
    arguments = parser.parse_args()

    count = arguments.secrets
    print(f"µs per secret (mask + unmask), {count} secrets, best of {arguments.runs} runs")
    print(
        f"{'prime':>5} {'n':>3} {'t':>3} {'ours':>9} {'MPyC':>9} {'MPyC/ours':>10} "
        f"{'unmask':>9}"
    )
    for bits, modulus in PRIMES.items():
        # Secrets in the signed range of the field: 0 .. floor(p/2).
        numbers = [secrets.randbelow(modulus // 2 + 1) for _ in range(count)]
        for parties, degree in POINTS:
            ours_seconds, unmask_seconds = ours(bits, parties, degree, numbers, arguments.runs)
            mpyc_seconds = mpyc(bits, parties, degree, numbers, arguments.runs)
            ours_us = ours_seconds / count * 1e6
            mpyc_us = mpyc_seconds / count * 1e6
            print(
                f"{bits:>5} {parties:>3} {degree:>3} {ours_us:>9.2f} {mpyc_us:>9.2f} "
                f"{mpyc_us / ours_us:>9.1f}x {unmask_seconds / count * 1e6:>9.2f}"
            )


if __name__ == "__main__":
    main()
