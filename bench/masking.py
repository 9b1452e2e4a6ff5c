"""Per-secret cost of masking and unmasking, side by side with MPyC's Shamir sharing.

For each safe prime (64, 128 and 256 bits) and each (parties, degree) point, both sides share
and recover the same 1,000 secrets over the same prime field, in three steps:

- mask: ours is ``SecretMasker.mask`` of a dict of 1,000 ``SecretInteger`` objects; MPyC's is
  ``thresha.random_split`` of the 1,000 field elements into the parties' shares;
- unmask: ours is a jar filled with every party's dict (``PartyJar.add_element``) and
  ``SecretMasker.unmask`` back to value objects; MPyC's is ``thresha.recombine`` of every
  party's shares (the result reduced into the field);
- round trip: both steps.

Every party returns, so at every point the shares exceed degree + 1 and ours are cross-checked.
The two sides run interleaved, one run each in turn, so that both see the same machine; each
figure is the best run, divided by the number of secrets. The benchmark needs MPyC beside the
module, in its own environment, never in the module's:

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


def ours(bits, parties, degree, numbers):
    party_ids = [zcc.PartyId.from_bytes(bytes([index + 1])) for index in range(parties)]
    masker = CONSTRUCTORS[bits](degree, party_ids)
    values = {f"v{index}": zcc.SecretInteger(number) for index, number in enumerate(numbers)}

    def mask():
        return masker.mask(values)

    def unmask(shares):
        jar = masker.build_jar()
        for party, party_values in shares.items():
            jar.add_element(party, party_values)
        return masker.unmask(jar)

    recovered = unmask(mask())
    assert all(recovered[name] == value for name, value in values.items())
    return mask, unmask


def mpyc(bits, parties, degree, numbers):
    field = finfields.GF(PRIMES[bits])
    modulus = PRIMES[bits]
    elements = [field(number) for number in numbers]

    def mask():
        return thresha.random_split(field, elements, degree, parties)

    def unmask(shares):
        points = [(index + 1, shares[index]) for index in range(parties)]
        return [value % modulus for value in thresha.recombine(field, points)]

    assert unmask(mask()) == numbers
    return mask, unmask


def timed(mask, unmask):
    """Seconds of one mask and of one unmask of its result."""
    start = time.perf_counter()
    shares = mask()
    middle = time.perf_counter()
    unmask(shares)
    return middle - start, time.perf_counter() - middle


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--secrets", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=7)
    arguments = parser.parse_args()

    count = arguments.secrets
    print(f"µs per secret, {count} secrets, best of {arguments.runs} interleaved runs")
    print(
        f"{'prime':>5} {'n':>3} {'t':>3} | {'mask':>6} {'MPyC':>6} {'ratio':>6} | "
        f"{'unmask':>6} {'MPyC':>6} {'ratio':>6} | {'both':>6} {'MPyC':>6} {'ratio':>6}"
    )
    for bits, modulus in PRIMES.items():
        # Secrets in the signed range of the field: 0 .. floor(p/2).
        numbers = [secrets.randbelow(modulus // 2 + 1) for _ in range(count)]
        for parties, degree in POINTS:
            sides = [ours(bits, parties, degree, numbers), mpyc(bits, parties, degree, numbers)]
            best = [[float("inf")] * 3 for _ in sides]
            for _ in range(arguments.runs):
                for side, (mask, unmask) in enumerate(sides):
                    mask_seconds, unmask_seconds = timed(mask, unmask)
                    for step, seconds in enumerate(
                        (mask_seconds, unmask_seconds, mask_seconds + unmask_seconds)
                    ):
                        best[side][step] = min(best[side][step], seconds)
            cells = []
            for step in range(3):
                ours_us, mpyc_us = (best[side][step] / count * 1e6 for side in range(2))
                cells.append(f"{ours_us:>6.2f} {mpyc_us:>6.2f} {mpyc_us / ours_us:>5.1f}x")
            print(f"{bits:>5} {parties:>3} {degree:>3} | " + " | ".join(cells))


if __name__ == "__main__":
    main()
