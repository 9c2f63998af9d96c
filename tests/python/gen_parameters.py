"""Event files of a run with the PDG parameter set record that set.

ZH events are generated with --parameters pdg (the G_mu scheme) in the
Les Houches, ROOT and HepMC3 formats, and each file is read by the client a
user would take: pylhe (alpha_QED of every event and the header's record),
uproot (a branch per value in the run tree) and pyhepmc (run attributes).
alpha and sin^2(theta_W) are checked against the G_mu relations computed
here from G_F, mZ and mW; the Higgs line of every event is at the set's mass.

    gen_parameters.py <mirelta-gen> <work directory>
"""

import math
import os
import subprocess
import sys

import pyhepmc
import pylhe
import uproot

GEN, WORK = sys.argv[1:3]
os.makedirs(WORK, exist_ok=True)

# The PDG set as its file states it; the G_mu relations give the rest.
GF, MZ, MW, MH = 1.1663788e-5, 91.1880, 80.3692, 125.20
SIN2W = 1.0 - MW**2 / MZ**2
ALPHA = math.sqrt(2.0) * GF * MW**2 * SIN2W / math.pi
EVENTS = 30


def generate(ext):
    path = os.path.join(WORK, "zh_pdg." + ext)
    done = subprocess.run([GEN, "-p", "ZH", "-e", "250", "-N", str(EVENTS), "--precision", "0.05",
                           "--parameters", "pdg", "-o", path], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return path


def close(a, b):
    return math.isclose(a, b, rel_tol=1e-14)


path = generate("lhe")
lhe = pylhe.LHEFile.fromfile(path)
events = list(lhe.events)
assert len(events) == EVENTS
for e in events:
    assert close(e.eventinfo.aqed, ALPHA), e.eventinfo.aqed
    higgs = [p for p in e.particles if p.id == 25]
    assert len(higgs) == 1 and abs(higgs[0].m - MH) < 1e-9, [p.m for p in higgs]
with open(path) as f:
    header = f.read().split("</mirelta>")[0]
record = dict(kv.split("=") for kv in header.split("Standard Model inputs: ")[1].split())
assert record["scheme"] == "gmu", record
assert close(float(record["alpha"]), ALPHA) and close(float(record["sin2w"]), SIN2W), record
assert float(record["mw"]) == MW and float(record["wz"]) == 2.4955 and float(record["wt"]) == 1.42, record
print(f"pylhe: {path}: {EVENTS} events with alpha_QED = {ALPHA:.10g} and mH = {MH}; the header records "
      f"{len(record)} values")

path = generate("root")
with uproot.open(path) as f:
    run = f["run"]
    values = {k: run[k].array(library="np")[0] for k in ("alpha", "sin2w", "gf", "mz", "mw", "mh", "wz", "wt")}
    scheme = run["scheme"].array(library="np")[0]
assert scheme == "gmu", scheme
assert close(values["alpha"], ALPHA) and close(values["sin2w"], SIN2W), values
assert values["gf"] == GF and values["mw"] == MW and values["mh"] == MH and values["wz"] == 2.4955, values
print(f"uproot: {path}: the run tree's branches hold the set, scheme {scheme}")

path = generate("hepmc")
n = 0
with pyhepmc.open(path) as f:
    for event in f:
        n += 1
        attributes = event.run_info.attributes
        assert str(attributes["sm_scheme"]) == "gmu", attributes
        assert close(float(str(attributes["sm_alpha"])), ALPHA), attributes["sm_alpha"]
        assert float(str(attributes["sm_mw"])) == MW and float(str(attributes["sm_mh"])) == MH
assert n == EVENTS, n
print(f"pyhepmc: {path}: {n} events whose run attributes hold the set")

# alphas: the set's alpha_s is every Les Houches event's alpha_s and a value of
# every file's record; 0 (tree level) as much as the default 0.1178.
for e in events:
    assert e.eventinfo.aqcd == 0.1178, e.eventinfo.aqcd
tree_level = os.path.join(WORK, "tree_level.txt")
with open(tree_level, "w") as f:
    f.write("alphas = 0  # pure tree level\n")
for ext in ("lhe", "root", "hepmc"):
    path = os.path.join(WORK, "zh_tree." + ext)
    done = subprocess.run([GEN, "-p", "ZH", "-e", "250", "-c", "7", "-N", "5", "--precision", "0.05",
                           "--parameters", tree_level, "-o", path], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    if ext == "lhe":
        assert all(e.eventinfo.aqcd == 0.0 for e in pylhe.LHEFile.fromfile(path).events)
        with open(path) as f:
            assert " alphas=0\n" in f.read().split("</mirelta>")[0]
    elif ext == "root":
        with uproot.open(path) as f:
            assert f["run"]["alphas"].array(library="np")[0] == 0.0
    else:
        with pyhepmc.open(path) as f:
            assert all(float(str(event.run_info.attributes["sm_alphas"])) == 0.0 for event in f)
print("alphas = 0: every event's alpha_s and every file's record")
