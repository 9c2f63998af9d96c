"""Fitting the triple gauge coupling lambda_gamma from one Standard Model sample.

The events of mirelta-gen --eft-weights carry, per beam combination, the
coefficients of their weight as a polynomial in the chosen couplings, so a
single Standard Model sample predicts the distributions at any lambda_gamma:

    w_i(lambda) = mirelta.reweight(sample, {"la": lambda}, (Pe, Pp))

This script generates e+e- -> W+ W- -> (mu- nubar)(u dbar) at 500 GeV with
P = (-0.8, +0.3), as ROOT trees: a Standard Model sample of 200000 events
with the weights of "la", and, as pseudo-data, an independent sample of
20000 events made directly at lambda_gamma = 0.1 (32 fb^-1). It bins the
production angle cos(theta) of the W- (to the e- beam) and, against it, the
decay angle cos(theta*) of the mu- in the W- rest frame, which follows the W
helicity; it predicts each bin at lambda_gamma from the reweighted Standard
Model sample and scans the Poisson likelihood ratio
-2 ln L(lambda) = 2 sum_b [n_b - d_b + d_b ln(d_b/n_b)], each prediction
allowed its own statistical error (the reweighted sample, ten times the
data, is finite too). The fitted value, with the interval of -2 ln L within 1 of its
minimum about it, must agree with the one the data were made at. (The rate
leaves a second solution, where the linear and quadratic terms of
sigma(lambda) cancel; the angles separate the two.)

    python3 examples/fit_lambda_gamma.py [<bin directory> [<work directory>]]
"""

import os
import subprocess
import sys

import awkward as ak
import numpy as np
import uproot

import mirelta

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
WORK = sys.argv[2] if len(sys.argv) > 2 else "."
POL = (-0.8, 0.3)
TRUE_LAMBDA = 0.1
EVENTS = {"sm": 200000, "data": 20000}
EDGES = (np.linspace(-1.0, 1.0, 11), np.linspace(-1.0, 1.0, 6))  # cos(theta) of the W-, cos(theta*) of the mu-


def generate(path, events, seed, *extra):
    subprocess.run([os.path.join(BIN, "mirelta-gen"), "-p", "WW", "-e", "500", f"--pol={POL[0]},{POL[1]}",
                    "-N", str(events), "-s", str(seed), "-t", "2", "-o", path, *extra], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def angles(path):
    """Per event, cos(theta) of the W- (PDG -24, a resonance of the record)
    to the e- beam along +z, and cos(theta*) of its mu- in its rest frame to
    its direction of flight."""
    with uproot.open(path) as f:
        e = f["events"].arrays(["pdg", "E", "px", "py", "pz"])

    def first(pdg):
        pick = e["pdg"] == pdg
        return [ak.to_numpy(ak.firsts(e[k][pick])) for k in ("E", "px", "py", "pz")]

    we, wx, wy, wz = first(-24)
    me, mx, my, mz = first(13)
    p = np.sqrt(wx**2 + wy**2 + wz**2)
    ux, uy, uz = wx / p, wy / p, wz / p
    beta, gamma = p / we, we / np.sqrt(we**2 - p**2)
    along = mx * ux + my * uy + mz * uz
    across = np.sqrt(np.maximum(mx**2 + my**2 + mz**2 - along**2, 0.0))
    along_rest = gamma * (along - beta * me)
    return uz, along_rest / np.hypot(along_rest, across)


def main():
    os.makedirs(WORK, exist_ok=True)
    sm, data = os.path.join(WORK, "ww_sm.root"), os.path.join(WORK, "ww_data.root")
    generate(sm, EVENTS["sm"], 1, "--eft-weights", "la")
    generate(data, EVENTS["data"], 2, "--coupling", f"la={TRUE_LAMBDA}")

    # The data: one event counts one, at the luminosity of its sample.
    with uproot.open(data) as f:
        sigma_data = f["run"]["sigma_pb"].array(library="np")[0] * 1000.0  # fb
    luminosity = EVENTS["data"] / sigma_data  # fb^-1
    d, _, _ = np.histogram2d(*angles(data), EDGES)
    cos_sm = angles(sm)

    def nll_at(la):
        """-2 ln L of the data at lambda_gamma = la: each bin's prediction n
        (the reweighted sample) may move by a factor beta within its own
        statistical error, the Gaussian constraint (beta - 1)^2 / r^2 with
        r^2 = var n / n^2, at the beta of least -2 ln L (Conway, PHYSTAT 2011)."""
        w = mirelta.reweight(sm, {"la": la}, POL) * 1000.0 * luminosity  # events at that luminosity
        n = np.histogram2d(*cos_sm, EDGES, weights=w)[0]
        r2 = np.histogram2d(*cos_sm, EDGES, weights=w**2)[0] / n**2
        b = n * r2 - 1
        beta = (-b + np.sqrt(b * b + 4 * d * r2)) / 2
        m = beta * n
        poisson = m - d + np.where(d > 0, d * np.log(np.where(d > 0, d, 1) / m), 0.0)
        return np.sum(2 * poisson + (beta - 1) ** 2 / r2)

    scan = np.linspace(-0.2, 0.4, 601)
    nll = np.array([nll_at(la) for la in scan])

    # The interval about the minimum where -2 ln L is within 1 of it.
    best = int(np.argmin(nll))
    lo, hi = best, best
    while lo > 0 and nll[lo - 1] <= nll[best] + 1.0:
        lo -= 1
    while hi < len(scan) - 1 and nll[hi + 1] <= nll[best] + 1.0:
        hi += 1
    fit, low, high = scan[best], scan[lo], scan[hi]
    error = (high - low) / 2
    print(f"W pairs at 500 GeV, P = {POL}: {EVENTS['sm']} Standard Model events reweighted, "
          f"pseudo-data at lambda_gamma = {TRUE_LAMBDA} ({luminosity:.1f} fb^-1)")
    print(f"lambda_gamma = {fit:+.3f}  (68% interval {low:+.3f} to {high:+.3f}), "
          f"-2 ln L = {nll[best]:.1f} for {d.size - 1} degrees of freedom")
    if not (error > 0 and abs(fit - TRUE_LAMBDA) < 3 * error and error < 0.1):
        sys.exit(f"the fit does not recover lambda_gamma = {TRUE_LAMBDA}")
    if nll[best] > 3 * (d.size - 1):
        sys.exit("the reweighted prediction does not describe the data")


if __name__ == "__main__":
    main()
