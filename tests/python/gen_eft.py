"""Samples reweighted to other anomalous couplings through their coefficient
weights (mirelta-gen --eft-weights, mirelta.reweight).

For ZH, e+e- H, nu nubar H, nu nubar H H and W pairs a Standard Model sample
is reweighted to three points of its couplings (one at other beam
polarisations), and the summed weights agree with mirelta-xsec run directly
at each point. The three formats give the same weights; the coefficients do
not change the events (the same seed without --eft-weights gives the same
sample); a sample generated away from the Standard Model reweights back to
it; bad uses are refused.

    gen_eft.py <mirelta-gen> <mirelta-xsec> <work directory>
"""

import csv
import io
import math
import os
import subprocess
import sys

import numpy as np
import pylhe

import mirelta

GEN, XSEC, WORK = sys.argv[1:4]
os.makedirs(WORK, exist_ok=True)
POL = (-0.8, 0.3)


def run(*args, expect=0):
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != expect:
        sys.exit(f"{' '.join(args)} exited with {done.returncode}, not {expect}:\n{done.stderr}")
    return done


def couplings_options(point):
    return [f"--coupling={name}={value}" for name, value in point.items()]


def direct(process, sqrts, point, pol):
    out = run(XSEC, "-p", process, "-e", str(sqrts), f"--pol={pol[0]},{pol[1]}", "--format", "csv", "--no-time",
              *couplings_options(point)).stdout
    row = next(csv.DictReader(io.StringIO(out)))
    return float(row["sigma_fb"]), float(row["error_fb"])


def reweighted(path, point, pol, relative_normalisation):
    w = mirelta.reweight(path, point, pol) * 1000.0  # pb -> fb
    sigma = w.sum()
    error = math.hypot(w.std(ddof=1) * math.sqrt(len(w)), sigma * relative_normalisation)
    return sigma, error


def sample(name, process, sqrts, names, events, *extra):
    path = os.path.join(WORK, name)
    run(GEN, "-p", process, "-e", str(sqrts), "-N", str(events), "-s", "11", f"--pol={POL[0]},{POL[1]}",
        "--eft-weights", ",".join(names), "-o", path, *extra)
    return path


CASES = [
    # process, sqrt(s), couplings, events, format, three points (the last at other polarisations)
    ("ZH", 250, ["a1", "a2", "a3"], 3000, "hepmc", [{"a1": 0.1}, {"a2": 0.3}, {"a3": 0.4, "a1": -0.05}]),
    ("EEH", 500, ["a1", "a2", "a3"], 3000, "root", [{"a1": -0.1}, {"a2": 0.3}, {"a3": 0.3}]),
    ("NNH", 500, ["a1", "a2", "a3"], 3000, "lhe.gz", [{"a1": 0.1}, {"a2": -0.3}, {"a3": 0.3, "a2": 0.1}]),
    ("NNHH", 1000, ["a1", "a2"], 3000, "lhe", [{"a1": 0.1}, {"a2": 0.2}, {"a1": -0.1, "a2": 0.1}]),
    ("WW", 500, ["la", "kz", "g1z", "g4z"], 3000, "lhe", [{"la": 0.05}, {"kz": 0.1, "g1z": -0.05}, {"g4z": 0.2}]),
]


def main():
    failures = []
    for process, sqrts, names, events, fmt, points in CASES:
        path = sample(f"{process.lower()}_sm.{fmt}", process, sqrts, names, events)
        sm = mirelta.reweight(path, {}, POL).sum() * 1000.0
        sigma0, error0 = direct(process, sqrts, {}, POL)
        normalisation = error0 / sigma0
        for k, point in enumerate(points):
            pol = (0.8, -0.3) if k == 2 else POL
            a, ea = reweighted(path, point, pol, normalisation)
            b, eb = direct(process, sqrts, point, pol)
            pull = (a - b) / math.hypot(ea, eb)
            print(f"{process:5s} {str(point):32s} P={pol}: reweighted {a:.5g} +- {ea:.2g} fb, "
                  f"direct {b:.5g} +- {eb:.2g} fb, pull {pull:+.2f} (SM {sm:.5g} fb)")
            if abs(pull) > 4 or abs(a / b - 1) > 0.1:
                failures.append(f"{process} at {point}, P = {pol}: {a} +- {ea} vs {b} +- {eb}")
    if failures:
        sys.exit("reweighted sigma disagrees with mirelta-xsec:\n" + "\n".join(failures))

    # The three formats carry the same coefficients; the events are those of
    # the same seed without them.
    ww = {fmt: sample(f"ww.{fmt}", "WW", 500, ["la", "g5a"], 300) for fmt in ("lhe", "root", "hepmc")}
    point = {"la": 0.2, "g5a": -0.3}
    weights = {fmt: mirelta.reweight(path, point, (0.3, -0.6)) for fmt, path in ww.items()}
    for fmt in ("root", "hepmc"):
        assert np.allclose(weights[fmt], weights["lhe"], rtol=1e-12, atol=0), fmt
    plain = os.path.join(WORK, "ww_plain.lhe")
    run(GEN, "-p", "WW", "-N", "300", "-s", "11", f"--pol={POL[0]},{POL[1]}", "-o", plain)

    def particles(path):
        return [[(p.id, p.px, p.py, p.pz, p.e) for p in e.particles] for e in pylhe.LHEFile.fromfile(path).events]

    assert particles(plain) == particles(ww["lhe"]), "the coefficient weights changed the events"

    # A sample away from the Standard Model reweights back to it.
    away = os.path.join(WORK, "ww_la.lhe")
    run(GEN, "-p", "WW", "-N", "3000", "-s", "11", f"--pol={POL[0]},{POL[1]}", "--coupling", "la=0.1",
        "--eft-weights", "la", "-o", away)
    a, ea = reweighted(away, {}, POL, 0.0)
    b, eb = direct("WW", 500, {}, POL)
    print(f"WW generated at la = 0.1, reweighted to the Standard Model: {a:.5g} +- {ea:.2g} fb, direct {b:.5g} fb")
    assert abs(a - b) < 4 * math.hypot(ea, eb), (a, ea, b, eb)

    # Refusals: unknown or foreign couplings, twice, on a process without.
    for args, message in [
        (["-p", "WW", "--eft-weights", "la,xx"], "--eft-weights la,xx: unknown coupling xx"),
        (["-p", "WW", "--eft-weights", "a1"], "--eft-weights a1: process WW has no coupling a1 (its couplings are g1z"),
        (["-p", "ZH", "--eft-weights", "a1,a1"], "--eft-weights a1,a1: coupling a1 given twice"),
        (["-p", "ZZ", "--eft-weights", "a1"], "--eft-weights a1: process ZZ has no coupling a1 (it has no anomalous"),
    ]:
        out = run(GEN, *args, "-o", os.path.join(WORK, "refused.lhe"), expect=2)
        assert message in out.stderr, out.stderr
        assert not os.path.exists(os.path.join(WORK, "refused.lhe"))
    for bad, what in [({"a1": 0.1}, "no weights for coupling 'a1'"), ({"la": float("nan")}, "not a finite number")]:
        try:
            mirelta.reweight(ww["lhe"], bad, POL)
        except ValueError as e:
            assert what in str(e), e
        else:
            sys.exit(f"reweight accepted {bad}")
    try:
        mirelta.reweight(plain, {"la": 0.1}, POL)
    except ValueError as e:
        assert "no coupling weights" in str(e), e
    else:
        sys.exit("reweight accepted couplings for a sample without coupling weights")
    # The polarisation alone reweights it: at the Standard Model, the same
    # weights as the coefficient weights of the same events give.
    assert np.allclose(mirelta.reweight(plain, {}, (0.3, -0.6)), mirelta.reweight(ww["lhe"], {}, (0.3, -0.6)),
                       rtol=1e-12, atol=0)
    print("gen_eft: all checks passed")


if __name__ == "__main__":
    main()
