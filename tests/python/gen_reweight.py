"""mirelta.reweight to another beam polarisation alone, on samples without
coupling weights, and its refusal of files cut short.

Every event's weight for polarisations (Pe, Pp) is the sum over the beam
combinations b of (1 -+ Pe)/2 (1 +- Pp)/2 w_b. At the polarisation the
sample was made with, that is the event's own weight (sigma/N), event by
event; at another one it is the same sum of the file's eLpR and eRpL as
pylhe reads them. The Les Houches, gzipped, ROOT and HepMC3 files of one
seed give the same weights. A file cut inside an event or before its
closing line raises ValueError instead of giving the events before the cut.

    gen_reweight.py <mirelta-gen> <work directory>
"""

import gzip
import os
import subprocess
import sys

import numpy as np
import pylhe

import mirelta

GEN, WORK = sys.argv[1], os.path.abspath(sys.argv[2])
POL = (-0.8, 0.3)
OTHER = (0.8, -0.3)
EVENTS = 200


def generate(name):
    path = os.path.join(WORK, name)
    subprocess.run([GEN, "-p", "ZH", "-e", "250", "-c", "5", f"--pol={POL[0]},{POL[1]}", "-s", "3",
                    "-N", str(EVENTS), "-o", path], check=True, capture_output=True)
    return path


def share(electron, positron, pol):
    return (1 + electron * pol[0]) / 2 * (1 + positron * pol[1]) / 2


def check_polarisation_alone(samples):
    lhe = list(pylhe.LHEFile.fromfile(samples["lhe"]).events)
    own = np.array([e.eventinfo.weight for e in lhe])
    expected = np.array([share(-1, 1, OTHER) * e.weights["eLpR"] + share(1, -1, OTHER) * e.weights["eRpL"]
                         for e in lhe])
    for fmt, path in samples.items():
        at_own = mirelta.reweight(path, None, POL)
        assert np.allclose(at_own, own, rtol=1e-12, atol=0), fmt
        for couplings in (None, {}):
            w = mirelta.reweight(path, couplings, OTHER)
            assert w.shape == (EVENTS,) and np.allclose(w, expected, rtol=1e-12, atol=0), (fmt, couplings)
    print(f"polarisation alone, {', '.join(samples)}: {1e3 * own.sum():.5g} fb at {POL} is every event's own "
          f"weight; {1e3 * expected.sum():.5g} fb at {OTHER}")
    try:
        mirelta.reweight(samples["lhe"], {"a1": 0.1}, POL)
    except ValueError as e:
        assert "no coupling weights" in str(e), e
    else:
        sys.exit("reweight accepted couplings for a sample without coupling weights")


def cut_copies(samples):
    """name -> (path, message fragment) of files cut short."""
    with open(samples["lhe"], "rb") as f:
        lhe = f.read()
    with open(samples["hepmc"], "rb") as f:
        hepmc = f.read()
    with open(samples["lhe.gz"], "rb") as f:
        zipped = f.read()
    with open(samples["root"], "rb") as f:
        root = f.read()
    middle = lhe.index(b"</event>", len(lhe) // 2) - 30
    event = hepmc.index(b"\nE ", len(hepmc) // 2) + 200
    copies = {
        "cut_in_event.lhe": (lhe[:middle], "ends inside an event"),
        "no_closing_tag.lhe": (lhe[:lhe.rindex(b"</LesHouchesEvents>")], "no closing </LesHouchesEvents>"),
        "cut.lhe.gz": (zipped[:len(zipped) // 2], "cannot be read"),
        "cut_in_event.hepmc": (hepmc[:event], "no closing HepMC::Asciiv3-END_EVENT_LISTING"),
        "no_closing_line.hepmc": (hepmc[:hepmc.rindex(b"HepMC::Asciiv3-END")], "no closing HepMC::Asciiv3-END"),
        "cut.root": (root[:len(root) // 2], ""),
    }
    paths = {}
    for name, (data, message) in copies.items():
        paths[name] = (os.path.join(WORK, name), message)
        with open(paths[name][0], "wb") as f:
            f.write(data)
    return paths


def check_cut_files(samples):
    for name, (path, message) in cut_copies(samples).items():
        try:
            w = mirelta.reweight(path, None, OTHER)
        except ValueError as e:
            assert message in str(e) and name in str(e), (name, e)
        except Exception as e:  # uproot's own errors for a ROOT file cut short
            assert name.endswith(".root"), (name, e)
        else:
            sys.exit(f"{name}: reweight gave {len(w)} weights of a file cut short")
    print("files cut short (.lhe, .lhe.gz, .hepmc, .root): refused")


def main():
    os.makedirs(WORK, exist_ok=True)
    samples = {fmt: generate(f"zh.{fmt}") for fmt in ("lhe", "lhe.gz", "root", "hepmc")}
    with gzip.open(samples["lhe.gz"]) as f:
        assert f.read().count(b"<event>") == EVENTS
    check_polarisation_alone(samples)
    check_cut_files(samples)
    print("gen_reweight: all checks passed")


if __name__ == "__main__":
    main()
