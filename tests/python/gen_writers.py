"""The cross sections that mirelta-gen's files give each weight, weighted
samples, and compressed HepMC3, read back by their clients.

- HepMC3: every weight of a ZH -> mu mu H sample at 250 GeV with ISR and the
  ILC250 beams has its own sigma in GenCrossSection, read by pyhepmc; the
  beam weights' sigma agrees with the sum of their event weights and with
  mirelta-xsec at fully polarised beams, and their polarisation-weighted sum
  is the nominal sigma. The ROOT run tree carries the same numbers.
- --weighted: Pythia 8 showers and hadronises the Les Houches file by its
  .cmnd alone, with the weighted strategy of the init block (IDWTUP = 4), and
  its sigmaGen is the file's sigma; the weights of the ROOT and HepMC3 files
  sum to sigma, and each named weight to its own sigma.
- .hepmc.gz is gzip, and holds the events of the .hepmc of the same run;
  pyhepmc, mirelta.reweight and mirelta-shards read it.

    gen_writers.py <mirelta-gen> <mirelta-xsec> <work directory>
"""

import functools
import gzip
import math
import os
import runpy
import subprocess
import sys
import types

import numpy as np
import pyhepmc
import pylhe
import showering
import uproot

import mirelta

GEN, XSEC, WORK = sys.argv[1:4]
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
os.makedirs(WORK, exist_ok=True)
SEED = "23"
# ZH -> mu mu H at 250 GeV, ISR and the ILC250 beams, at the default polarisation.
ZH = ["-p", "ZH", "-c", "5", "-e", "250", "--isr", "--beamstrahlung", "ILC250", "-s", SEED]
POLARISATION = (-0.8, 0.3)
SHARES = {"eLpR": (1 - POLARISATION[0]) / 2 * (1 + POLARISATION[1]) / 2,
          "eRpL": (1 + POLARISATION[0]) / 2 * (1 - POLARISATION[1]) / 2}


def run(*args):
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(args)} failed ({done.returncode}):\n{done.stderr}")
    return done.stdout


def generate(name, *extra):
    path = os.path.join(WORK, name)
    run(GEN, *ZH, "-o", path, *extra)
    assert not [f for f in os.listdir(WORK) if ".incomplete" in f], "temporary files left behind"
    return path


@functools.lru_cache(maxsize=None)
def xsec_fb(polarisation):
    out = run(XSEC, *ZH, "--pol", polarisation, "--format", "csv", "--no-time")
    header, row = out.strip().splitlines()[:2]
    values = dict(zip(header.split(","), row.split(",")))
    return float(values["sigma_fb"]), float(values["error_fb"])


def hepmc_weights(path):
    """The weight names, the sums of the event weights, the standard errors of
    those sums as estimates of their integrals, the number of events and the
    GenCrossSection of every event (all the same)."""
    rows, cross_sections = [], set()
    with pyhepmc.open(path) as f:
        for event in f:
            rows.append(list(event.weights))
            names = list(event.run_info.weight_names)
            xs = event.cross_section
            cross_sections.add(CrossSection({n: xs.xsec(n) for n in names}, {n: xs.xsec_err(n) for n in names},
                                            xs.accepted_events, xs.attempted_events))
    assert len(cross_sections) == 1, f"{path}: the events' cross sections differ"
    w = np.array(rows)
    n = len(rows)
    errors = np.sqrt(np.maximum(n * (w ** 2).sum(axis=0) - w.sum(axis=0) ** 2, 0.0) / n)
    return names, dict(zip(names, w.sum(axis=0))), dict(zip(names, errors)), n, cross_sections.pop()


class CrossSection:
    """A GenCrossSection as pyhepmc reads it, kept beyond its event."""

    def __init__(self, sigmas, errors, accepted, attempted):
        self.sigmas, self.errors, self.accepted, self.attempted = sigmas, errors, accepted, attempted

    def xsec(self, name):
        return self.sigmas[name]

    def xsec_err(self, name):
        return self.errors[name]

    def _key(self):
        return tuple(self.sigmas.items()), tuple(self.errors.items()), self.accepted, self.attempted

    def __eq__(self, other):
        return self._key() == other._key()

    def __hash__(self):
        return hash(self._key())


def check_per_weight_cross_sections():
    path = generate("zh_weights.hepmc", "-N", "2000", "--eft-weights", "a1,a2")
    names, sums, errors, n, xs = hepmc_weights(path)
    assert n == 2000, n
    assert len(names) == 15 and names[:3] == ["nominal", "eLpR", "eRpL"], names
    sigma, sigma_error = xs.xsec("nominal"), xs.xsec_err("nominal")
    values = {name: xs.xsec(name) for name in names}
    assert len(set(values.values())) > 10, f"the weights repeat one sigma: {values}"
    for name in names[1:]:
        assert xs.xsec_err(name) > 0, (name, xs.xsec_err(name))
    # The sum over the beam combinations, each by its share, is the nominal sigma.
    combined = sum(SHARES[b] * values[b] for b in SHARES)
    assert math.isclose(combined, sigma, rel_tol=1e-12), (combined, sigma)
    # A coefficient's constant term is the Standard Model: the beams' own sigma.
    for b in SHARES:
        assert math.isclose(values[f"eft_{b}_sm"], values[b], rel_tol=1e-12), (b, values)
    # The unweighted events' sums estimate the same integrals, with the
    # sample's error besides the header's.
    for name in names:
        pull = (sums[name] - values[name]) / math.hypot(errors[name], xs.xsec_err(name))
        assert abs(pull) < 4, (name, sums[name], values[name], errors[name], xs.xsec_err(name))
    # ... and mirelta-xsec at fully polarised beams (its own seed's estimate).
    for b, pol in (("eLpR", "-1,1"), ("eRpL", "1,-1")):
        fb, error_fb = xsec_fb(pol)
        pull = (values[b] * 1000 - fb) / math.hypot(xs.xsec_err(b) * 1000, error_fb)
        assert abs(pull) < 4, (b, values[b] * 1000, fb, error_fb)
    print(f"pyhepmc: {path}: 15 weights with their own sigma, sigma(eLpR) = {values['eLpR'] * 1000:.4g} fb, "
          f"sigma(eRpL) = {values['eRpL'] * 1000:.4g} fb (nominal {sigma * 1000:.4g} +- {sigma_error * 1000:.2g} fb), "
          "as the event weights sum and as mirelta-xsec gives them")

    root = generate("zh_weights.root", "-N", "2000", "--eft-weights", "a1,a2")
    with uproot.open(root) as f:
        run_tree = f["run"].arrays(library="np")
    for name in names[1:]:
        assert math.isclose(float(run_tree[f"sigma_{name}_pb"][0]), values[name], rel_tol=1e-12), name
        assert math.isclose(float(run_tree[f"error_{name}_pb"][0]), xs.xsec_err(name), rel_tol=1e-12), name
    print(f"uproot: {root}: the run tree has the same sigma and error of every weight")


def check_weighted():
    points = 5000
    lhe = generate("zh_weighted.lhe", "--weighted", "-N", str(points))
    lhef = pylhe.LHEFile.fromfile(lhe)
    assert lhef.init.initInfo.weightingStrategy == 4, lhef.init.initInfo
    sigma_pb = lhef.init.procInfo[0].xSection
    weights = {"nominal": [], "eLpR": [], "eRpL": []}
    for event in lhef.events:
        weights["nominal"].append(event.eventinfo.weight)
        for b in SHARES:
            weights[b].append(event.weights[b])
    w = {k: np.array(v) for k, v in weights.items()}
    events = len(w["nominal"])
    assert 0.9 * points < events <= points, (events, points)
    assert (w["nominal"] > 0).all() and len(set(w["nominal"])) > events // 2, "weights of their own"
    assert math.isclose(w["nominal"].mean(), sigma_pb, rel_tol=1e-12), (w["nominal"].mean(), sigma_pb)
    # Every event's beam weights make its weight at the sample's polarisation.
    assert np.allclose(SHARES["eLpR"] * w["eLpR"] + SHARES["eRpL"] * w["eRpL"], w["nominal"], rtol=1e-12, atol=0)

    pythia, showered, failed = showering.shower(lhe, events)
    info = pythia.infoPython()
    assert failed == 0 and showered == events, (showered, failed, events)
    assert info.lhaStrategy() == 4, info.lhaStrategy()
    assert math.isclose(info.sigmaGen() * 1e9, sigma_pb, rel_tol=1e-10), (info.sigmaGen() * 1e9, sigma_pb)
    print(f"pythia8: {lhe}: {showered} weighted events showered and hadronised, no failure, strategy 4, "
          f"sigmaGen = the file's sigma = {sigma_pb * 1000:.4g} fb")

    # The same points in ROOT and HepMC3, their weights summing to sigma.
    root = generate("zh_weighted.root", "--weighted", "-N", str(points))
    with uproot.open(root) as f:
        run_tree = f["run"].arrays(library="np")
        tree = f["events"].arrays(["weight", "weight_eLpR", "weight_eRpL"], library="np")
    assert int(run_tree["points"][0]) == points and int(run_tree["events"][0]) == events, run_tree
    assert math.isclose(float(run_tree["sigma_pb"][0]), sigma_pb, rel_tol=1e-12)
    assert math.isclose(tree["weight"].sum(), sigma_pb, rel_tol=1e-12), (tree["weight"].sum(), sigma_pb)
    assert np.allclose(tree["weight"] * events, w["nominal"], rtol=1e-12, atol=0), "the Les Houches file's points"
    for b in SHARES:
        own = float(run_tree[f"sigma_{b}_pb"][0])
        assert math.isclose(tree[f"weight_{b}"].sum(), own, rel_tol=1e-12), (b, tree[f"weight_{b}"].sum(), own)
        assert math.isclose(w[b].mean(), own, rel_tol=1e-12), (b, w[b].mean(), own)
    hepmc = generate("zh_weighted.hepmc", "--weighted", "-N", str(points))
    names, sums, _, n, xs = hepmc_weights(hepmc)
    assert n == events
    assert (xs.accepted, xs.attempted) == (events, points), (xs.accepted, xs.attempted)
    for name in names:
        assert math.isclose(sums[name], xs.xsec(name), rel_tol=1e-12), (name, sums[name], xs.xsec(name))
    # The beams' sigma is that of mirelta-xsec at fully polarised beams.
    for b, pol in (("eLpR", "-1,1"), ("eRpL", "1,-1")):
        fb, error_fb = xsec_fb(pol)
        pull = (xs.xsec(b) * 1000 - fb) / math.hypot(xs.xsec_err(b) * 1000, error_fb)
        assert abs(pull) < 4, (b, xs.xsec(b) * 1000, fb, error_fb)
    print(f"uproot, pyhepmc: {root}, {hepmc}: {events} of {points} points, the weights sum to sigma "
          "and each beam weight to its own sigma, that of mirelta-xsec")

    # mirelta.reweight gives the events' shares of sigma in either file.
    coupled = {fmt: generate(f"zh_weighted_eft.{fmt}", "--weighted", "-N", "2000", "--eft-weights", "a1")
               for fmt in ("lhe", "root")}
    sigma_pb = pylhe.LHEFile.fromfile(coupled["lhe"]).init.procInfo[0].xSection
    at_sm = {fmt: mirelta.reweight(path, {}, POLARISATION) for fmt, path in coupled.items()}
    assert np.allclose(at_sm["lhe"], at_sm["root"], rtol=1e-12, atol=0), "the same points"
    assert math.isclose(at_sm["lhe"].sum(), sigma_pb, rel_tol=1e-12), (at_sm["lhe"].sum(), sigma_pb)
    print(f"mirelta.reweight: {coupled['lhe']}: the weighted events' shares of sigma, as in the ROOT file")


def check_compressed_hepmc():
    plain = generate("zh_eft.hepmc", "-N", "300", "--eft-weights", "a1")
    packed = generate("zh_eft.hepmc.gz", "-N", "300", "--eft-weights", "a1")
    with open(packed, "rb") as f:
        assert f.read(2) == b"\x1f\x8b", "not gzip"
    assert os.path.getsize(packed) < os.path.getsize(plain) / 2, (os.path.getsize(packed), os.path.getsize(plain))

    def events(text):
        return [line for line in text.splitlines() if line[:2] in ("E ", "P ", "V ", "W ") or line.startswith("A 0 ")]

    with open(plain) as f, gzip.open(packed, "rt") as g:
        assert events(f.read()) == events(g.read()), "the events of the same run"
    with pyhepmc.open(packed) as f:
        assert sum(1 for _ in f) == 300
    # mirelta-shards takes a shard's sigma from either.
    shards = types.SimpleNamespace(**runpy.run_path(os.path.join(SOURCE, "apps", "mirelta-shards"), run_name="shards"))
    assert shards.split_path(packed) == (packed[: -len(".hepmc.gz")], ".hepmc.gz")
    assert shards.file_sigma(packed) == shards.file_sigma(plain), (shards.file_sigma(packed), shards.file_sigma(plain))
    at = {"a1": 0.2}
    assert np.array_equal(mirelta.reweight(packed, at, (0.3, -0.6)), mirelta.reweight(plain, at, (0.3, -0.6)))
    print(f"{packed}: gzip, {os.path.getsize(plain) / os.path.getsize(packed):.1f} times smaller, the events of "
          f"{plain}, read by pyhepmc, mirelta.reweight and mirelta-shards")


def main():
    check_per_weight_cross_sections()
    check_weighted()
    check_compressed_hepmc()


if __name__ == "__main__":
    main()
