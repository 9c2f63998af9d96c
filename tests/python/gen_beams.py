"""The beams of circular colliders and of beam-beam files in the hands of the programs people use.

FCC-ee at 240 GeV (--collider FCCee: a spread of 0.165 % per beam, beams
crossing at the half-angle alpha = 15 mrad) with ISR, the same events in
three files: the HepMC3 file (pyhepmc) and the ROOT tree (uproot) in the
detector frame, each beam with px = E tan(alpha) and E = E0/cos(alpha), four-
momentum conserved to 1e-9 GeV; the Les Houches file (pylhe) head-on, the
angle in its header, its events boosted here by the closed form those of
the HepMC3 file. Pythia 8 showers the head-on file with no failure, and its
final state, boosted so, carries the beams' momentum in the detector.

The example beam-beam file with ISR, and beams of their own (--beamstrahlung
A,B, --energy-spread R1,R2): pylhe balances every event, Pythia showers every
one. scripts/make_beam_events.py makes the shipped file again to the byte.

    gen_beams.py <mirelta-gen> <source directory> <work directory>
"""

import filecmp
import math
import os
import subprocess
import sys

import pyhepmc
import pylhe
import showering
import uproot

GEN, SOURCE, WORK = sys.argv[1:4]
os.makedirs(WORK, exist_ok=True)
EXAMPLE = os.path.join(SOURCE, "data", "beam-events-ILC250.txt")
ALPHA = 0.015
SQRTS = 240.0
TOLERANCE = 1e-9  # GeV


def generate(name, events, *options, sqrts=SQRTS):
    path = os.path.join(WORK, name)
    done = subprocess.run([GEN, "-p", "ZH", "-c", "5", "-e", str(sqrts), "-N", str(events), "-s", "29",
                           "--precision", "0.01", "-o", path, *options], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return path


def boost(p, alpha=ALPHA):
    """(E, px, py, pz) seen from the detector: velocity sin(alpha) along +x."""
    e, px, py, pz = p
    s, c = math.sin(alpha), math.cos(alpha)
    return ((e + s * px) / c, (px + s * e) / c, py, pz)


def balance(incoming, outgoing):
    return max(abs(sum(p[k] for p in incoming) - sum(p[k] for p in outgoing)) for k in range(4))


def check_detector_beams(beams, nominal):
    """Each beam in the detector frame: px = |pz| tan(alpha), E cos(alpha) = its head-on energy."""
    for e, px, py, pz in beams:
        assert py == 0.0 and math.isclose(px, abs(pz) * math.tan(ALPHA), rel_tol=1e-9), (px, pz)
        assert math.isclose(e * math.cos(ALPHA), math.hypot(pz, 0.00051099895), rel_tol=1e-9), (e, pz)
        assert abs(abs(pz) / nominal - 1.0) < 5 * 0.00165 + 1e-9, pz


def lhe_events(path):
    """(E, px, py, pz, status, mother1, mother2) of every particle of every event."""
    return [[(p.e, p.px, p.py, p.pz, int(p.status), int(p.mother1), int(p.mother2)) for p in event.particles]
            for event in pylhe.LHEFile.fromfile(path).events]


def check_lhe(path, events):
    """Every event balanced; the header's crossing angle (or none)."""
    header = open(path).read().split("</mirelta>")[0]
    angle = [line for line in header.splitlines() if line.startswith("crossing_angle_mrad = ")]
    records = lhe_events(path)
    assert len(records) == events, len(records)
    worst = max(balance([p[:4] for p in r if p[4] == -1], [p[:4] for p in r if p[4] == 1]) for r in records)
    assert worst < 1e-6, worst
    return angle, records


def check_crossing_angle():
    lhe = generate("fcc_zh.lhe", 300, "--collider", "FCCee", "--isr")
    hepmc = generate("fcc_zh.hepmc", 300, "--collider", "FCCee", "--isr")
    root = generate("fcc_zh.root", 300, "--collider", "FCCee", "--isr")
    nominal = SQRTS / 2

    angle, records = check_lhe(lhe, 300)
    assert angle == ["crossing_angle_mrad = 15"], angle
    for r in records:
        for p in r:
            if p[4] == -1:
                assert p[1] == 0.0 and p[2] == 0.0, p
    # HepMC3: the detector frame, and the head-on events boosted by hand.
    n, worst, worst_lhe = 0, 0.0, 0.0
    with pyhepmc.open(hepmc) as f:
        for event, head_on in zip(f, records):
            n += 1
            assert float(str(event.run_info.attributes["crossing_angle_mrad"])) == 15.0
            momenta = [(p.momentum.e, p.momentum.px, p.momentum.py, p.momentum.pz, p.status) for p in event.particles]
            beams = [p[:4] for p in momenta if p[4] == 4]
            check_detector_beams(beams, nominal)
            worst = max(worst, balance(beams, [p[:4] for p in momenta if p[4] == 1]))
            assert len(momenta) == len(head_on)
            for p, q in zip(momenta, head_on):
                worst_lhe = max(worst_lhe, max(abs(a - b) for a, b in zip(p[:4], boost(q[:4]))))
    assert n == 300, n
    assert worst < TOLERANCE, worst
    assert worst_lhe < TOLERANCE, worst_lhe
    print(f"pyhepmc: {hepmc}: {n} events in the detector frame, beams at 15 mrad, four-momentum conserved "
          f"to {worst:.1e} GeV, the Les Houches events boosted by the closed form the same to {worst_lhe:.1e} GeV")
    # ROOT: the same frame.
    with uproot.open(root) as f:
        assert f["run"]["crossing_angle_mrad"].array(library="np")[0] == 15.0
        tree = f["events"].arrays(["status", "E", "px", "py", "pz"], library="np")
        worst = 0.0
        for i in range(len(tree["status"])):
            status = tree["status"][i]
            momenta = list(zip(tree["E"][i], tree["px"][i], tree["py"][i], tree["pz"][i]))
            beams = [p for p, s in zip(momenta, status) if s == -1]
            check_detector_beams(beams, nominal)
            worst = max(worst, balance(beams, [p for p, s in zip(momenta, status) if s == 1]))
        assert worst < TOLERANCE, worst
    print(f"uproot: {root}: the detector frame, four-momentum conserved to {worst:.1e} GeV")
    # Pythia showers the head-on file; its final state, boosted, is that of
    # the beams in the detector.
    worst = shower(lhe, 300, SQRTS, records)
    print(f"pythia8: {lhe}: 300 events showered head-on with no failure; boosted to the detector, "
          f"the final state carries the beams' momentum to {worst:.1e} GeV")


def shower(path, events, sqrts, records=None):
    """Pythia 8 set up by the .cmnd alone: every event showered, none failed."""
    worst = 0.0

    def check(pythia, k):
        nonlocal worst
        if records is not None:
            event = pythia.event
            final = [boost((event[i].e(), event[i].px(), event[i].py(), event[i].pz()))
                     for i in range(event.size()) if event[i].isFinal()]
            beams = [boost(p[:4]) for p in records[k] if p[4] == -1]
            worst = max(worst, balance(beams, final))

    pythia, showered, failed = showering.shower(path, events, check)
    assert failed == 0 and showered == events, (path, showered, failed)
    assert pythia.infoPython().eCM() == sqrts, pythia.infoPython().eCM()
    assert worst < 1e-6, worst
    return worst


def check_beam_files():
    # The example file, made again by its script.
    again = os.path.join(WORK, "beam-events-ILC250.txt")
    subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "make_beam_events.py"), again], check=True,
                   capture_output=True)
    assert filecmp.cmp(again, EXAMPLE, shallow=False), "scripts/make_beam_events.py makes another file"
    assert os.path.getsize(EXAMPLE) < 1 << 20
    # The file's collisions with ISR.
    path = generate("zh_beam_events.lhe", 300, "--beam-events", EXAMPLE, "--isr", sqrts=250.0)
    angle, records = check_lhe(path, 300)
    # Found by its name too, the same events.
    by_name = generate("zh_beam_events_by_name.lhe", 300, "--beam-events", "beam-events-ILC250.txt", "--isr",
                       sqrts=250.0)
    assert lhe_events(by_name) == records
    assert angle == [], angle
    shower(path, 300, 250.0)
    print(f"pylhe, pythia8: {path}: 300 events balanced and showered with no failure")
    # Beams of their own: the e+ spread twice as wide as the e-, and the
    # ILC500 spectrum (2.1 % mean loss) of the e+ against ILC250 (0.5 %) of
    # the e-, in the photons each beam radiates (mothers: the beam and 0).
    path = generate("zh_two_beams.lhe", 300, "--beamstrahlung", "ILC250,ILC500", "--energy-spread", "0.001,0.002",
                    "--isr", sqrts=250.0)
    angle, records = check_lhe(path, 300)
    width = [math.sqrt(sum((r[b][0] / 125.0 - 1.0) ** 2 for r in records) / len(records)) for b in (0, 1)]
    loss = [sum(p[0] for r in records for p in r if p[4] == 1 and p[5] == b + 1 and p[6] == 0) / (125.0 * 300)
            for b in (0, 1)]
    assert 1.5 < width[1] / width[0] < 2.7, width
    assert 0.002 < loss[0] < 0.01 and 0.012 < loss[1] < 0.035, loss
    shower(path, 300, 250.0)
    print(f"pylhe, pythia8: {path}: spreads {100 * width[0]:.3f} % (e-), {100 * width[1]:.3f} % (e+), "
          f"beamstrahlung losses {100 * loss[0]:.2f} % (e-), {100 * loss[1]:.2f} % (e+); showered with no failure")


def main():
    check_crossing_angle()
    check_beam_files()


if __name__ == "__main__":
    main()
