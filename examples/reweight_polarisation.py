"""Reweighting an event sample to other beam polarisations.

Every mirelta-gen event carries its weight for fully polarised beams,
w_eLpR and w_eRpL (and w_eLpL, w_eRpR where the process has equal beam
helicities). For beams of polarisations (Pe, Pp) its weight is

    w = sum over combinations of (1 -+ Pe)/2 (1 +- Pp)/2 w_combination,

with the upper sign for a left-handed electron and a right-handed positron.
This script generates e+e- -> ZH -> mu mu H at 250 GeV with P = (-0.8, +0.3),
reweights the sample to P = (+0.8, -0.3) and compares sigma with mirelta-xsec
run at those polarisations.

    python3 examples/reweight_polarisation.py [<bin directory> [<work directory>]]
"""

import math
import os
import subprocess
import sys

import pylhe

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
WORK = sys.argv[2] if len(sys.argv) > 2 else "."
TARGET = (+0.8, -0.3)


def share(combination, pe, pp):
    electron, positron = combination[1], combination[3]
    we = (1 - pe) / 2 if electron == "L" else (1 + pe) / 2
    wp = (1 + pp) / 2 if positron == "R" else (1 - pp) / 2
    return we * wp


def main():
    os.makedirs(WORK, exist_ok=True)
    sample = os.path.join(WORK, "zh_m08_p03.lhe")
    subprocess.run([os.path.join(BIN, "mirelta-gen"), "-p", "ZH", "-e", "250", "-c", "5", "--pol=-0.8,0.3",
                    "-N", "20000", "-o", sample], check=True, stdout=subprocess.DEVNULL)

    # The reweighted sample: sum of the new weights and its statistical error.
    lhe = pylhe.LHEFile.fromfile(sample)
    sigma0 = lhe.init.procInfo[0].xSection * 1000.0  # pb -> fb
    error0 = lhe.init.procInfo[0].error * 1000.0
    weights = []
    for event in lhe.events:
        weights.append(sum(share(c, *TARGET) * w for c, w in event.weights.items()) * 1000.0)
    n = len(weights)
    sigma = sum(weights)
    mean = sigma / n
    spread = math.sqrt(sum((w - mean) ** 2 for w in weights) / (n - 1))
    # The statistics of the sample and the error of its normalisation.
    error = math.hypot(spread * math.sqrt(n), sigma * error0 / sigma0)

    out = subprocess.run([os.path.join(BIN, "mirelta-xsec"), "-p", "ZH", "-e", "250", "-c", "5",
                          f"--pol={TARGET[0]},{TARGET[1]}", "--format", "csv", "--no-time"],
                         check=True, capture_output=True, text=True).stdout.splitlines()
    row = dict(zip(out[0].split(","), out[1].split(",")))
    direct, direct_error = float(row["sigma_fb"]), float(row["error_fb"])

    pull = (sigma - direct) / math.hypot(error, direct_error)
    print(f"sample at P = (-0.8, +0.3): sigma = {sigma0:.4f} +- {error0:.4f} fb, {n} events")
    print(f"reweighted to P = (+0.8, -0.3): sigma = {sigma:.4f} +- {error:.4f} fb")
    print(f"mirelta-xsec at P = (+0.8, -0.3): sigma = {direct:.4f} +- {direct_error:.4f} fb  (pull {pull:+.2f})")
    if abs(pull) > 4:
        sys.exit("the reweighted sigma disagrees with the direct calculation")


if __name__ == "__main__":
    main()
