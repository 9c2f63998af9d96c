"""The hand-written processes from the library's registry, from Python.

mirelta.processes() lists them in the order of the programs' tables, each a
record of its name, class, final state in the default channels, the bosons
with their default channels, the options that apply to it, its default
energy and the helicities its W daughters are fixed to; make() builds one
in its default channels.

    python examples/processes.py
"""

import warnings

warnings.simplefilter("ignore")
import ROOT  # noqa: E402

import mirelta  # noqa: E402

ROOT.lcme.LCMEBase.SetAnnouncements(False)
for p in mirelta.processes():
    options = [option for option, applies in (("--cos-cut", p.angular_cut), ("--complete", p.complete),
                                              ("--coupling", p.couplings)) if applies]
    print(f"{p.name:5} {p.sqrts:5.0f} GeV  {' '.join(p.final_state):20}  -c {p.channels or '-'}  "
          f"{' '.join(options)}")

tt = next(p for p in mirelta.processes() if p.name == "TT")
me = tt.make(pol=(-0.8, 0.3))  # ROOT.lcme.LCMETT, W+ -> u dbar, W- -> mu- nu_mubar
print(f"{type(me).__name__}: {me.GetNumberOfFinalStates()} final-state momenta, "
      f"W daughters' helicities {tt.fixed_helicities}")
assert me.GetNumberOfFinalStates() == len(tt.final_state) == 6
