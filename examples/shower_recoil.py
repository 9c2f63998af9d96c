"""Showering a sample with Pythia 8 and measuring the Higgs recoil mass.

mirelta-gen writes e+e- -> ZH -> mu mu H at 250 GeV with P = (-0.8, +0.3),
ISR and ILC250 beamstrahlung, and beside the Les Houches file the Pythia 8
settings that shower it as generated (zh.lhe.cmnd). Pythia reads those
settings and nothing else, showers and hadronises every event, and the
recoil mass of the muon pair against the nominal sqrt(s),

    m_rec^2 = s - 2 sqrt(s) E_mumu + m_mumu^2,

peaks at the Higgs mass with the tail that ISR and beamstrahlung give it.
A failed event is counted, never analysed; the script fails if any is.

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


def main():
    os.makedirs(WORK, exist_ok=True)
    sample = os.path.join(WORK, "zh.lhe")
    subprocess.run([os.path.join(BIN, "mirelta-gen"), "-p", "ZH", "-e", "250", "-c", "5", "--pol=-0.8,0.3",
                    "--isr", "--beamstrahlung", "ILC250", "-N", str(EVENTS), "-o", sample],
                   check=True, stdout=subprocess.DEVNULL)

    pythia = pythia8mc.Pythia("", False)
    pythia.readFile(sample + ".cmnd")
    pythia.init()
    sqrts = pythia.infoPython().eCM()
    recoil, failed = [], 0
    while True:
        if not pythia.next():
            if pythia.infoPython().atEndOfFile():
                break
            failed += 1  # not analysed
            continue
        mu, antimu = hard_muons(pythia.event)
        e = mu.e() + antimu.e()
        m2 = (e ** 2 - (mu.px() + antimu.px()) ** 2 - (mu.py() + antimu.py()) ** 2
              - (mu.pz() + antimu.pz()) ** 2)
        recoil.append(math.sqrt(max(sqrts ** 2 - 2 * sqrts * e + m2, 0.0)))

    peak = sorted(recoil)[len(recoil) // 2]
    near = sum(1 for m in recoil if abs(m - 125.0) < 2.0) / max(len(recoil), 1)
    print(f"{len(recoil)} events showered at sqrt(s) = {sqrts} GeV, {failed} failed; "
          f"median recoil mass {peak:.2f} GeV, {100 * near:.1f} % within 2 GeV of 125 GeV")
    if failed or len(recoil) != EVENTS:
        sys.exit(f"{failed} events failed in Pythia")
    if not 124.0 < peak < 128.0:
        sys.exit(f"the recoil mass peaks at {peak:.2f} GeV")


if __name__ == "__main__":
    main()
