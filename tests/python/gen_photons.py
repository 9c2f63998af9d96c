"""Events with photons in the final state, and the cuts they are made with.

The rows e+ e- > a a and e+ e- > mu+ mu- a of the default table, with its
energy, polarisations and cuts: pylhe reads the cuts in the <mirelta> block
and finds every photon within them; Pythia 8 showers and hadronises every
event, with no failure. The cuts also reach the HepMC3 run info (pyhepmc)
and the ROOT run tree (uproot), where every muon keeps them.

    gen_photons.py <mirelta-gen> <mirelta-xsec> <work directory>
"""

import math
import pyhepmc
import pylhe
import uproot

from gen_clients import check_with_pylhe, generate, shower_with_pythia

# The rows: the process string, its cuts as the headers give them, and the
# test every photon must pass (energy, cosine of its polar angle).
ROWS = (
    ("aa.lhe", "e+ e- > a a", ["|cos(a)| < 0.95"], lambda e, cos: abs(cos) < 0.95),
    ("mumua.lhe", "e+ e- > mu+ mu- a", ["e(a) > 10", "|cos(a)| < 0.95"], lambda e, cos: e > 10.0 and abs(cos) < 0.95),
)
EVENTS = 300


def header_cuts(path):
    """The cuts line of the <mirelta> block, XML entities read back."""
    with open(path) as f:
        text = f.read()
    block = text[text.index("<mirelta>"):text.index("</mirelta>")]
    line = next(line for line in block.splitlines() if line.startswith("cuts: "))
    return line[len("cuts: "):].replace("&lt;", "<").replace("&gt;", ">")


def check_photons(path, keeps):
    """Every final photon of every event within the cuts; their count."""
    photons = 0
    for event in pylhe.LHEFile.fromfile(path).events:
        for p in event.particles:
            if p.status == 1 and int(p.id) == 22:
                photons += 1
                cos = p.pz / math.sqrt(p.px**2 + p.py**2 + p.pz**2)
                assert keeps(p.e, cos), (path, p.e, cos)
    return photons


def main():
    for name, process, cuts, keeps in ROWS:
        args = [a for cut in cuts for a in ("--cut", cut)]
        path = generate(name, process, None, EVENTS, "-t", "2", "--max-points", "20000", *args, sqrts=500)
        assert header_cuts(path) == "; ".join(cuts), header_cuts(path)
        check_with_pylhe(path, EVENTS, resonances=False, sqrts=500.0)
        photons = check_photons(path, keeps)
        assert photons == EVENTS * process.count(" a"), (path, photons)
        print(f"pylhe: {path}: cuts '{header_cuts(path)}' in the header, all {photons} photons within them")
        shower_with_pythia(path, EVENTS, sqrts=500.0)

    # The HepMC3 run info and the ROOT run tree name the cuts.
    cut = ["--cut", "|cos(mu-)| < 0.5"]
    hepmc = generate("ff.hepmc", "FF", "5", 100, *cut, sqrts=500)
    with pyhepmc.open(hepmc) as f:
        event = f.read()
        assert str(event.run_info.attributes["cuts"]) == "|cos(mu-)| < 0.5", event.run_info.attributes
    root = generate("ff.root", "FF", "5", 100, *cut, sqrts=500)
    with uproot.open(root) as f:
        assert list(f["run"]["cuts"].array(library="np")) == ["|cos(mu-)| < 0.5"]
        events = f["events"].arrays(["pdg", "px", "py", "pz"], library="np")
        cosines = []
        for pdg, px, py, pz in zip(events["pdg"], events["px"], events["py"], events["pz"]):
            k = list(pdg).index(13)
            cosines.append(pz[k] / math.sqrt(px[k]**2 + py[k]**2 + pz[k]**2))
        assert len(cosines) == 100 and max(abs(c) for c in cosines) < 0.5, cosines[:5]
    print(f"pyhepmc, uproot: {hepmc}, {root}: the cuts in the run info and the run tree, every mu- within them")


if __name__ == "__main__":
    main()
