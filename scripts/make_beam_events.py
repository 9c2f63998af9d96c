#!/usr/bin/env python3
"""Writes the example beam-beam file data/beam-events-ILC250.txt.

    python3 scripts/make_beam_events.py [OUTPUT]

Each line is one collision, the energies of the e- and the e+ in GeV, drawn
from the CIRCE1 fit ILC250 of data/beamstrahlung.txt, the spectrum of one
beam being

    f(x) = a0 delta(1 - x) + (1 - a0) x^a1 (1 - x)^a2 / B(a1 + 1, a2 + 1)

for the fraction x of the nominal energy sqrt(s)/2 a beam particle keeps:
the peak if a uniform number falls below a0, else the continuum by its
inverse distribution (ROOT's beta quantile, as mirelta-gen draws it). The
uniform numbers are Python's Mersenne Twister of a fixed seed, whose
random() gives the same numbers in every Python version, so that the file
is made again to the byte (a test does so). The spectrum of mirelta-gen
--beamstrahlung ILC250 and the collisions of this file give the same
sigma within the file's statistics.
"""

import os
import random
import sys

import ROOT

NAME = "ILC250"
COLLISIONS = 20000
SEED = 250


def read_fit(path, name):
    """a0, a1, a2 and sqrt(s) of the configuration `name` of the table."""
    with open(path) as table:
        for line in table:
            fields = line.split("#")[0].split()
            if fields and fields[0] == name:
                return tuple(float(v) for v in fields[1:5])
    raise SystemExit(f"{path}: no configuration {name}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    data = os.path.join(here, os.pardir, "data")
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(data, f"beam-events-{NAME}.txt")
    a0, a1, a2, sqrts = read_fit(os.path.join(data, "beamstrahlung.txt"), NAME)
    rng = random.Random(SEED)

    def fraction():
        peak, u = rng.random(), rng.random()
        return 1.0 if peak < a0 else ROOT.Math.beta_quantile(u, a1 + 1.0, a2 + 1.0)

    lines = [
        f"# Collisions drawn from the CIRCE1 fit {NAME} (a0 = {a0}, a1 = {a1}, a2 = {a2}) of the ILC beams",
        f"# at sqrt(s) = {sqrts:g} GeV, by scripts/make_beam_events.py ({COLLISIONS} collisions, seed {SEED}).",
        "# Columns: E(e-) E(e+) [GeV] at the collision; mirelta-gen --beam-events takes such files.",
    ]
    nominal = sqrts / 2.0
    for _ in range(COLLISIONS):
        electron, positron = fraction(), fraction()
        lines.append(f"{nominal * electron:.6f} {nominal * positron:.6f}")
    with open(output, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
