"""mirelta-gen's events of processes given by their final state.

Pythia 8 showers and hadronises every event of e+ e- > z h, z > b b~ (the Z
a resonance, the b pair one colour line) and of
e+ e- > mu- mu+ (no resonance), with no failure; pylhe finds the slots in the
order written, the weights summing to sigma, and mirelta-gen's sigma is
mirelta-xsec's for the same seed and points.

    gen_process_strings.py <mirelta-gen> <mirelta-xsec> <work directory>
"""

import math
import os
import sys

import pylhe

import gen_clients
from gen_clients import check_with_pylhe, generate, run, shower_with_pythia

ZHBB = "e+ e- > z h, z > b b~"


def final_codes(path):
    """The PDG codes of the final particles of the first event, in their order."""
    event = next(iter(pylhe.LHEFile.fromfile(path).events))
    return [int(p.id) for p in event.particles if p.status == 1]


def colour_lines(path):
    """Every event's b and anti-b share one colour line."""
    for event in pylhe.LHEFile.fromfile(path).events:
        b = [p for p in event.particles if int(p.id) == 5]
        bbar = [p for p in event.particles if int(p.id) == -5]
        assert len(b) == len(bbar) == 1 and b[0].color1 > 0 and b[0].color1 == bbar[0].color2, event


def main():
    zh = generate("zhbb.lhe", ZHBB, None, 300, "-t", "2")
    assert final_codes(zh) == [5, -5, 25], final_codes(zh)
    sigma_pb = check_with_pylhe(zh, 300)
    colour_lines(zh)
    shower_with_pythia(zh, 300)
    xsec = run(gen_clients.XSEC, "-p", ZHBB, "-e", "250", "-s", gen_clients.SEED, "-t", "2", "--format", "csv", "--no-time")
    row = [line for line in xsec.splitlines() if line.startswith('"' + ZHBB)][0]
    sigma_fb = float(row.split(",-0.8,0.3,")[1].split(",")[0])
    print(f"sigma: mirelta-gen {sigma_pb * 1e3:.6g} fb, mirelta-xsec {sigma_fb:.6g} fb")
    assert math.isclose(sigma_pb * 1e3, sigma_fb, rel_tol=1e-9), (sigma_pb, sigma_fb)

    mumu = generate("mumu.lhe", "e+ e- > mu- mu+", None, 300, "-t", "2")
    assert final_codes(mumu) == [13, -13], final_codes(mumu)
    check_with_pylhe(mumu, 300, resonances=False)
    shower_with_pythia(mumu, 300)


if __name__ == "__main__":
    main()
