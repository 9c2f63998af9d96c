"""The cross-section calculator and the event generator from Python.

mirelta.cross_section and mirelta.generate run mirelta-xsec and mirelta-gen
as functions, their long options as keyword arguments. This script
integrates e+e- -> ZH -> mu mu H at 250 GeV for P = (-0.8, +0.3), generates
events of it in memory, takes the mass recoiling against the muon pair,
sqrt((sqrt(s) - E_mumu)^2 - |p_mumu|^2), which is the Higgs mass without
beam effects, reweights the events to P = (+0.8, -0.3) through their weights
for fully polarised beams and compares with sigma integrated there; then it
writes the same events to a Les Houches file, as mirelta-gen -o would.

    python3 examples/python_api.py [<work directory>]
"""

import os
import sys

import numpy as np

import mirelta

WORK = sys.argv[1] if len(sys.argv) > 1 else "."
OPTIONS = dict(channels=[5], precision=0.01, seed=11)  # Z -> mu mu, 1 % on sigma


def share(beams, pe, pp):
    """(1 -+ Pe)/2 (1 +- Pp)/2 of a beam combination such as "eLpR"."""
    electron = (1 - pe) / 2 if beams[1] == "L" else (1 + pe) / 2
    positron = (1 + pp) / 2 if beams[3] == "R" else (1 - pp) / 2
    return electron * positron


def main():
    os.makedirs(WORK, exist_ok=True)
    xs = mirelta.cross_section("ZH", 250, pol=(-0.8, 0.3), **OPTIONS)
    print(f"sigma(ZH -> mu mu H, 250 GeV, P = (-0.8, +0.3)) = {xs.sigma:.4f} +- {xs.error:.4f} fb"
          f" ({xs.points} points, converged: {xs.converged})")

    sample = mirelta.generate("ZH", 250, 2000, pol=(-0.8, 0.3), **OPTIONS)
    p, pdg = sample.momenta, sample.pdg  # (N, 3, 4) and (N, 3): mu-, mu+, H in slot order
    muons = np.isin(pdg, (13, -13))
    assert (muons.sum(axis=1) == 2).all(), "every event has its muon pair"
    pair = (p * muons[:, :, None]).sum(axis=1)
    recoil2 = (250.0 - pair[:, 0]) ** 2 - (pair[:, 1:] ** 2).sum(axis=1)
    recoil = np.sqrt(recoil2)
    print(f"recoil mass: mean {recoil.mean():.6f} GeV, spread {recoil.std():.2e} GeV over {len(recoil)} events")
    assert abs(recoil.mean() - 125.0) < 1e-6, "without beam effects the recoil is the Higgs mass"

    # Unweighted events: each carries sigma / N [pb]; the weights of the
    # beam combinations give any other polarisation.
    nominal = sample.weights["nominal"].sum() * 1000.0
    assert abs(nominal - sample.cross_section.sigma) <= 1e-9 * nominal
    target = (+0.8, -0.3)
    w = sum(share(b, *target) * sample.weights[b] for b in ("eLpR", "eRpL")) * 1000.0
    reweighted, error = w.sum(), w.std() * np.sqrt(len(w))
    direct = mirelta.cross_section("ZH", 250, pol=target, **OPTIONS)
    pull = (reweighted - direct.sigma) / np.hypot(error, direct.error)
    print(f"at P = (+0.8, -0.3): reweighted {reweighted:.4f} +- {error:.4f} fb,"
          f" integrated {direct.sigma:.4f} +- {direct.error:.4f} fb ({pull:+.1f} sigma)")
    assert abs(pull) < 5

    path = os.path.join(WORK, "zh.lhe")
    written = mirelta.generate("ZH", 250, 2000, path, pol=(-0.8, 0.3), **OPTIONS)
    print(f"{written.events} events in {written.output}, as mirelta-gen -p ZH -e 250 -c 5 --pol -0.8,0.3"
          f" --precision 0.01 -s 11 -N 2000 -o {path} writes them")


if __name__ == "__main__":
    main()
