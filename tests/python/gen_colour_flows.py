"""Events of two quark pairs, their colour lines picked by colour flow, read
by pylhe and showered by Pythia 8.

test_colour_flows writes 100 unweighted events each of e+ e- > u u~ d d~ / h a
(two colour flows, no resonance) and of e+ e- > w+ w-, w+ > u d~, w- > d u~
(the W daughters a line each). In every event each colour tag is on
exactly one quark and one antiquark, a singlet of a neutral pair has one
flavour and one of a charged pair an up-type and a down-type quark, both
flows occur, and the header says the diagrams are electroweak alone.
Pythia 8, set up by the files' .cmnd alone, showers and hadronises every
event: every failure is counted, and there must be none.

    gen_colour_flows.py <directory of the files>
"""

import os
import sys
from collections import Counter

import pylhe

import showering

WORK = sys.argv[1]
EVENTS = 100
NOTE = "electroweak diagrams only, no gluon exchange"


def flows(path):
    """The colour flow of every event, as (quark code, antiquark code) pairs."""
    seen = Counter()
    for event in pylhe.LHEFile.fromfile(path).events:
        quarks, antiquarks = {}, {}
        for p in event.particles:
            pdg, colour, anticolour = int(p.id), int(p.color1), int(p.color2)
            if p.status != 1 or not 1 <= abs(pdg) <= 6:
                assert colour == anticolour == 0, (path, pdg, colour, anticolour)
                continue
            tag, other = (colour, anticolour) if pdg > 0 else (anticolour, colour)
            assert tag > 0 and other == 0, (path, pdg, colour, anticolour)
            side = quarks if pdg > 0 else antiquarks
            assert tag not in side, (path, "a colour tag on two quarks or two antiquarks", tag)
            side[tag] = pdg
        assert sorted(quarks) == sorted(antiquarks), (path, quarks, antiquarks)
        pairs = tuple(sorted((quarks[t], antiquarks[t]) for t in quarks))
        for q, qbar in pairs:
            charge = (2 if q % 2 == 0 else -1) - (2 if -qbar % 2 == 0 else -1)
            assert (charge == 0 and q == -qbar) or abs(charge) == 3, (path, pairs)
        seen[pairs] += 1
    return seen


def main():
    two = os.path.join(WORK, "colour_flows_two.lhe")
    w_pairs = os.path.join(WORK, "colour_flows_w_pairs.lhe")
    for path in (two, w_pairs):
        with open(path) as f:
            assert NOTE in f.read(4096), (path, "the header's note on the diagrams")
    two_flows = flows(two)
    assert sum(two_flows.values()) == EVENTS and len(two_flows) == 2, two_flows
    w_flows = flows(w_pairs)
    assert w_flows == {((1, -2), (2, -1)): EVENTS}, w_flows
    for path in (two, w_pairs):
        hadrons = 0

        def count(pythia, _):
            nonlocal hadrons
            event = pythia.event
            hadrons += sum(1 for i in range(event.size()) if event[i].isFinal() and event[i].isHadron())

        _, showered, failed = showering.shower(path, EVENTS, count)
        assert failed == 0 and showered == EVENTS, (path, showered, failed)
        assert hadrons > 10 * EVENTS, (path, hadrons)
        print(f"{os.path.basename(path)}: {showered} events showered, {failed} failed, {hadrons} hadrons; "
              f"flows {dict(two_flows) if path == two else dict(w_flows)}")


if __name__ == "__main__":
    main()
