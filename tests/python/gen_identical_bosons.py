"""Physical cross sections of final states with identical Z bosons, in files.

Z Z at 500 GeV. An inclusive sample (every Z's channel picked event by
event) restricted to one final state, its sigma times the share of its
events, must give the sigma that mirelta-xsec and the header of a sample
with those channels fixed give: e+e- -> Z Z -> d dbar b bbar (either Z may
make the b bbar) and Z Z -> b bbar b bbar. "-c 5,all" is every final state
with a Z -> mu mu: its sigma is that of the inclusive events with at least
one mu mu pair, its events name the picked channel of the second Z and
keep the first at mu mu, and both programs take it alike. "-c all,all" is
--inclusive. The weights for polarised beams of a fixed-channel sample sum
to mirelta-xsec's sigma for those beams.

    gen_identical_bosons.py <mirelta-gen> <mirelta-xsec> <work directory>
"""

import csv
import io
import math
import os
import re
import subprocess
import sys

import numpy as np
import uproot

GEN, XSEC, WORK = sys.argv[1:4]
os.makedirs(WORK, exist_ok=True)
COMMON = ["-p", "ZZ", "-e", "500", "-s", "23"]


def run(*args):
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(args)} failed ({done.returncode}):\n{done.stderr}")
    return done.stdout


def xsec(*extra):
    """mirelta-xsec's row: sigma, its error [fb] and the channel's name."""
    out = run(XSEC, *COMMON, "-t", "2", "--format", "csv", "--no-time", *extra)
    row = next(csv.DictReader(io.StringIO(out)))
    return float(row["sigma_fb"]), float(row["error_fb"]), row["channel"]


def generate(name, events, *extra):
    """A ROOT sample: its run's sigma and error [fb] and the events' tree."""
    path = os.path.join(WORK, name)
    run(GEN, *COMMON, "-N", str(events), "-t", "2", "-o", path, *extra)
    f = uproot.open(path)
    run_tree = f["run"].arrays(library="np")
    return 1000 * run_tree["sigma_pb"][0], 1000 * run_tree["error_pb"][0], f["events"]


def agree(what, a, da, b, db):
    pull = (a - b) / math.hypot(da, db)
    print(f"{what}: {a:.5g} +- {da:.2g} vs {b:.5g} +- {db:.2g} fb ({pull:+.1f} sigma)")
    assert abs(pull) < 4, what


# The inclusive sample and the sigma of its events in a set of final states.
inclusive, d_inclusive, tree = generate("inclusive.root", 60000, "--inclusive")
channels = tree["channels"].array(library="np")
events = len(channels)


def share_of(selected, what):
    """sigma of the inclusive events selected, with its binomial error."""
    k = int(np.count_nonzero(selected))
    share = k / events
    value = inclusive * share
    error = math.hypot(d_inclusive * share, inclusive * math.sqrt(share * (1 - share) / events))
    print(f"{what}: {k} of {events} inclusive events")
    return value, error


ordered = np.sort(channels, axis=1)
for fixed in ("9,11", "11,11"):
    pair = sorted(int(c) for c in fixed.split(","))
    value, error = share_of((ordered[:, 0] == pair[0]) & (ordered[:, 1] == pair[1]), f"Z Z -> {fixed}")
    sigma, d_sigma, _ = xsec("-c", fixed)
    agree(f"-c {fixed}: mirelta-xsec against the inclusive sample", sigma, d_sigma, value, error)

# mu mu + anything, mu mu mu mu once.
value, error = share_of(np.any(channels == 5, axis=1), "at least one Z -> mu mu")
sigma, d_sigma, name = xsec("-c", "5,all")
assert name == "Z1 -> mu- mu+, Z2 -> all", name
agree("-c 5,all: mirelta-xsec against the inclusive sample", sigma, d_sigma, value, error)
# mirelta-gen takes "all" alike: the same sigma in the init block, and every
# event names its channels, the first Z's always mu mu.
lhe = os.path.join(WORK, "zz_mumu_all.lhe")
run(GEN, *COMMON, "-t", "2", "-N", "3000", "-c", "5,all", "-o", lhe)
with open(lhe) as f:
    text = f.read()
xsecup, d_xsecup = (float(v) for v in text.split("<init>")[1].split("\n")[2].split()[:2])
assert math.isclose(1000 * xsecup, sigma, rel_tol=1e-12), (xsecup, sigma)
assert math.isclose(1000 * d_xsecup, d_sigma, rel_tol=1e-12), (d_xsecup, d_sigma)
picked = np.array(re.findall(r'<event channels="(\d+),(\d+)">', text), dtype=int)
assert picked.shape == (3000, 2), picked.shape
assert np.all(picked[:, 0] == 5), "the fixed Z keeps its channel"
assert len(set(picked[:, 1])) >= 9, set(picked[:, 1])
# The second Z in mu mu: BR(mu mu) / (2 - BR(mu mu)) of the events, the
# final state counted once.
br = np.count_nonzero(channels == 5) / channels.size
both = np.count_nonzero(picked[:, 1] == 5)
expected = 3000 * br / (2 - br)
assert abs(both - expected) < 4 * math.sqrt(expected) + 2, (both, expected)

# all for every boson is --inclusive.
assert xsec("-c", "all,all") == xsec("--inclusive")
every, d_every, _ = generate("zz_all_all.root", 200, "-c", "all,all")
assert (every, d_every) == (inclusive, d_inclusive), (every, inclusive)

# A fixed-channel sample has the sigma of mirelta-xsec, and its beam weights
# carry the same assignments.
header, d_header, sample = generate("zz_9_11.root", 4000, "-c", "9,11")
assert (header, d_header) == xsec("-c", "9,11")[:2], header
for beams, pol in (("eLpR", "-1,1"), ("eRpL", "1,-1")):
    w = sample[f"weight_{beams}"].array(library="np") * 1000
    total, d_total = w.sum(), math.sqrt(len(w)) * w.std()
    sigma, d_sigma, _ = xsec("-c", "9,11", "--pol", pol)
    agree(f"-c 9,11, weights {beams} against --pol {pol}", total, d_total, sigma, d_sigma)
print("identical bosons: physical sigma in every program and file")
