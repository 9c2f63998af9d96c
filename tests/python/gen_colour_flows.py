"""Events of two quark pairs, their colour lines picked by colour flow, read
by pylhe and showered by Pythia 8.

test_colour_flows writes 100 unweighted events each of e+ e- > u u~ d d~ / h a
(two colour flows: the pairs of Z bosons or of W bosons, no resonance), of
e+ e- > u u~ u u~ / h a (two flows alike, by the exchange of the identical
quarks) and of e+ e- > w+ w-, w+ > u d~, w- > d u~ (the W daughters a line
each). In every event each colour tag is on exactly one quark and one
antiquark, a singlet of a neutral pair has one flavour and one of a
charged pair an up-type and a down-type quark; the flows alike come about
equally often, and the header says the diagrams are electroweak alone.
Pythia 8, set up by the files' .cmnd alone, showers and hadronises every
event: every failure is counted, and there must be none. The sample of u u~
d d~ is also written as HepMC3 and ROOT files, whose colour tags, read by
pyhepmc and uproot, are those of the Les Houches file event by event.

    gen_colour_flows.py <directory of the files>
"""

import os
import sys
from collections import Counter

import pyhepmc
import pylhe
import uproot

import showering

WORK = sys.argv[1]
EVENTS = 100
NOTE = "electroweak diagrams only, no gluon exchange"
CHARGE3 = {0: 2, 1: -1}  # three times the charge of an up-type (even code) and a down-type quark


def flows(path):
    """The colour flow of every event, as (quark slot, antiquark slot) pairs,
    the slots counted over the final particles."""
    seen = Counter()
    for event in pylhe.LHEFile.fromfile(path).events:
        quarks, antiquarks, codes = {}, {}, {}
        finals = [p for p in event.particles if p.status == 1]
        for slot, p in enumerate(finals):
            pdg, colour, anticolour = int(p.id), int(p.color1), int(p.color2)
            codes[slot] = pdg
            if not 1 <= abs(pdg) <= 6:
                assert colour == anticolour == 0, (path, pdg, colour, anticolour)
                continue
            tag, other = (colour, anticolour) if pdg > 0 else (anticolour, colour)
            assert tag > 0 and other == 0, (path, pdg, colour, anticolour)
            side = quarks if pdg > 0 else antiquarks
            assert tag not in side, (path, "a colour tag on two quarks or two antiquarks", tag)
            side[tag] = slot
        assert sorted(quarks) == sorted(antiquarks), (path, quarks, antiquarks)
        pairs = tuple(sorted((quarks[t], antiquarks[t]) for t in quarks))
        for q, qbar in pairs:
            charge = CHARGE3[codes[q] % 2] - CHARGE3[-codes[qbar] % 2]
            assert (charge == 0 and codes[q] == -codes[qbar]) or abs(charge) == 3, (path, pairs, codes)
        seen[pairs] += 1
    return seen


def lhe_tags(path):
    """The (colour, anticolour) tags of the final particles of every event."""
    return [[(int(p.color1), int(p.color2)) for p in event.particles if p.status == 1]
            for event in pylhe.LHEFile.fromfile(path).events]


def hepmc_tags(path):
    """The same from a HepMC3 file: the attributes flow1 and flow2."""
    tags = []
    with pyhepmc.open(path) as f:
        for event in f:
            tags.append([tuple(p.attributes[k].astype(int) if k in p.attributes else 0 for k in ("flow1", "flow2"))
                         for p in event.particles if p.status == 1])
    return tags


def root_tags(path):
    """The same from the ROOT tree's branches colour and anticolour."""
    with uproot.open(path) as f:
        a = f["events"].arrays(["status", "colour", "anticolour"], library="np")
    return [[(int(c), int(ac)) for s, c, ac in zip(*row) if s == 1]
            for row in zip(a["status"], a["colour"], a["anticolour"])]


def main():
    names = ("colour_flows_two.lhe", "colour_flows_identical.lhe", "colour_flows_w_pairs.lhe")
    paths = [os.path.join(WORK, name) for name in names]
    for path in paths:
        with open(path) as f:
            assert NOTE in f.read(4096), (path, "the header's note on the diagrams")
    found = {path: flows(path) for path in paths}
    two, identical, w_pairs = (found[path] for path in paths)
    # The slots of u u~ d d~ and u u~ u u~: the quarks in 0 and 2.
    both = {((0, 1), (2, 3)), ((0, 3), (2, 1))}
    assert sum(two.values()) == EVENTS and set(two) <= both, two
    assert set(identical) == both and min(identical.values()) >= EVENTS // 4, identical
    # u d~ d u~: each W's pair.
    assert w_pairs == {((0, 1), (2, 3)): EVENTS}, w_pairs
    tags = lhe_tags(paths[0])
    for path, read in ((os.path.join(WORK, "colour_flows_two.hepmc"), hepmc_tags),
                       (os.path.join(WORK, "colour_flows_two.root"), root_tags)):
        assert read(path) == tags, (path, "colour tags other than the Les Houches file's")
    for path in paths:
        hadrons = 0

        def count(pythia, _):
            nonlocal hadrons
            event = pythia.event
            hadrons += sum(1 for i in range(event.size()) if event[i].isFinal() and event[i].isHadron())

        _, showered, failed = showering.shower(path, EVENTS, count)
        assert failed == 0 and showered == EVENTS, (path, showered, failed)
        assert hadrons > 10 * EVENTS, (path, hadrons)
        print(f"{os.path.basename(path)}: {showered} events showered, {failed} failed, {hadrons} hadrons; "
              f"flows {dict(found[path])}")


if __name__ == "__main__":
    main()
