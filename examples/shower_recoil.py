"""Showering a sample with Pythia 8 and measuring the Higgs recoil mass.

mirelta-gen writes e+e- -> ZH -> mu mu H at 250 GeV with P = (-0.8, +0.3),
ISR and ILC250 beamstrahlung, and beside the Les Houches file the Pythia 8
settings that shower it as generated (zh.lhe.cmnd). Pythia reads those
settings and nothing else, showers and hadronises every event, and the
recoil mass of the muon pair against the nominal sqrt(s),

    m_rec^2 = s - 2 sqrt(s) E_mumu + m_mumu^2,

peaks at the Higgs mass with the tail that ISR and beamstrahlung give it.
A failed event is counted, never analysed; the script fails if any is.
The sample is made in the work directory and showered from the current
one, as the settings file is meant to be used: read, and the sample named
where it is now.

    python3 examples/shower_recoil.py [<bin directory> [<work directory>]]
"""

import math
import os
import subprocess
import sys

import pythia8mc

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
WORK = sys.argv[2] if len(sys.argv) > 2 else "."
EVENTS = 2000


def hard_muons(event):
    """The final muon pair of the Z decay: the hardest mu- and mu+."""
    best = {}
    for i in range(event.size()):
        p = event[i]
        if p.isFinal() and abs(p.id()) == 13 and p.e() > best.get(p.id(), (0.0, None))[0]:
            best[p.id()] = (p.e(), p)
    return best.get(13, (0, None))[1], best.get(-13, (0, None))[1]


def recoil_mass(event, sqrts):
    mu, antimu = hard_muons(event)
    e = mu.e() + antimu.e()
    m2 = (e ** 2 - (mu.px() + antimu.px()) ** 2 - (mu.py() + antimu.py()) ** 2 - (mu.pz() + antimu.pz()) ** 2)
    return math.sqrt(max(sqrts ** 2 - 2 * sqrts * e + m2, 0.0))


def main():
    os.makedirs(WORK, exist_ok=True)
    # Generated in its own directory, as "zh.lhe"; showered from this one.
    subprocess.run([os.path.abspath(os.path.join(BIN, "mirelta-gen")), "-p", "ZH", "-e", "250", "-c", "5",
                    "--pol=-0.8,0.3", "--isr", "--beamstrahlung", "ILC250", "-N", str(EVENTS), "-o", "zh.lhe"],
                   cwd=WORK, check=True, stdout=subprocess.DEVNULL)
    sample = os.path.join(WORK, "zh.lhe")

    pythia = pythia8mc.Pythia("", False)
    pythia.readFile(sample + ".cmnd")
    pythia.readString("Beams:LHEF = " + sample)  # the sample where it is now, from any directory
    if not pythia.init():
        sys.exit("Pythia did not initialise")
    sqrts = pythia.infoPython().eCM()
    recoil, failed = [], 0
    for _ in range(EVENTS + 1):  # every next() reads an event: at most the file's, then its end
        if pythia.next():
            recoil.append(recoil_mass(pythia.event, sqrts))
        elif pythia.infoPython().atEndOfFile():  # a fresh copy of Info: an old one never sees the end
            break
        else:
            failed += 1  # counted, not analysed

    peak = sorted(recoil)[len(recoil) // 2]
    near = sum(1 for m in recoil if abs(m - 125.0) < 2.0) / max(len(recoil), 1)
    print(f"{len(recoil)} events showered at sqrt(s) = {sqrts} GeV, {failed} failed; "
          f"median recoil mass {peak:.2f} GeV, {100 * near:.1f} % within 2 GeV of 125 GeV")
    if failed or len(recoil) != EVENTS:  # an event Pythia passes over inside next() is missing here
        sys.exit(f"{EVENTS - len(recoil)} of {EVENTS} events failed in Pythia")
    if not 124.0 < peak < 128.0:
        sys.exit(f"the recoil mass peaks at {peak:.2f} GeV")


if __name__ == "__main__":
    main()
